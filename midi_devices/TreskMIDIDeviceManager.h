#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "midi_devices/TreskMIDIDevice.h"

class TreskMIDISettingsPanel;
struct lua_State;

/** The kinds of device a panel or script asks for. Only two lists exist:
    outputDevice selects the outputs, inputDevice and controllerDevice the
    inputs; the other kinds select nothing. */
enum TreskMIDIDeviceType
{
    outputDevice = 0,
    inputDevice,
    controllerDevice,
    hostInputDevice,
    hostOutputDevice,
    oscInputDevice,
    oscOutputDevice,
    serialDevice
};

/** Turns the system's MIDI ports into devices and answers every question
    about them. Its `midiDeviceManager` tree holds each device's `midiDev`
    tree, inputs first.

    A refresh retires the old devices instead of deleting them: they stay
    closed, send nothing and accept removeListener until the manager goes, so
    a pointer kept from before a refresh stays safe to use. */
class TreskMIDIDeviceManager
{
public:
    /** Device states as scripts see them; devices report theirs as a bool. */
    enum TreskMIDIDeviceState
    {
        closed = 0,
        opened,
        error
    };

    /** Told after every refresh, on the refreshing thread, so that holders of
        devices can look them up again by name. */
    class RefreshListener
    {
    public:
        virtual ~RefreshListener() = default;
        virtual void midiDevicesRefreshed (TreskMIDIDeviceManager& manager) = 0;
    };

    /** The backend must outlive the manager. */
    explicit TreskMIDIDeviceManager (TreskMidiPortBackend& backend);
    ~TreskMIDIDeviceManager();

    void refreshDevices();

    juce::StringArray getManagedDevices (int kind);
    int getNumDevices (int kind);

    /** "-- None" outside the list or for a kind without a list. */
    juce::String getDeviceName (int index, int kind);

    TreskMIDIDevice* getDeviceByIndex (int index, int kind);

    /** outputDevice reads the output list, every other kind the input list. */
    bool isDeviceOpened (int index, int kind);

    /** The first device of the kind with exactly that name, opened when asked;
        returned also when it failed to open. */
    TreskMIDIDevice* getDeviceByName (const juce::String& name, int kind, bool openIfClosed);

    /** Fills a device chooser: "-- None" with id 1, then each named device of
        the kind's list with id position + 2; selects the last device whose
        name equals selectedName (asynchronous notification). */
    void fillDeviceComboBox (juce::ComboBox& box, int kind, const juce::String& selectedName = {});

    /** The same, selecting the device the panel names for the kind
        (panelMidiOutputDevice, panelMidiInputDevice, panelMidiControllerDevice);
        a null panel selects nothing. */
    void fillDeviceComboBox (juce::ComboBox& box, int kind, const TreskMIDISettingsPanel* panel);

    void addRefreshListener (RefreshListener* listener);
    void removeRefreshListener (RefreshListener* listener);

    juce::ValueTree getTree() const { return tree; }

    /** Registers "TreskMIDIDeviceManager". */
    static void wrapForLua (lua_State* L);
    TreskMidiPortBackend& getBackend() const { return backend; }

private:
    using DeviceList = juce::OwnedArray<TreskMIDIDevice, juce::CriticalSection>;

    /** The list of a kind, or null. */
    DeviceList* listFor (int kind);
    static TreskMIDIDevice* deviceAt (DeviceList& list, int index);
    static int sizeOf (DeviceList& list);

    TreskMidiPortBackend& backend;
    juce::ValueTree tree;
    DeviceList inputDevices, outputDevices;
    DeviceList retiredDevices;   // devices of earlier refreshes, closed for good
    juce::ListenerList<RefreshListener> refreshListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TreskMIDIDeviceManager)
};
