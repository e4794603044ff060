/*
 * Gives the MIDI tests a device manager over a loopback backend with fixed ports, and a listener
 * that notes each call it gets. A test fetches devices by name through output() and input() and
 * reads recorded calls from a list it owns itself. Log messages are collected in a capture and cut
 * into stretches by numbered markers.
 */
#pragma once

#include "TreskTestHarness.h"

#include "midi_devices/LoopbackMidiPortBackend.h"
#include "midi_devices/TreskMIDIDeviceManager.h"

#include <mutex>

/** A listener that records what reaches it, tagged with its own id. */
class RecordingListener : public TreskMIDIDevice::Listener
{
public:
    struct Call
    {
        int listener;
        juce::String kind;   // "msg" or "partial"
        std::vector<juce::uint8> bytes;
    };

    // The list and the mutex belong to the caller and must outlive the listener. Several listeners
    // can share one pair, so the list shows the order of calls across all of them.
    RecordingListener (int idToUse, int channelToWant, std::vector<Call>& sharedCalls, std::mutex& sharedLock)
        : id (idToUse), channel (channelToWant), calls (sharedCalls), callsLock (sharedLock) {}

    int getListenerInputMidiChannel() override { return channel; }

    void handleMIDIFromDevice (const juce::MidiMessage& m) override
    {
        record ("msg", m.getRawData(), m.getRawDataSize());
    }

    void handleMIDIBufferFromDevice (const juce::MidiBuffer&) override { record ("buffer", nullptr, 0); }

    void handlePartialSysexFromDevice (const juce::uint8* data, int size, double) override
    {
        record ("partial", data, size);
    }

    std::function<void()> onCall;

private:
    void record (const char* kind, const juce::uint8* data, int size)
    {
        {
            // The lock covers only the push and is released before onCall runs. A std::mutex can't
            // be locked twice by one thread, so an onCall that reads the shared list under the
            // lock would otherwise deadlock.
            const std::lock_guard<std::mutex> sl (callsLock);
            calls.push_back ({ id, kind, std::vector<juce::uint8> (data, data + size) });
        }

        if (onCall)
            onCall();
    }

    const int id, channel;
    std::vector<Call>& calls;
    std::mutex& callsLock;
};

/** A loopback with three inputs and three outputs ("Loop B" refuses to open
    in both lists), a log and a manager over them; the clock stands at 1000. */
class TreskMidiFixture : public TreskTempHomeTest
{
protected:
    void SetUp() override
    {
        TreskTempHomeTest::SetUp();
        log = std::make_unique<TreskLog> (false);
        backend.setInputPorts ({ { "Loop A", "in-a" }, { "Loop B", "in-b", true }, { "Loop C", "in-c" } });
        backend.setOutputPorts ({ { "Loop A", "out-a" }, { "Loop B", "out-b", true }, { "Loop C", "out-c" } });
        backend.setNow (1000);
        manager = std::make_unique<TreskMIDIDeviceManager> (backend);
    }

    void TearDown() override
    {
        // The manager goes first, while the log and the backend still exist; the base fixture
        // comes down last.
        manager.reset();
        log.reset();
        TreskTempHomeTest::TearDown();
    }

    TreskMIDIDevice& output (const juce::String& name)
    {
        auto* d = manager->getDeviceByName (name, outputDevice, false);
        jassert (d != nullptr);
        return *d;
    }

    TreskMIDIDevice& input (const juce::String& name)
    {
        auto* d = manager->getDeviceByName (name, inputDevice, false);
        jassert (d != nullptr);
        return *d;
    }

    /** Everything the log delivers up to a marker logged now. */
    std::vector<TreskLogMessage> logUpToNow (TreskLogCapture& capture)
    {
        // The counter makes each marker unique, so a marker left by an earlier call can't end this
        // wait. Leftover markers are dropped by their prefix below.
        const juce::String marker ("-- marker " + juce::String (++markers));
        log->logMessage (marker, TreskLog::Debug);
        EXPECT_TRUE (pumpUntil ([&] {
            for (auto& m : capture.messages)
                if (m.message == marker)
                    return true;
            return false;
        }));

        std::vector<TreskLogMessage> result;
        for (auto& m : capture.messages)
        {
            if (m.message == marker)
                break;
            if (! m.message.startsWith ("-- marker "))
                result.push_back (m);
        }

        // This also discards messages that came in after the marker, so they don't turn up in the
        // next call's result.
        capture.messages.clear();
        return result;
    }

    static int countLevel (const std::vector<TreskLogMessage>& messages, int level)
    {
        int n = 0;
        for (auto& m : messages)
            n += m.level == level ? 1 : 0;
        return n;
    }

    LoopbackMidiPortBackend backend;
    std::unique_ptr<TreskLog> log;
    std::unique_ptr<TreskMIDIDeviceManager> manager;
    int markers = 0;
};
