#pragma once

#include "foundation/TreskChildWindowContent.h"

class TreskPanel;

/** The MIDI settings of one panel (devices and routing), shown in a tool
    window or as a modal dialog titled "MIDI Settings". Its pages come with
    the device settings support; until then it answers its window type, and
    a request to show the dialog is only remembered. */
class TreskMIDISettingsDialog : public TreskChildWindowContent
{
public:
    explicit TreskMIDISettingsDialog (TreskPanel& panel);

    /** The content name stays the base's "Unknown". */
    juce::uint8 getType() override { return 5; }

    static void showDialog (TreskPanel& panel);

    /** The panel whose settings were last asked for, or null. */
    static TreskPanel* getLastRequestedPanel();

private:
    TreskPanel& panel;

    JUCE_DECLARE_NON_COPYABLE (TreskMIDISettingsDialog)
};
