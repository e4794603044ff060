#include <gtest/gtest.h>

#include "widgets/TreskColourIds.h"

namespace
{
    struct ColourCounting : public juce::Component
    {
        void colourChanged() override { ++changes; }
        int changes = 0;
    };
}

// Colours set and read through the kept names mean what the framework's own
// setColour and findColour mean, and a colour set again tells nobody.
TEST (TreskColourIds, SetAndFindAgreeWithTheFramework)
{
    const int ids[] = { juce::Slider::textBoxTextColourId, juce::Label::textColourId, 0x1, 0x7fffffff };

    for (int id : ids)
    {
        ColourCounting byFramework, byNames;
        byFramework.setColour (id, juce::Colour (0xff102030));
        EXPECT_TRUE (byFramework.getProperties().contains (TreskColourIds::propertyOf (id))) << id;
        EXPECT_EQ (TreskColourIds::find (byFramework, id).getARGB(), 0xff102030u) << id;

        TreskColourIds::set (byNames, id, juce::Colour (0xff405060));
        EXPECT_EQ (byNames.findColour (id).getARGB(), 0xff405060u) << id;
        EXPECT_TRUE (byNames.isColourSpecified (id)) << id;
        EXPECT_EQ (byNames.changes, 1) << id;

        TreskColourIds::set (byNames, id, juce::Colour (0xff405060));
        EXPECT_EQ (byNames.changes, 1) << id;
        TreskColourIds::set (byNames, id, juce::Colour (0xff405061));
        EXPECT_EQ (byNames.changes, 2) << id;
    }

    // Without a colour of its own, a component finds what the framework
    // finds (its look-and-feel's), not its parent's.
    juce::Component parent, child;
    parent.addChildComponent (child);
    for (int id : { (int) juce::Slider::thumbColourId, 0x7ffffff0 })
    {
        parent.setColour (id, juce::Colour (0xff0000ff));
        EXPECT_EQ (TreskColourIds::find (child, id), child.findColour (id)) << id;
        EXPECT_NE (TreskColourIds::find (child, id).getARGB(), 0xff0000ffu) << id;
    }
}
