#pragma once

#include <luabind/get_main_thread.hpp>
#include <luabind/object.hpp>

namespace TreskLuaMainState
{
    /** The same Lua value, referenced through the main state of its own.
        A reference taken while a coroutine runs names the coroutine, which
        may be collected long before the program lets the reference go; every
        value the program keeps is anchored here first. */
    inline luabind::object anchored (const luabind::object& value)
    {
        if (! value.is_valid())
            return value;

        auto* L = value.interpreter();
        auto* main = luabind::get_main_thread (L);
        if (main == L)
            return value;

        value.push (L);
        luabind::object onMain { luabind::handle (main, L, -1) };
        lua_pop (L, 1);
        return onMain;
    }
}
