/*
 * Lets a script put any Lua value in a wrapper and read it back with getObject, which gives nil
 * for an empty wrapper.
 */
#include "lua_api/TreskLuaObjectWrapper.h"

#include <luabind/luabind.hpp>

#include "lua/TreskLuaObject.h"

namespace
{
    luabind::object heldObject (lua_State* L, const TreskLuaObjectWrapper& wrapper)
    {
        if (wrapper.getObject().is_valid())
            return wrapper.getObject();

        lua_pushnil (L);
        // The object takes its own reference to the nil, so the stack slot can go before the
        // return.
        luabind::object nilObject (luabind::from_stack (L, -1));
        lua_pop (L, 1);
        return nilObject;
    }
}

void TreskLuaObjectWrapper::wrapForLua (lua_State* L)
{
    using namespace luabind;

    TreskLuaObject::wrapForLua (L);

    module (L)
    [
        class_<TreskLuaObjectWrapper> ("TreskLuaObjectWrapper")
            .def (constructor<>())
            .def (constructor<const luabind::object&>())
            .def ("getObject", &heldObject)
    ];
}
