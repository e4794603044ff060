/*
 * Runs one MIDI port from opening to retirement. Outgoing messages get a start time from the send
 * clock and go to the output port under deviceLock; incoming ones are logged and passed to the
 * listeners under listenerLock. Closing takes the two locks one after the other. The device puts
 * its tree into the manager's on construction and records there whether the port is open. Once
 * retired, openDevice refuses, and sends to the closed port are dropped.
 */
#include "midi_devices/TreskMIDIDevice.h"
#include "midi_devices/TreskMIDIDeviceManager.h"

#include "foundation/TreskLog.h"
#include "foundation/TreskIds.h"

TreskMIDIDevice::TreskMIDIDevice (TreskMIDIDeviceManager& o, int index, const juce::String& name,
                                  const juce::String& identifier, bool input)
    : owner (o),
      backend (o.getBackend()),
      portName (name),
      portIdentifier (identifier),
      isInput (input),
      tree (TreskIds::midiDev)
{
    tree.setProperty (TreskIds::midiDevState, false, nullptr);
    tree.setProperty (TreskIds::name, name, nullptr);
    tree.setProperty (TreskIds::midiDevId, identifier, nullptr);
    tree.setProperty (TreskIds::midiDevIndex, index, nullptr);
    tree.setProperty (TreskIds::midiDevType, input, nullptr);

    // Reserves room up front, so that sending a message of ordinary size need not allocate while
    // deviceLock is held.
    sendBuffer.ensureSize (8192);

    // A ValueTree is a handle to shared data, so later changes through this member show up in the
    // manager's tree too.
    owner.getTree().appendChild (tree, nullptr);
}

TreskMIDIDevice::~TreskMIDIDevice()
{
    releaseScriptHandles();

    {
        const juce::ScopedLock sl (listenerLock);
        listeners.clear();
    }

    // Detached before closing, so the state written at the end of closeDevice no longer reaches
    // anyone listening to the manager's tree.
    removeTreeFromOwner();
    TreskMIDIDevice::closeDevice();
}

bool TreskMIDIDevice::getType()          { return (bool) tree[TreskIds::midiDevType]; }
bool TreskMIDIDevice::getState()         { return (bool) tree[TreskIds::midiDevState]; }
juce::String TreskMIDIDevice::getName()  { return tree[TreskIds::name].toString(); }

bool TreskMIDIDevice::openDevice()
{
    bool opened = false;
    {
        const juce::ScopedLock sl (deviceLock);

        // Tested under the lock in which retire sets the flag: an open racing with it either fails
        // here or finishes first and is then undone by retire's closeDevice.
        if (retired)
            return false;

        if (isInput)
        {
            if (inputPort != nullptr)
                return true;

            inputPort = backend.openInput (portIdentifier, this);
            if (inputPort != nullptr)
                inputPort->start();

            opened = inputPort != nullptr;
        }
        else
        {
            if (outputPort != nullptr)
                return true;

            outputPort = backend.openOutput (portIdentifier);
            if (outputPort != nullptr)
                outputPort->startBackgroundThread();

            opened = outputPort != nullptr;
        }
    }

    // The lock is released by now. A tree change calls its listeners at once, and they should not
    // run while the port is locked.
    if (! opened)
    {
        TreskLog::log ("TreskMIDIDevice::openDevice failed to open device \"" + portName + "\"", TreskLog::Error);
        tree.setProperty (TreskIds::midiDevState, false, nullptr);
        return false;
    }

    tree.setProperty (TreskIds::midiDevState, true, nullptr);
    return true;
}

void TreskMIDIDevice::closeDevice()
{
    {
        const juce::ScopedLock sl (deviceLock);

        if (outputPort != nullptr)
        {
            outputPort->stopBackgroundThread();
            outputPort.reset();
        }

        if (inputPort != nullptr)
        {
            inputPort->stop();
            inputPort.reset();   // no callback is in flight once this returns
        }

        sendBuffer.clear();
    }

    {
        // Taken only after the input has stopped. A callback in flight needs this lock to finish,
        // so holding it while waiting for the stop could block both threads.
        const juce::ScopedLock sl (listenerLock);
        listeners.clear();
    }

    tree.setProperty (TreskIds::midiDevState, false, nullptr);
}

void TreskMIDIDevice::retire()
{
    {
        const juce::ScopedLock sl (deviceLock);
        // Set before the port is closed; the other way round, an openDevice in between could leave
        // a retired device open.
        retired = true;
    }

    closeDevice();
    removeTreeFromOwner();
}

void TreskMIDIDevice::removeTreeFromOwner()
{
    auto parent = owner.getTree();
    // The tree may be gone already: retire takes it out, and the destructor comes through here
    // again.
    if (parent.indexOf (tree) >= 0)
        parent.removeChild (tree, nullptr);
}

void TreskMIDIDevice::addListener (Listener* listener)
{
    if (listener == nullptr)
        return;

    const juce::ScopedLock sl (listenerLock);
    // Adding a listener twice has no effect, so it gets each message once and a single
    // removeListener is enough.
    listeners.addIfNotAlreadyThere (listener);
}

void TreskMIDIDevice::removeListener (Listener* listener)
{
    // Deliveries hold this lock, so the call waits for one on another thread. A listener removing
    // itself from within its callback gets through, since the lock is re-entrant.
    const juce::ScopedLock sl (listenerLock);
    listeners.removeFirstMatchingValue (listener);
}

bool TreskMIDIDevice::hasListener (Listener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    return listeners.contains (listener);
}

void TreskMIDIDevice::addUser() noexcept
{
    ++users;
}

bool TreskMIDIDevice::removeUser() noexcept
{
    int count = users.load();

    // A failed exchange loads the current count and tries again. The count never drops below zero:
    // from 2 the answer is false, from 1 it is true, and from 0 it is false with nothing changed.
    while (count > 0)
        if (users.compare_exchange_weak (count, count - 1))
            return count == 1;

    return false;
}

//==============================================================================
double TreskMIDIDevice::scheduleLocked (double delayMs)
{
    // A script may pass any number: NaN and negatives count as 0, and nothing
    // is delayed by more than five seconds, so one call cannot stall the port.
    double delay = delayMs > 0 ? delayMs : 0.0;
    if (delay > maximumDelayMs)
        delay = maximumDelayMs;

    // The delay counts from the previous send time, not from now: three calls with a delay of 10
    // at time 1000 start at 1010, 1020 and 1030.
    const double now = backend.now();

    // A clock far ahead of now was left before the 32-bit counter wrapped.
    const bool stale = sendClock - now > 2147483648.0;

    // Restarts from now on first use, or when the clock has fallen behind. With the clock at 1000,
    // now at 1010 and a delay of 5, 1005 is already past, so the message starts at 1015.
    if (sendClock == 0 || sendClock + delay < now || stale)
        sendClock = now;

    sendClock += delay;
    return sendClock;
}

void TreskMIDIDevice::sendMidiMessage (const juce::MidiMessage& message, double delayMs)
{
    if (isInput)
        return;

    {
        const juce::ScopedLock sl (deviceLock);

        // A closed port drops the message without logging it.
        if (outputPort == nullptr)
            return;

        const double start = scheduleLocked (delayMs);
        sendBuffer.clear();
        sendBuffer.addEvent (message, 1);
        outputPort->sendBlockOfMessages (sendBuffer, start, sampleRate);
    }

    // Logged after the lock is released, so that writing the log does not hold up other senders.
    if (auto* log = TreskLog::getInstance())
        log->logMidiMessage (portName + "[JUCE]", message, -1, TreskLog::MidiOut);
}

void TreskMIDIDevice::sendMidiBuffer (const juce::MidiBuffer& buffer, double delayMs)
{
    if (isInput)
        return;

    {
        const juce::ScopedLock sl (deviceLock);

        if (outputPort == nullptr)
            return;

        // The clock advances by the delay alone, not by the buffer's length, so a following send
        // with no delay can start at the same time as this buffer.
        outputPort->sendBlockOfMessages (buffer, scheduleLocked (delayMs), sampleRate);
    }

    if (auto* log = TreskLog::getInstance())
    {
        const auto deviceName = portName + "[JUCE]";
        for (const auto metadata : buffer)
            log->logMidiOutput (deviceName, metadata.getMessage());
    }
}

//==============================================================================
void TreskMIDIDevice::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    if (auto* log = TreskLog::getInstance())
        log->logMidiMessage (portName, message, -1, TreskLog::MidiIn);

    if (message.getRawDataSize() < 1)
        return;

    const int status = message.getRawData()[0];

    // Every listener is called with the lock held, so removeListener waits
    // for a call in flight. The count is read again before each step, so a
    // listener may remove itself or others.
    const juce::ScopedLock sl (listenerLock);

    // SysEx carries no channel, so it goes to each listener whatever channel it wants, from the
    // last added to the first.
    if (status == 0xf0)
    {
        for (int i = listeners.size(); --i >= 0;)
        {
            // The previous call may have removed several listeners; an emptied list makes this -1
            // and ends the loop.
            i = juce::jmin (i, listeners.size() - 1);
            if (i < 0)
                break;

            listeners.getUnchecked (i)->handleMIDIFromDevice (message);
        }

        return;
    }

    // 0x93 gives channel 4. System messages from 0xf0 up have no channel and pass the test below
    // by their status.
    const int channel = status < 0xf0 ? (status & 0x0f) + 1 : 0;

    for (int i = 0; i < listeners.size();)
    {
        auto* listener = listeners.getUnchecked (i);
        const int wanted = listener->getListenerInputMidiChannel();

        if (wanted == channel || wanted == 0 || status >= 0xf0)
            listener->handleMIDIFromDevice (message);

        // Go on after this listener; when it is gone, its successor has moved
        // into its place.
        if (i < listeners.size() && listeners.getUnchecked (i) == listener)
            ++i;
        else if (const int moved = listeners.indexOf (listener); moved >= 0)
            i = moved + 1;
    }
}

void TreskMIDIDevice::handlePartialSysexMessage (juce::MidiInput*, const juce::uint8* data,
                                                 int numBytesSoFar, double timeStamp)
{
    // Pieces of an unfinished SysEx message are neither logged nor filtered by channel. The lock
    // and the clamped index work as in handleIncomingMidiMessage.
    const juce::ScopedLock sl (listenerLock);

    for (int i = listeners.size(); --i >= 0;)
    {
        i = juce::jmin (i, listeners.size() - 1);
        if (i < 0)
            break;

        listeners.getUnchecked (i)->handlePartialSysexFromDevice (data, numBytesSoFar, timeStamp);
    }
}
