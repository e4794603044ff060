#pragma once

struct lua_State;

/** The script classes "SmpteTimecodeType" and "MidiMessage". */
struct LMidiMessage
{
    static void wrapForLua (lua_State* L);
};
