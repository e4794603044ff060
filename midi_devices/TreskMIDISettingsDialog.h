#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskPanel;

/** The MIDI settings of one panel (devices and routing), shown as a modal
    dialog titled "MIDI Settings". Its pages come with the device settings
    support; until then a request to show it is only remembered. */
class TreskMIDISettingsDialog : public juce::Component
{
public:
    explicit TreskMIDISettingsDialog (TreskPanel& panel);

    static void showDialog (TreskPanel& panel);

    /** The panel whose settings were last asked for, or null. */
    static TreskPanel* getLastRequestedPanel();

private:
    TreskPanel& panel;

    JUCE_DECLARE_NON_COPYABLE (TreskMIDISettingsDialog)
};
