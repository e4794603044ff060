#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The program's main window. */
class TreskStandaloneWindow : public juce::DocumentWindow
{
public:
    TreskStandaloneWindow (const juce::String& title, juce::Colour background);

    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TreskStandaloneWindow)
};
