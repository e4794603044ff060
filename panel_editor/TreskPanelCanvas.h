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

private:
    TreskPanelEditor& editor;

    JUCE_DECLARE_NON_COPYABLE (TreskPanelCanvas)
};
