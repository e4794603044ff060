/*
 * Drives single MIDI devices against a loopback backend that records sent blocks, injects incoming
 * messages and has a clock the tests can set. An outgoing message gets its start time from the
 * device's send clock and ends up as a block in the backend; an incoming one runs from the
 * injected port through the device to its listeners. Sends, receipts and failed opens also reach
 * the log, which logUpToNow drains. Nothing passes through a device that is not open. Where cases
 * must not affect each other, refreshDevices supplies new devices without an old clock, listeners
 * or open port.
 */
#include "TreskMidiTestSupport.h"

#include "foundation/TreskIds.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
    using Bytes = std::vector<juce::uint8>;

    // Copies the bytes out, so that a message can be compared by value with what the backend or a
    // listener recorded.
    Bytes bytesOf (const juce::MidiMessage& m)
    {
        return Bytes (m.getRawData(), m.getRawData() + m.getRawDataSize());
    }

    class TreskMIDIDeviceTest : public TreskMidiFixture {};
}

//==============================================================================
// Send clock

TEST_F (TreskMIDIDeviceTest, SendClockSchedulesOnTheLoopbackClock)
{
    struct Step
    {
        double setNow;      // < 0: leave the clock
        // Milliseconds added to the clock after setNow has been applied and before the send.
        double advance;
        bool buffer;        // sendMidiBuffer with events at 0 and 441, else one message
        double delay;
        // In milliseconds on the backend's clock; it is the start of the block, not the time of an
        // event in it.
        double expectedStart;
    };

    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };

    const double nan = std::nan ("");
    // A millisecond counter of 32 bits falls back to 0 at 2^32. After a start at 4294967295 and
    // with the clock now at 3, waiting for the old start would hold messages back for some 49
    // days, so the expected start is 3 + 10 = 13.
    const double wrapNear = 4294967290.0;   // six short of 2^32

    // Except after the wrap, a start is the later of the current time and the previous start, plus
    // the delay, which is held between 0 and 5000. With a previous start of 1010 and the time at
    // 1005, the next is 1010 + 10 = 1020. With the time at 1050 the previous start has passed, so
    // it is 1050 + 10 = 1060.
    const Case cases[] =
    {
        { "first send at now + delay",          { { -1, 0, false, 10, 1010 } } },
        { "same millisecond, delay 10",         { { -1, 0, false, 10, 1010 }, { -1, 0, false, 10, 1020 }, { -1, 0, false, 10, 1030 } } },
        { "inside the delay keeps the clock",   { { -1, 0, false, 10, 1010 }, { -1, 5, false, 10, 1020 } } },
        { "after a pause: now + delay",         { { -1, 0, false, 10, 1010 }, { -1, 50, false, 10, 1060 } } },
        { "delay 0 waits behind a later one",   { { -1, 0, false, 100, 1100 }, { -1, 0, false, 0, 1100 } } },
        { "buffer advances the clock by 5",     { { -1, 0, true, 5, 1005 }, { -1, 0, false, 5, 1010 } } },
        { "buffer after messages",              { { -1, 0, false, 10, 1010 }, { -1, 0, true, 5, 1015 } } },
        { "delay 1e9 is at most 5000",          { { -1, 0, false, 1e9, 6000 }, { -1, 0, false, 1, 6001 } } },
        { "buffer delay 1e9 is at most 5000",   { { -1, 0, true, 1e9, 6000 } } },
        { "NaN delay counts as 0",              { { -1, 0, false, nan, 1000 } } },
        { "negative delay counts as 0",         { { -1, 0, false, -50, 1000 } } },
        { "infinite delay is at most 5000",     { { -1, 0, false, HUGE_VAL, 6000 } } },
        { "wrapped counter restarts at now",    { { wrapNear, 0, false, 5, wrapNear + 5 }, { 3, 0, false, 10, 13 } } },
    };

    const auto note = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        backend.setNow (1000);
        manager->refreshDevices();   // fresh devices, clocks at 0
        // The blocks of the previous case have to go, because the step index is used below to tell
        // how many there should be.
        backend.clearSentBlocks();

        auto& device = output ("Loop A");
        ASSERT_TRUE (device.openDevice());

        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            auto& s = c.steps[i];
            SCOPED_TRACE ("step " + std::to_string (i));

            if (s.setNow >= 0)
                backend.setNow (s.setNow);
            backend.advance (s.advance);

            juce::MidiBuffer buffer;
            buffer.addEvent (juce::MidiMessage::noteOn (2, 61, (juce::uint8) 1), 0);
            buffer.addEvent (juce::MidiMessage::noteOff (2, 61), 441);

            if (s.buffer)
                device.sendMidiBuffer (buffer, s.delay);
            else
                device.sendMidiMessage (note, s.delay);

            const auto sent = backend.getSentBlocks();
            // One block per step, also for a buffer with two events. A buffer thus moves the send
            // clock once, by its delay, and not once per event.
            ASSERT_EQ (sent.size(), i + 1);

            auto& block = sent.back();
            EXPECT_EQ (block.identifier, "out-a");
            EXPECT_DOUBLE_EQ (block.startMs, s.expectedStart);
            EXPECT_DOUBLE_EQ (block.sampleRate, 44100.0);

            if (s.buffer)
            {
                ASSERT_EQ (block.events.size(), 2u);
                EXPECT_EQ (block.events[0].samplePosition, 0);
                EXPECT_EQ (block.events[1].samplePosition, 441);
                // Due at the start and 10 ms after it.
                EXPECT_DOUBLE_EQ (block.startMs + block.events[1].samplePosition * 1000.0 / block.sampleRate,
                                  s.expectedStart + 10.0);
            }
            else
            {
                ASSERT_EQ (block.events.size(), 1u);
                // A single message sits at sample 1 and not 0, so it is due about 0.02 ms after
                // the start of its block.
                EXPECT_EQ (block.events[0].samplePosition, 1);
                EXPECT_EQ (block.events[0].bytes, bytesOf (note));
            }
        }
    }
}

TEST_F (TreskMIDIDeviceTest, ClosedOutputsAndInputsSendAndLogNothing)
{
    TreskLogCapture capture (*log);
    // 6014 includes the bits 512 and 256, which switch on the lines for sent and received MIDI.
    // The absence of lines is therefore due to the devices and not to the options.
    log->setOptions (6014);

    juce::MidiBuffer buffer;
    buffer.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1), 0);

    // Never opened, opened and closed again, and an open input of the same name.
    auto& closedOutput = output ("Loop C");
    auto& reclosedOutput = output ("Loop A");
    ASSERT_TRUE (reclosedOutput.openDevice());
    reclosedOutput.closeDevice();
    EXPECT_FALSE (backend.isOutputOpen ("out-a"));

    // Inputs and outputs share one class, so the send methods can be called on an input as well;
    // being open must not be enough to send.
    auto& openInput = input ("Loop A");
    ASSERT_TRUE (openInput.openDevice());

    for (auto* device : { &closedOutput, &reclosedOutput, &openInput })
    {
        device->sendMidiMessage (juce::MidiMessage::controllerEvent (1, 7, 100), 0);
        device->sendMidiBuffer (buffer, 0);
    }

    EXPECT_TRUE (backend.getSentBlocks().empty());
    EXPECT_EQ (countLevel (logUpToNow (capture), TreskLog::MidiOut), 0);
}

TEST_F (TreskMIDIDeviceTest, SingleSendsReuseTheOneReservedBuffer)
{
    auto& device = output ("Loop A");
    ASSERT_TRUE (device.openDevice());

    // A SysEx of 4000 bytes fits the storage reserved at construction.
    std::vector<juce::uint8> body (3998, 0x11);
    const auto big = juce::MidiMessage::createSysExMessage (body.data(), (int) body.size());
    // The 3998 bytes of the body plus the F0 and F7 that createSysExMessage puts around them.
    ASSERT_EQ (big.getRawDataSize(), 4000);

    // The large message goes between two small ones: if the buffer had to grow for it, the address
    // in the second block would differ from the first.
    device.sendMidiMessage (juce::MidiMessage::controllerEvent (1, 7, 1), 0);
    device.sendMidiMessage (big, 0);
    device.sendMidiMessage (juce::MidiMessage::controllerEvent (1, 7, 2), 0);

    // A caller's buffer is handed on as it is.
    juce::MidiBuffer own;
    own.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1), 3);
    device.sendMidiBuffer (own, 0);

    const auto sent = backend.getSentBlocks();
    ASSERT_EQ (sent.size(), 4u);
    // storage is the address of the buffer data as the backend received it, as the last check
    // shows. Equal addresses mean that the device refilled one buffer without allocating another.
    EXPECT_NE (sent[0].storage, nullptr);
    EXPECT_EQ (sent[1].storage, sent[0].storage);
    EXPECT_EQ (sent[2].storage, sent[0].storage);
    ASSERT_EQ (sent[1].events.size(), 1u);
    EXPECT_EQ (sent[1].events[0].bytes, bytesOf (big));
    EXPECT_EQ (sent[3].storage, (const void*) own.data.begin());
}

//==============================================================================
// Dispatch

TEST_F (TreskMIDIDeviceTest, DispatchReachesTheListenersThatWantTheChannel)
{
    std::vector<RecordingListener::Call> calls;
    std::mutex callsLock;

    // Listener ids are their positions: 0 wants channel 3, 1 all, 2 channel 5.
    RecordingListener l0 (0, 3, calls, callsLock), l1 (1, 0, calls, callsLock), l2 (2, 5, calls, callsLock);

    auto& device = input ("Loop A");
    ASSERT_TRUE (device.openDevice());
    for (auto* l : { &l0, &l1, &l2 })
        device.addListener (l);
    // A second entry would show up as a repeated 1 in the expected orders below.
    device.addListener (&l1);   // no second entry

    const juce::uint8 sysexBody[] = { 0x41, 0x10, 0x42 };
    const juce::uint8 partial[] = { 0xf0, 0x41, 0x10 };

    struct Case
    {
        const char* name;
        juce::MidiMessage message;    // ignored for the partial SysEx
        bool partialSysex;
        std::vector<int> expected;    // listener ids in call order
    };

    // Channel messages go through the listeners in the order they were added and skip those that
    // want another channel: controller channel 5 reaches 1, which wants all, and 2, but not 0. The
    // clock has no channel and reaches all three. SysEx, whole or partial, ignores the channels
    // and runs from the last added to the first.
    const Case cases[] =
    {
        { "note-on channel 3",        juce::MidiMessage::noteOn (3, 60, (juce::uint8) 100), false, { 0, 1 } },
        { "controller channel 5",     juce::MidiMessage::controllerEvent (5, 1, 2),         false, { 1, 2 } },
        { "note-on channel 16",       juce::MidiMessage::noteOn (16, 60, (juce::uint8) 1), false, { 1 } },
        { "clock 0xF8",               juce::MidiMessage::midiClock(),                       false, { 0, 1, 2 } },
        { "SysEx, last added first",  juce::MidiMessage::createSysExMessage (sysexBody, 3), false, { 2, 1, 0 } },
        { "partial SysEx, last first", {},                                                  true,  { 2, 1, 0 } },
    };

    TreskLogCapture capture (*log);
    log->setOptions (6014);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        calls.clear();

        if (c.partialSysex)
            ASSERT_TRUE (backend.injectPartialSysex ("in-a", partial, 3, 0.5));
        else
            ASSERT_TRUE (backend.injectMessage ("in-a", c.message));

        // The calls are read straight after the injection without waiting, so this relies on the
        // listeners having run before the inject call returns.
        std::vector<int> order;
        for (auto& call : calls)
        {
            order.push_back (call.listener);
            EXPECT_EQ (call.kind, c.partialSysex ? "partial" : "msg");
            EXPECT_EQ (call.bytes, c.partialSysex ? Bytes (partial, partial + 3) : bytesOf (c.message));
        }
        EXPECT_EQ (order, c.expected);

        // Complete messages are logged at MIDI IN, pieces of SysEx are not.
        const auto logged = logUpToNow (capture);
        // The line belongs to the message and not to the listeners: the clock reaches three of
        // them and the note on channel 16 only one, yet each gives one line.
        EXPECT_EQ (countLevel (logged, TreskLog::MidiIn), c.partialSysex ? 0 : 1);
    }
}

TEST_F (TreskMIDIDeviceTest, AListenerRemovingItselfDoesNotStopTheOthers)
{
    std::vector<RecordingListener::Call> calls;
    std::mutex callsLock;

    const juce::uint8 sysexBody[] = { 0x01 };
    const juce::uint8 partial[] = { 0xf0, 0x01 };

    struct Case
    {
        const char* name;
        int kind;          // 0 channel pass, 1 SysEx pass, 2 partial pass
        int remover;       // listener id that removes itself when called
        std::vector<int> expectedFirst, expectedSecond;
    };

    const Case cases[] =
    {
        { "channel pass, first removes itself",  0, 0, { 0, 1, 2 }, { 1, 2 } },
        { "channel pass, middle removes itself", 0, 1, { 0, 1, 2 }, { 0, 2 } },
        { "channel pass, last removes itself",   0, 2, { 0, 1, 2 }, { 0, 1 } },
        { "SysEx pass, middle removes itself",   1, 1, { 2, 1, 0 }, { 2, 0 } },
        { "SysEx pass, last added removes itself", 1, 2, { 2, 1, 0 }, { 1, 0 } },
        { "partial pass, first removes itself",  2, 0, { 2, 1, 0 }, { 2, 1 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The listeners are locals of the loop body, and two of the three are never removed. The
        // refresh replaces the device that still lists them before anything is injected again.
        manager->refreshDevices();
        auto& device = input ("Loop A");
        ASSERT_TRUE (device.openDevice());

        RecordingListener l0 (0, 0, calls, callsLock), l1 (1, 0, calls, callsLock), l2 (2, 0, calls, callsLock);
        RecordingListener* all[] = { &l0, &l1, &l2 };
        for (auto* l : all)
            device.addListener (l);

        // The removal runs on the dispatching thread in the middle of a pass. It must neither
        // block on a lock the pass holds nor shift the list under it: in a plain forward loop,
        // removing entry 0 would move listener 1 into its place and the loop would skip it.
        all[c.remover]->onCall = [&device, l = all[c.remover]] { device.removeListener (l); };

        // The first pass must still reach the listener that removes itself and the ones after it;
        // the second shows that it is gone. For a SysEx with 1 removing itself that is 2, 1, 0 and
        // then 2, 0.
        for (auto* expected : { &c.expectedFirst, &c.expectedSecond })
        {
            calls.clear();
            if (c.kind == 0)
                backend.injectMessage ("in-a", juce::MidiMessage::midiClock());
            else if (c.kind == 1)
                backend.injectMessage ("in-a", juce::MidiMessage::createSysExMessage (sysexBody, 1));
            else
                backend.injectPartialSysex ("in-a", partial, 2, 0);

            std::vector<int> order;
            for (auto& call : calls)
                order.push_back (call.listener);
            EXPECT_EQ (order, *expected);
        }
    }
}

TEST_F (TreskMIDIDeviceTest, NoListenerIsCalledAfterItsRemovalReturned)
{
    // Meant for ThreadSanitizer as well: one thread dispatches, another adds
    // and removes listeners.
    struct FlagListener : public TreskMIDIDevice::Listener
    {
        // Set only after removeListener has returned, so a call that finds it true came too late.
        // Setting it earlier would also count calls that were still allowed to finish.
        std::atomic<bool> removed { false };
        std::atomic<int>* lateCalls = nullptr;
        std::atomic<int>* calls = nullptr;

        int getListenerInputMidiChannel() override { return 0; }
        void handleMIDIFromDevice (const juce::MidiMessage&) override { note(); }
        void handleMIDIBufferFromDevice (const juce::MidiBuffer&) override { note(); }
        void handlePartialSysexFromDevice (const juce::uint8*, int, double) override { note(); }

        void note()
        {
            calls->fetch_add (1);
            if (removed.load())
                lateCalls->fetch_add (1);
        }
    };

    auto& device = input ("Loop A");
    ASSERT_TRUE (device.openDevice());

    std::atomic<int> lateCalls { 0 }, calls { 0 };
    std::atomic<bool> done { false };
    constexpr int rounds = 2000;
    // Removed listeners are kept until the end of the test, so a late call lands on a live object
    // and is counted instead of touching freed memory.
    std::vector<std::unique_ptr<FlagListener>> retired;
    retired.reserve (rounds);

    std::thread dispatcher ([&] {
        const juce::uint8 body[] = { 0x10, 0x20 };
        const juce::uint8 piece[] = { 0xf0, 0x10 };
        const auto sysex = juce::MidiMessage::createSysExMessage (body, 2);
        const auto note = juce::MidiMessage::noteOn (4, 60, (juce::uint8) 9);

        for (int i = 0; ! done.load(); ++i)
        {
            // Takes turns between a channel message, a whole SysEx and a piece of one, so that
            // removals run against each of the three passes.
            switch (i % 3)
            {
                case 0:  backend.injectMessage ("in-a", note); break;
                case 1:  backend.injectMessage ("in-a", sysex); break;
                default: backend.injectPartialSysex ("in-a", piece, 2, 0); break;
            }
        }
    });

    std::thread changer ([&] {
        for (int i = 0; i < rounds; ++i)
        {
            auto l = std::make_unique<FlagListener>();
            l->lateCalls = &lateCalls;
            l->calls = &calls;
            device.addListener (l.get());

            // Let at least one pass see it now and then.
            if (i % 100 == 0)
            {
                const int before = calls.load();
                // Waits until some call is counted while this listener is registered. The limit on
                // the spins keeps a stalled dispatcher from hanging the test.
                for (int spin = 0; spin < 1000000 && calls.load() == before; ++spin)
                    std::this_thread::yield();
            }

            device.removeListener (l.get());
            l->removed.store (true);
            retired.push_back (std::move (l));
        }

        done.store (true);
    });

    // The changer is joined first because it sets done at its end, and the dispatcher loops until
    // then.
    changer.join();
    dispatcher.join();

    EXPECT_EQ (lateCalls.load(), 0);
    // Without this check, a run in which no listener was ever called would pass.
    EXPECT_GT (calls.load(), 0);
}

//==============================================================================
// Open and close

TEST_F (TreskMIDIDeviceTest, OpeningTwiceOpensThePortOnce)
{
    struct Case { bool isInput; const char* id; };

    for (auto c : { Case { false, "out-a" }, Case { true, "in-a" } })
    {
        SCOPED_TRACE (c.id);
        auto& device = c.isInput ? input ("Loop A") : output ("Loop A");

        EXPECT_TRUE (device.openDevice());
        EXPECT_TRUE (device.openDevice());
        // The second open reports success without going to the backend, so callers need not check
        // the state before they open.
        EXPECT_EQ (backend.getOpenAttempts (c.id), 1);
        EXPECT_TRUE (device.getState());
        EXPECT_TRUE ((bool) device.getTree()[TreskIds::midiDevState]);
        EXPECT_EQ (device.getType(), c.isInput);

        // For an output the running thread is checked and not just the open port, since JUCE sends
        // timed blocks from a background thread.
        EXPECT_TRUE (c.isInput ? backend.isInputOpen (c.id) : backend.isOutputThreadRunning (c.id));

        device.closeDevice();
        EXPECT_FALSE (device.getState());
        EXPECT_FALSE (c.isInput ? backend.isInputOpen (c.id) : backend.isOutputOpen (c.id));

        // Opens again after a close.
        EXPECT_TRUE (device.openDevice());
        EXPECT_EQ (backend.getOpenAttempts (c.id), 2);
    }
}

TEST_F (TreskMIDIDeviceTest, ARefusedPortLogsAnErrorAndIsTriedAgain)
{
    TreskLogCapture capture (*log);

    struct Case { bool isInput; const char* id; };

    for (auto c : { Case { false, "out-b" }, Case { true, "in-b" } })
    {
        SCOPED_TRACE (c.id);
        auto& device = c.isInput ? input ("Loop B") : output ("Loop B");

        EXPECT_FALSE (device.openDevice());
        EXPECT_FALSE (device.getState());
        EXPECT_EQ (backend.getOpenAttempts (c.id), 1);

        const auto logged = logUpToNow (capture);
        ASSERT_EQ (logged.size(), 1u);
        EXPECT_EQ (logged[0].level, TreskLog::Error);
        EXPECT_EQ (logged[0].message, "TreskMIDIDevice::openDevice failed to open device \"Loop B\"");

        // A refusal is not remembered: the attempts go from 1 to 2, so a port that was busy can be
        // opened later by simply trying again.
        EXPECT_FALSE (device.openDevice());
        EXPECT_EQ (backend.getOpenAttempts (c.id), 2);
        EXPECT_FALSE (device.getState());
        // Takes the error of the second attempt out of the capture, which would otherwise be
        // counted in the next case, where exactly one line is expected.
        logUpToNow (capture);
    }
}

TEST_F (TreskMIDIDeviceTest, ClosingForgetsEveryListener)
{
    std::vector<RecordingListener::Call> calls;
    std::mutex callsLock;
    RecordingListener listener (0, 0, calls, callsLock);

    struct Case { const char* name; bool openFirst; };

    for (auto c : { Case { "never opened", false }, Case { "open", true } })
    {
        SCOPED_TRACE (c.name);
        manager->refreshDevices();
        auto& device = input ("Loop A");
        if (c.openFirst)
        {
            ASSERT_TRUE (device.openDevice());
        }

        device.addListener (&listener);
        // Closing drops the listeners even if the device was never open, so whoever closes and
        // reopens a device has to add its listeners again.
        device.closeDevice();
        EXPECT_FALSE (device.getState());
        EXPECT_FALSE (backend.injectMessage ("in-a", juce::MidiMessage::midiClock()));   // port closed

        ASSERT_TRUE (device.openDevice());
        calls.clear();
        ASSERT_TRUE (backend.injectMessage ("in-a", juce::MidiMessage::midiClock()));
        // The injection just succeeded, so the port is open, and an empty list can only mean that
        // the listener is gone.
        EXPECT_TRUE (calls.empty());
    }
}

//==============================================================================
// Logging

TEST_F (TreskMIDIDeviceTest, LogsSentAndReceivedMidiByTheOptionBits)
{
    TreskLogCapture capture (*log);

    auto& out = output ("Loop A");
    auto& in = input ("Loop A");
    ASSERT_TRUE (out.openDevice());
    ASSERT_TRUE (in.openDevice());

    juce::MidiBuffer buffer;
    buffer.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1), 0);
    buffer.addEvent (juce::MidiMessage::noteOff (1, 60), 441);

    struct Case { const char* name; int options; int outLines, inLines; };

    // Three lines go out per round: one for the single message and one for each of the two events
    // in the buffer. The received line appears although the input has no listener. Clearing one
    // bit silences its own direction and leaves the other alone.
    const Case cases[] =
    {
        { "6014",               6014,         3, 1 },
        { "bit 512 clear",      6014 & ~512,  0, 1 },
        { "bit 256 clear",      6014 & ~256,  3, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        log->setOptions (c.options);

        out.sendMidiMessage (juce::MidiMessage::controllerEvent (1, 7, 100), 0);
        out.sendMidiBuffer (buffer, 0);
        ASSERT_TRUE (backend.injectMessage ("in-a", juce::MidiMessage::noteOn (2, 64, (juce::uint8) 90)));

        const auto logged = logUpToNow (capture);
        EXPECT_EQ (countLevel (logged, TreskLog::MidiOut), c.outLines);
        EXPECT_EQ (countLevel (logged, TreskLog::MidiIn), c.inLines);

        for (auto& m : logged)
        {
            const auto line = TreskLog::formatMessage (m);
            // Both devices are called Loop A, so the name alone does not tell the directions
            // apart; the [JUCE] suffix appears on sent lines only.
            if (m.level == TreskLog::MidiOut)
            {
                EXPECT_TRUE (line.contains (" Dev:[Loop A[JUCE]]")) << line;
            }
            else if (m.level == TreskLog::MidiIn)
            {
                EXPECT_TRUE (line.contains (" Dev:[Loop A]") && ! line.contains ("[JUCE]")) << line;
            }
        }
    }
}
