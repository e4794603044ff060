#pragma once

struct lua_State;

/** Registers "ComboBox", the framework's combo box. */
struct LComboBox
{
    static void wrapForLua (lua_State* L);
};
