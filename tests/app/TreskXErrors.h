#pragma once

#include <X11/Xlib.h>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** Without a window manager some window properties the framework asks for
    do not exist; only a standalone application gets the framework's own
    lenient X error handler, so tests on a bare display install one. */
inline void ignoreXErrors()
{
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}

/** For a fixture's SetUp that opens real windows: the test is reported as
    skipped where no display exists, and X errors are ignored where one does. */
#define TRESK_NEEDS_WINDOWS()                                                        \
    do                                                                               \
    {                                                                                \
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr) \
            GTEST_SKIP() << "needs a display";                                       \
        ignoreXErrors();                                                             \
    } while (false)
