#pragma once

struct lua_State;

/** Opener of the Lua module `usb` (USB devices through libusb): registers
    the module table as the global and the loaded module of the name given
    as argument 1 and returns it. */
extern "C" int luaopen_usb (lua_State* L);

namespace TreskLuaUsb
{
    /** How many initializations of libusb's default context the module holds
        for all Lua states of the process. */
    int defaultContextUsers();
}
