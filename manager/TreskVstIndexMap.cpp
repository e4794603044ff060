#include "manager/TreskVstIndexMap.h"

#include "foundation/TreskIds.h"
#include "modulators/TreskModulator.h"

int TreskVstIndexMap::getNextFreeIndex() const
{
    return entries.empty() ? 0 : entries.rbegin()->first + 1;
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
        entries.erase (found->second);
        found->second = entry;
    }
    else
    {
        registrations.emplace (modulator, entry);
    }
}

void TreskVstIndexMap::removeModulator (TreskModulator* modulator)
{
    const auto found = registrations.find (modulator);
    if (found == registrations.end())
        return;

    entries.erase (found->second);
    registrations.erase (found);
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
