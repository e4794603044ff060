#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The header above one line of 16 byte cells of the SysEx editor: the
    numbers of the line's cells, and a line along its bottom edge. */
class SysExRow : public juce::Component
{
public:
    explicit SysExRow (int rowIndex);

    int getRowIndex() const noexcept { return rowIndex; }

    void paint (juce::Graphics& g) override;

private:
    const int rowIndex;
    const int cellWidth;
    const int cellGap;

    JUCE_DECLARE_NON_COPYABLE (SysExRow)
};
