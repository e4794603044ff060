#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "properties/TreskColourEditorComponent.h"
#include "properties/TreskPropertyChild.h"

class TreskPanelUndoManager;

/** A colour property: shown by a colour editor, stored as lowercase
    hexadecimal text without prefix or leading zeros. Only the user's changes
    are written; a drag in the colour selector is one undo step. */
class TreskColourPropertyComponent : public juce::Component,
                                     public juce::ChangeListener,
                                     public TreskPropertyChild
{
public:
    /** With an undo manager, a press and drag in the colour selector is one
        undo step. */
    explicit TreskColourPropertyComponent (const juce::Value& value, TreskPanelUndoManager* undoManager = nullptr);
    ~TreskColourPropertyComponent() override;

    void resized() override;

    /** Shows the property's colour; writes nothing. */
    void refresh() override;

    /** Writes a change of the editor whose message has not arrived yet. */
    void commitPendingEdit() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** The text a colour is stored as. */
    static juce::String textFromColour (juce::Colour colour);

    TreskColourEditorComponent& getEditor() noexcept { return editor; }

private:
    void selectorGesture (bool starts);

    juce::Value value;
    TreskPanelUndoManager* const undoManager;
    bool gestureOpen = false;
    TreskColourEditorComponent editor;

    JUCE_DECLARE_NON_COPYABLE (TreskColourPropertyComponent)
};
