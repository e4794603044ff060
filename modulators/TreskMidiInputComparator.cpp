/*
 * Matches received MIDI against the modulators' messages and hands the hits to their processors.
 * rebuildMaps files the modulators: channel messages by type and number, SysEx by byte pattern,
 * multi messages in a comparator of their own. matchMidiBuffer then runs a buffer's events through
 * matchSingle and the multi comparator and passes the buffer on to the panel. Small caches of
 * entries that were hit are tried before the tables. They point into the tables, so code that
 * erases a table entry must drop its cache entry first, and the tables must not be changed while a
 * match runs.
 */
#include "modulators/TreskMidiInputComparator.h"

#include "foundation/TreskLog.h"
#include "midi_devices/TreskMIDIDeviceManager.h"
#include "modulators/TreskMidiInputComparatorMulti.h"
#include "modulators/TreskMidiMessage.h"
#include "modulators/TreskMidiText.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"
#include "panel/TreskPanel.h"

// Copies the part's bytes and puts 0xff where a received byte may have any value. A controller
// message b0 07 40 becomes b0 07 ff, so status and number still have to agree. Types not handled
// here, such as pitch wheel, give an empty pattern.
juce::MemoryBlock createInputPattern (const TreskMidiMessagePart& part, const juce::Array<TreskSysexToken>& tokens,
                                      juce::Array<int, juce::CriticalSection>& globalVariables)
{
    const auto& bytes = part.midiMessage;
    juce::MemoryBlock pattern (bytes.getRawData(), (size_t) bytes.getRawDataSize());
    const int size = (int) pattern.getSize();
    const int status = part.byteAt (0);

    auto mark = [&] (int index)
    {
        if (index < size)
            pattern[index] = (char) 0xff;
    };

    switch (status & 0xf0)
    {
        case 0x80: case 0x90: case 0xa0: case 0xb0:
            mark (2);
            return pattern;
        case 0xc0: case 0xd0:
            mark (1);
            return pattern;
        default:
            break;
    }

    if (status != 0xf0)
        return {};

    for (const auto& token : tokens)
    {
        // Static bytes keep the value they have in the message, and a token placed outside it has
        // no byte to mark.
        if (! juce::isPositiveAndBelow (token.position, size) || token.type == StaticByte)
            continue;

        if (token.type == GlobalVariable)
        {
            // The variable's value at the time of building goes into the pattern, so a later
            // change needs a new pattern. A negative value leaves the message's own byte in place.
            const int value = globalVariables[token.argument];

            if (value >= 0)
                pattern[token.position] = (char) (value & 0xff);
        }
        else
        {
            mark (token.position);
        }
    }

    return pattern;
}

// Sizes must be equal; 0xff in the pattern accepts any byte. f0 41 ff f7 fits f0 41 10 f7 but not
// f0 42 10 f7. SysEx data bytes end at 0x7f, so the mark cannot be mistaken for one.
bool fitsInputPattern (const juce::MemoryBlock& pattern, const void* data, size_t size) noexcept
{
    if (pattern.getSize() != size)
        return false;

    const auto* p = static_cast<const juce::uint8*> (pattern.getData());
    const auto* d = static_cast<const juce::uint8*> (data);

    for (size_t i = 0; i < size; ++i)
        if (p[i] != 0xff && p[i] != d[i])
            return false;

    return true;
}

bool fitsInputPattern (const juce::MemoryBlock& pattern, const juce::MemoryBlock& data) noexcept
{
    return fitsInputPattern (pattern, data.getData(), data.getSize());
}

// Orders blocks like numbers whose last byte weighs most: trailing zeros are left out, then the
// longer rest is greater, then bytes are compared from the end. 02 01 comes before 01 02. As 0xff
// is the greatest byte, f0 41 10 f7 comes before f0 41 ff f7, so a walk in this order meets the
// exact pattern first.
bool TreskInputPatternOrder::operator() (const juce::MemoryBlock& a, const juce::MemoryBlock& b) const noexcept
{
    const auto* pa = static_cast<const juce::uint8*> (a.getData());
    const auto* pb = static_cast<const juce::uint8*> (b.getData());

    auto significant = [] (const juce::uint8* p, size_t n)
    {
        while (n > 0 && p[n - 1] == 0)
            --n;
        return n;
    };

    const auto na = significant (pa, a.getSize());
    const auto nb = significant (pb, b.getSize());

    if (na != nb)
        return na < nb;

    for (size_t i = na; i > 0; --i)
        if (pa[i - 1] != pb[i - 1])
            return pa[i - 1] < pb[i - 1];

    // Keeps 01 and 01 00 apart; without it a map would take them for the same key.
    return a.getSize() < b.getSize();
}

//==============================================================================
juce::String TreskInputDump::star()  { return "\n" + juce::String::repeatedString ("*", 77) + "\n"; }
juce::String TreskInputDump::end()   { return "\n" + juce::String::repeatedString ("*", 77) + "\n\n"; }
// 1 + 75 + 1 = 77 characters, as wide as the lines of stars.
juce::String TreskInputDump::mid()   { return "\n*" + juce::String::repeatedString (" ", 75) + "*\n"; }

juce::String TreskInputDump::pattern (const juce::MemoryBlock& pattern)
{
    // Groups of one byte, so a pattern reads "f0 41 ff f7", with ff for the places that accept any
    // value.
    return juce::String::toHexString (pattern.getData(), (int) pattern.getSize(), 1);
}

namespace
{
    using namespace TreskInputDump;

    template <typename Targets>
    void removeFrom (Targets& targets, TreskModulator* modulator)
    {
        targets.erase (std::remove_if (targets.begin(), targets.end(),
                                       [modulator] (const TreskInputTarget& t) { return t.modulator == modulator; }),
                       targets.end());
    }
}

//==============================================================================
void TreskInputPatternTable::add (const juce::MemoryBlock& pattern, const TreskInputTarget& target)
{
    map[pattern].push_back (target);
}

// The cache holds addresses of map entries, so neither may be emptied without the other.
void TreskInputPatternTable::clear()
{
    cache.clear();
    map.clear();
}

void TreskInputPatternTable::remove (TreskModulator* modulator)
{
    for (auto it = map.begin(); it != map.end();)
    {
        removeFrom (it->second, modulator);

        if (it->second.empty())
        {
            const auto* entry = &*it;
            // The entry's address must leave the cache before the map frees the entry, or the next
            // match would read freed memory.
            cache.erase (std::remove (cache.begin(), cache.end(), entry), cache.end());
            it = map.erase (it);
        }
        else
        {
            ++it;
        }
    }
}

// A new entry goes to the front and, past the limit, pushes out the last. A known one changes
// places with the front: A B C with a hit on C becomes C B A.
void TreskInputPatternTable::updateCache (const Entry& entry)
{
    const auto found = std::find (cache.begin(), cache.end(), &entry);

    if (found == cache.end())
    {
        cache.insert (cache.begin(), &entry);

        if ((int) cache.size() > TreskMidiInputComparator::cacheLimit)
            cache.pop_back();
    }
    else if (found != cache.begin())
    {
        std::iter_swap (cache.begin(), found);
    }
}

//==============================================================================
TreskMidiInputComparator::TreskMidiInputComparator (TreskPanel& o, int s)
    : owner (o),
      source (s),
      messageSelector (inputDevice),
      multi (std::make_unique<TreskMidiInputComparatorMulti> (o)),
      publishBatch (o)
{
    // updateCache inserts before it drops the last entry, so one place more than the limit avoids
    // an allocation while matching.
    for (auto& cache : typeCaches)
        cache.reserve (cacheLimit + 1);
}

TreskMidiInputComparator::~TreskMidiInputComparator() = default;

// Types without a case share index 7. SysEx has its own pattern table and is not looked up through
// this index.
int TreskMidiInputComparator::tableIndexOf (int type) noexcept
{
    switch (type)
    {
        case CC:              return 0;
        case Aftertouch:      return 1;
        case ChannelPressure: return 2;
        case NoteOn:          return 3;
        case NoteOff:         return 4;
        case ProgramChange:   return 5;
        case PitchWheel:      return 6;
        default:              return 7;
    }
}

// Adds to what the tables hold: without clearSingleMaps before it, a modulator already filed would
// get a second target and be set twice. The walk ends at the first index without a modulator.
void TreskMidiInputComparator::rebuildMaps()
{
    auto* next = owner.getModulatorIfPresent (0);

    for (int i = 0; auto* modulator = next; ++i)
    {
        // The walk waits on memory: the next modulator's processor loads
        // while this one is added.
        next = owner.getModulatorIfPresent (i + 1);
        if (next != nullptr)
            next->getProcessor().prefetchForMidi();

        if (modulator->isStatic())
            continue;

        // The controller input routes by the controller message; both work
        // from the main message beyond that. One read lock for all of it.
        auto& processor = modulator->getProcessor();
        const juce::ScopedReadLock sl (processor.getLock());

        auto& routing = source == controllerDevice ? processor.getControllerMessage() : processor.getMainMessage();
        auto& main = messageSelector == controllerDevice ? processor.getControllerMessage() : processor.getMainMessage();
        const int routingType = routing.getMidiMessageType();

        // The routing message decides between the multi comparator and the single tables; within
        // the latter, the type of `main` picks the table.
        if (routingType == Multi)
            multi->add (modulator, main);
        else if (routingType >= CC && routingType <= PitchWheel)
            addSingle (modulator, main, main.getMidiMessageType());
    }
}

void TreskMidiInputComparator::addSingle (TreskModulator* modulator, TreskMidiMessage& message, int type)
{
    auto& processor = modulator->getProcessor();
    // The target holds the addresses of the processor and its main message, so the modulator must
    // be taken out of the tables before it is deleted. The channel is a copy that
    // followOverrideChannels keeps up to date.
    TreskInputTarget target { modulator, &processor, &processor.getMainMessage(),
                              processor.getMainMessage().getOverrideChannel() };

    if (type == SysEx)
    {
        sysexTable.add (message.getInputPattern(), target);
        return;
    }

    const auto& parts = message.getParts();
    // matchSingle looks up -1 for program change, channel pressure and pitch wheel, so their
    // messages have to be filed under -1 too. A message with several parts, or none, gets -1 as
    // well.
    const int number = parts.size() == 1 ? getMidiMessageNumber (parts.getReference (0).midiMessage) : -1;
    // A number has at most a few targets per channel: room for them at once.
    auto [entry, added] = typeTables[(size_t) tableIndexOf (type)].try_emplace (number);
    if (added)
        entry->second.reserve (16);

    entry->second.push_back (target);
}

// Caches go first, as they point at the target lists in the tables. The multi comparator is not
// touched here.
void TreskMidiInputComparator::clearSingleMaps()
{
    for (auto& cache : typeCaches)
        cache.clear();

    for (auto& table : typeTables)
        table.clear();

    sysexTable.clear();
    incomingMessage.getParts().clearQuick();
}

void TreskMidiInputComparator::removeModulator (TreskModulator* modulator)
{
    for (size_t t = 0; t < typeTables.size(); ++t)
    {
        auto& table = typeTables[t];
        auto& cache = typeCaches[t];

        for (auto it = table.begin(); it != table.end();)
        {
            removeFrom (it->second, modulator);

            if (it->second.empty())
            {
                // The list's address identifies its cache entry, which has to go before the list
                // does. Lists that still have targets stay where they are, and so do their cache
                // entries.
                const auto* targets = &it->second;
                cache.erase (std::remove_if (cache.begin(), cache.end(),
                                             [targets] (const NumberCacheEntry& e) { return e.targets == targets; }),
                             cache.end());
                it = table.erase (it);
            }
            else
            {
                ++it;
            }
        }
    }

    sysexTable.remove (modulator);
    multi->removeModulator (modulator);
}

//==============================================================================
void TreskMidiInputComparator::matchMidiBuffer (const juce::MidiBuffer& buffer)
{
    // An empty buffer is not queued at the panel either.
    if (buffer.isEmpty())
        return;

    {
        // The values set go to the panel together, before the MIDI they came with.
        const TreskModulatorProcessor::PublishBatch::Gathering gathering (publishBatch);

        // A burst's modulators are spread over memory: those of the messages
        // a few places ahead are on their way while this one is matched.
        constexpr int lookAhead = 8;
        auto ahead = buffer.begin();

        // Loads the first eight events; the loop below then adds one per message, so while event 0
        // is matched event 8 is fetched. In a shorter buffer `ahead` reaches the end here.
        for (int i = 0; i < lookAhead && ahead != buffer.end(); ++i, ++ahead)
            prefetchTargets ((*ahead).data, (*ahead).numBytes);

        for (const auto metadata : buffer)
        {
            if (ahead != buffer.end())
            {
                prefetchTargets ((*ahead).data, (*ahead).numBytes);
                ++ahead;
            }

            const auto message = metadata.getMessage();
            matchSingle (message);
            // Called whatever matchSingle found: a message can set single and multi targets alike.
            multi->match (message);
        }
    }

    // Must stay outside the braces above: the gathering ends with them.
    owner.queueReceivedMidi (buffer);
}

void TreskMidiInputComparator::setMatchObserver (std::function<void (TreskModulator&)> observer)
{
    // Copied here and moved in the next line; the other way round this member would get an emptied
    // function. Passing an empty function turns the calls off.
    matchObserver = observer;
    multi->matchObserver = std::move (observer);
}

// For SysEx, which carries no channel in its status byte, so the targets' channels are not
// compared. incomingMessage must already hold the received message.
void TreskMidiInputComparator::setAll (const TreskInputTargets& targets)
{
    for (const auto& target : targets)
    {
        target.processor->setValueFromMIDI (incomingMessage, messageSelector);

        if (matchObserver)
            matchObserver (*target.modulator);
    }
}

// Sets each target on the channel, not just the first, and tells whether there was one.
// matchSingle stops or updates its cache by that answer.
bool TreskMidiInputComparator::setTargets (const TreskInputTargets& targets, int channel)
{
    bool set = false;
    // Limited to 1 to 16, so a target that follows the owner cannot match channel 0, which
    // matchSingle gives to system messages.
    const int ownerChannel = juce::jlimit (1, 16, owner.getOwnedMidiMessageChannel());

    for (const auto& target : targets)
    {
        // The channel as it is now (see followOverrideChannels).
        const auto overridden = target.overrideChannel;

        if ((overridden == TreskOwnedMidiMessage::followsOwner ? ownerChannel : overridden) == channel)
        {
            target.processor->setValueFromMIDI (incomingMessage, messageSelector);

            if (matchObserver)
                matchObserver (*target.modulator);

            set = true;
        }
    }

    return set;
}

void TreskMidiInputComparator::matchSingle (const juce::MidiMessage& received)
{
    // One message reused: its part is replaced, no tree is built.
    auto& parts = incomingMessage.getParts();
    parts.clearQuick();
    parts.add (TreskMidiMessagePart (received));

    const int type = classifyMidiMessage (received);
    const int status = received.getRawDataSize() > 0 ? received.getRawData()[0] : 0;
    // Status 0x93 is channel 4: the low four bits, 3, plus 1.
    const int channel = status < 0xf0 ? (status & 0x0f) + 1 : 0;
    const auto* data = received.getRawData();
    const auto size = (size_t) received.getRawDataSize();

    if (type == SysEx)
    {
        // The first pattern that fits ends the search, and cached patterns come before the map. A
        // message that fits several patterns sets the targets of one.
        for (const auto* entry : sysexTable.getCache())
        {
            if (fitsInputPattern (entry->first, data, size))
            {
                setAll (entry->second);

                return;
            }
        }

        // Patterns with open bytes cannot be looked up by key, so the map is walked entry by
        // entry.
        for (const auto& entry : sysexTable.getMap())
        {
            if (fitsInputPattern (entry.first, data, size))
            {
                setAll (entry.second);

                sysexTable.updateCache (entry);
                return;
            }
        }

        return;
    }

    // 90 3c 64 filed as NoteOn is looked up under 60. Types without a number use -1, the key
    // addSingle has to file them under.
    const int number = (type == CC || type == Aftertouch || type == NoteOn || type == NoteOff)
                         ? (size > 1 ? (int) data[1] : 0) : -1;
    const int index = tableIndexOf (type);

    // Must come before setTargets, which compares the channels stored in the targets.
    followOverrideChannels();

    for (const auto& entry : typeCaches[(size_t) index])
        if (entry.number == number)
            if (setTargets (*entry.targets, channel))
                return;

    auto& table = typeTables[(size_t) index];
    const auto found = table.find (number);

    if (found == table.end())
        return;

    // A number enters the cache only when a target was set, so messages on channels without a
    // listener do not push useful entries out.
    if (setTargets (found->second, channel))
        updateCache (index, number, found->second);
}

// A hint to the processor's memory system that changes no target and no cache; matching gives the
// same result without it.
void TreskMidiInputComparator::prefetchTargets (const juce::uint8* data, int size) const noexcept
{
    // Channel messages only, found the way matchSingle finds them, in the
    // table itself: the cache holds the same target lists.
    if (size < 1 || size > 3 || data[0] < 0x80 || data[0] >= 0xf0)
        return;

    const juce::MidiMessage received (data, size);
    const int type = classifyMidiMessage (received);
    const int number = (type == CC || type == Aftertouch || type == NoteOn || type == NoteOff)
                         ? (size > 1 ? (int) data[1] : 0) : -1;
    const int channel = (data[0] & 0x0f) + 1;
    const int ownerChannel = juce::jlimit (1, 16, owner.getOwnedMidiMessageChannel());

    const auto& table = typeTables[(size_t) tableIndexOf (type)];
    const auto found = table.find (number);

    if (found == table.end())
        return;

    for (const auto& target : found->second)
    {
        // The stored channel may be out of date here. That costs a missing or needless fetch, not
        // a wrong match.
        const auto overridden = target.overrideChannel;

        if ((overridden == TreskOwnedMidiMessage::followsOwner ? ownerChannel : overridden) != channel)
            continue;

        // Addresses only: the parts themselves are read under the processor's lock.
        target.processor->prefetchForMidi();
        // The 1 asks for the memory in order to write to it.
        __builtin_prefetch (&target.mainMessage->getParts(), 1);
    }
}

void TreskMidiInputComparator::followOverrideChannels()
{
    // A script, the property panel or the panel may change a message's
    // channel at any time; each arrival matches by the channels as they are.
    // Reading them from the messages themselves would cost every target a
    // trip to memory on each arrival.
    const auto changes = TreskOwnedMidiMessage::getOverrideChannelChanges();

    if (changes == overrideChannelsSeen)
        return;

    // SysEx targets are left out, since setAll does not look at their channel.
    for (auto& table : typeTables)
        for (auto& entry : table)
            for (auto& target : entry.second)
                target.overrideChannel = target.mainMessage->getOverrideChannel();

    // Stores the value read before the loops, so a change made during them differs again at the
    // next arrival and is picked up then.
    overrideChannelsSeen = changes;
}

// Works like the pattern table's cache, but finds entries by number: 7 10 1 with a hit on 1
// becomes 1 10 7. The address stays good because removeModulator and clearSingleMaps drop cache
// entries along with the lists.
void TreskMidiInputComparator::updateCache (int table, int number, const TreskInputTargets& targets)
{
    auto& cache = typeCaches[(size_t) table];
    const auto found = std::find_if (cache.begin(), cache.end(), [number] (const NumberCacheEntry& e) { return e.number == number; });

    if (found == cache.end())
    {
        cache.insert (cache.begin(), { number, &targets });

        if ((int) cache.size() > cacheLimit)
            cache.pop_back();
    }
    else if (found != cache.begin())
    {
        std::iter_swap (cache.begin(), found);
    }
}

// Front of the cache first; -1 stands for a type without a number.
std::vector<int> TreskMidiInputComparator::getCachedNumbers (int type) const
{
    std::vector<int> numbers;

    for (const auto& entry : typeCaches[(size_t) tableIndexOf (type)])
        numbers.push_back (entry.number);

    return numbers;
}

//==============================================================================
juce::String TreskMidiInputComparator::dumpSingleMaps() const
{
    juce::String text;
    // The seven types with a table of their own; what is filed under index 7 is not shown. SysEx
    // follows after the loop, from the pattern table.
    static constexpr int shownTypes[] = { CC, Aftertouch, ChannelPressure, NoteOn, NoteOff, ProgramChange, PitchWheel };

    auto addTargets = [&text] (const TreskInputTargets& targets)
    {
        text << " targets=" << (int) targets.size();

        for (const auto& target : targets)
            text << "\n\t\ttarget=" << target.modulator->getName();
    };

    for (const int type : shownTypes)
    {
        const auto& table = typeTables[(size_t) tableIndexOf (type)];
        text << star() << "\t\tMAP type: " << midiMessageTypeToString (type) << ", size=" << (int) table.size() << star();

        for (const auto& entry : table)
        {
            text << "\n\tindex=" << entry.first;
            addTargets (entry.second);
        }

        text << end();
    }

    text << star() << "\t\tMAP SysEx size=" << (int) sysexTable.getMap().size() << star();

    for (const auto& entry : sysexTable.getMap())
    {
        text << "\n\tindex=" << TreskInputDump::pattern (entry.first);
        addTargets (entry.second);
    }

    return text + end();
}

// Lists the patterns in the order matchSingle walks them once its cache has no fit. The leading
// stars continue the left edge of the frame that TreskInputDump draws.
juce::String TreskInputPatternTable::dumpEntries() const
{
    juce::String text;

    for (const auto& entry : map)
    {
        text << "\n*\t" << TreskInputDump::pattern (entry.first);

        for (const auto& target : entry.second)
            text << "\n*\t\t" << target.modulator->getName();
    }

    return text;
}

