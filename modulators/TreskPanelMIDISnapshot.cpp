/*
 * Gathers the current messages of a panel's modulators on the message thread and has a worker
 * thread send them while a timer watches for its end. A run goes from trigger() through
 * handleAsyncUpdate() and collectSnapshot() to run(), and timerCallback() closes it. The busy flag
 * needs no lock, because the async and timer callbacks that change it share the message thread.
 */
#include "modulators/TreskPanelMIDISnapshot.h"

#include "foundation/TreskIds.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"
#include "modulators/TreskMidiMessage.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"
#include "panel/TreskPanel.h"
#include "widgets/TreskComponent.h"

TreskPanelMIDISnapshot::TreskPanelMIDISnapshot (TreskPanel& o)
    : juce::Thread ("MIDI Snapshot"), owner (o)
{
    buffer.ensureSize (8192);
}

TreskPanelMIDISnapshot::~TreskPanelMIDISnapshot()
{
    // The pending update goes first so that no new run can start, and the join comes before the
    // buffer and pause that run() uses are destroyed.
    cancelPendingUpdate();
    stopTimer();
    progressWindow.reset();
    joinThread();
}

void TreskPanelMIDISnapshot::trigger()
{
    triggerAsyncUpdate();
}

void TreskPanelMIDISnapshot::stopSending()
{
    joinThread();
}

void TreskPanelMIDISnapshot::joinThread()
{
    // The exit flag is set before the signal, so a sender woken from its pause finds it at the
    // next loop check.
    signalThreadShouldExit();
    pause.signal();
    waitForThreadToExit (-1);
}

void TreskPanelMIDISnapshot::handleAsyncUpdate()
{
    if (busy)
    {
        triggeredWhileBusy = true;
        return;
    }

    busy = true;
    collectSnapshot();
    sharedProgress.store (0.0);
    shownProgress = 0.0;
    // The join that ended the previous run leaves the event signalled, which would cut the first
    // pause short.
    pause.reset();
    startThread();
    startTimer (100);

    if (progressWindow != nullptr)
        progressWindow->showModal();
}

void TreskPanelMIDISnapshot::collectSnapshot()
{
    buffer.clear();

    // Only the fetch holds the list lock: a MIDI input thread may hold a
    // processor's lock while its reverse expression asks for the list lock.
    // Modulators are removed on this thread, so each stays valid.
    for (int i = 0; auto* modulator = owner.getModulatorIfPresent (i); ++i)
    {
        if (modulator->isStatic())
            continue;

        auto* message = modulator->getPrimaryMidiMessage();
        if (message == nullptr)
            continue;

        auto* component = modulator->getComponent();
        if (component == nullptr)
            continue;

        // A radio group member counts only while toggled on, so unselected buttons send nothing.
        if (component->getRadioGroupId() >= 1 && ! component->getToggleState())
            continue;

        if ((bool) modulator->getProperty (TreskIds::modulatorExcludeFromSnapshot))
            continue;

        const juce::ScopedReadLock rl (modulator->getProcessor().getLock());
        addToMidiBuffer (buffer, *message);
    }

    showProgress = (bool) owner.getProperty (TreskIds::panelMidiSnapshotShowProgress);

    if (! showProgress)
    {
        progressWindow.reset();
    }
    else if (progressWindow == nullptr)
    {
        progressWindow = TreskDialogs::get().createProgressWindow ("MIDI Snapshot", {}, "Stop", shownProgress);
        progressWindow->onButton = [this]
        {
            // Only asks: the timer sees the thread end and finishes as usual.
            signalThreadShouldExit();
            pause.signal();
        };
    }

    // Called with the buffer filled and the thread not yet started, so nothing else reads the
    // buffer meanwhile.
    callMethod (snapshotPreMethod);
}

void TreskPanelMIDISnapshot::callMethod (const juce::WeakReference<TreskLuaMethod>& method)
{
    auto* m = method.get();
    auto* lua = owner.getLuaManager();

    if (m != nullptr && m->isValid() && lua != nullptr)
        lua->getMethodManager().call (m, buffer);
}

void TreskPanelMIDISnapshot::run()
{
    const int count = buffer.getNumEvents();
    int index = 0;

    for (const auto metadata : buffer)
    {
        if (threadShouldExit())
            return;

        // Stored before the send: four messages show 0, 0.25, 0.5 and 0.75. An empty buffer never
        // reaches the division.
        sharedProgress.store ((double) index++ / (double) count);
        owner.sendMidi (metadata.getMessage(), 0.0);
        pause.wait (delay.load());
    }
}

void TreskPanelMIDISnapshot::timerCallback()
{
    shownProgress = sharedProgress.load();

    // A finished and a stopped run both end here, so the post method follows either.
    if (isThreadRunning())
        return;

    stopTimer();
    joinThread();

    if (progressWindow != nullptr)
    {
        progressWindow->endModal (1);
        progressWindow->hide();
    }

    callMethod (snapshotPostMethod);
    busy = false;

    if (triggeredWhileBusy)
    {
        triggeredWhileBusy = false;
        triggerAsyncUpdate();
    }
}
