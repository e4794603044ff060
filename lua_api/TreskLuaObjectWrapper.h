#pragma once

#include <luabind/object.hpp>

#include "lua_api/TreskLuaMainState.h"

/** Carries one Lua value of any type into C++ (for example a table handed to
    a constructor). */
class TreskLuaObjectWrapper
{
public:
    TreskLuaObjectWrapper() = default;
    explicit TreskLuaObjectWrapper (const luabind::object& o) : object (TreskLuaMainState::anchored (o)) {}

    /** The value; not valid for a wrapper made without one. */
    const luabind::object& getObject() const { return object; }

    /** Registers "TreskLuaObject", then "TreskLuaObjectWrapper". */
    static void wrapForLua (lua_State* L);

private:
    luabind::object object;
};
