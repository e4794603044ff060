#pragma once

#include <luabind/object.hpp>

/** Carries one Lua value into C++ (for example a table handed to a
    constructor). */
class TreskLuaObjectWrapper
{
public:
    TreskLuaObjectWrapper() = default;
    explicit TreskLuaObjectWrapper (const luabind::object& o) : object (o) {}

    const luabind::object& getObject() const { return object; }

private:
    luabind::object object;
};
