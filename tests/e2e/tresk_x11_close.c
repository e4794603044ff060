/* Asks a window, given by its id, to close the way a window manager's close
   button does (WM_DELETE_WINDOW); with --by-wm, asks the running window
   manager to close it (_NET_CLOSE_WINDOW, what a task bar sends), which
   then does what its own close button does. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main (int argc, char** argv)
{
    if (argc != 2 && ! (argc == 3 && strcmp (argv[1], "--by-wm") == 0))
    {
        fprintf (stderr, "usage: %s --hold | [--by-wm] <window id>\n", argv[0]);
        return 2;
    }

    Display* d = XOpenDisplay (NULL);
    if (d == NULL)
    {
        fprintf (stderr, "cannot open the display %s\n", XDisplayName (NULL));
        return 2;
    }

    /* A bare X server without a window manager has no WM_DELETE_WINDOW atom
       until somebody makes it, a program started before that never learns
       it, and the server forgets its atoms when its last client leaves:
       --hold makes the atoms and keeps the connection until killed. */
    if (strcmp (argv[1], "--hold") == 0)
    {
        XInternAtom (d, "WM_PROTOCOLS", False);
        XInternAtom (d, "WM_DELETE_WINDOW", False);
        XSync (d, False);
        printf ("ready\n");
        fflush (stdout);
        for (;;)
            pause();
    }

    Window w = (Window) strtoul (argv[argc - 1], NULL, 0);

    XEvent e;
    memset (&e, 0, sizeof (e));

    if (argc == 3)
    {
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom (d, "_NET_CLOSE_WINDOW", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = CurrentTime;
        e.xclient.data.l[1] = 2; /* from a pager or task bar */
        XSendEvent (d, DefaultRootWindow (d), False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
        XFlush (d);
        XCloseDisplay (d);
        return 0;
    }

    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom (d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long) XInternAtom (d, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent (d, w, False, NoEventMask, &e);
    XFlush (d);
    XCloseDisplay (d);
    return 0;
}
