#pragma once

#include "TreskTestHarness.h"

#include "modulators/TreskMidiMessage.h"
#include "modulators/TreskMidiMessageOwner.h"

/** A raw message from hex text such as "b0 07 7f". */
inline juce::MidiMessage midiFromHex (const juce::String& hex)
{
    juce::MemoryBlock block;
    block.loadFromHexString (hex);
    static const juce::uint8 none = 0;
    return block.getSize() > 0 ? juce::MidiMessage (block.getData(), (int) block.getSize())
                               : juce::MidiMessage (&none, 0);
}

inline juce::String hexOf (const juce::MidiMessage& m)
{
    return juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 1);
}

inline juce::String hexOf (const juce::MemoryBlock& block)
{
    return juce::String::toHexString (block.getData(), (int) block.getSize(), 1);
}

/** The bytes of every part, one hex text each. */
inline juce::StringArray partsOf (const TreskMidiMessage& message)
{
    juce::StringArray result;
    for (const auto& part : message.getParts())
        result.add (hexOf (part.midiMessage));
    return result;
}

/** An owner with a settable channel, no SysEx processor and its own list. */
class TestMidiOwner : public TreskMidiMessageOwner
{
public:
    int getOwnedMidiMessageChannel() override { return channel.load(); }
    TreskSysexProcessor* getSysexProcessor() override { return processor; }
    juce::Array<int, juce::CriticalSection>& getGlobalVariables() override { return globals; }

    std::atomic<int> channel { 1 };
    TreskSysexProcessor* processor = nullptr;
    juce::Array<int, juce::CriticalSection> globals;
};

/** A fixture with the one log and a capture of what it delivers. */
class TreskMidiLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        log = std::make_unique<TreskLog> (false);
        capture = std::make_unique<TreskLogCapture> (*log);
    }

    void TearDown() override
    {
        capture.reset();
        log.reset();
    }

    /** Waits until the log has delivered at least count messages. */
    bool delivered (size_t count) { return pumpUntil ([&] { return capture->messages.size() >= count; }); }

    /** Lets everything queued so far arrive. */
    void flushLog()
    {
        log->logMessage ("-- flush --", TreskLog::Debug);
        pumpUntil ([&] { return ! capture->messages.empty() && capture->messages.back().message == "-- flush --"; });
        capture->messages.pop_back();
    }

    std::unique_ptr<TreskLog> log;
    std::unique_ptr<TreskLogCapture> capture;
};
