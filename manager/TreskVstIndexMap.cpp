#include "manager/TreskVstIndexMap.h"

#include "foundation/TreskIds.h"
#include "modulators/TreskModulator.h"

int TreskVstIndexMap::getNextFreeIndex() const
{
    return usedIndexes.isEmpty() ? 0 : usedIndexes.getLast() + 1;
}

int TreskVstIndexMap::getLargestUsedIndex() const
{
    return usedIndexes.isEmpty() ? 0 : usedIndexes.getLast();
}

std::multimap<int, TreskModulator*>::const_iterator TreskVstIndexMap::find (TreskModulator* modulator) const
{
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (it->second == modulator)
            return it;

    return entries.end();
}

void TreskVstIndexMap::addModulator (TreskModulator* modulator, int index)
{
    if (modulator == nullptr || ! (bool) modulator->getProperty (TreskIds::modulatorVstExported))
        return;

    if (index == -1 && find (modulator) != entries.end())
        return;

    removeModulator (modulator);

    // After the equal numbers, in both the array and the map.
    int position = 0;
    while (position < usedIndexes.size() && usedIndexes.getUnchecked (position) <= index)
        ++position;

    usedIndexes.insert (position, index);
    entries.emplace_hint (entries.upper_bound (index), index, modulator);
}

void TreskVstIndexMap::removeModulator (TreskModulator* modulator)
{
    const auto it = find (modulator);
    if (it == entries.end())
        return;

    usedIndexes.remove (usedIndexes.indexOf (it->first));
    entries.erase (it);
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
