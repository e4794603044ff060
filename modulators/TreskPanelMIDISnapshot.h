#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>
#include <atomic>

#include "foundation/TreskDialogs.h"
#include "lua/TreskLuaMethod.h"

class TreskPanel;

/** Sends the current MIDI messages of a panel's modulators one after
    another on the "MIDI Snapshot" thread, with a pause after each.

    The messages are gathered on the message thread and the buffer is only
    touched while no sending runs: a trigger that comes while a snapshot is
    sent is kept (once) and runs after it. A 100 ms timer ends the snapshot
    once the thread has finished: hides the progress window and calls the
    post method. The thread is always joined, never killed. */
class TreskPanelMIDISnapshot : private juce::AsyncUpdater,
                               private juce::Thread,
                               private juce::Timer
{
public:
    explicit TreskPanelMIDISnapshot (TreskPanel& owner);
    ~TreskPanelMIDISnapshot() override;

    /** Asks for a snapshot; triggers before it runs give one. Any thread. */
    void trigger();

    /** Asks the sending to end before its next message and waits for it. */
    void stopSending();

    void setDelay (int milliseconds) noexcept { delay.store (juce::jmax (0, milliseconds)); }
    int getDelay() const noexcept { return delay.load(); }

    /** True from the start of a snapshot until it has ended. */
    bool isBusy() const noexcept { return busy; }

    /** The messages of the current (or last) snapshot; message thread, not while busy. */
    const juce::MidiBuffer& getBuffer() const noexcept { return buffer; }

    juce::WeakReference<TreskLuaMethod> snapshotPreMethod, snapshotPostMethod;

private:
    void handleAsyncUpdate() override;
    void run() override;
    void timerCallback() override;

    void collectSnapshot();
    void callMethod (const juce::WeakReference<TreskLuaMethod>& method);
    void joinThread();

    TreskPanel& owner;
    juce::MidiBuffer buffer;
    std::atomic<int> delay { 50 };
    bool showProgress = false;
    bool busy = false;
    bool triggeredWhileBusy = false;
    juce::WaitableEvent pause;   // the delay; an exit request ends it
    std::atomic<double> sharedProgress { 0.0 };
    double shownProgress = 0.0;
    std::unique_ptr<TreskDialogs::ProgressWindow> progressWindow;

    JUCE_DECLARE_NON_COPYABLE (TreskPanelMIDISnapshot)
};
