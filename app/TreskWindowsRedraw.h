#pragma once

/** Draws every window of the program again. A menu closed just before a
    window shows (its item opened the window) leaves its picture on the
    windows below: they miss the redraw of the area it covered. */
class TreskWindowsRedraw
{
public:
    static void all();
};
