#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** While alive, the desktop lists no display, as in a process that has none
    (a plug-in host without a screen); the list is given back afterwards. */
class TreskNoDisplay
{
public:
    TreskNoDisplay() : saved (displays().displays) { displays().displays.clear(); }
    ~TreskNoDisplay() { displays().displays = saved; }

private:
    // The desktop's own list, which it only refreshes when a real display changes.
    static juce::Displays& displays()
    {
        return const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
    }

    juce::Array<juce::Displays::Display> saved;

    JUCE_DECLARE_NON_COPYABLE (TreskNoDisplay)
};
