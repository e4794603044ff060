#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <map>
#include <unordered_map>

class TreskModulator;

/** Which modulator a plug-in host reaches under which parameter number. A
    number may be registered more than once; lookups find the earliest, and
    only that modulator is marked as the host's parameter
    (TreskModulatorProcessor::isHostParameter). The map owns nothing. */
class TreskVstIndexMap
{
public:
    /** The largest used number plus 1 (the largest int itself when that is
        used), or 0 when none is used. */
    int getNextFreeIndex() const;

    /** getNextFreeIndex as last changed, readable from any thread: a
        modulator tells the host its value from script and MIDI threads, and
        the framework counts the parameters there. */
    int getNextFreeIndexMirror() const noexcept { return nextFreeMirror.load(); }

    /** The largest used number, 0 when none is used. */
    int getLargestUsedIndex() const;

    /** Registers an exported modulator under the number, replacing an earlier
        registration of it; -1 keeps an existing one (and registers a new
        modulator under -1 until its number is set). */
    void addModulator (TreskModulator* modulator, int index);

    /** Removes the modulator's first registration. */
    void removeModulator (TreskModulator* modulator);

    TreskModulator* getModulator (int index) const;
    bool isRegistered (TreskModulator* modulator) const;

    /** The number of the modulator's first registration, -1 when none. */
    int getIndexOf (TreskModulator* modulator) const;

private:
    using Entries = std::multimap<int, TreskModulator*>;
    Entries::const_iterator find (TreskModulator* modulator) const;

    /** Removes the entry; the modulator found under its number next is told
        so (the one removed is not told anything). */
    void erase (Entries::iterator entry);

    Entries entries;                                           // by number, equal numbers in the order added
    std::unordered_map<TreskModulator*, Entries::iterator> registrations;   // at most one per modulator
    std::atomic<int> nextFreeMirror { 0 };
};
