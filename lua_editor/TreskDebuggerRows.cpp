/*
 * Paints table rows with a plain or glassy background and reads a leading number from a text.
 */
#include "lua_editor/TreskDebuggerRows.h"

#include "foundation/TreskText.h"

void TreskDebuggerRows::drawSelectedRowBackground (juce::Graphics& g, int width, int height, juce::Colour colour)
{
    const auto base = colour.withMultipliedSaturation (0.9f).withMultipliedAlpha (0.9f);
    const float w = (float) width, h = (float) height;

    juce::Path outline;
    outline.addRectangle (0.0f, 0.0f, w, h);

    g.setGradientFill (juce::ColourGradient (base.brighter (0.2f), 0.0f, 0.0f, base.darker (0.25f), 0.0f, h, false));
    g.fillPath (outline);

    // The inner edge is scaled by (h - 1.6) / h, so a zero height must not get here. At a height
    // of 20 the factor is 0.92: the top edge lands at 0.92 and the bottom one at 19.32, both
    // inside the bar.
    if (height > 0)
    {
        const float brightness = base.getBrightness();
        g.setColour (juce::Colours::white.withAlpha (0.4f * base.getFloatAlpha() * brightness * brightness));
        g.strokePath (outline, juce::PathStrokeType (1.0f),
                      juce::AffineTransform::translation (0.0f, 1.0f).scaled (1.0f, (h - 1.6f) / h));
    }

    g.setColour (juce::Colours::black.withAlpha (0.4f * base.getFloatAlpha()));
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}

void TreskDebuggerRows::paintRowBackground (juce::Graphics& g, int width, int height, bool selected)
{
    if (selected)
        drawSelectedRowBackground (g, width, height, juce::Colour (selectedRowColour));
    else
        g.fillAll (juce::Colours::white);
}

int TreskDebuggerRows::leadingNumber (const juce::String& text) noexcept
{
    // An empty text or one such as "-5" gives 0, as its first character is no digit.
    return juce::CharacterFunctions::isDigit (text[0]) ? TreskText::toInt (text) : 0;
}
