#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "modulators/TreskMidiMessage.h"
#include "modulators/TreskModulatorProcessor.h"
#include "modulators/TreskSysexProcessor.h"

class TreskMidiMessagePart;
class TreskMidiInputComparatorMulti;
class TreskModulator;
class TreskModulatorProcessor;
class TreskPanel;

/** The input pattern of one part: its bytes with every byte that carries a
    value, or is ignored on input, set to FF. Parts other than channel
    messages with a number or value and SysEx give an empty block. */
juce::MemoryBlock createInputPattern (const TreskMidiMessagePart& part, const juce::Array<TreskSysexToken>& tokens,
                                      juce::Array<int, juce::CriticalSection>& globalVariables);

/** True when both have the same length and every pattern byte is FF or equal
    to the received byte at its position. */
bool fitsInputPattern (const juce::MemoryBlock& pattern, const void* data, size_t size) noexcept;
bool fitsInputPattern (const juce::MemoryBlock& pattern, const juce::MemoryBlock& data) noexcept;

/** The frames and the pattern text of the table dumps. */
namespace TreskInputDump
{
    juce::String star();
    juce::String end();
    juce::String mid();
    juce::String pattern (const juce::MemoryBlock& pattern);
}

/** Orders patterns as unsigned little-endian integers (the last byte is the
    most significant); of two that read the same, the shorter comes first. */
struct TreskInputPatternOrder
{
    bool operator() (const juce::MemoryBlock& a, const juce::MemoryBlock& b) const noexcept;
};

/** One modulator in a matching table, with its main message and a copy of
    that message's override channel, which the comparator reads again
    whenever some override channel changed. */
struct TreskInputTarget
{
    TreskModulator* modulator = nullptr;
    TreskModulatorProcessor* processor = nullptr;
    const TreskOwnedMidiMessage* mainMessage = nullptr;
    juce::int64 overrideChannel = TreskOwnedMidiMessage::followsOwner;
};

using TreskInputTargets = std::vector<TreskInputTarget>;

/** A table of modulators keyed by input pattern, with a cache of recent hits
    in front of it. Shared by the SysEx table and the multi table. */
class TreskInputPatternTable
{
public:
    using Map = std::map<juce::MemoryBlock, TreskInputTargets, TreskInputPatternOrder>;
    using Entry = Map::value_type;

    void add (const juce::MemoryBlock& pattern, const TreskInputTarget& target);
    void clear();
    void remove (TreskModulator* modulator);

    /** The cache entries from the front; the table entries in key order. */
    const std::vector<const Entry*>& getCache() const noexcept { return cache; }
    const Map& getMap() const noexcept { return map; }

    /** Front insertion of an entry not cached yet (the last drops out beyond
        the limit); a cached entry changes places with the front one. */
    void updateCache (const Entry& entry);

    juce::String dumpEntries() const;

private:
    Map map;
    std::vector<const Entry*> cache;
};

/** Matches received MIDI against the modulators of a panel for one of its
    input threads and sets the values of those that fit. Every operation runs
    under the owning input thread's lock. */
class TreskMidiInputComparator
{
public:
    static constexpr int cacheLimit = 32;
    static constexpr int numTypeTables = 8;

    TreskMidiInputComparator (TreskPanel& owner, int source);
    ~TreskMidiInputComparator();

    /** Adds every eligible modulator; the caller empties the tables first.
        Message thread. */
    void rebuildMaps();

    /** Empties the type tables, the SysEx table, their caches and the
        message being matched. */
    void clearSingleMaps();

    /** Matches each event, then hands the buffer to the panel's received-MIDI
        FIFO. */
    void matchMidiBuffer (const juce::MidiBuffer& buffer);

    /** Matches one message against the single tables. */
    void matchSingle (const juce::MidiMessage& received);

    /** Takes a modulator that is going away out of every table and cache. */
    void removeModulator (TreskModulator* modulator);

    juce::String dumpSingleMaps() const;

    /** The numbers in the cache of a type's table, front first. */
    std::vector<int> getCachedNumbers (int type) const;

    TreskMidiInputComparatorMulti& getMulti() noexcept { return *multi; }

    /** Told of every modulator a match sets, the multi comparator's included;
        for monitoring. Set it while no pass runs. */
    void setMatchObserver (std::function<void (TreskModulator&)> observer);
    int getSource() const noexcept { return source; }

    /** The table index of a message type: CC, Aftertouch, ChannelPressure,
        NoteOn, NoteOff, ProgramChange, PitchWheel, then one for the rest. */
    static int tableIndexOf (int type) noexcept;

private:
    struct NumberCacheEntry
    {
        int number;
        const TreskInputTargets* targets;
    };

    void addSingle (TreskModulator* modulator, TreskMidiMessage& message, int type);
    void setAll (const TreskInputTargets& targets);
    bool setTargets (const TreskInputTargets& targets, int channel);
    void updateCache (int table, int number, const TreskInputTargets& targets);

    /** Copies the override channels into the type tables' targets again
        when one changed since they were copied. */
    void followOverrideChannels();

    /** Starts loading what matching these bytes will touch of the
        processors and messages of the modulators they set, without matching
        them and without waiting. */
    void prefetchTargets (const juce::uint8* data, int size) const noexcept;

    TreskPanel& owner;
    const int source;
    const int messageSelector;
    TreskMidiMessage incomingMessage;
    std::function<void (TreskModulator&)> matchObserver;

    std::array<std::map<int, TreskInputTargets>, numTypeTables> typeTables;
    std::array<std::vector<NumberCacheEntry>, numTypeTables> typeCaches;
    TreskInputPatternTable sysexTable;
    std::unique_ptr<TreskMidiInputComparatorMulti> multi;
    TreskModulatorProcessor::PublishBatch publishBatch;
    juce::uint32 overrideChannelsSeen = 0;

    JUCE_DECLARE_NON_COPYABLE (TreskMidiInputComparator)
};
