/*
 * Replaces Xlib's process-wide error handler, whose default ends the program, with one that
 * ignores errors.
 */
#include "TreskXErrors.h"

#include <X11/Xlib.h>

void ignoreXErrors()
{
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}
