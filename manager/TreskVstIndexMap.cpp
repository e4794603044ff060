#include "manager/TreskVstIndexMap.h"

#include "foundation/TreskIds.h"
#include "modulators/TreskModulator.h"

int TreskVstIndexMap::getNextFreeIndex() const
{
    return byIndex.empty() ? 0 : byIndex.rbegin()->first + 1;
}

void TreskVstIndexMap::addModulator (TreskModulator* modulator, int index)
{
    if (modulator == nullptr || ! (bool) modulator->getProperty (TreskIds::modulatorVstExported))
        return;

    if (index < 0)
        return;

    removeModulator (modulator);
    byIndex[index] = modulator;
}

void TreskVstIndexMap::removeModulator (TreskModulator* modulator)
{
    for (auto it = byIndex.begin(); it != byIndex.end();)
        it = it->second == modulator ? byIndex.erase (it) : std::next (it);
}

TreskModulator* TreskVstIndexMap::getModulator (int index) const
{
    auto found = byIndex.find (index);
    return found != byIndex.end() ? found->second : nullptr;
}

int TreskVstIndexMap::getIndexOf (TreskModulator* modulator) const
{
    for (auto& [index, m] : byIndex)
        if (m == modulator)
            return index;

    return -1;
}
