/*
 * Shows five MIDI routes as toggle buttons, each with a second toggle for changing the channel,
 * and stores each of them in its own panel property. getSwitches() is the one place that pairs
 * buttons with properties: the constructor uses it to load the states and register for clicks, and
 * buttonClicked uses it to find the property to write.
 */
#include "midi_devices/TreskMIDISettingsRouting.h"

#include "foundation/TreskIds.h"
#include "midi_devices/TreskMIDISettingsPanel.h"
#include "properties/TreskPropertyValueSource.h"

TreskMIDISettingsRouting::TreskMIDISettingsRouting (TreskMIDISettingsPanel& p)
    : panel (&p), group ("new group", "THRU"), channelHeading ("new label", "Change\nMIDI\nChannel")
{
    group.setTextLabelPosition (juce::Justification::left);
    addAndMakeVisible (group);

    // Covers only the four routes that need no further treatment here; the route from device to
    // host is set up separately below.
    const std::pair<juce::ToggleButton*, const char*> paths[] = {
        { &deviceToDevice, "IN Device  -> OUT Device" },
        { &controllerToDevice, "CTRL Device -> OUT Device" },
        { &hostToDevice, "HOST -> OUT Device" },
        { &hostToHost, "HOST -> HOST" },
    };

    for (auto& [button, text] : paths)
    {
        button->setButtonText (text);
        addAndMakeVisible (button);
    }

    deviceToDevice.setTooltip ("All messages that are received on the MIDI Input device will be copied to the selected output MIDI Device");
    controllerToDevice.setTooltip ("(not supported) All messages that are received on the MIDI Controller device will be copied to the selected output MIDI Device");
    hostToDevice.setTooltip ("All messages received from the plugin HOST, will be copied to the MIDI Output device");
    hostToHost.setTooltip ("All messages received from the plugin HOST, will be copied back to the plugin HOST");

    // These toggles carry no text of their own; the heading placed above their column explains
    // them.
    for (auto* b : { &deviceToDeviceChannel, &controllerToDeviceChannel, &hostToDeviceChannel, &hostToHostChannel })
        addAndMakeVisible (b);

    channelHeading.setFont (juce::Font (12.0f, juce::Font::plain));
    channelHeading.setJustificationType (juce::Justification::centred);
    channelHeading.setEditable (false, false, false);
    channelHeading.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (channelHeading);

    deviceToHost.setButtonText ("In Device -> Host");
    deviceToHost.setTooltip ("All messages that are received on the MIDI Input device will be copied to the plugin HOST");
    addAndMakeVisible (deviceToHost);
    addAndMakeVisible (deviceToHostChannel);

    // Nothing reads the controller-to-output path: shown, never edited.
    controllerToDeviceChannel.setTooltip ("(not supported)");
    // Disabled buttons take no clicks, yet both stay in getSwitches(), so the stored values are
    // still loaded and shown.
    controllerToDevice.setEnabled (false);
    controllerToDeviceChannel.setEnabled (false);

    setSize (400, 500);

    // The state is set without notification and before the listener is added, so opening the page
    // neither writes to the panel nor creates undo steps.
    for (auto& [button, property] : getSwitches())
    {
        button->setToggleState ((bool) panel->getProperty (*property), juce::dontSendNotification);
        button->addListener (this);
    }
}

// Lists the five routes first and their channel toggles after them, in the same order. The list is
// built anew on each call and points at this page's members, so it must not outlive the page. A
// button missing here would be neither loaded nor saved.
std::vector<std::pair<juce::ToggleButton*, const juce::Identifier*>> TreskMIDISettingsRouting::getSwitches()
{
    return { { &deviceToDevice, &TreskIds::panelMidiThruD2D },
             { &controllerToDevice, &TreskIds::panelMidiThruC2D },
             { &hostToDevice, &TreskIds::panelMidiThruH2D },
             { &hostToHost, &TreskIds::panelMidiThruH2H },
             { &deviceToHost, &TreskIds::panelMidiThruD2H },
             { &deviceToDeviceChannel, &TreskIds::panelMidiThruD2DChannelize },
             { &controllerToDeviceChannel, &TreskIds::panelMidiThruC2DChannelize },
             { &hostToDeviceChannel, &TreskIds::panelMidiThruH2DChannelize },
             { &hostToHostChannel, &TreskIds::panelMidiThruH2HChannelize },
             { &deviceToHostChannel, &TreskIds::panelMidiThruD2HChannelize } };
}

void TreskMIDISettingsRouting::buttonClicked (juce::Button* button)
{
    // Once the panel is gone a click still changes the button but is written nowhere.
    if (panel == nullptr)
        return;

    for (auto& [b, property] : getSwitches())
    {
        if (b == button)
        {
            // The temporary Value owns the source and passes the assignment through it, together
            // with the panel's undo manager. Each button occurs once in the list, so the search
            // can end after the write.
            juce::Value target (new TreskPropertyValueSource (panel->getObjectTree(), *property, panel->getSettingsUndoManager()));
            target = button->getToggleState();
            return;
        }
    }
}

void TreskMIDISettingsRouting::resized()
{
    const double w = getWidth(), h = getHeight();
    // Takes fractions of the page: at 400 by 500 the first route button lands at 40, 110 and
    // measures 240 by 50.
    auto place = [w, h] (juce::Component& c, double x, double y, double cw, double ch)
    {
        c.setBounds (juce::roundToInt (x * w), juce::roundToInt (y * h), juce::roundToInt (cw * w), juce::roundToInt (ch * h));
    };
    // Unlike place(), this keeps a fixed width of 24 pixels, as the toggles have no text to fit;
    // only position and height scale. At 400 by 500 the first one lands at 320, 110 and is 50
    // high.
    auto placeChannel = [w, h] (juce::Component& c, double y)
    {
        c.setBounds (juce::roundToInt (0.8 * w), juce::roundToInt (y * h), 24, juce::roundToInt (0.1 * h));
    };

    place (group, 0.05, 0.02, 0.9, 0.956);
    place (deviceToDevice, 0.1, 0.22, 0.6, 0.1);
    place (controllerToDevice, 0.1, 0.368, 0.6, 0.1);
    place (hostToDevice, 0.1, 0.512, 0.6, 0.1);
    place (hostToHost, 0.1, 0.656, 0.6, 0.1);
    // Each y repeats that of the route button in the same row, so change both together; the last
    // pair, at 0.8, follows below the heading.
    placeChannel (deviceToDeviceChannel, 0.22);
    placeChannel (controllerToDeviceChannel, 0.368);
    placeChannel (hostToDeviceChannel, 0.512);
    placeChannel (hostToHostChannel, 0.656);
    place (channelHeading, 0.74, 0.08, 0.16, 0.12);
    place (deviceToHost, 0.1, 0.8, 0.6, 0.1);
    placeChannel (deviceToHostChannel, 0.8);
}
