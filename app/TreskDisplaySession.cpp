// Xlib's macros (None, Bool, Status...) must not reach other units: this
// file stays out of unity batches.
#include "app/TreskDisplaySession.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <unistd.h>

namespace
{
    Display* heldDisplay = nullptr;
    XIOErrorHandler previousHandler = nullptr;

    std::function<void()>& keeper()
    {
        static std::function<void()> keep;
        return keep;
    }

    int displayLost (Display* display)
    {
        static bool lost = false;

        if (! lost)
        {
            lost = true;
            std::fputs ("TreskX: the connection to the display was lost; the open panels are kept for the next start.\n",
                        stderr);

            if (keeper())
                keeper()();

            if (previousHandler != nullptr)
                previousHandler (display);
        }

        // Nothing of the program may run on without its display: the
        // framework's objects would go on calling it.
        _exit (1);
    }
}

const std::vector<const char*>& TreskDisplaySession::atomsMade()
{
    // What the framework only looks up at its start; a window manager makes
    // them, and one started after the program finds windows without them.
    static const std::vector<const char*> names {
        "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
        "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN"
    };
    return names;
}

bool TreskDisplaySession::prepare()
{
    if (heldDisplay != nullptr)
        return true;

    heldDisplay = XOpenDisplay (nullptr);
    if (heldDisplay == nullptr)
        return false;

    for (auto* name : atomsMade())
        XInternAtom (heldDisplay, name, False);

    XSync (heldDisplay, False);
    return true;
}

void TreskDisplaySession::keepOnDisplayLoss (std::function<void()> keep)
{
    keeper() = std::move (keep);

    const auto previous = XSetIOErrorHandler (displayLost);
    if (previous != displayLost)
        previousHandler = previous;
}
