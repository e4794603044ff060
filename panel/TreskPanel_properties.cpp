#include "panel/TreskPanel.h"

void TreskPanel::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    // Setting a panel property only stores it for now; reactions come with
    // the property handler.
}
