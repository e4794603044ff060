#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** Without a window manager some window properties the framework asks for
    do not exist; only a standalone application gets the framework's own
    lenient X error handler, so tests on a bare display install one.
    Defined apart, so that Xlib's macros never reach a test's names. */
void ignoreXErrors();

/** For a fixture's SetUp that opens real windows: the test is reported as
    skipped where no display exists, and X errors are ignored where one does. */
#define TRESK_NEEDS_WINDOWS()                                                        \
    do                                                                               \
    {                                                                                \
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr) \
            GTEST_SKIP() << "needs a display";                                       \
        ignoreXErrors();                                                             \
    } while (false)
