#include "midi_devices/TreskMIDISettingsDialog.h"

#include "foundation/TreskDialogs.h"
#include "midi_devices/TreskMIDISettingsDevices.h"
#include "midi_devices/TreskMIDISettingsRouting.h"
#include "panel/TreskPanel.h"
#include "panel_editor/TreskPanelEditor.h"

TreskMIDISettingsDialog::TreskMIDISettingsDialog (TreskPanel& p)
    : panel (&p), tabs (std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtTop))
{
    tabs->setTabBarDepth (30);

    const auto colour = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    tabs->addTab ("Devices", colour, new TreskMIDISettingsDevices (*panel), true);
    tabs->addTab ("Routing", colour, new TreskMIDISettingsRouting (*panel), true);
    tabs->setCurrentTabIndex (0);
    addAndMakeVisible (*tabs);

    setSize (500, 500);
}

TreskMIDISettingsDialog::~TreskMIDISettingsDialog() = default;

void TreskMIDISettingsDialog::resized()
{
    tabs->setBounds (getLocalBounds());
}

void TreskMIDISettingsDialog::showDialog (TreskPanel& p)
{
    auto* editor = p.getEditor (true);
    const auto background = editor != nullptr
                              ? editor->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId)
                              : juce::Colour();

    TreskMIDISettingsDialog content (p);
    TreskDialogs::get().showModalComponent ("MIDI Settings", &content, true, editor, background);
}
