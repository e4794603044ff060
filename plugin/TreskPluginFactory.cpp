#include "app/TreskProcessor.h"

// The plug-in wrappers make every instance through this function.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TreskProcessor();
}
