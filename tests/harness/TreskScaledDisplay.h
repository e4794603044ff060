#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** While alive, the desktop lists one display of 1280 × 1024 at the given
    scale (a monitor set to draw each point as scale × scale pixels) in place
    of those it had; the list is given back afterwards. */
class TreskScaledDisplay
{
public:
    explicit TreskScaledDisplay (double scale) : saved (displays().displays)
    {
        juce::Displays::Display display;
        display.isMain = true;
        display.totalArea = display.userArea = { 0, 0, 1280, 1024 };
        display.scale = scale;
        display.dpi = 96.0 * scale;
        displays().displays = { display };
    }

    ~TreskScaledDisplay() { displays().displays = saved; }

private:
    // The desktop's own list, which it only refreshes when a real display changes.
    static juce::Displays& displays()
    {
        return const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
    }

    juce::Array<juce::Displays::Display> saved;

    JUCE_DECLARE_NON_COPYABLE (TreskScaledDisplay)
};
