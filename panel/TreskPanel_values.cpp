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
    const juce::ScopedLock sl (modulatorListLock);

    for (auto* modulator : modulators)
    {
        auto& processor = modulator->getProcessor();
        if ((custom ? processor.getCustomIndexMirror() : processor.getVstIndexMirror()) == index)
            return processor.getValueSnapshot();
    }

    return -1.0;
}
