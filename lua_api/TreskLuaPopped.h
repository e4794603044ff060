#pragma once

#include <luabind/object.hpp>

namespace TreskLuaBind
{
    /** The value on top of the stack, taken off it: how a binding that
        pushed its result itself returns it through luabind. */
    inline luabind::object popTop (lua_State* L)
    {
        luabind::object value (luabind::from_stack (L, -1));
        lua_pop (L, 1);
        return value;
    }
}
