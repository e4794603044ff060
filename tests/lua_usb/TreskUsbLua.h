#pragma once

extern "C"
{
#include <lua5.1/lua.h>
#include <lua5.1/lauxlib.h>
#include <lua5.1/lualib.h>
}

#include "lua_usb/TreskLuaUsb.h"

#include "TreskFakeUsbBackend.h"

#include <gtest/gtest.h>

#include <string>

/** A bare Lua state with the standard libraries and the `usb` module,
    opened as the engine opens it. */
class TreskUsbLua
{
public:
    TreskUsbLua() : L (luaL_newstate())
    {
        luaL_openlibs (L);
        lua_pushcfunction (L, luaopen_usb);
        lua_pushstring (L, "usb");
        lua_call (L, 1, 0);
    }

    ~TreskUsbLua() { close(); }

    TreskUsbLua (const TreskUsbLua&) = delete;
    TreskUsbLua& operator= (const TreskUsbLua&) = delete;

    /** Closes the state: every live record is finalised. */
    void close()
    {
        if (L != nullptr)
            lua_close (L);
        L = nullptr;
    }

    /** Runs the chunk in a protected call: its results as tostring texts
        joined by ", ", or "error: " and the message. */
    std::string run (const std::string& chunk)
    {
        const int base = lua_gettop (L);
        if (luaL_loadbuffer (L, chunk.data(), chunk.size(), "=test") != 0 || lua_pcall (L, 0, LUA_MULTRET, 0) != 0)
        {
            std::string error = "error: ";
            if (auto* text = lua_tostring (L, -1))
                error += text;
            lua_settop (L, base);
            return error;
        }

        std::string results;
        for (int i = base + 1; i <= lua_gettop (L); ++i)
        {
            lua_getglobal (L, "tostring");
            lua_pushvalue (L, i);
            lua_call (L, 1, 1);
            if (i > base + 1)
                results += ", ";
            results += lua_tostring (L, -1);
            lua_pop (L, 1);
        }

        lua_settop (L, base);
        return results;
    }

    lua_State* L;
};

/** The module in a bare state over the scripted backend. */
class TreskLuaUsbFakeTest : public ::testing::Test
{
protected:
    TreskFakeUsbBackend usb;                          // outlives the states
    TreskUsbBackend::ScopedOverride installed { usb };
    TreskUsbLua lua;

    void TearDown() override
    {
        lua.close();
        EXPECT_EQ (usb.faults, 0);
    }
};
