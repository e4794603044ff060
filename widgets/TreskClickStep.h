#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskComponent;

/** The click rule of the widgets that step through a list or flip a state
    (text button, image button, hyperlink, toggle). */
namespace TreskClickStep
{
    /** Whether the click goes on to change the widget's value. With an
        internal function the function runs instead and the value stays: a
        button that flipped its state on the click (flipsBack) is flipped
        back, so the state still shows the value. Otherwise the widget's
        radio group hears of the click, with the toggle state it has now. */
    bool begin (TreskComponent& widget, juce::Button* flipsBack, bool toggleState);

    /** The entry after current in a list of that many: past the last entry
        (or from none) the list starts again. */
    int next (int current, int numEntries);
}
