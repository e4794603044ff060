/*
 * Measures how long MIDI messages take from a loopback port to a modulator's stored value and on
 * to its slider. A run turns a stream into a timed schedule, which an injecting thread stamps and
 * sends while the message thread dispatches events. The input thread reports stored values to
 * midiValueStored, and the message thread reports shown ones to modulatorChanged. Both match a
 * value to its injection through the atomic tables in Controller. Stored samples are guarded by
 * the input thread's lock, while slider samples stay on the message thread until the run sums both
 * up.
 */
#include "TreskMidiLatencyRig.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <pthread.h>
#include <random>
#include <time.h>
#include <thread>

#include "app/TreskProgramShell.h"
#include "foundation/TreskIds.h"
#include "manager/TreskManager.h"
#include "midi_devices/LoopbackMidiPortBackend.h"
#include "modulators/TreskMidiMessage.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskPanelMIDIInputThread.h"
#include "panel_editor/TreskPanelEditor.h"
#include "widgets/TreskSlider.h"

namespace juce
{
    // The step of the program's own dispatch loop (MessageManager::runDispatchLoop):
    // it blocks until the next event. runDispatchLoopUntil polls instead,
    // sleeping 1 ms whenever the queue is empty.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    /** The processor time a thread has used so far, in microseconds. */
    double cpuMicroseconds (pthread_t thread) noexcept
    {
        // A failed clock query gives 0, so a difference of two readings means something only when
        // both succeeded.
        clockid_t clock;
        timespec t {};
        if (pthread_getcpuclockid (thread, &clock) != 0 || clock_gettime (clock, &t) != 0)
            return 0.0;
        return (double) t.tv_sec * 1.0e6 + (double) t.tv_nsec / 1.0e3;
    }

    constexpr int dumpSize = 4096;
    constexpr double streamPeriodMs = 100.0;
    constexpr int extraWaitMs = 5000;
    const char* const portName = "Loop A";
    const char* const portIdentifier = "in-a";
}

/** One controller modulator and the stamps of what was injected for it. A
    controller's values step by one (modulo 128), so a value names the latest
    injection that carried it. */
struct TreskMidiLatencyRig::Controller
{
    TreskModulator* modulator = nullptr;
    TreskSlider* slider = nullptr;
    int channel = 1, number = 0;

    int lastValue = 0;                          // injecting thread
    int injected = 0;                           // injecting thread
    std::atomic<double> stampOf[128] {};        // microseconds, by value
    std::atomic<int> injectionOf[128] {};       // the count of injections up to the one with that value
    // Holds an injection count, not a value, and carries on from run to run together with
    // injected. Zero means that nothing was shown yet, since the first injection counts as 1.
    int shownUpTo = 0;                          // message thread
};

//==============================================================================
void TreskMidiLatencyRig::setUpMatchingModulator (TreskModulator& m, int i, int numControllers)
{
    m.setProperty (TreskIds::modulatorMin, 0);
    m.setProperty (TreskIds::modulatorMax, 127);
    auto* message = m.getPrimaryMidiMessage();

    if (i < numControllers)
    {
        message->setProperty (TreskIds::midiMessageChannelOverride, true);
        // Index 125 becomes channel 2, number 5: 125 / 120 is 1, plus 1, and the remainder is 5.
        // controllerModulator and controllerSlider reverse this sum.
        message->setProperty (TreskIds::midiMessageChannel, 1 + i / numbersPerChannel);
        message->setProperty (TreskIds::midiMessageType, CC);
        message->setProperty (TreskIds::midiMessageTreskNumber, i % numbersPerChannel);
    }
    else
    {
        juce::String formula ("F0 7D");
        // Spreads the index over three 7-bit groups, so that each stays a legal SysEx data byte
        // and different indexes give different formulas. Index 2000 gives 00 0f 50, as 15 * 128 +
        // 80 is 2000.
        for (int shift : { 14, 7, 0 })
            formula << " " << juce::String::toHexString ((i >> shift) & 0x7f).paddedLeft ('0', 2);
        formula << " 01 02 03 04 05 06 07 08 09 0A 0B F7";
        message->setProperty (TreskIds::midiMessageSysExFormula, formula);
        message->setProperty (TreskIds::midiMessageType, SysEx);
    }
}

TreskMidiLatencyRig::TreskMidiLatencyRig (int numModulators, int numControllers)
{
    numControllers = juce::jlimit (0, juce::jmin (numModulators, numChannels * numbersPerChannel), numControllers);

    auto loopback = std::make_unique<LoopbackMidiPortBackend> (LoopbackMidiPortBackend::Clock::system);
    loopback->setInputPorts ({ { portName, portIdentifier } });
    loopback->setOutputPorts ({ { portName, "out-a" } });
    // The raw pointer is kept before ownership moves to the manager, because injecting needs the
    // backend later.
    backend = loopback.get();

    manager = std::make_unique<TreskManager> (std::move (loopback), TreskProgramShell::create());
    panel = std::make_unique<TreskPanel> (*manager, "Latency");
    panel->setRestoreState (false);

    for (int i = 0; i < numModulators; ++i)
    {
        auto* m = panel->createNewModulator (TreskIds::uiSlider);
        setUpMatchingModulator (*m, i, numControllers);
        m->replaceComponentType (TreskIds::uiSlider);
        auto* slider = dynamic_cast<TreskSlider*> (m->getComponent());
        jassert (slider != nullptr);

        if (i < numControllers)
        {
            auto c = std::make_unique<Controller>();
            c->modulator = m;
            c->slider = slider;
            c->channel = 1 + i / numbersPerChannel;
            c->number = i % numbersPerChannel;
            // Starting from the value the processor already holds makes the first injected value a
            // different one: from 0 the first is 1, from 127 it is 0.
            c->lastValue = juce::jlimit (0, 127, TreskModulatorProcessor::truncate (m->getProcessor().getValue()));

            // The index finds the controller on the input thread without a search.
            m->setProperty (TreskIds::modulatorCustomIndex, (int) controllers.size() + 1);
            // The map may keep a plain pointer, since growing the vector moves only the unique_ptr
            // and not the Controller it owns.
            byModulator[m] = c.get();
            controllers.push_back (std::move (c));
        }
    }

    editor.reset (panel->getEditor (false));

    // Matching tables as a played panel has them.
    panel->setEditMode (true);
    panel->setEditMode (false);

    // Every controller once per round, in a fixed shuffled order.
    for (int i = 0; i < (int) controllers.size(); ++i)
        spreadOrder.push_back (i);
    std::shuffle (spreadOrder.begin(), spreadOrder.end(), std::mt19937 (7));

    // Whatever the set-up published reaches the sliders before any stamp.
    panel->handleUpdateNowIfNeeded();
    for (auto& c : controllers)
        c->modulator->getProcessor().handleUpdateNowIfNeeded();

    // Observer and listener join after the flush, so set-up values are not counted, and before the
    // input device is chosen, so that no injected message goes unrecorded.
    TreskModulatorProcessor::setMidiValueObserver (this);
    panel->addPanelListener (this);
    // Every channel comes in.
    panel->setProperty (TreskIds::panelMidiInputChannelDevice, 0);
    panel->setProperty (TreskIds::panelMidiInputDevice, portName);
}

TreskMidiLatencyRig::~TreskMidiLatencyRig()
{
    // The observer is cleared before the lock is taken: a later pass then finds none, and waiting
    // for the lock outlasts a pass already under way.
    TreskModulatorProcessor::setMidiValueObserver (nullptr);

    // A pass that still holds the observer ends before the rig goes.
    {
        const juce::ScopedLock sl (panel->getInputThread (false).getLock());
    }

    panel->removePanelListener (this);
    // The reverse of the order of construction: the editor came from the panel, and the panel was
    // built on the manager.
    editor.reset();
    panel.reset();
    manager.reset();
}

TreskModulator& TreskMidiLatencyRig::controllerModulator (int channel, int number)
{
    // Channels count from 1 and numbers from 0, so channel 2, number 5 is entry 125. There is no
    // range check; the entry must lie below getNumControllers().
    return *controllers[(size_t) ((channel - 1) * numbersPerChannel + number)]->modulator;
}

TreskSlider& TreskMidiLatencyRig::controllerSlider (int channel, int number)
{
    return *controllers[(size_t) ((channel - 1) * numbersPerChannel + number)]->slider;
}

juce::MidiMessage TreskMidiLatencyRig::makeDump()
{
    std::vector<juce::uint8> bytes ((size_t) dumpSize);
    bytes.front() = 0xf0;
    bytes[1] = 0x7d;
    // The mask keeps the filler below 0x80, where a byte would read as a status byte, and the loop
    // stops one short to leave room for the closing F7.
    for (size_t i = 2; i + 1 < bytes.size(); ++i)
        bytes[i] = (juce::uint8) (i & 0x7f);
    bytes.back() = 0xf7;
    return juce::MidiMessage (bytes.data(), (int) bytes.size());
}

//==============================================================================
double TreskMidiLatencyRig::nowMicroseconds() noexcept
{
    // A steady clock serves all threads and is not moved by changes to the system time, so stamps
    // from different threads can be subtracted.
    return std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

TreskMidiLatencyRig::Figures TreskMidiLatencyRig::figuresOf (std::vector<double> samples)
{
    Figures f;
    f.count = samples.size();
    if (samples.empty())
        return f;

    std::sort (samples.begin(), samples.end());
    // Nearest rank takes a real sample and does not interpolate. With 10 samples, 0.5 gives rank 5
    // (index 4) and 0.99 gives ceil (9.9) = 10, the largest. The lower limit of 1 keeps the index
    // from going below zero.
    const auto rank = [&samples] (double q)
    {
        const auto n = (size_t) std::ceil (q * (double) samples.size());
        return samples[std::max<size_t> (n, 1) - 1];
    };

    f.p50 = rank (0.5);
    f.p99 = rank (0.99);
    f.max = samples.back();
    return f;
}

int TreskMidiLatencyRig::nextValue (Controller& c) const
{
    return (c.lastValue + 1) % 128;
}

TreskMidiLatencyRig::Result TreskMidiLatencyRig::run (Stream stream, double seconds, int burstSize)
{
    std::vector<Injection> schedule;
    const auto add = [this, &schedule] (double atMs)
    {
        // nextSpread is a member, so a further run goes on in the round where the last one
        // stopped. At least one controller is needed, as the remainder is taken by their number.
        auto index = spreadOrder[nextSpread++ % spreadOrder.size()];
        // The value -1 leaves the choice to the injecting thread, which takes the controller's
        // next value as it sends.
        schedule.push_back ({ index, -1, atMs });
    };

    const auto totalMs = seconds * 1000.0;

    if (stream == Stream::burst)
    {
        // Messages of one burst share a due time, so they go out without a pause. One second with
        // a burst size of 1000 makes 10 bursts and 10,000 messages.
        for (double at = 0; at < totalMs; at += streamPeriodMs)
            for (int i = 0; i < burstSize; ++i)
                add (at);
    }
    else
    {
        // Whole steps of 1.0 are exact in a double, which lets the fmod test below compare with
        // zero. Two seconds give 2000 controllers and, for the sysex stream, 20 dumps.
        for (double at = 0; at < totalMs; at += 1.0)
        {
            // The dump goes in just before the controller due at the same time.
            if (stream == Stream::sysex && std::fmod (at, streamPeriodMs) == 0.0)
                schedule.push_back ({ -1, 0, at });

            add (at);
        }
    }

    // The time-out runs from the start of the stream, so its length is added: two seconds allow
    // 7000 ms.
    return inject (schedule, (int) totalMs + extraWaitMs);
}

TreskMidiLatencyRig::Result TreskMidiLatencyRig::injectOne (int channel, int number, int value, int timeoutMs)
{
    return inject ({ { (channel - 1) * numbersPerChannel + number, value, 0.0 } }, timeoutMs);
}

TreskMidiLatencyRig::Result TreskMidiLatencyRig::inject (const std::vector<Injection>& schedule, int timeoutMs)
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());

    Result result;
    for (auto& i : schedule)
        (i.controller < 0 ? result.dumps : result.controllers)++;

    std::vector<int> perController (controllers.size(), 0);
    int mostForOne = 0;
    // Finds the busiest controller. 2000 messages over 10 controllers are 200 each, so values
    // repeat and stamps get overwritten; over 1,920 controllers it is at most 2 each.
    for (auto& i : schedule)
        if (i.controller >= 0)
            mostForOne = juce::jmax (mostForOne, ++perController[(size_t) i.controller]);

    {
        // Values are recorded inside the input thread's passes.
        const juce::ScopedLock sl (panel->getInputThread (false).getLock());
        // Sized in advance, so the observer fills slots without allocating during a pass.
        storedValues.assign ((size_t) result.controllers, {});
        valuesStored = 0;
        stampsWhenStored = mostForOne >= 128;
    }

    widgetSamples.clear();
    widgetSamples.reserve ((size_t) result.controllers);
    widgetsShown = 0;
    superseded = 0;

    std::atomic<bool> injected { false }, finished { false }, timedOut { false };
    const auto dump = makeDump();

    const auto inputThread = (pthread_t) panel->getInputThread (false).getThreadId();
    const auto inputCpuBefore = cpuMicroseconds (inputThread);
    const auto loopCpuBefore = cpuMicroseconds (pthread_self());

    std::thread injector ([&]
    {
        const auto start = std::chrono::steady_clock::now();
        // The message loop blocks until an event comes and looks at its flags only between events.
        // An empty message makes it look again.
        const auto wake = [] { juce::MessageManager::callAsync ([] {}); };

        for (auto& i : schedule)
        {
            // Due times count from the common start, so a late wake-up does not shift the later
            // messages, and an overdue one goes out at once.
            std::this_thread::sleep_until (start + std::chrono::duration<double, std::milli> (i.atMs));

            if (i.controller < 0)
            {
                backend->injectMessage (portIdentifier, dump);
                continue;
            }

            auto& c = *controllers[(size_t) i.controller];
            const int value = i.value >= 0 ? i.value : nextValue (c);
            c.lastValue = value;
            // Count and stamp are stored before the message goes in, because the other threads may
            // look them up as soon as the value arrives. The stamp comes last to sit closest to
            // the injection.
            c.injectionOf[value].store (++c.injected);
            c.stampOf[value].store (nowMicroseconds());
            backend->injectMessage (portIdentifier, juce::MidiMessage::controllerEvent (c.channel, c.number, value));
        }

        injected = true;
        wake();

        // The thread stays on as the watchdog of the blocked loop, which cannot notice a time-out
        // by itself.
        const auto deadline = start + std::chrono::milliseconds (timeoutMs);
        while (! finished.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));

        if (! finished.load())
        {
            timedOut = true;
            wake();
        }
    });

    // The program's message loop, until every controller reached its slider.
    while (! timedOut.load() && ! (injected.load() && widgetsShown.load() >= result.controllers))
        juce::dispatchNextMessageOnSystemQueue (false);

    // Ends the watchdog's wait. The join must come before the return, as the thread works on this
    // function's locals by reference.
    finished = true;
    injector.join();

    if (result.controllers > 0)
    {
        result.inputCpuPerMessage = (cpuMicroseconds (inputThread) - inputCpuBefore) / result.controllers;
        result.loopCpuPerMessage = (cpuMicroseconds (pthread_self()) - loopCpuBefore) / result.controllers;
    }

    // Equality also fails a run in which more values were stored than injected. Dumps are not part
    // of the check.
    result.complete = ! timedOut.load() && valuesStored.load() == result.controllers
                      && widgetsShown.load() == result.controllers;
    result.superseded = superseded;
    result.widget = figuresOf (widgetSamples);

    const juce::ScopedLock sl (panel->getInputThread (false).getLock());
    std::vector<double> valueSamples;
    valueSamples.reserve (storedValues.size());

    // Two limits are needed: a timed-out run may have filled fewer slots than there are, and
    // valuesStored goes on counting when the slots are full.
    for (size_t n = 0; n < storedValues.size() && n < (size_t) valuesStored.load(); ++n)
    {
        const auto& stored = storedValues[n];
        // Below 128 messages for each controller no value recurs within the run, so the table
        // still holds the right stamp now.
        const auto stamp = stampsWhenStored ? stored.stampUs
                                            : controllers[(size_t) stored.controller]->stampOf[stored.value].load();
        valueSamples.push_back (stored.atUs - stamp);
    }

    result.value = figuresOf (std::move (valueSamples));
    return result;
}

//==============================================================================
void TreskMidiLatencyRig::midiValueStored (TreskModulatorProcessor& processor, double value)
{
    // On the input thread, inside a pass, under the thread's lock.
    const auto now = nowMicroseconds();
    const int index = processor.getCustomIndexMirror() - 1;
    // Turns away modulators without a controller's index, and the negated range test also refuses
    // NaN, which a plain comparison would let through to the table index.
    if (index < 0 || index >= (int) controllers.size() || ! (value >= 0.0 && value < 128.0))
        return;

    const int n = valuesStored.load (std::memory_order_relaxed);
    if (n < (int) storedValues.size())
    {
        auto& stored = storedValues[(size_t) n];
        stored.controller = index;
        stored.value = (int) value;
        stored.atUs = now;

        if (stampsWhenStored)
            stored.stampUs = controllers[(size_t) index]->stampOf[stored.value].load();
    }

    // A plain store is enough to count up, since the lock admits one writer at a time. The release
    // makes the filled slot visible to a thread that reads the new count.
    valuesStored.store (n + 1, std::memory_order_release);
}

void TreskMidiLatencyRig::modulatorChanged (TreskModulator* modulator)
{
    const auto now = nowMicroseconds();
    const auto found = byModulator.find (modulator);
    if (found == byModulator.end())
        return;

    auto& c = *found->second;
    // Reads what the slider really shows, which may be newer than the change that led to this
    // call.
    const double shown = c.slider->getOwnedSlider()->getValue();
    if (! (shown >= 0.0 && shown < 128.0))
        return;

    const int injection = c.injectionOf[(int) shown].load();
    // A value that was never injected has count 0 and ends here, as does a repeated notice of an
    // injection already counted.
    if (injection <= c.shownUpTo)
        return;

    widgetSamples.push_back (now - c.stampOf[(int) shown].load());

    // The slider may skip values. If injection 5 was the last one shown and 8 shows now, this adds
    // one sample, 2 superseded and 3 to widgetsShown, so the loop in inject can still reach its
    // total.
    superseded += injection - c.shownUpTo - 1;
    widgetsShown += injection - c.shownUpTo;
    c.shownUpTo = injection;
}
