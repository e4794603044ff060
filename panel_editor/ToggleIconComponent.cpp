/*
 * Makes icons from SVG text and paints a toggle button with them. createIcon gets the text for a
 * kind, parses it and builds a drawable, on each call anew. paintButton picks the kind by the
 * toggle state, then recolours the black parts for the look-and-feel and the mouse.
 */
#include "panel_editor/ToggleIconComponent.h"

#include "BuiltInResources.h"
#include "foundation/TreskUtilities.h"

namespace
{
    // Two arrows, one up and one down.
    const char* const arrowsSvg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 512 512\">"
        "<path fill=\"#000000\" d=\"M256 16 L400 176 H300 V236 H212 V176 H112 Z\"/>"
        "<path fill=\"#000000\" d=\"M256 496 L112 336 H212 V276 H300 V336 H400 Z\"/>"
        "</svg>";

    juce::String resourceText (const char* name)
    {
        int size = 0;
        const auto* data = BuiltInResources::getNamedResource (name, size);
        // The size is passed along, so the data needs no terminator.
        return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
    }

    juce::String iconText (int kind)
    {
        // The theme's icons are drawn in one dark grey: black here, so that
        // they take the colour of the look-and-feel like the others.
        switch (kind)
        {
            case ToggleIconComponent::arrowsIcon:     return arrowsSvg;
            case ToggleIconComponent::eyeIcon:        return resourceText ("visible_svg").replace ("#2e3436", "#000000");
            case ToggleIconComponent::crossedEyeIcon: return resourceText ("invisible_svg").replace ("#2e3436", "#000000");
            // An unknown kind gives empty text, which createIcon turns into null.
            default:                                  return {};
        }
    }
}

ToggleIconComponent::ToggleIconComponent (int offIcon, int onIcon)
    : juce::Button ("ToggleIconComponent"), iconWhenOff (offIcon), iconWhenOn (onIcon)
{
    // The base class flips the state itself, so clicked() can stay empty.
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

std::unique_ptr<juce::Drawable> ToggleIconComponent::createIcon (int kind)
{
    const auto text = iconText (kind);
    if (text.isEmpty())
        return {};

    if (auto xml = TreskXmlLimits::parse (text))
        return juce::Drawable::createFromSVG (*xml);

    return {};
}

juce::Colour ToggleIconComponent::tint (juce::Colour c, bool isHighlighted, bool isDown)
{
    const auto channels = [c] (auto f)
    {
        return juce::Colour ((juce::uint8) f (c.getRed()), (juce::uint8) f (c.getGreen()), (juce::uint8) f (c.getBlue()),
                             c.getAlpha());
    };

    // Tested first, so pressed wins over highlighted. A channel of 200 becomes 153.
    if (isDown)
        return channels ([] (int x) { return (int) (x * 0.7692308); });

    // Moves each channel a sixth of the way to white: 200 becomes 209, and 255 stays. Alpha is
    // kept.
    if (isHighlighted)
        return channels ([] (int x) { return (int) (255 - (255 - x) * 0.8333333); });

    return c;
}

void ToggleIconComponent::paintButton (juce::Graphics& g, bool isHighlighted, bool isDown)
{
    // A fresh drawable for each paint: the recolouring below looks for black, which an already
    // tinted icon would no longer have.
    auto icon = createIcon (getToggleState() ? iconWhenOn : iconWhenOff);
    if (icon == nullptr)
        return;

    const auto text = getLookAndFeel().findColour (juce::ListBox::textColourId);
    icon->replaceColour (juce::Colours::black, text);
    icon->replaceColour (text, tint (text, isHighlighted, isDown));
    icon->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
}
