/*
 * Draws a strip of text on a coloured band and hands clicks on it to the panel editor. A new
 * notice stores its level's colour, which painting later turns into gradient, highlight and
 * border. The transparent label covers the whole strip, so the band shows through it.
 */
#include "panel/TreskPanelNotifier.h"

#include "panel_editor/TreskPanelEditor.h"

TreskPanelNotifier::TreskPanelNotifier (TreskPanelEditor& e)
    : editor (e)
{
    label.setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
    label.setColour (juce::Label::textColourId, juce::Colour (0xd9ffffff));
    label.setColour (juce::Label::outlineColourId, juce::Colour (0x00000000));
    label.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::bold));
    addAndMakeVisible (label);
    // The label lies over the strip and takes its clicks, so mouseDown needs this to hear them;
    // true includes the label's children.
    label.addMouseListener (this, true);
}

TreskPanelNotifier::~TreskPanelNotifier()
{
    label.removeMouseListener (this);
}

juce::Colour TreskPanelNotifier::getColourForLevel (int level)
{
    switch (level)
    {
        case 0:  return juce::Colours::green.brighter (0.2f);
        case 1:  return juce::Colours::red.brighter (0.2f);
        case 2:  return juce::Colour (0xff808080);
        case 3:  return juce::Colours::yellow.darker (0.5f);
        default: return juce::Colour (0xffd3d3d3);
    }
}

void TreskPanelNotifier::setNotification (const juce::String& text, int level)
{
    background = getColourForLevel (level);
    label.setText (text, juce::dontSendNotification);
    repaint();
}

void TreskPanelNotifier::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // An empty strip must stop here, since the highlight's scale divides by h.
    if (w <= 0.0f || h <= 0.0f)
        return;

    const auto base = background.withMultipliedSaturation (0.9f).withMultipliedAlpha (0.9f);

    juce::Path outline;
    outline.startNewSubPath (0.0f, 0.0f);
    outline.lineTo (w, 0.0f);
    outline.lineTo (w, h);
    outline.lineTo (0.0f, h);
    outline.closeSubPath();

    g.setGradientFill (juce::ColourGradient (base.brighter (0.2f), 0.0f, 0.0f,
                                             base.darker (0.25f), 0.0f, h, false));
    g.fillPath (outline);

    const float a = base.getFloatAlpha();
    // Squaring the brightness fades the highlight quickly on dark colours: for the default grey, a
    // is about 0.9 and b about 0.83, giving white at about 0.25 alpha.
    const float b = (float) juce::jmax (base.getRed(), base.getGreen(), base.getBlue()) / 255.0f;

    g.setColour (juce::Colours::white.withAlpha (0.4f * a * b * b));
    // With h = 20 the scale is 0.92, putting the highlight's edges at y = 0.92 and 19.32, just
    // inside the border.
    g.strokePath (outline, juce::PathStrokeType (1.0f),
                  juce::AffineTransform::translation (0.0f, 1.0f).scaled (1.0f, (h - 1.6f) / h));

    g.setColour (juce::Colours::black.withAlpha (0.4f * a));
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}

void TreskPanelNotifier::resized()
{
    label.setBounds (0, 0, getWidth(), getHeight());
}

void TreskPanelNotifier::mouseDown (const juce::MouseEvent& e)
{
    editor.notificationClicked (e);
}
