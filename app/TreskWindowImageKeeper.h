#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps a top-level window's painted image alive. The framework drops a
    window's image after three seconds without painting; the next paint makes
    a new one and sets the window's bounds again, which rewrites its size
    hints. Some window managers answer a change of size hints with a
    configure event, and the framework closes the open menus on every
    configure event of a window with a native title bar: a click on a menu
    bar title after a pause opened its menu and closed it again. One pixel of
    the window is painted more often than the image is dropped. */
class TreskWindowImageKeeper : private juce::Timer
{
public:
    explicit TreskWindowImageKeeper (juce::Component& window);
    ~TreskWindowImageKeeper() override;

    /** How often the pixel is painted (below the framework's three seconds). */
    static constexpr int intervalMs = 2000;

private:
    void timerCallback() override;

    juce::Component& window;
};
