/*
 * Builds a tab for each of the two settings pages, both working on the same panel, and stretches
 * the tabs over the whole content. showDialog wraps a temporary instance in a modal window.
 */
#include "midi_devices/TreskMIDISettingsDialog.h"

#include "foundation/TreskDialogs.h"
#include "midi_devices/TreskMIDISettingsDevices.h"
#include "midi_devices/TreskMIDISettingsRouting.h"
#include "midi_devices/TreskMIDISettingsPanel.h"

TreskMIDISettingsDialog::TreskMIDISettingsDialog (TreskMIDISettingsPanel& p)
    : panel (&p), tabs (std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtTop))
{
    tabs->setTabBarDepth (30);

    const auto colour = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    // The final true makes the tabs own the page and delete it.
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

void TreskMIDISettingsDialog::showDialog (TreskMIDISettingsPanel& p)
{
    auto* editor = p.getDialogParent (true);
    // Without an editor the background is the default colour, transparent black.
    const auto background = editor != nullptr
                              ? editor->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId)
                              : juce::Colour();

    // Lives on the stack, so the modal call must not return before the window has closed.
    TreskMIDISettingsDialog content (p);
    TreskDialogs::get().showModalComponent ("MIDI Settings", &content, true, editor, background);
}
