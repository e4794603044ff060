#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskMIDISettingsPanel;

/** The "Devices" page of a panel's MIDI settings: its input, controller and
    output devices with their channels, the plug-in host switches and the
    stored OSC server settings. It reads the panel when built and writes a
    property only when the user changes a control, each change one undo step.
    The OSC controls show their values but are disabled: nothing serves OSC. */
class TreskMIDISettingsDevices : public juce::Component,
                                 public juce::ComboBox::Listener,
                                 public juce::Label::Listener,
                                 public juce::Button::Listener
{
    juce::WeakReference<TreskMIDISettingsPanel> panel;

public:
    explicit TreskMIDISettingsDevices (TreskMIDISettingsPanel& panel);
    ~TreskMIDISettingsDevices() override;

    void resized() override;

    void comboBoxChanged (juce::ComboBox* box) override;
    void labelTextChanged (juce::Label* label) override;
    void buttonClicked (juce::Button* button) override;

    /** The edited port text as a number: decimal digits after optional blanks
        and a sign, up to the first other character; 0 without digits; held
        within the range of int. */
    static int readPort (const juce::String& text);

    juce::ComboBox inputDevice, controllerDevice, outputDevice;
    juce::Label inputDeviceLabel, controllerDeviceLabel, outputDeviceLabel;
    juce::ComboBox oscProtocol;
    juce::Label oscHeading;
    juce::Label oscPort;
    juce::Label protocolLabel, portLabel;
    juce::ToggleButton oscEnabled;
    juce::Label enableLabel;
    juce::ComboBox inputChannel, controllerChannel, outputChannel;
    juce::Label pluginLabel;
    juce::ComboBox hostOutputChannel;
    juce::ToggleButton outputToHost;
    juce::Label channelLabel;
    juce::ToggleButton inputFromHost;
    juce::ComboBox hostInputChannel;

private:
    /** The chooser's property and the text it showed when last seen. */
    struct Chooser
    {
        juce::ComboBox* box;
        const juce::Identifier* property;
        juce::String shown;
    };

    Chooser* chooserFor (juce::ComboBox* box);
    void load();
    void write (const juce::Identifier& property, const juce::var& value);

    std::vector<Chooser> choosers;

    JUCE_DECLARE_NON_COPYABLE (TreskMIDISettingsDevices)
};
