#pragma once

struct lua_State;

/** The script classes "MidiBuffer" and "MidiBufferIterator". */
struct LMidiBuffer
{
    static void wrapForLua (lua_State* L);
};
