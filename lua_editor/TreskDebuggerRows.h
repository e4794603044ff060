#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What the debugger pane's two tables share: their row backgrounds and
    how they read numbers out of the debugger script's output. */
namespace TreskDebuggerRows
{
    /** The colour a selected row is drawn from. */
    constexpr juce::uint32 selectedRowColour = 0xff4364ff;

    /** A glassy bar over the whole row: a vertical gradient from the colour
        made brighter at the top to darker at the bottom, a light inner edge
        and a dark outline. */
    void drawSelectedRowBackground (juce::Graphics& g, int width, int height, juce::Colour colour);

    /** A selected row as above, any other one white. */
    void paintRowBackground (juce::Graphics& g, int width, int height, bool selected);

    /** The decimal number the text starts with (clamped to the range of int);
        0 when it does not start with a digit. */
    int leadingNumber (const juce::String& text) noexcept;
}
