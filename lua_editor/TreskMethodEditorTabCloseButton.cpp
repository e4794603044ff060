/*
 * Draws a cross on a tab and closes that tab as soon as the mouse goes down, without waiting for
 * the release. The press finds the tab's present index in the bar and hands it to the editor; the
 * index kept from creation takes no part in this. Resizing rebuilds the cross paths, and painting
 * picks one pair by button state.
 */
#include "lua_editor/TreskMethodEditorTabCloseButton.h"

#include "lua_editor/TreskLuaMethodEditor.h"

TreskMethodEditorTabCloseButton::TreskMethodEditorTabCloseButton (TreskLuaMethodEditor& o, int index)
    : juce::Button ({}), owner (o), tabIndex (index)
{
    setSize (18, 18);
}

void TreskMethodEditorTabCloseButton::mouseDown (const juce::MouseEvent& event)
{
    // The base class runs first, since nothing may touch this button after closeTab.
    juce::Button::mouseDown (event);

    auto* tabButton = dynamic_cast<juce::TabBarButton*> (getParentComponent());
    if (tabButton == nullptr)
        return;

    // The tab's place now, not the one it had when this button was made.
    auto& bar = tabButton->getTabbedButtonBar();
    int index = bar.getNumTabs() - 1;
    while (index >= 0 && bar.getTabButton (index) != tabButton)
        --index;

    // Closing deletes this button along with its tab.
    owner.closeTab (index);
}

// Corners are fractions of the button's size rounded to whole pixels: at 18 by 18, 0.7 becomes
// 12.6 and then 13, and 0.3 becomes 5.4 and then 5.
void TreskMethodEditorTabCloseButton::resized()
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    auto point = [w, h] (double x, double y)
    {
        return juce::Point<float> ((float) juce::roundToInt (x * w), (float) juce::roundToInt (y * h));
    };

    auto quad = [] (juce::Path& path, juce::Point<float> a, juce::Point<float> b, juce::Point<float> c,
                    juce::Point<float> d)
    {
        path.clear();
        path.setUsingNonZeroWinding (true);
        path.startNewSubPath (a);
        path.lineTo (b);
        path.lineTo (c);
        path.lineTo (d);
        path.closeSubPath();
    };

    for (auto* cross : { normalCross, highlightedCross, downCross })
    {
        quad (cross[0], point (0.7, 0.25), point (0.75, 0.3), point (0.3, 0.75), point (0.25, 0.7));
        quad (cross[1], point (0.3, 0.25), point (0.75, 0.7), point (0.7, 0.75), point (0.25, 0.3));
    }
}

void TreskMethodEditorTabCloseButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();

    const juce::Path* cross = normalCross;
    juce::Colour crossColour (0xdf2e2d32);

    // A press wins over the highlight when both are set, and either one draws the rounded plate
    // behind the cross.
    if (down || highlighted)
    {
        g.setColour (juce::Colour (0xdfe7e7e8));
        g.fillRoundedRectangle ((float) juce::roundToInt (0.05f * w), (float) juce::roundToInt (0.05f * h),
                                (float) juce::roundToInt (0.9f * w), (float) juce::roundToInt (0.9f * h),
                                (float) juce::roundToInt (0.1f * w));
        cross = down ? downCross : highlightedCross;
        crossColour = juce::Colour (0xdf3f3e45);
    }

    g.setColour (crossColour);
    g.fillPath (cross[0]);
    g.fillPath (cross[1]);
}
