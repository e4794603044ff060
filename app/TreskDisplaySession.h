#pragma once

#include <functional>
#include <vector>

/** The program's own dealings with the X display, beside the framework's
    connection: the window-manager protocol atoms exist before the framework
    connects, and a connection that breaks keeps the open panels before the
    process ends. */
class TreskDisplaySession
{
public:
    /** Makes, on the display that DISPLAY names, the atoms that the
        framework only looks up when it connects (WM_PROTOCOLS,
        WM_DELETE_WINDOW and the rest). Without them a window never offers
        WM_DELETE_WINDOW, and a window manager started later ends the whole
        program at the close button of any of its windows. The connection
        stays open for the run: a server forgets its atoms when its last
        client leaves. False when there is no display. Before the framework
        opens its own connection. */
    static bool prepare();

    /** When the connection to the display breaks (the server went, or a
        window manager killed the program's connection), keep runs and a line
        on the standard error says why, before the process ends with code 1.
        Once the framework's connection is open: the framework's own handler
        is kept and called after keep. */
    static void keepOnDisplayLoss (std::function<void()> keep);

    /** The atoms that prepare makes. */
    static const std::vector<const char*>& atomsMade();
};
