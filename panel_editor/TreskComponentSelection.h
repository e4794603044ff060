#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskComponent;

/** The widgets selected in a panel editor; a change broadcaster. */
class TreskComponentSelection : public juce::SelectedItemSet<TreskComponent*>
{
};
