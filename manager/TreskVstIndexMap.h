#pragma once

#include <juce_core/juce_core.h>
#include <map>

class TreskModulator;

/** Which modulator a plug-in host reaches under which parameter index. */
class TreskVstIndexMap
{
public:
    /** The last used index plus 1, or 0 when none is used. */
    int getNextFreeIndex() const;

    /** Registers the modulator under the index when its modulatorVstExported
        is on, replacing an earlier entry of it; -1 keeps an existing entry. */
    void addModulator (TreskModulator* modulator, int index);

    /** Removes the modulator's entry and its index. */
    void removeModulator (TreskModulator* modulator);

    TreskModulator* getModulator (int index) const;
    int getIndexOf (TreskModulator* modulator) const;

private:
    std::map<int, TreskModulator*> byIndex;
};
