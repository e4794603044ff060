#include "midi_devices/TreskMIDIDeviceManager.h"

#include <luabind/luabind.hpp>

void TreskMIDIDeviceManager::wrapForLua (lua_State* L)
{
    using namespace luabind;

    // Members and the device constants come with the device bindings.
    module (L)
    [
        class_<TreskMIDIDeviceManager> ("TreskMIDIDeviceManager")
    ];
}
