#include "midi_devices/TreskMIDISettingsDialog.h"

#include "panel/TreskPanel.h"

namespace
{
    juce::WeakReference<TreskPanel>& lastRequested()
    {
        static juce::WeakReference<TreskPanel> panel;
        return panel;
    }
}

TreskMIDISettingsDialog::TreskMIDISettingsDialog (TreskPanel& p)
    : panel (p)
{
    setName ("MIDI Settings");
}

void TreskMIDISettingsDialog::showDialog (TreskPanel& p)
{
    lastRequested() = &p;
}

TreskPanel* TreskMIDISettingsDialog::getLastRequestedPanel()
{
    return lastRequested().get();
}
