#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The frame a selected widget shows in the panel editor; its drags resize
    the widget as one step of the panel's undo history. */
class TreskComponentResizableBorder : public juce::ResizableBorderComponent
{
public:
    explicit TreskComponentResizableBorder (juce::Component* widget);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    juce::Component* widget;

    JUCE_DECLARE_NON_COPYABLE (TreskComponentResizableBorder)
};
