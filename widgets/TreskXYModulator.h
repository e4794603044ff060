#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskXYSurface;

/** The draggable point of an XY surface: an ellipse whose centre gives the
    surface's two values; every move hands them to the destinations. */
class TreskXYModulator : public juce::Component
{
public:
    explicit TreskXYModulator (TreskXYSurface& owner);

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void moved() override;

    /** Starts a drag of the point from a press (on the point or the surface). */
    void startDragging (const juce::MouseEvent& e);

    /** Follows the mouse, keeping the offset where the drag started, while
        the mouse lies strictly inside the surface. */
    void dragTo (const juce::MouseEvent& e);

private:
    TreskXYSurface& surface;
    juce::ComponentDragger dragger;

    JUCE_DECLARE_NON_COPYABLE (TreskXYModulator)
};
