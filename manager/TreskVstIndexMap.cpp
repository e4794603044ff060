/*
 * Keeps numbers and modulators in two linked containers: a multimap ordered by number, and a hash
 * map from each modulator to its multimap entry. The stored iterators stay usable because
 * inserting into or erasing from a multimap leaves iterators to other entries intact. Adding and
 * removing change both containers, move the host parameter mark and then refresh the atomic copy
 * of the next free number.
 */
#include "manager/TreskVstIndexMap.h"

#include "foundation/TreskIds.h"
#include "modulators/TreskModulator.h"

#include <limits>

int TreskVstIndexMap::getNextFreeIndex() const
{
    // Numbers come from files and scripts: the largest one may be the largest int.
    if (entries.empty())
        return 0;

    const int largest = entries.rbegin()->first;
    // Numbers 0, 3 and 7 give 8, so gaps are not offered; a lone -1 gives 0.
    return largest < std::numeric_limits<int>::max() ? largest + 1 : largest;
}

int TreskVstIndexMap::getLargestUsedIndex() const
{
    return entries.empty() ? 0 : entries.rbegin()->first;
}

TreskVstIndexMap::Entries::const_iterator TreskVstIndexMap::find (TreskModulator* modulator) const
{
    const auto found = registrations.find (modulator);
    return found != registrations.end() ? Entries::const_iterator (found->second) : entries.end();
}

void TreskVstIndexMap::addModulator (TreskModulator* modulator, int index)
{
    if (modulator == nullptr || ! (bool) modulator->getProperty (TreskIds::modulatorVstExported))
        return;

    const auto found = registrations.find (modulator);

    if (index == -1 && found != registrations.end())
        return;

    // After the equal numbers; an earlier registration of the modulator goes.
    const auto entry = entries.emplace_hint (entries.upper_bound (index), index, modulator);

    if (found != registrations.end())
    {
        // The new entry is already in place. Adding A again under 5, where A and B stand, gives A,
        // B, A; erasing the first A marks B, and A's mark is set to false below.
        erase (found->second);
        found->second = entry;
    }
    else
    {
        registrations.emplace (modulator, entry);
    }

    // Found under the number only when it is the first there.
    modulator->getProcessor().setHostParameterMirror (entries.find (index) == entry);
    nextFreeMirror.store (getNextFreeIndex());
}

void TreskVstIndexMap::removeModulator (TreskModulator* modulator)
{
    const auto found = registrations.find (modulator);
    if (found == registrations.end())
        return;

    // The entry goes first: found holds its iterator and is gone after the next line.
    erase (found->second);
    registrations.erase (found);
    modulator->getProcessor().setHostParameterMirror (false);
    nextFreeMirror.store (getNextFreeIndex());
}

void TreskVstIndexMap::erase (Entries::iterator entry)
{
    const int number = entry->first;
    // Must be asked before the erase, which makes the iterator unusable.
    const bool wasFound = entries.find (number) == entry;
    const auto next = entries.erase (entry);

    // The next one under the number is found there now.
    if (wasFound && next != entries.end() && next->first == number)
        next->second->getProcessor().setHostParameterMirror (true);
}

TreskModulator* TreskVstIndexMap::getModulator (int index) const
{
    const auto it = entries.find (index);
    return it != entries.end() ? it->second : nullptr;
}

bool TreskVstIndexMap::isRegistered (TreskModulator* modulator) const
{
    return find (modulator) != entries.end();
}

int TreskVstIndexMap::getIndexOf (TreskModulator* modulator) const
{
    const auto it = find (modulator);
    return it != entries.end() ? it->first : -1;
}
