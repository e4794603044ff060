#pragma once

struct lua_State;

/** The script class "Result": the framework's success-or-error value, with
    its two makers called on the class ("Result.ok()", "Result.fail(text)"). */
struct LResult
{
    static void wrapForLua (lua_State* L);
};
