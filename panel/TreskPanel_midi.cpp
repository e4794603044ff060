/*
 * Sends a panel's MIDI to its output device and to the plugin host, and hands received MIDI and
 * stored values over to the message thread. The sendMidi overloads go straight out, steered by
 * pause flags and option bits held in atomics, so reading these needs no lock. The queue methods
 * fill lists, each under its own lock, and post an async update; handleAsyncUpdate then empties
 * them in a fixed order. Option and channel changes are stored first and announced to the three
 * MIDI processors afterwards, so these find the new state when told.
 */
#include "panel/TreskPanel.h"

#include <algorithm>

#include "foundation/TreskLog.h"
#include "foundation/TreskIds.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"
#include "manager/TreskManager.h"
#include "midi_devices/TreskMIDIDevice.h"
#include "modulators/TreskMidiMessage.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"
#include "modulators/TreskPanelMIDIInputThread.h"
#include "panel/TreskPanelProcessor.h"
#include "panel/TreskPanelProcessorHost.h"
#include "panel_editor/TreskPanelEditor.h"

namespace
{
    struct OptionProperty
    {
        int bit;
        // Pointing at the identifier instead of copying it means the table does not depend on that
        // identifier having been constructed before it during static initialisation.
        const juce::Identifier* property;
    };

    const OptionProperty optionProperties[] = {
        { TreskPanel::midiInputFromHost,        &TreskIds::panelMidiInputFromHost },
        { TreskPanel::midiInputFromHostCompare, &TreskIds::panelMidiInputFromHostCompare },
        { TreskPanel::midiOutputToHost,         &TreskIds::panelMidiOutputToHost },
        { TreskPanel::midiThruH2H,              &TreskIds::panelMidiThruH2H },
        { TreskPanel::midiThruH2HChannelize,    &TreskIds::panelMidiThruH2HChannelize },
        { TreskPanel::midiThruH2D,              &TreskIds::panelMidiThruH2D },
        { TreskPanel::midiThruH2DChannelize,    &TreskIds::panelMidiThruH2DChannelize },
        { TreskPanel::midiThruD2D,              &TreskIds::panelMidiThruD2D },
        { TreskPanel::midiThruD2DChannelize,    &TreskIds::panelMidiThruD2DChannelize },
        { TreskPanel::midiThruD2H,              &TreskIds::panelMidiThruD2H },
        { TreskPanel::midiThruD2HChannelize,    &TreskIds::panelMidiThruD2HChannelize },
        { TreskPanel::midiRealtimeIgnore,       &TreskIds::panelMidiRealtimeIgnore },
        { TreskPanel::midiControllerToLua,      &TreskIds::panelMidiControllerToLua },
    };
}

//==============================================================================
void TreskPanel::sendMidi (TreskMidiMessage& message, double time)
{
    // The observer is called before the pause is tested, so it also sees messages that a paused
    // output holds back.
    if (sendObserver)
        sendObserver (message, time);

    if (midiPauseOut.load())
        return;

    auto& parts = message.getParts();

    if (auto* device = midiOutputDevice.load())
    {
        // The buffer belongs to the message and is reused, so without the clear the parts of an
        // earlier send would go out again. Parts get the sample positions 1, 2, 3 and so on, which
        // keeps them in their order.
        auto& buffer = message.getMidiBufferRef();
        buffer.clear();

        for (int i = 0; i < parts.size(); ++i)
            buffer.addEvent (parts.getReference (i).midiMessage, i + 1);

        // The device is given a copy, so refilling the message's buffer on a later send cannot
        // alter what was handed over here.
        device->sendMidiBuffer (juce::MidiBuffer (buffer), time + globalMidiDelay.load());
    }

    if (midiPauseIn.load() || ! isMidiOptionSet (midiOutputToHost))
        return;

    if (auto* processor = owner.getProcessorHost())
    {
        for (int i = 0; i < parts.size(); ++i)
        {
            // Taken by reference, so the stamp is written into the message's own part. The
            // numbering matches the device buffer: three parts are stamped 1, 2 and 3.
            auto& part = parts.getReference (i).midiMessage;
            part.setTimeStamp ((double) (i + 1));
            processor->addMidiToOutputQueue (part);
        }
    }
}

// Here the given time serves twice: the device gets it with the global delay added, while the host
// gets it without the delay.
void TreskPanel::sendMidi (const juce::MidiMessage& message, double time)
{
    if (midiPauseOut.load())
        return;

    if (auto* device = midiOutputDevice.load())
        device->sendMidiMessage (message, time + globalMidiDelay.load());

    if (midiPauseIn.load() || ! isMidiOptionSet (midiOutputToHost))
        return;

    if (auto* processor = owner.getProcessorHost())
    {
        // A time of 0 or more becomes the stamp of a copy, as the parameter is const. A negative
        // time, such as -1, means that the message keeps the stamp it came with.
        if (time >= 0)
        {
            juce::MidiMessage stamped (message);
            stamped.setTimeStamp (time);
            processor->addMidiToOutputQueue (stamped);
        }
        else
        {
            processor->addMidiToOutputQueue (message);
        }
    }
}

// The events keep the positions they have in the buffer; the time shifts only what goes to the
// device, and the host queue gets the buffer as it is.
void TreskPanel::sendMidi (const juce::MidiBuffer& buffer, double time)
{
    if (midiPauseOut.load())
        return;

    if (auto* device = midiOutputDevice.load())
        device->sendMidiBuffer (buffer, time + globalMidiDelay.load());

    if (midiPauseIn.load() || ! isMidiOptionSet (midiOutputToHost))
        return;

    if (auto* processor = owner.getProcessorHost())
        processor->addMidiToOutputQueue (buffer);
}

//==============================================================================
juce::Identifier TreskPanel::getMidiOptionPropertyId (int optionBit)
{
    // Compares for equality, not by mask: a value that combines two option bits matches no row and
    // gives the null identifier.
    for (auto& option : optionProperties)
        if (option.bit == optionBit)
            return *option.property;

    return TreskIds::null;
}

bool TreskPanel::isMidiOptionSet (int optionBit) const noexcept
{
    // Given several bits at once, this is true as soon as one of them is set.
    return (midiOptions.load() & optionBit) != 0;
}

// Runs the call on the panel processor, then the device input thread, then the controller input
// thread. The pointers are used untested, so all three must exist before an option or channel is
// changed. The hook, if there is one, hears of each processor just before that processor is
// called.
template <typename Call>
void TreskPanel::tellMidiProcessors (bool channel, int value, Call&& call)
{
    for (auto* processor : getMidiProcessors())
    {
        if (onMidiProcessorTold)
            onMidiProcessorTold (*processor, channel, value);

        call (*processor);
    }
}

std::array<TreskPanelMidiProcessor*, 3> TreskPanel::getMidiProcessors() const
{
    return { panelProcessor.get(), deviceInputThread.get(), controllerInputThread.get() };
}

// Counts attached methods, so the count returns to zero only after as many detachments. Attaching
// must raise the count before it takes the locks: the other way round, a pass could start in
// between and still work with the old count. Detaching waits for nobody.
void TreskPanel::reverseMethodAttached (bool attached)
{
    if (! attached)
    {
        --reverseMethods;
        return;
    }

    ++reverseMethods;

    // A pass sees the count once it holds its thread's lock; one that had
    // taken the lock before ends before the method can be called.
    for (auto* thread : { deviceInputThread.get(), controllerInputThread.get() })
    {
        const juce::ScopedLock sl (thread->getLock());
    }
}

void TreskPanel::setMidiOption (int optionBit, bool set)
{
    // A failed exchange reloads options with the current bits, so a change made meanwhile to
    // another option is kept. With options 5 and bit 4, setting leaves 5 and clearing gives 1. The
    // processors are told even when the bit already had that state.
    int options = midiOptions.load();
    while (! midiOptions.compare_exchange_weak (options, set ? (options | optionBit) : (options & ~optionBit)))
    {
    }

    tellMidiProcessors (false, optionBit, [optionBit] (TreskPanelMidiProcessor& p) { p.midiOptionChanged (optionBit); });
}

int TreskPanel::getMidiChannel (int kind) const noexcept
{
    // Kinds run from 0 to 4; for others the answer is 0 instead of a read outside the array.
    return juce::isPositiveAndBelow (kind, 5) ? midiChannels[kind].load() : 0;
}

void TreskPanel::setMidiChannel (int kind, int channel)
{
    // Only the low byte is kept, so 300 is stored as 44 and -1 as 255.
    const int stored = channel & 0xff;

    if (juce::isPositiveAndBelow (kind, 5))
        midiChannels[kind].exchange (stored);

    if (kind == 1)
    {
        // Works on a snapshot, so that the list lock is not held while waiting for a modulator's
        // write lock.
        juce::Array<TreskModulator*> list;
        {
            const juce::ScopedLock sl (modulatorListLock);
            list.addArray (modulators);
        }

        // Messages need a real channel from 1 to 16, so a stored 0 becomes 1 and 255 becomes 16.
        // The stored value itself stays unclamped, and that is what the script is given below.
        const int outputChannel = juce::jlimit (1, 16, stored);

        // One modulator at a time. Re-channelling rewrites the message's
        // parts, which other threads read under the read lock, so it writes.
        for (auto* modulator : list)
        {
            if (modulator->isStatic())
                continue;

            auto& processor = modulator->getProcessor();
            const juce::ScopedWriteLock sl (processor.getLock());

            if (auto* message = modulator->getMidiMessage (inputDevice))
                message->setChannel (outputChannel);
        }
    }

    tellMidiProcessors (true, kind, [kind] (TreskPanelMidiProcessor& p) { p.midiChannelChanged (kind); });

    if (auto* method = luaPanelMidiChannelChangedCbk.get())
        if (method->isValid() && luaManager != nullptr)
            luaManager->getMethodManager().call (method, kind, stored);
}

//==============================================================================
void TreskPanel::queueMultiMidiMessage (const TreskMidiMessage& message)
{
    // Copied before the lock is taken: the caller keeps its message, and the input side holds the
    // lock only for the append.
    auto copy = std::make_unique<TreskMidiMessage> (message);
    {
        const juce::ScopedLock sl (pendingMultiLock);
        pendingMulti.push_back (std::move (copy));
    }

    // Posted after the append, so the update that follows is sure to find the message.
    triggerAsyncUpdate();
}

int TreskPanel::getNumPendingMultiMidiMessages() const
{
    const juce::ScopedLock sl (pendingMultiLock);
    return (int) pendingMulti.size();
}

void TreskPanel::queueReceivedMidi (const juce::MidiBuffer& buffer)
{
    {
        const juce::ScopedLock sl (receivedMidiLock);
        for (const auto metadata : buffer)
            receivedMidi.push_back (metadata.getMessage());
    }

    triggerAsyncUpdate();
}

void TreskPanel::queueValuePublish (TreskModulatorProcessor& processor)
{
    {
        const juce::ScopedLock sl (valueQueueLock);
        valueQueue.push_back (&processor);
    }

    // Posts only when no update is on its way already.
    triggerAsyncUpdate();
}

// Appends the whole batch under one lock, so its order is kept and no other thread's entry lands
// in the middle.
void TreskPanel::queueValuePublishes (const std::vector<TreskModulatorProcessor*>& processors)
{
    {
        const juce::ScopedLock sl (valueQueueLock);
        valueQueue.insert (valueQueue.end(), processors.begin(), processors.end());
    }

    triggerAsyncUpdate();
}

// Lets a caller claim a publish that is still waiting. True means that one entry, the earliest for
// this processor, was removed and handleAsyncUpdate will not run it; a processor queued twice
// keeps its second entry.
bool TreskPanel::takeQueuedValuePublish (TreskModulatorProcessor& processor)
{
    const juce::ScopedLock sl (valueQueueLock);
    const auto found = std::find (valueQueue.begin(), valueQueue.end(), &processor);

    if (found == valueQueue.end())
        return false;

    valueQueue.erase (found);
    return true;
}

// Drains the three queues on the message thread. The value loop is bounded by the size at the
// start: if three are waiting and the first publish queues two more, three are handled now and the
// rest by the update posted with them.
void TreskPanel::handleAsyncUpdate()
{
    // Values stored from received MIDI first, in the order they were stored,
    // one at a time: publishing one may remove or publish others. Those queued
    // meanwhile have posted another update.
    for (auto n = [this] { const juce::ScopedLock sl (valueQueueLock); return valueQueue.size(); }(); n > 0; --n)
    {
        TreskModulatorProcessor* next;
        {
            const juce::ScopedLock sl (valueQueueLock);
            // The queue can be shorter than the size counted at the start, since
            // takeQueuedValuePublish may have removed entries in between.
            if (valueQueue.empty())
                break;

            next = valueQueue.front();
            valueQueue.pop_front();
        }

        // Called with the queue lock released, because publishing may itself queue or take values.
        next->handleAsyncUpdate();
    }

    // Then matched multi-part messages, each handed over outside the lock.
    for (;;)
    {
        std::unique_ptr<TreskMidiMessage> next;
        {
            const juce::ScopedLock sl (pendingMultiLock);
            if (pendingMulti.empty())
                break;

            next = std::move (pendingMulti.front());
            pendingMulti.pop_front();
        }

        // The message has already left the queue, so without a script method it is simply dropped
        // and does not pile up.
        if (auto* method = luaPanelMidiMultiReceivedCbk.get(); method != nullptr && luaManager != nullptr)
            luaManager->getMethodManager().call (method, next.get());
    }

    std::vector<juce::MidiMessage> received;
    {
        const juce::ScopedLock sl (receivedMidiLock);
        // Swapping takes the whole batch in one short step, so scripts and listeners run below
        // without holding up the input threads.
        received.swap (receivedMidi);
        receivedMidi.reserve (received.size());   // the input threads then append without allocating
    }

    // Tested after the swap: messages that came in during a pause are discarded, not delivered
    // when it ends.
    if (received.empty() || midiPauseIn.load())
        return;

    auto* method = luaPanelMidiReceivedCbk.get();
    const bool callScript = method != nullptr && method->isValid() && luaManager != nullptr;

    for (auto& message : received)
    {
        if (callScript)
        {
            // The script gets a wrapper built around the message, while the listeners get the
            // message itself whether or not a script method is set.
            TreskMidiMessage scriptMessage (message);
            luaManager->getMethodManager().call (method, &scriptMessage);
        }

        callListeners ([&message] (Listener& l) { l.midiReceived (message, 1); });
    }
}

//==============================================================================
void TreskPanel::dumpMidiInputMaps()
{
    TreskLog::log ("\n----------------- MIDI INPUT START", TreskLog::Info);
    TreskLog::log (deviceInputThread->dumpInputMaps(), TreskLog::Info);
    TreskLog::log ("\n----------------- MIDI INPUT END", TreskLog::Info);
    TreskLog::log (".", TreskLog::Info);
    TreskLog::log (".", TreskLog::Info);
    TreskLog::log ("\n----------------- MIDI CONTROLLER START", TreskLog::Info);
    TreskLog::log (controllerInputThread->dumpInputMaps(), TreskLog::Info);
    TreskLog::log ("\n----------------- MIDI CONTROLLER END", TreskLog::Info);
}

//==============================================================================
void TreskPanel::setMidiOutputDevice (TreskMIDIDevice* device)
{
    // The exchange gives exactly one caller the old device, so its user count is dropped once.
    // Setting the same device again returns early and leaves the count alone, which lets
    // midiDevicesRefreshed call this on every refresh.
    auto* previous = midiOutputDevice.exchange (device);

    if (previous == device)
        return;

    if (device != nullptr)
        device->addUser();

    // Another panel may still send through the old port.
    if (previous != nullptr && previous->removeUser())
        previous->closeDevice();
}

void TreskPanel::midiDevicesRefreshed (TreskMIDIDeviceManager& manager)
{
    // An unset name and the entry "-- None" both come out empty, which below means releasing the
    // output or closing the input.
    auto nameOf = [this] (const juce::Identifier& property)
    {
        const auto name = getProperty (property).toString();
        return name == "-- None" ? juce::String() : name;
    };

    const auto outputName = nameOf (TreskIds::panelMidiOutputDevice);
    setMidiOutputDevice (outputName.isEmpty() ? nullptr : manager.getDeviceByName (outputName, outputDevice, true));

    for (auto [thread, property] : { std::pair (deviceInputThread.get(), &TreskIds::panelMidiInputDevice),
                                     std::pair (controllerInputThread.get(), &TreskIds::panelMidiControllerDevice) })
    {
        const auto name = nameOf (*property);

        if (name.isEmpty())
            thread->closeInputDevice();
        else
            thread->openInputDevice (name);
    }
}

//==============================================================================
TreskMIDIProgram& TreskPanel::getMidiProgram()
{
    return owner;
}

juce::Component* TreskPanel::getDialogParent (bool create)
{
    return getEditor (create);
}
