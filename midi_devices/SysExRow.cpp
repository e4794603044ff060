/*
 * Paints the numbers above one line of 16 cells, counted on from 1 through the rows, so row index
 * 2 shows 33 to 48, and a one-pixel line along the bottom.
 */
#include "midi_devices/SysExRow.h"

SysExRow::SysExRow (int index) : rowIndex (index), cellWidth (32), cellGap (4)
{
}

void SysExRow::paint (juce::Graphics& g)
{
    g.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 8.0f, juce::Font::plain));
    g.setColour (findColour (juce::TextEditor::textColourId));

    // Numbered to 16 even where the line holds fewer cells.
    for (int column = 0; column < 16; ++column)
        g.drawFittedText (juce::String (16 * rowIndex + column + 1),
                          column * (cellWidth + cellGap), 0, cellWidth, 8,
                          juce::Justification::centred, 1);

    g.fillRect (0, getHeight() - 1, getWidth(), 1);
}
