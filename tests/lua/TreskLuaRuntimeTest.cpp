/*
 * Checks the Lua runtime at its smallest: a bare state with the standard libraries, the bit module
 * and luabind, and none of the engine's own set-up. Each test opens its own state, runs chunks in
 * it and compares the text that comes back, where a failure reads as "error: " and the message. A
 * shared count of live objects shows whether an exception thrown under a Lua call still destroys
 * the bound function's locals.
 */
#include <gtest/gtest.h>

extern "C"
{
#include <lua5.1/lua.h>
#include <lua5.1/lauxlib.h>
#include <lua5.1/lualib.h>
#include <lua5.1/lua-bitop.h>   // declares luaopen_bit without C linkage of its own
}
#include <luabind/luabind.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
    struct LuaState
    {
        LuaState() : L (luaL_newstate())
        {
            luaL_openlibs (L);
            // The opener runs through lua_call with the module name as its argument, as require
            // would run it. Its result is dropped, so scripts find the module only through the
            // global it sets.
            lua_pushcfunction (L, luaopen_bit);
            lua_pushstring (L, "bit");
            lua_call (L, 1, 0);
            luabind::open (L);
        }
        ~LuaState() { lua_close (L); }

        std::string run (const char* code)
        {
            if (luaL_dostring (L, code) != 0)
            {
                // Copied before the pop, since the pointer belongs to the Lua value on the stack.
                std::string error = lua_tostring (L, -1);
                lua_pop (L, 1);
                return "error: " + error;
            }
            std::string result = lua_isstring (L, -1) ? lua_tostring (L, -1) : "";
            lua_settop (L, 0);
            return result;
        }

        lua_State* L;
    };

    int liveObjects = 0;

    struct Tracked
    {
        Tracked() : payload (4096, 'x') { ++liveObjects; }
        ~Tracked() { --liveObjects; }
        std::vector<char> payload;
    };

    int failing (int n)
    {
        auto owned = std::make_unique<Tracked>();
        std::string text (200, 'y');
        // Thrown while both locals are alive, so a skipped unwind would leave liveObjects above 0.
        // With n = 0 the payload's size, 4096, comes back.
        if (n > 0)
            throw std::runtime_error ("bound function failed with " + std::to_string (n));
        return (int) owned->payload.size();
    }

    int twice (int n) { return n * 2; }
}

TEST (TreskLuaRuntime, BitModuleIsOpen)
{
    LuaState lua;
    EXPECT_EQ (lua.run ("return tostring(bit.band(0xff, 0x0f))"), "15");
    EXPECT_EQ (lua.run ("return tostring(bit.bor(1, 2, 4))"), "7");
    EXPECT_EQ (lua.run ("return tostring(bit.lshift(1, 7))"), "128");
}

TEST (TreskLuaRuntime, BoundFunctionErrorsUnwindAndReachPcall)
{
    LuaState lua;
    luabind::module (lua.L) [ luabind::def ("failing", &failing), luabind::def ("twice", &twice) ];

    EXPECT_EQ (lua.run ("return tostring(twice(21))"), "42");
    EXPECT_EQ (lua.run ("return tostring(failing(0))"), "4096");

    const auto result = lua.run ("local ok, err = pcall(failing, 3) "
                                 "return tostring(ok) .. ' ' .. tostring(err)");
    EXPECT_EQ (result.rfind ("false ", 0), 0u) << result;
    EXPECT_NE (result.find ("bound function failed with 3"), std::string::npos) << result;
    EXPECT_EQ (liveObjects, 0);

    // Many failures in a row leave nothing behind.
    EXPECT_EQ (lua.run ("local n = 0 for i = 1, 500 do if not pcall(failing, i) then n = n + 1 end end "
                        "return tostring(n)"),
               "500");
    EXPECT_EQ (liveObjects, 0);

    // Without pcall the error reaches the caller of the chunk.
    EXPECT_EQ (lua.run ("failing(1)").rfind ("error: ", 0), 0u);
    EXPECT_EQ (liveObjects, 0);
}
