#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** While alive, gives a process without a display one display of 1280 × 1024,
    so that components which measure the screen while they are built (the
    framework's alert window) can be made and driven headless. Does nothing
    where a real display exists. */
class TreskStandInDisplay
{
public:
    TreskStandInDisplay()
    {
        auto& list = displays().displays;
        if (! list.isEmpty())
            return;

        juce::Displays::Display display;
        display.isMain = true;
        display.totalArea = display.userArea = { 0, 0, 1280, 1024 };
        display.scale = 1.0;
        display.dpi = 96.0;
        list.add (display);
        added = true;
    }

    ~TreskStandInDisplay()
    {
        if (added)
            displays().displays.clear();
    }

private:
    // The desktop's own list, which it only refreshes when a real display changes.
    static juce::Displays& displays()
    {
        return const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
    }

    bool added = false;

    JUCE_DECLARE_NON_COPYABLE (TreskStandInDisplay)
};
