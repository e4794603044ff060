#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskComponent;

/** The widgets selected in a panel editor; a change broadcaster that the
    widgets listen to. */
class TreskComponentSelection : public juce::SelectedItemSet<TreskComponent*>
{
public:
    /** Resets every selected widget's transform and deselects all. */
    void clearSelection();
};
