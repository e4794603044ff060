#pragma once

#include <cstdlib>
#include <string_view>

/** A test program started without DISPLAY runs without a display. The
    framework would take ":0.0" when the variable is unset or empty, so that
    the "headless" tests of a developer's session reached the desktop's own
    screen, and on a shared machine any server on :0. Naming a display that
    cannot exist makes the framework find none. */
namespace TreskHeadless
{
    inline constexpr const char* noDisplay = ":tresk-no-display";

    inline void nameNoDisplayWhenUnset()
    {
        const char* display = std::getenv ("DISPLAY");
        if (display == nullptr || *display == 0)
            setenv ("DISPLAY", noDisplay, 1);
    }

    /** Whether the environment names a display the program may reach. */
    inline bool namesADisplay()
    {
        const char* display = std::getenv ("DISPLAY");
        return display != nullptr && *display != 0 && std::string_view (display) != noDisplay;
    }
}
