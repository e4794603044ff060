#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskViewport;

/** Lies over the editor's column while the space bar is held: dragging it
    moves the view with the hand. */
class TreskDraggerOverlayComp : public juce::Component
{
public:
    explicit TreskDraggerOverlayComp (TreskViewport& viewport);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

private:
    int startX = 0, startY = 0;
    TreskViewport& viewport;

    JUCE_DECLARE_NON_COPYABLE (TreskDraggerOverlayComp)
};
