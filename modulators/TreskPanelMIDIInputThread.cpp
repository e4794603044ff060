#include "modulators/TreskPanelMIDIInputThread.h"

#include "app/TreskLog.h"

TreskPanelMIDIInputThread::TreskPanelMIDIInputThread (TreskPanel& o, int s)
    : juce::Thread ("PANEL MIDI INPUT THREAD"), owner (o), source (s)
{
    juce::ignoreUnused (owner);
}

TreskPanelMIDIInputThread::~TreskPanelMIDIInputThread()
{
    stopAndJoin();
}

void TreskPanelMIDIInputThread::stopAndJoin()
{
    signalThreadShouldExit();
    wakeUp.signal();
    waitForThreadToExit (-1);
}

void TreskPanelMIDIInputThread::removeModulator (TreskModulator*)
{
    // The tables come with the matching; holding their lock is what keeps a
    // pass from using a modulator that is being deleted.
    const juce::ScopedLock sl (lock);
}

void TreskPanelMIDIInputThread::editModeChanged (bool)
{
}

void TreskPanelMIDIInputThread::run()
{
    while (! threadShouldExit())
        wakeUp.wait (500);

    TreskLog::log ("TreskPanelMIDIInputThread::run stopping", TreskLog::Warn);
}
