/*
 * Translates stored property values into JUCE drawing settings: a gradient type with two colour
 * texts becomes the fill of a graphics context, and a justification name becomes layout flags.
 * Neither function keeps state between calls.
 */
#include "panel_editor/TreskPaintHelpers.h"

#include "foundation/TreskNumbers.h"

void fillTypeFromProperties (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::ValueTree& tree,
                             const juce::Identifier& typeProperty, const juce::Identifier& colour1Property,
                             const juce::Identifier& colour2Property)
{
    const int type = TreskNumbers::toInt (tree.getProperty (typeProperty), 0, 0, 3);
    const juce::Colour c1 ((juce::uint32) tree.getProperty (colour1Property).toString().getHexValue32());
    const juce::Colour c2 ((juce::uint32) tree.getProperty (colour2Property).toString().getHexValue32());
    const auto w = (float) bounds.getWidth();
    const auto h = (float) bounds.getHeight();

    switch (type)
    {
        case 1:  g.setGradientFill (juce::ColourGradient (c1, 0.0f, 0.0f, c2, 0.0f, h, false)); break;
        case 2:  g.setGradientFill (juce::ColourGradient (c1, 0.0f, 0.0f, c2, w, 0.0f, false)); break;
        // The radius is the distance between the two points: bounds of 60 by 80 put the centre at
        // (30, 40) and reach the second colour 50 pixels out.
        case 3:  g.setGradientFill (juce::ColourGradient (c1, w * 0.5f, h * 0.5f, c2, 0.0f, 0.0f, true)); break;
        default: g.setColour (c1); break;
    }
}

int justificationFromProperty (const juce::var& value)
{
    // Combined names are sums of the single flags: centred is 4 + 32 = 36, centredTop 4 + 8 = 12,
    // bottomRight 2 + 16 = 18.
    static const std::pair<const char*, int> names[] = {
        { "left", 1 }, { "right", 2 }, { "horizontallyCentred", 4 }, { "top", 8 }, { "bottom", 16 },
        { "verticallyCentred", 32 }, { "horizontallyJustified", 64 }, { "centred", 36 },
        { "centredLeft", 33 }, { "centredRight", 34 }, { "centredTop", 12 }, { "centredBottom", 20 },
        { "topLeft", 9 }, { "topRight", 10 }, { "bottomLeft", 17 }, { "bottomRight", 18 }
    };

    const auto text = value.toString();

    for (auto& n : names)
        if (text == n.first)
            return n.second;

    return 36;
}
