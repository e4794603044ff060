#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A scrolling view of one component. The mouse wheel scrolls 14 single
    steps per unit of delta (at least one pixel), only while a scroll bar
    shows and neither Alt nor Control is held; the keyboard never scrolls. */
class TreskViewport : public juce::Viewport
{
public:
    explicit TreskViewport (const juce::String& name = {});

    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;

    static constexpr int singleStep = 16;

    /** Scrolls for the wheel: whether the view position changed. */
    bool scrollForWheel (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel);

    /** The largest view position: content size less view size, at least 0. */
    juce::Point<int> getMaximumViewPosition() const;

    /** The position limited to 0 ... getMaximumViewPosition() on each axis. */
    juce::Point<int> limitViewPosition (juce::Point<int> position) const;

private:
    JUCE_DECLARE_NON_COPYABLE (TreskViewport)
};
