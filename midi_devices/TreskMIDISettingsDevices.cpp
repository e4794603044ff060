/*
 * Connects the page's controls to the panel's properties. The constructor sets up the controls,
 * fills the chooser table, loads the panel's values and only then registers as listener, so
 * loading writes nothing back. Later changes arrive through the three listener callbacks, which
 * pick the property and pass the new value to write(). For combo boxes the table also remembers
 * the text last shown, which separates a real change from a late notification.
 */
#include "midi_devices/TreskMIDISettingsDevices.h"

#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "midi_devices/TreskMIDIDeviceManager.h"
#include "midi_devices/TreskMIDIProgram.h"
#include "midi_devices/TreskMIDISettingsPanel.h"
#include "properties/TreskPropertyValueSource.h"

namespace
{
    const juce::String notSupported ("(not supported)");

    void setUpChooser (juce::ComboBox& box, const juce::String& nothingSelected, const juce::String& noChoices)
    {
        box.setEditableText (false);
        box.setJustificationType (juce::Justification::centredLeft);
        box.setTextWhenNothingSelected (nothingSelected);
        box.setTextWhenNoChoicesAvailable (noChoices);
    }

    void setUpLabel (juce::Label& label, const juce::String& text, float height, bool bold)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (juce::Font (height, bold ? juce::Font::bold : juce::Font::plain));
        label.setJustificationType (juce::Justification::centredLeft);
        label.setEditable (false, false, false);
    }

    // Combo box ids must not be 0, so "All" takes 1 and moves the channels up by one: channel 16
    // has id 17 with "All" and 16 without. The panel stores the text, not the id, so the two
    // numberings never meet.
    void addChannels (juce::ComboBox& box, bool withAll)
    {
        if (withAll)
            box.addItem ("All", 1);

        for (int channel = 1; channel <= 16; ++channel)
            box.addItem (juce::String (channel), withAll ? channel + 1 : channel);
    }
}

TreskMIDISettingsDevices::TreskMIDISettingsDevices (TreskMIDISettingsPanel& p) : panel (&p)
{
    for (auto* box : { &inputDevice, &controllerDevice, &outputDevice })
        setUpChooser (*box, "No device selected", "No devices available");

    setUpLabel (inputDeviceLabel, "Input device", 16.0f, true);
    setUpLabel (controllerDeviceLabel, "Controller device", 16.0f, true);
    setUpLabel (outputDeviceLabel, "Output device", 16.0f, true);

    oscProtocol.setName ("OSC Protocol");
    setUpChooser (oscProtocol, "TCP", "(no choices)");

    setUpLabel (oscHeading, "OSC Server settings " + notSupported, 16.0f, true);

    oscPort.setName ("OSC Port");
    // Stays only until load(), called further down, puts the panel's own port here.
    oscPort.setText ("7770", juce::dontSendNotification);
    oscPort.setTooltip (notSupported + " OSC Port");
    oscPort.setFont (juce::Font (24.0f, juce::Font::plain));
    oscPort.setJustificationType (juce::Justification::centred);
    oscPort.setEditable (true, false, false);

    setUpLabel (protocolLabel, "Protocol", 14.0f, false);
    setUpLabel (portLabel, "Port/Socket path", 14.0f, false);

    oscEnabled.setName ("OSC Enabled");
    oscEnabled.setTooltip (notSupported);
    setUpLabel (enableLabel, "Enable", 14.0f, false);

    for (auto* box : { &inputChannel, &controllerChannel, &hostInputChannel })
    {
        // "All" is also the text for an empty box, so a panel with an empty channel property looks
        // like "All" while getText() still returns an empty string.
        setUpChooser (*box, "All", {});
        addChannels (*box, true);
    }

    for (auto* box : { &outputChannel, &hostOutputChannel })
    {
        // Outputs have no "All" entry, and an empty box shows "1" instead.
        setUpChooser (*box, "1", {});
        addChannels (*box, false);
    }

    setUpLabel (pluginLabel, "Plugin", 16.0f, true);
    outputToHost.setButtonText ("Enable output to plugin host");
    setUpLabel (channelLabel, "MIDI Channel", 16.0f, true);
    inputFromHost.setButtonText ("Enable input from plugin host");

    // Stored with the panel only: shown, never edited.
    oscProtocol.setTooltip (notSupported);
    // The list type is spelled out because the pointers have different types, from which no common
    // one would be deduced.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &oscProtocol, &oscPort, &oscEnabled })
        c->setEnabled (false);

    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &inputDevice, &controllerDevice, &outputDevice, &inputDeviceLabel, &controllerDeviceLabel,
             &outputDeviceLabel, &oscProtocol, &oscHeading, &oscPort, &protocolLabel, &portLabel, &oscEnabled,
             &enableLabel, &inputChannel, &controllerChannel, &outputChannel, &pluginLabel, &hostOutputChannel,
             &outputToHost, &channelLabel, &inputFromHost, &hostInputChannel })
        addAndMakeVisible (c);

    // Must be complete before load(), which looks up the channel boxes here and uses the result
    // without a null check. The entries point at members of this page and at the shared
    // identifiers. A new combo box needs an entry, or its changes are ignored.
    choosers = { { &inputDevice, &TreskIds::panelMidiInputDevice, {} },
                 { &controllerDevice, &TreskIds::panelMidiControllerDevice, {} },
                 { &outputDevice, &TreskIds::panelMidiOutputDevice, {} },
                 { &oscProtocol, &TreskIds::panelOSCProtocol, {} },
                 { &inputChannel, &TreskIds::panelMidiInputChannelDevice, {} },
                 { &controllerChannel, &TreskIds::panelMidiControllerChannelDevice, {} },
                 { &outputChannel, &TreskIds::panelMidiOutputChannelDevice, {} },
                 { &hostOutputChannel, &TreskIds::panelMidiOutputChannelHost, {} },
                 { &hostInputChannel, &TreskIds::panelMidiInputChannelHost, {} } };

    // The panel stores the position in this list, not the id: "TCP" has id 5 but is stored as 3.
    // Reordering the items or inserting one before the end would change the meaning of values
    // already stored.
    oscProtocol.clear (juce::dontSendNotification);
    oscProtocol.addItem ("Default", 1);
    oscProtocol.addItem ("UDP", 2);
    oscProtocol.addItem ("Local/UNIX", 3);
    oscProtocol.addItem ("TCP", 5);

    setSize (400, 500);
    load();

    // Registered after load(). A notification from the fill that is still pending can arrive after
    // this point, and comboBoxChanged drops it by comparing texts.
    for (auto& c : choosers)
        c.box->addListener (this);

    oscPort.addListener (this);
    for (auto* b : { &oscEnabled, &outputToHost, &inputFromHost })
        b->addListener (this);
}

TreskMIDISettingsDevices::~TreskMIDISettingsDevices()
{
    for (auto& c : choosers)
        c.box->removeListener (this);
}

// Uses the panel without a null check, which holds because only the constructor calls it, with a
// panel it has just been given.
void TreskMIDISettingsDevices::load()
{
    auto& devices = panel->getMidiProgram().getMidiDeviceManager();
    // The fill also selects the device, so these three boxes get no setText below.
    devices.fillDeviceComboBox (inputDevice, 1, panel.get());
    devices.fillDeviceComboBox (controllerDevice, 2, panel.get());
    devices.fillDeviceComboBox (outputDevice, 0, panel.get());

    oscEnabled.setToggleState ((bool) panel->getProperty (TreskIds::panelOSCEnabled), juce::dontSendNotification);
    oscPort.setText (panel->getProperty (TreskIds::panelOSCPort).toString(), juce::dontSendNotification);
    // Index -1 selects no item, and the box then shows its text for an empty selection, "TCP".
    oscProtocol.setSelectedItemIndex (TreskNumbers::toInt (panel->getProperty (TreskIds::panelOSCProtocol), -1),
                                      juce::dontSendNotification);

    // setText selects the item with the same text; a stored text that matches no item is still
    // shown as it is. All five boxes are in the table, so chooserFor finds each of them.
    for (auto* box : { &inputChannel, &outputChannel, &controllerChannel, &hostOutputChannel, &hostInputChannel })
        box->setText (panel->getProperty (*chooserFor (box)->property).toString(), juce::dontSendNotification);

    outputToHost.setToggleState ((bool) panel->getProperty (TreskIds::panelMidiOutputToHost), juce::dontSendNotification);
    inputFromHost.setToggleState ((bool) panel->getProperty (TreskIds::panelMidiInputFromHost), juce::dontSendNotification);

    // The fill notifies later; what it selected is no change of the user's.
    for (auto& c : choosers)
        c.shown = c.box->getText();
}

// Returns null for a box that is not in the table. The pointer leads into the vector and holds as
// long as the vector is not refilled, which happens only in the constructor.
TreskMIDISettingsDevices::Chooser* TreskMIDISettingsDevices::chooserFor (juce::ComboBox* box)
{
    for (auto& c : choosers)
        if (c.box == box)
            return &c;

    return nullptr;
}

// The common end of all three callbacks. The weak reference turns null when the panel goes, and a
// change made after that is dropped.
void TreskMIDISettingsDevices::write (const juce::Identifier& property, const juce::var& value)
{
    if (panel == nullptr)
        return;

    // The Value shares ownership of the new source and frees it on return, so the source lives for
    // one write. The assignment goes through the source, which is given the panel's undo manager,
    // rather than straight to the tree.
    juce::Value target (new TreskPropertyValueSource (panel->getObjectTree(), property, panel->getSettingsUndoManager()));
    target = value;
}

void TreskMIDISettingsDevices::comboBoxChanged (juce::ComboBox* box)
{
    auto* chooser = chooserFor (box);
    // A box that still shows the remembered text has not been changed by the user. Without this
    // test, opening the page could write the device selected by the fill back to the panel and add
    // an undo step.
    if (chooser == nullptr || box->getText() == chooser->shown)
        return;

    // Remembered before the write, so a second notification for the same choice finds equal texts
    // and writes nothing.
    chooser->shown = box->getText();

    // The protocol is the one choice stored as a position, matching setSelectedItemIndex in
    // load(); the others are stored as text.
    if (box == &oscProtocol)
        write (*chooser->property, box->getSelectedItemIndex());
    else
        write (*chooser->property, box->getText());
}

void TreskMIDISettingsDevices::labelTextChanged (juce::Label* label)
{
    // The property gets the parsed number, not the typed text: "7770 tcp" is stored as 7770.
    if (label == &oscPort)
        write (TreskIds::panelOSCPort, readPort (label->getText()));
}

void TreskMIDISettingsDevices::buttonClicked (juce::Button* button)
{
    // A button that is none of the three leaves the pointer null, and nothing is written.
    const juce::Identifier* property = button == &oscEnabled     ? &TreskIds::panelOSCEnabled
                                     : button == &outputToHost   ? &TreskIds::panelMidiOutputToHost
                                     : button == &inputFromHost  ? &TreskIds::panelMidiInputFromHost
                                                                 : nullptr;
    if (property != nullptr)
        write (*property, button->getToggleState());
}

int TreskMIDISettingsDevices::readPort (const juce::String& text)
{
    auto t = text.getCharPointer();
    while (t.isWhitespace())
        ++t;

    // Only one sign is taken: "-5" gives -5, but in "--5" the second sign ends the number before
    // any digit and the result is 0.
    const bool negative = *t == '-';
    if (*t == '-' || *t == '+')
        ++t;

    juce::int64 number = 0;
    // Capping at every digit keeps the 64-bit number from overflowing, however long the text is.
    // The cap is one above the largest int, 2147483648, so that the negative limit -2147483648 can
    // still be reached.
    for (; t.isDigit(); ++t)
        number = juce::jmin<juce::int64> (number * 10 + (*t - '0'), (juce::int64) std::numeric_limits<int>::max() + 1);

    number = negative ? -number : number;
    // Brings the positive cap back into range: "99999999999" was held at 2147483648 and returns
    // 2147483647.
    return (int) juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), number);
}

void TreskMIDISettingsDevices::resized()
{
    const double w = getWidth(), h = getHeight();
    // Positions and sizes are fractions of the page, so the layout scales with it. At 400 by 500
    // the input device box lands at 32, 55 and measures 240 by 30.
    auto place = [w, h] (juce::Component& c, double x, double y, double cw, double ch)
    {
        c.setBounds (juce::roundToInt (x * w), juce::roundToInt (y * h), juce::roundToInt (cw * w), juce::roundToInt (ch * h));
    };

    place (inputDevice, 0.0803, 0.1109, 0.6004, 0.0597);
    place (controllerDevice, 0.0803, 0.2409, 0.6004, 0.0597);
    place (outputDevice, 0.0803, 0.3689, 0.6004, 0.0597);
    place (inputDeviceLabel, 0.0803, 0.049, 0.6004, 0.0597);
    place (controllerDeviceLabel, 0.0803, 0.177, 0.7992, 0.0597);
    place (outputDeviceLabel, 0.0803, 0.3028, 0.7992, 0.0597);
    place (oscProtocol, 0.6305, 0.8614, 0.2008, 0.081);
    place (oscHeading, 0.0803, 0.7313, 0.7992, 0.081);
    place (oscPort, 0.2309, 0.8614, 0.2992, 0.081);
    place (protocolLabel, 0.6305, 0.8124, 0.2992, 0.049);
    place (portLabel, 0.2309, 0.8124, 0.2992, 0.049);
    place (oscEnabled, 0.0803, 0.8614, 0.0502, 0.081);
    place (enableLabel, 0.0803, 0.8124, 0.1506, 0.049);
    // Each channel box repeats the y and height of the device box or host switch it belongs to;
    // move both together to keep the row aligned.
    place (inputChannel, 0.741, 0.1109, 0.2008, 0.0597);
    place (controllerChannel, 0.741, 0.2409, 0.2008, 0.0597);
    place (outputChannel, 0.741, 0.3689, 0.2008, 0.0597);
    place (pluginLabel, 0.0803, 0.4307, 0.7992, 0.0597);
    place (hostOutputChannel, 0.741, 0.4968, 0.2008, 0.0597);
    place (outputToHost, 0.0803, 0.4968, 0.6004, 0.0597);
    place (channelLabel, 0.7209, 0.049, 0.241, 0.0597);
    place (inputFromHost, 0.0803, 0.6226, 0.6004, 0.0597);
    place (hostInputChannel, 0.741, 0.6226, 0.2008, 0.0597);
}
