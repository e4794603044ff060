#pragma once

struct lua_State;

/** Opener of the `usb` module: makes the global table `usb`. Stand-in until
    the USB access arrives: the table is empty. */
extern "C" int luaopen_usb (lua_State* L);
