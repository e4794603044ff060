#include "panel/TreskPanel.h"

#include "modulators/TreskModulator.h"

double TreskPanel::getModulatorValueByName (const juce::String& name) const
{
    const juce::ScopedLock sl (modulatorListLock);
    auto found = nameIndex.find (name);
    return found != nameIndex.end() ? found->second.front().second->getProcessor().getValueSnapshot() : 0.0;
}

double TreskPanel::getModulatorValueByIndexProperty (bool custom, int index) const
{
    // Called from input threads: the walk keeps the list lock so no element
    // is deleted under it, and reads only atomics, never another lock.
    const juce::ScopedLock sl (modulatorListLock);

    for (auto* modulator : modulators)
    {
        auto& processor = modulator->getProcessor();
        if ((custom ? processor.getCustomIndexMirror() : processor.getVstIndexMirror()) == index)
            return processor.getValueSnapshot();
    }

    return -1.0;
}
