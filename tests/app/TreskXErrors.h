#pragma once

#include <X11/Xlib.h>

/** Without a window manager some window properties the framework asks for
    do not exist; only a standalone application gets the framework's own
    lenient X error handler, so tests on a bare display install one. */
inline void ignoreXErrors()
{
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}
