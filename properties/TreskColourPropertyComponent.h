#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "properties/TreskColourEditorComponent.h"
#include "properties/TreskPropertyChild.h"

/** A colour property: shown by a colour editor, stored as lowercase
    hexadecimal text without prefix or leading zeros. Only the user's changes
    are written. */
class TreskColourPropertyComponent : public juce::Component,
                                     public juce::ChangeListener,
                                     public TreskPropertyChild
{
public:
    explicit TreskColourPropertyComponent (const juce::Value& value);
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
    juce::Value value;
    TreskColourEditorComponent editor;

    JUCE_DECLARE_NON_COPYABLE (TreskColourPropertyComponent)
};
