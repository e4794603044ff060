/*
 * Paints a button whose icon colour follows its fill. Each paint works out the fill, derives black
 * or white from it, and recolours the cached eyedropper only when that choice has changed.
 */
#include "properties/ColourPickerButton.h"

namespace
{
    // 16 × 16, drawn in black so that the black can be replaced.
    const char* const eyedropperSvg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">)"
        R"(<path d="M13.6 2.4a1.9 1.9 0 0 0-2.7 0L9 4.3 8.2 3.5 7 4.7l.8.8-5.3 5.3L2 13.2l-.8.8 1 1 .8-.8 2.4-.5 5.3-5.3.8.8 1.2-1.2-.8-.8 1.9-1.9a1.9 1.9 0 0 0 0-2.7zM5 12.6l-1.6.3.3-1.6L9 6l1.3 1.3z")"
        R"( fill="#000000"/></svg>)";

    std::unique_ptr<juce::Drawable> makeEyedropper()
    {
        if (auto xml = juce::XmlDocument::parse (eyedropperSvg))
            return juce::Drawable::createFromSVG (*xml);

        // With a null result paintButton draws just the fill and the frame.
        return {};
    }
}

ColourPickerButton::ColourPickerButton()
    : juce::Button ("colourPicker")
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

juce::Colour ColourPickerButton::contrastOf (juce::Colour fill)
{
    return fill.getPerceivedBrightness() >= 0.5f ? juce::Colours::black : juce::Colours::white;
}

void ColourPickerButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto& lf = getLookAndFeel();
    auto fill = lf.findColour (juce::TextButton::buttonColourId);

    // The faint hover tint is left out while the button is pressed or toggled on.
    if (! getToggleState() && ! down && highlighted)
        fill = fill.overlaidWith (contrastOf (fill).withAlpha (0.02f));

    const auto bounds = getLocalBounds().toFloat();
    g.setColour (fill);
    g.fillRoundedRectangle (bounds, 4.0f);
    g.setColour (lf.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (bounds, 4.0f, 1.0f);

    // Made when first painted: rows that are never shown never parse it.
    if (eyedropper == nullptr)
        eyedropper = makeEyedropper();

    if (eyedropper != nullptr)
    {
        const auto colour = contrastOf (fill);
        // replaceColour changes only parts that have exactly the old colour, so eyedropperColour
        // must match what the drawable now holds. It starts black, like the SVG.
        if (colour != eyedropperColour)
        {
            eyedropper->replaceColour (eyedropperColour, colour);
            eyedropperColour = colour;
        }

        const float w = (float) getWidth();
        const float h = (float) getHeight();
        // All insets come from the width: 20 × 20 gives an 8 × 8 area at (6, 6), and 20 × 30 gives
        // 8 × 18. At 20 × 10 the height would be −2, so it is held at 0.
        const juce::Rectangle<float> area (0.3f * w, 0.3f * w, juce::jmax (0.0f, 0.4f * w),
                                           juce::jmax (0.0f, h - 0.6f * w));
        eyedropper->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
    }
}
