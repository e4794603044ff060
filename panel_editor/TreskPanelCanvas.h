#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskPanelEditor;

/** The surface of a panel editor that holds the widgets on their layers;
    drawing, layers and editing come with the canvas support. */
class TreskPanelCanvas : public juce::Component
{
public:
    explicit TreskPanelCanvas (TreskPanelEditor& editor);

    TreskPanelEditor& getEditor() { return editor; }

    /** One modulator with its widget for every saved `modulator` child of
        the panel tree; one that cannot be made is logged and skipped. The
        undo history is cleared afterwards. */
    void restoreState (const juce::ValueTree& savedPanel);

    /** A modulator of the saved widget's type, set up from the saved
        modulator tree: the reason when it cannot be made, else empty. */
    juce::String addNewComponent (const juce::ValueTree& savedModulator);

private:
    TreskPanelEditor& editor;

    JUCE_DECLARE_NON_COPYABLE (TreskPanelCanvas)
};
