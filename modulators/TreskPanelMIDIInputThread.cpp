#include "modulators/TreskPanelMIDIInputThread.h"

#include <limits>
#include <optional>

#include "foundation/TreskLog.h"
#include "lua/TreskLuaManager.h"
#include "manager/TreskManager.h"
#include "midi_devices/TreskMIDIDeviceManager.h"
#include "modulators/TreskMidiInputComparator.h"
#include "modulators/TreskMidiInputComparatorMulti.h"
#include "modulators/TreskMidiText.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelProcessorHost.h"

namespace
{
    constexpr int reserveBytes = 8192;
    constexpr int idleWaitMs = 500;
}

TreskPanelMIDIInputThread::TreskPanelMIDIInputThread (TreskPanel& o, int s)
    : juce::Thread ("PANEL MIDI INPUT THREAD"),
      owner (o),
      source (s),
      comparator (std::make_unique<TreskMidiInputComparator> (o, s))
{
    for (auto* buffer : { &deviceBuffer, &outputBuffer, &passDevice })
        buffer->ensureSize (reserveBytes);

    // The two host buffers swap: both hold the whole room.
    for (auto* buffer : { &hostBuffer, &passHost })
        buffer->ensureSize (maxHostBytes);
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

//==============================================================================
void TreskPanelMIDIInputThread::removeModulator (TreskModulator* modulator)
{
    const juce::ScopedLock sl (lock);
    comparator->removeModulator (modulator);
}

void TreskPanelMIDIInputThread::editModeChanged (bool editMode)
{
    const juce::ScopedLock sl (lock);
    comparator->clearSingleMaps();
    comparator->getMulti().clear();

    if (! editMode)
        comparator->rebuildMaps();
}

void TreskPanelMIDIInputThread::rebuildTables()
{
    editModeChanged (false);
}

void TreskPanelMIDIInputThread::midiChannelChanged (int kind)
{
    // The tables hold the channels of the messages; only the output channel
    // moves them.
    if (kind == 1 && comparator != nullptr)
        rebuildTables();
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
    return comparator->dumpSingleMaps() + comparator->getMulti().dumpMaps();
}

//==============================================================================
int TreskPanelMIDIInputThread::getListenerInputMidiChannel()
{
    return owner.getMidiChannel (0);
}

void TreskPanelMIDIInputThread::handleMIDIFromDevice (const juce::MidiMessage& message)
{
    const int size = message.getRawDataSize();

    if (size <= 0)
        return;

    if (size <= 1 && owner.isMidiOptionSet (TreskPanel::midiRealtimeIgnore))
        return;

    const int status = message.getRawData()[0];
    const bool early = (status & 0xf0) == 0x80 || (status & 0xf0) == 0x90 || status == 0xf8;
    bool first;
    {
        const juce::ScopedLock sl (bufferLock);
        // Positions never fall below the last one (an early event lands on
        // the place of the late one before it at most), so each goes last.
        appendMidiEvent (deviceBuffer, message.getRawData(), size, deviceEvents + (early ? 1 : 2));
        first = deviceEvents++ == 0;
    }

    // Later arrivals are taken by the pass the first one wakes: it swaps the
    // buffer out after they were added. A held-back thread is woken when it
    // is let go.
    if (first && ! heldBack.load (std::memory_order_relaxed))
        wakeForArrival (true);
}

void TreskPanelMIDIInputThread::handleMIDIBuffer (const juce::MidiBuffer& buffer)
{
    // The audio thread: nothing beyond the reserved room is allocated, and
    // a block that finds the buffer full (a pass waits for a paused script)
    // drops the oldest events that wait.
    const int last = buffer.getLastEventTime();
    bool first;
    {
        const juce::ScopedLock sl (bufferLock);
        first = hostBuffer.isEmpty();

        // A later block goes after what waits already, in arrival order.
        const int offset = first ? 1 : hostBuffer.getLastEventTime() + 1;

        for (const auto metadata : buffer)
        {
            if (metadata.samplePosition < 0 || metadata.samplePosition > last)
                continue;

            const int needed = metadata.numBytes + eventHeaderBytes;

            if (needed > maxHostBytes || offset > std::numeric_limits<int>::max() - metadata.samplePosition)
            {
                ++droppedHostEvents;
                continue;
            }

            while (hostEvents > 0 && (hostEvents >= maxHostEvents || hostBuffer.data.size() + needed > maxHostBytes))
                dropOldestHostEventLocked();

            const int bytesBefore = hostBuffer.data.size();
            hostBuffer.addEvent (metadata.data, metadata.numBytes, offset + metadata.samplePosition);
            hostEvents += hostBuffer.data.size() != bytesBefore ? 1 : 0;
        }

        first = first && ! hostBuffer.isEmpty();
    }

    if (first && ! heldBack.load (std::memory_order_relaxed))
        wakeForArrival (false);
}

void TreskPanelMIDIInputThread::dropOldestHostEventLocked()
{
    // The events of the oldest position go together.
    int removed = 0;
    int position = 0;
    for (const auto metadata : hostBuffer)
    {
        if (removed > 0 && metadata.samplePosition != position)
            break;

        position = metadata.samplePosition;
        ++removed;
    }

    hostBuffer.clear (position, 1);
    hostEvents = juce::jmax (0, hostEvents - removed);
    droppedHostEvents += removed;

    if (hostBuffer.isEmpty())
        hostEvents = 0;
}

void TreskPanelMIDIInputThread::wakeForArrival (bool stepAside)
{
    // An awake thread takes the arrival after its pass without being told.
    // A sleeping one is woken, and a device's caller steps aside once: the
    // woken thread is often queued on this caller's core, where it would
    // wait for as long as the caller keeps delivering (a whole burst). The
    // host's audio thread never steps aside.
    if (sleeping.load())
    {
        wakeUp.signal();

        if (stepAside)
            juce::Thread::yield();
    }
}

bool TreskPanelMIDIInputThread::hasArrivals() const
{
    if (heldBack.load())
        return false;

    const juce::ScopedLock sl (bufferLock);
    return deviceEvents > 0 || ! hostBuffer.isEmpty();
}

juce::MidiBuffer TreskPanelMIDIInputThread::getPendingDeviceBuffer() const
{
    const juce::ScopedLock sl (bufferLock);
    return deviceBuffer;
}

juce::MidiBuffer TreskPanelMIDIInputThread::getPendingHostBuffer() const
{
    const juce::ScopedLock sl (bufferLock);
    return hostBuffer;
}

//==============================================================================
void TreskPanelMIDIInputThread::run()
{
    while (! threadShouldExit())
    {
        pass (true);

        // What arrived during the pass is taken at once; only an empty buffer
        // lets the thread sleep until an arrival wakes it. The flag is set
        // before the buffer is looked at, and an arrival looks at the flag
        // after adding to the buffer, so one of the two always sees the other.
        sleeping.store (true);
        if (! hasArrivals())
            wakeUp.wait (idleWaitMs);
        sleeping.store (false);
    }

    TreskLog::log ("TreskPanelMIDIInputThread::run stopping", TreskLog::Warn);
}

#if TRESK_TEST_HOOKS
void TreskPanelMIDIInputThread::setHeldBack (bool shouldHold)
{
    {
        const juce::ScopedLock sl (lock);
        heldBack = shouldHold;
    }

    // What arrived while held back has woken the thread already.
    wakeUp.signal();
}
#endif

void TreskPanelMIDIInputThread::pass (bool ownThread)
{
    // A reverse script method may run while values are set: the script lock
    // comes before this thread's own. One counted before this thread's lock
    // was taken sends the pass round again with it; one counted later waits
    // for the pass to end (TreskPanel::reverseMethodAttached).
    for (bool withScripts = owner.hasReverseMethods();; withScripts = true)
    {
        std::optional<TreskScriptLock::ScopedLockType> scripts;
        if (withScripts)
            if (auto* lua = owner.getLuaManager())
                scripts.emplace (lua->getMethodManager().getLock());

        const juce::ScopedLock sl (lock);

        if (! withScripts && owner.hasReverseMethods())
            continue;

        passLocked (ownThread);
        return;
    }
}

void TreskPanelMIDIInputThread::passLocked (bool ownThread)
{
    if (ownThread && heldBack)
        return;

    {
        const juce::ScopedLock bl (bufferLock);
        passDevice.swapWith (deviceBuffer);
        passHost.swapWith (hostBuffer);
        deviceEvents = 0;
        hostEvents = 0;
    }

    // Told here, off the audio thread.
    if (const int dropped = droppedHostEvents.load(); dropped != reportedHostDrops)
    {
        reportedHostDrops = dropped;
        TreskLog::log ("TreskPanelMIDIInputThread: host MIDI came faster than it was matched, the oldest events "
                           "were dropped (" + juce::String (dropped) + " so far)",
                       TreskLog::Warn);
    }

    if (passDevice.isEmpty() && passHost.isEmpty())
        return;

    if (owner.isMidiOptionSet (TreskPanel::midiThruD2D) && ! passDevice.isEmpty())
    {
        // Re-channelled to the output channel when asked.
        if (owner.isMidiOptionSet (TreskPanel::midiThruD2DChannelize))
        {
            rechannelMidiBuffer (passDevice, outputBuffer, juce::jlimit (1, 16, owner.getMidiChannel (1)), true);
            owner.sendMidi (outputBuffer, 0.0);
            outputBuffer.clear();
        }
        else
        {
            owner.sendMidi (passDevice, 0.0);
        }
    }

    comparator->matchMidiBuffer (passDevice);

    if (owner.isMidiOptionSet (TreskPanel::midiInputFromHostCompare) && ! passHost.isEmpty())
        comparator->matchMidiBuffer (passHost);

    if (owner.isMidiOptionSet (TreskPanel::midiThruD2H) && ! passDevice.isEmpty())
    {
        rechannelMidiBuffer (passDevice, outputBuffer, owner.getMidiChannel (3),
                             owner.isMidiOptionSet (TreskPanel::midiThruD2HChannelize));

        if (auto* processor = owner.getOwner().getProcessorHost())
            processor->addMidiToOutputQueue (outputBuffer);

        outputBuffer.clear();
    }

    passDevice.clear();
    passHost.clear();
}
