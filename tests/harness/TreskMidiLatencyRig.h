#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

#include "modulators/TreskModulatorProcessor.h"
#include "panel/TreskPanel.h"

class LoopbackMidiPortBackend;
class TreskManager;
class TreskModulator;
class TreskPanelEditor;
class TreskSlider;

/** A played panel of controller modulators with real sliders, listening to
    the loopback input "Loop A" with its input thread running, driven by the
    program's own message loop. Streams of messages are injected on the port
    from a thread of their own, each stamped with the steady clock just before
    it goes in; for every controller message the rig records the time until
    the modulator's processor stored the value (port to value, told by the
    value road on the input thread) and until its slider shows it (port to
    widget, told by the panel on the message thread right after the slider
    was set).

    Built and run on the message thread, with HOME, XDG_CONFIG_HOME and TMPDIR
    pointing at a temporary folder. One rig at a time: it is the process's
    observer of received values while it lives. */
class TreskMidiLatencyRig : private TreskModulatorProcessor::MidiValueObserver,
                            private TreskPanel::Listener
{
public:
    static constexpr int numChannels = 16;
    static constexpr int numbersPerChannel = 120;

    /** Controllers 0-119 on channels 1-16, in that order, for the first
        numControllers (at most 1,920) modulators; SysEx modulators for the
        rest. Each has a slider. */
    explicit TreskMidiLatencyRig (int numModulators, int numControllers = numChannels * numbersPerChannel);
    ~TreskMidiLatencyRig() override;

    enum class Stream
    {
        steady,   // 1,000 controller messages a second
        sysex,    // the same, and a 4 KB SysEx dump that matches nothing every 100 ms
        burst     // a burst of controller messages back to back every 100 ms
    };

    /** Latencies of one road in microseconds. */
    struct Figures
    {
        double p50 = 0, p99 = 0, max = 0;
        size_t count = 0;
    };

    struct Result
    {
        int controllers = 0;   // controller messages injected
        int dumps = 0;         // SysEx dumps injected
        int superseded = 0;    // messages whose value a later one replaced before the slider showed it
        bool complete = false; // every controller reached the processor and its slider in time
        Figures value, widget;

        // Processor time per controller message of the input thread (its
        // dumps included) and of the message thread, in microseconds.
        double inputCpuPerMessage = 0, loopCpuPerMessage = 0;
    };

    /** Injects the stream for that many seconds, the controllers spread over
        every channel and number in a fixed shuffled order, and runs the
        message loop until every message reached its slider or 5 seconds
        more have passed. Bursts have burstSize messages. */
    Result run (Stream stream, double seconds, int burstSize = 1000);

    /** Injects one controller change from a thread of its own and runs the
        message loop until the slider shows it or the time-out passed. */
    Result injectOne (int channel, int number, int value, int timeoutMs = 5000);

    TreskPanel& getPanel() noexcept { return *panel; }
    int getNumControllers() const noexcept { return (int) controllers.size(); }

    /** The modulator of controller number on channel 1-16, and its slider. */
    TreskModulator& controllerModulator (int channel, int number);
    TreskSlider& controllerSlider (int channel, int number);

    /** The 4 KB dump of the SysEx stream. */
    static juce::MidiMessage makeDump();

    /** Makes the index-th modulator of such a panel: a controller (0-119 on
        channels 1-16 in that order) below numControllers, otherwise a SysEx
        message of its own. */
    static void setUpMatchingModulator (TreskModulator& modulator, int index, int numControllers);

    /** The median, 99th percentile (nearest rank) and maximum. */
    static Figures figuresOf (std::vector<double> samples);

private:
    struct Controller;
    struct Injection
    {
        int controller;   // index, or -1 for the dump
        int value;
        double atMs;      // from the start of the stream
    };

    Result inject (const std::vector<Injection>& schedule, int timeoutMs);
    int nextValue (Controller& c) const;

    void midiValueStored (TreskModulatorProcessor& processor, double value) override;
    void modulatorChanged (TreskModulator* modulator) override;

    static double nowMicroseconds() noexcept;

    std::unique_ptr<TreskManager> manager;
    LoopbackMidiPortBackend* backend = nullptr;
    std::unique_ptr<TreskPanel> panel;
    std::unique_ptr<TreskPanelEditor> editor;   // made on demand by the sliders; the rig owns it as the panel area would

    std::vector<std::unique_ptr<Controller>> controllers;   // custom index - 1
    std::unordered_map<const TreskModulator*, Controller*> byModulator;
    std::vector<int> spreadOrder;
    size_t nextSpread = 0;

    /** A value as stored on the input thread; its latency is worked out
        after the run, so that the observer adds little to the pass. */
    struct StoredValue
    {
        int controller = 0, value = 0;
        double atUs = 0;     // when stored
        double stampUs = 0;  // the injection's stamp when read at once
    };

    std::vector<StoredValue> storedValues; // under the input thread's lock
    std::atomic<int> valuesStored { 0 };   // written under the input thread's lock
    // A controller that gets 128 values or more in one run may carry one
    // value twice, so its stamp is then read when the value is stored.
    bool stampsWhenStored = false;
    std::vector<double> widgetSamples;     // message thread
    std::atomic<int> widgetsShown { 0 };   // shown or superseded; written on the message thread
    int superseded = 0;                    // message thread

    JUCE_DECLARE_NON_COPYABLE (TreskMidiLatencyRig)
};
