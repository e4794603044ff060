/*
 * A timer, running from construction to destruction, repaints the window's top-left pixel while it
 * is showing.
 */
#include "app/TreskWindowImageKeeper.h"

TreskWindowImageKeeper::TreskWindowImageKeeper (juce::Component& w) : window (w)
{
    startTimer (intervalMs);
}

TreskWindowImageKeeper::~TreskWindowImageKeeper()
{
    stopTimer();
}

void TreskWindowImageKeeper::timerCallback()
{
    if (window.isShowing())
        window.repaint (0, 0, 1, 1);
}
