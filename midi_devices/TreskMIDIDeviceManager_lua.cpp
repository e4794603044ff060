// The system's MIDI ports as scripts see them (the global "devices").

#include "midi_devices/TreskMIDIDeviceManager.h"

#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaArguments.h"

#include <cmath>

namespace { namespace scripted
{
    /** A script's index or kind; NaN names nothing (-1). */
    int numberArgument (double value) noexcept
    {
        // NaN is the one double that differs from itself, so this test finds it: 0.0 / 0.0 from a
        // script gives -1, while 2.0 goes on to toInt.
        return value != value ? -1 : TreskLuaArgs::toInt (value);
    }

    // The parameters stay double so that a NaN from the script can still be told apart here;
    // declared as int, they would be converted before numberArgument saw them.
    int getNumDevices (TreskMIDIDeviceManager& m, double kind) { return m.getNumDevices (numberArgument (kind)); }

    const juce::String getDeviceName (TreskMIDIDeviceManager& m, double index, double kind)
    {
        return m.getDeviceName (numberArgument (index), numberArgument (kind));
    }

    bool isDeviceOpened (TreskMIDIDeviceManager& m, double index, double kind)
    {
        return m.isDeviceOpened (numberArgument (index), numberArgument (kind));
    }

    // The binding below names no ownership policy, so luabind gives the script a plain pointer:
    // collecting the Lua value does not delete the device, and a null result arrives as nil.
    TreskMIDIDevice* getDeviceByIndex (TreskMIDIDeviceManager& m, double index, double kind)
    {
        return m.getDeviceByIndex (numberArgument (index), numberArgument (kind));
    }

    TreskMIDIDevice* getDeviceByName (TreskMIDIDeviceManager& m, const juce::String& name, double kind, bool open)
    {
        return m.getDeviceByName (name, numberArgument (kind), open);
    }

    juce::StringArray getManagedDevices (TreskMIDIDeviceManager& m, double kind)
    {
        return m.getManagedDevices (numberArgument (kind));
    }

    const juce::String getName (TreskMIDIDevice& device) { return device.getName(); }

    // A NaN delay is no delay.
    void sendMidiMessage (TreskMIDIDevice& device, const juce::MidiMessage& message, double delayMs)
    {
        // Only NaN is replaced; negative and infinite delays go on to the device as the script
        // gave them.
        device.sendMidiMessage (message, std::isnan (delayMs) ? 0.0 : delayMs);
    }

    void sendMidiBuffer (TreskMIDIDevice& device, const juce::MidiBuffer& buffer, double delayMs)
    {
        device.sendMidiBuffer (buffer, std::isnan (delayMs) ? 0.0 : delayMs);
    }
}}

// Registers the class in Lua's global scope, since module gets no name. No constructor is bound,
// so scripts can use a manager they are handed but cannot create one. Calls that take an index or
// kind go through the wrappers above, to keep NaN handling in one place; a new call with such a
// number needs a wrapper too.
void TreskMIDIDeviceManager::wrapForLua (lua_State* L)
{
    using namespace luabind;

    module (L)
    [
        class_<TreskMIDIDeviceManager> ("TreskMIDIDeviceManager")
            .enum_ ("DeviceState")
            [
                value ("closed", closed),
                value ("opened", opened),
                value ("error", error)
            ]
            .enum_ ("TreskMIDIDeviceType")
            [
                value ("outputDevice", outputDevice),
                value ("inputDevice", inputDevice),
                value ("controllerDevice", controllerDevice),
                value ("hostInputDevice", hostInputDevice),
                value ("hostOutputDevice", hostOutputDevice),
                value ("oscInputDevice", oscInputDevice),
                value ("oscOutputDevice", oscOutputDevice),
                value ("serialDevice", serialDevice)
            ]
            .def ("getNumDevices", &scripted::getNumDevices)
            .def ("getDeviceName", &scripted::getDeviceName)
            .def ("isDeviceOpened", &scripted::isDeviceOpened)
            .def ("getDeviceByIndex", &scripted::getDeviceByIndex)
            .def ("getDeviceByName", &scripted::getDeviceByName)
            .def ("getManagedDevices", &scripted::getManagedDevices)
            .def ("refreshDevices", &TreskMIDIDeviceManager::refreshDevices)
    ];
}

// Must have run on the same Lua state before a script asks the manager for a device, because
// luabind can only hand out objects of classes it has registered. Both send calls are bound to the
// wrappers, which turn a NaN delay into 0.0.
void TreskMIDIDevice::wrapForLua (lua_State* L)
{
    using namespace luabind;

    module (L)
    [
        class_<TreskMIDIDevice> ("TreskMIDIDevice")
            .def ("openDevice", &TreskMIDIDevice::openDevice)
            .def ("closeDevice", &TreskMIDIDevice::closeDevice)
            .def ("getName", &scripted::getName)
            .def ("getState", &TreskMIDIDevice::getState)
            .def ("getType", &TreskMIDIDevice::getType)
            .def ("sendMidiMessage", &scripted::sendMidiMessage)
            .def ("sendMidiBuffer", &scripted::sendMidiBuffer)
    ];
}
