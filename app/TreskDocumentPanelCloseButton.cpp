/*
 * Draws a document tab's cross as two filled strips, on a rounded square while the mouse is over
 * it or pressed. resized builds the strips from the current size and stores a copy for each look;
 * paintButton only picks a set and its colours, so it relies on resized having run for the current
 * size.
 */
#include "app/TreskDocumentPanelCloseButton.h"

TreskDocumentPanelCloseButton::TreskDocumentPanelCloseButton() : juce::Button ({})
{
    setSize (18, 18);
}

void TreskDocumentPanelCloseButton::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();

    auto shape = [w, h] (std::initializer_list<std::pair<float, float>> points)
    {
        juce::Path path;
        bool first = true;

        for (auto [fx, fy] : points)
        {
            // Corners are fractions of the size, rounded to whole pixels: at 20 by 20, 0.7 and
            // 0.25 become 14 and 5.
            const auto x = (float) juce::roundToInt (fx * w), y = (float) juce::roundToInt (fy * h);

            if (std::exchange (first, false))
                path.startNewSubPath (x, y);
            else
                path.lineTo (x, y);
        }

        path.closeSubPath();
        return path;
    };

    const auto first = shape ({ { 0.7f, 0.25f }, { 0.75f, 0.3f }, { 0.3f, 0.75f }, { 0.25f, 0.7f } });
    const auto second = shape ({ { 0.3f, 0.25f }, { 0.75f, 0.7f }, { 0.7f, 0.75f }, { 0.25f, 0.3f } });

    for (auto* strokes : { normalStrokes, overStrokes, downStrokes })
    {
        strokes[0] = first;
        strokes[1] = second;
    }
}

void TreskDocumentPanelCloseButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // At 20 by 20 the square starts at 1, 1 and is 18 wide, with a corner radius of 2.
    const juce::Rectangle<float> square ((float) juce::roundToInt (0.05f * w), (float) juce::roundToInt (0.05f * h),
                                         (float) juce::roundToInt (0.9f * w), (float) juce::roundToInt (0.9f * h));
    const float corner = (float) juce::roundToInt (0.1f * w);

    juce::Path* strokes = normalStrokes;
    juce::Colour cross (idleCross);

    // Pressed is tested first, as the mouse is normally over a pressed button too.
    if (isButtonDown)
    {
        g.setColour (juce::Colour (pressedBackground));
        g.fillRoundedRectangle (square, corner);
        strokes = downStrokes;
        cross = juce::Colour (pressedCross);
    }
    else if (isMouseOver)
    {
        g.setColour (findColour (juce::TextButton::buttonOnColourId));
        g.fillRoundedRectangle (square, corner);
        strokes = overStrokes;
        cross = juce::Colours::white;
    }

    g.setColour (cross);
    g.fillPath (strokes[0]);
    g.fillPath (strokes[1]);
}
