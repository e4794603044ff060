#pragma once

struct lua_State;

/** Registers "SettableTooltipClient", "ButtonState" and "Button", the
    framework's button base, which scripts reach but do not make. */
struct LButton
{
    static void wrapForLua (lua_State* L);
};
