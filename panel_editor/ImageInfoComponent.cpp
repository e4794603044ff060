/*
 * Lays out a text and draws a framed picture below it, sizing itself once in the constructor to
 * fit both.
 */
#include "panel_editor/ImageInfoComponent.h"

namespace
{
    juce::AttributedString textOf (const juce::String& text)
    {
        juce::AttributedString s;
        s.append (text, juce::Font (12.0f), juce::Colour (0xff000000));
        return s;
    }
}

ImageInfoComponent::ImageInfoComponent (const juce::String& t, const juce::Image& p) : text (t), picture (p)
{
    // 430 is the width less the two 10-pixel margins, the same width paint() lays out at, so both
    // heights agree. The 50 is the 30 above the picture plus 20 below it.
    setSize (450, (int) getTextHeight (text, 430.0f) + picture.getHeight() + 50);
}

float ImageInfoComponent::getTextHeight (const juce::String& text, float width)
{
    juce::TextLayout layout;
    layout.createLayout (textOf (text), width);
    return layout.getHeight();
}

void ImageInfoComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xfff0f0f0));

    const float width = (float) getWidth() - 20.0f;
    juce::TextLayout layout;
    layout.createLayout (textOf (text), width);
    layout.draw (g, { 10.0f, 10.0f, width, layout.getHeight() });

    const int x = juce::jmax (10, (getWidth() - picture.getWidth()) / 2);
    const int y = (int) layout.getHeight() + 30;
    g.drawImageAt (picture, x, y);

    g.setColour (juce::Colour (0xff808080));
    // One pixel outside the picture, so the frame covers none of it.
    g.drawRect (x - 1, y - 1, picture.getWidth() + 2, picture.getHeight() + 2, 1);
}
