#pragma once

#include <juce_events/juce_events.h>
#include <set>
#include <vector>

#include "modulators/TreskMidiInputComparator.h"

/** Collects consecutive received messages until they form one of the panel's
    multi-part messages, and sets the modulators whose pattern they fit. A
    partial collection is dropped 200 ms after the last message. */
class TreskMidiInputComparatorMulti : public juce::Timer
{
public:
    static constexpr int collectTimeoutMs = 200;

    explicit TreskMidiInputComparatorMulti (TreskPanel& owner);
    ~TreskMidiInputComparatorMulti() override;

    /** Adds a modulator by the message the selector names; routing was
        decided by the caller. Message thread, under the thread's lock. */
    void add (TreskModulator* modulator, TreskMidiMessage& message);

    /** Input thread. */
    void match (const juce::MidiMessage& received);

    void clear();
    void removeModulator (TreskModulator* modulator);

    void timerCallback() override;

    juce::String dumpMaps() const;

    std::function<void (TreskModulator&)> matchObserver;

    /** The byte length of what is collected so far. */
    int getPendingSize() const;

private:
    /** Sets the entry's modulators and queues one copy per modulator. */
    void apply (const TreskInputTargets& targets);

    TreskPanel& owner;
    const int messageSelector;
    TreskInputPatternTable multiTable;
    std::vector<int> typeFlags;
    std::set<int> lengths;

    juce::CriticalSection pendingLock;
    TreskMidiMessage pendingMessage;   // under pendingLock
    juce::MemoryBlock pendingData;     // under pendingLock

    JUCE_DECLARE_NON_COPYABLE (TreskMidiInputComparatorMulti)
};
