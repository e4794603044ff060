#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskPanelLayerListItem;

/** The handle by which a row of the layer list is dragged (an up-and-down
    cursor shows over it): it draws its arrows in the list box text colour
    and hands its presses, drags and releases to its row, in the row's
    coordinates. */
class DragIconComponent : public juce::Component
{
public:
    explicit DragIconComponent (TreskPanelLayerListItem& owner);

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    TreskPanelLayerListItem& owner;
    const int icon;

    JUCE_DECLARE_NON_COPYABLE (DragIconComponent)
};
