#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskMIDISettingsPanel;

/** The "Routing" page of a panel's MIDI settings: which received MIDI the
    panel copies to which output, and whether each copy moves to the output's
    channel. It reads the panel when built and writes a switch's property when
    it is clicked, each click one undo step. The controller-to-output path is
    only stored: its two switches show their values but are disabled. */
class TreskMIDISettingsRouting : public juce::Component,
                                 public juce::Button::Listener
{
    juce::WeakReference<TreskMIDISettingsPanel> panel;

public:
    explicit TreskMIDISettingsRouting (TreskMIDISettingsPanel& panel);

    void resized() override;
    void buttonClicked (juce::Button* button) override;

    juce::GroupComponent group;
    juce::ToggleButton deviceToDevice, controllerToDevice, hostToDevice, hostToHost;
    juce::ToggleButton deviceToDeviceChannel, controllerToDeviceChannel, hostToDeviceChannel, hostToHostChannel;
    juce::Label channelHeading;
    juce::ToggleButton deviceToHost, deviceToHostChannel;

    /** Each switch with its property, in the order the page loads them. */
    std::vector<std::pair<juce::ToggleButton*, const juce::Identifier*>> getSwitches();

private:
    JUCE_DECLARE_NON_COPYABLE (TreskMIDISettingsRouting)
};
