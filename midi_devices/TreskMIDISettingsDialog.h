#pragma once

#include "foundation/TreskChildWindowContent.h"

class TreskMIDISettingsPanel;

/** The MIDI settings of one panel: the pages "Devices" and "Routing" on
    tabs. Shown as the panel's tool window or as a modal dialog titled
    "MIDI Settings"; its content name stays the base's "Unknown". */
class TreskMIDISettingsDialog : public TreskChildWindowContent
{
public:
    explicit TreskMIDISettingsDialog (TreskMIDISettingsPanel& panel);
    ~TreskMIDISettingsDialog() override;

    juce::uint8 getType() override { return 5; }
    void resized() override;

    juce::TabbedComponent& getTabs() noexcept { return *tabs; }

    /** Shows a new dialog for the panel modally, centred on its editor (made
        when missing), and returns once it is closed. */
    static void showDialog (TreskMIDISettingsPanel& panel);

private:
    TreskMIDISettingsPanel* panel;
    std::unique_ptr<juce::TabbedComponent> tabs;

    JUCE_DECLARE_NON_COPYABLE (TreskMIDISettingsDialog)
};
