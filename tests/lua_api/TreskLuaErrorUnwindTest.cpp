/*
 * Provokes failing calls through luabind in a bare Lua state, with no panel involved, so that
 * texts made for a call are in play when its error is raised. The run helper returns a result or
 * an error as text and empties the stack, which lets one state serve the whole test.
 */
#include <gtest/gtest.h>

extern "C"
{
#include <lua.h>
#include <lauxlib.h>
#include <lualib.h>
}
#include <luabind/luabind.hpp>

#include "lua_api/LStringArray.h"

#include <string>

// Built with AddressSanitizer: the leak check at exit fails the program when
// a Lua error raised in a bound call left framework texts behind.
namespace
{
    juce::String echo (const juce::String& text) { return text + "!"; }

    std::string run (lua_State* L, const char* code)
    {
        if (luaL_dostring (L, code) != 0)
        {
            std::string error = "error: ";
            // An error value need not be text; lua_tostring then returns null, which must not be
            // appended.
            if (auto* text = lua_tostring (L, -1))
                error += text;
            lua_settop (L, 0);
            return error;
        }

        // Copied before the stack is cleared, since Lua may free the characters afterwards.
        std::string result = lua_isstring (L, -1) ? lua_tostring (L, -1) : "";
        lua_settop (L, 0);
        return result;
    }
}

TEST (TreskLuaErrorUnwind, FailedBoundCallsLeakNothing)
{
    auto* L = luaL_newstate();
    luaL_openlibs (L);
    // luabind must be opened before classes or functions are registered.
    luabind::open (L);
    LStringArray::wrapForLua (L);
    luabind::module (L) [ luabind::def ("echo", &echo) ];

    EXPECT_EQ (run (L, "return echo(String('a' .. string.rep('x', 300)))"), "a" + std::string (300, 'x') + "!");

    struct Case { const char* code; const char* message; };
    // The last row fails differently because String + String already yields a plain Lua string.
    const Case cases[] =
    {
        { "echo(5)",                                         "No matching overload" },
        { "local s = String(string.rep('y', 500)) return s + {}", "No matching overload" },
        { "return String('a') + String('b') + {}",           "attempt to perform arithmetic" },
    };

    for (auto& c : cases)
    {
        const auto text = run (L, c.code);
        EXPECT_NE (text.find (c.message), std::string::npos) << c.code << ": " << text;
    }

    // Two failures in each of 300 rounds give 600.
    EXPECT_EQ (run (L, "local n = 0 "
                       "for i = 1, 300 do "
                       "  if not pcall(echo, i) then n = n + 1 end "
                       "  if not pcall(function() return String('z' .. i) + {} end) then n = n + 1 end "
                       "end "
                       "return tostring(n)"),
               "600");

    // Closing the state releases what Lua owns before the leak check.
    lua_close (L);
}
