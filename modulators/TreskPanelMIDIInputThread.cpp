#include "modulators/TreskPanelMIDIInputThread.h"

#include "app/TreskLog.h"
#include "manager/TreskManager.h"
#include "midi_devices/TreskMIDIDeviceManager.h"
#include "panel/TreskPanel.h"

TreskPanelMIDIInputThread::TreskPanelMIDIInputThread (TreskPanel& o, int s)
    : juce::Thread ("PANEL MIDI INPUT THREAD"), owner (o), source (s)
{
}

TreskPanelMIDIInputThread::~TreskPanelMIDIInputThread()
{
    stopAndJoin();

    // The port outlives the panel; it must not call a deleted listener. The
    // port stays open for whoever opens it next.
    TreskMIDIDevice* device = nullptr;
    {
        const juce::ScopedLock sl (lock);
        std::swap (device, midiInputDevice);
    }

    if (device != nullptr)
    {
        device->removeListener (this);
        device->removeUser();
    }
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

//==============================================================================
bool TreskPanelMIDIInputThread::openInputDevice (const juce::String& name)
{
    // Both threads look in the input list.
    auto* device = owner.getOwner().getMidiDeviceManager().getDeviceByName (name, inputDevice, true);
    useDevice (device);
    return device != nullptr && device->getState();
}

void TreskPanelMIDIInputThread::closeInputDevice()
{
    useDevice (nullptr);
}

TreskMIDIDevice* TreskPanelMIDIInputThread::getInputDevice()
{
    const juce::ScopedLock sl (lock);
    return midiInputDevice;
}

void TreskPanelMIDIInputThread::useDevice (TreskMIDIDevice* device)
{
    TreskMIDIDevice* previous;
    {
        const juce::ScopedLock sl (lock);
        previous = midiInputDevice;
        midiInputDevice = device;
    }

    // A port calls its listeners under its listener lock, so the lists are
    // changed only after this thread's lock is released.
    if (previous != device)
    {
        if (device != nullptr)
            device->addUser();

        if (previous != nullptr)
        {
            previous->removeListener (this);

            if (previous->removeUser())
                previous->closeDevice();
        }
    }

    // Also when the port stayed the same: closing a port forgets its listeners.
    if (device != nullptr)
        device->addListener (this);
}

juce::String TreskPanelMIDIInputThread::dumpInputMaps()
{
    const juce::ScopedLock sl (lock);
    return {};
}

//==============================================================================
int TreskPanelMIDIInputThread::getListenerInputMidiChannel()
{
    return owner.getMidiChannel (0);
}

void TreskPanelMIDIInputThread::run()
{
    while (! threadShouldExit())
        wakeUp.wait (500);

    TreskLog::log ("TreskPanelMIDIInputThread::run stopping", TreskLog::Warn);
}
