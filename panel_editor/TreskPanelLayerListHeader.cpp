/*
 * Divides its width among six titles by fixed fractions. resized() records the inner column edges,
 * and paint() draws a line at each.
 */
#include "panel_editor/TreskPanelLayerListHeader.h"

namespace
{
    const char* const titles[] = { "z-index", "Reorder", "Visiblity", "Name", "Colour", "Edit View" };
    // The fractions add up to 1. TreskPanelLayerListItem::resized repeats them, so both have to
    // change together to stay aligned.
    const double widths[] = { 0.07, 0.07, 0.07, 0.33, 0.23, 0.23 };
}

TreskPanelLayerListHeader::TreskPanelLayerListHeader()
{
    for (size_t i = 0; i < labels.size(); ++i)
    {
        labels[i] = std::make_unique<juce::Label> (juce::String(), titles[i]);
        labels[i]->setFont (juce::Font (12.0f));
        labels[i]->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (*labels[i]);
    }
}

void TreskPanelLayerListHeader::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffd3d3d3));

    for (auto x : separators)
        g.fillRect (x, 0, 1, getHeight());
}

void TreskPanelLayerListHeader::resized()
{
    separators.clear();
    int x = 0;

    for (size_t i = 0; i < labels.size(); ++i)
    {
        // Rounds down: at width 355 the columns take 351 pixels.
        const int w = (int) (getWidth() * widths[i]);
        labels[i]->setBounds (x, 0, w, getHeight());
        x += w;

        if (i + 1 < labels.size())
            separators.add (x);
    }
}
