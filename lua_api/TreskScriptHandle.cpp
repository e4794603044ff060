#include "lua_api/TreskScriptHandle.h"

#include <luabind/exception_handler.hpp>
#include <luabind/detail/class_registry.hpp>

#include <string>

namespace
{
    void pushDeletedError (lua_State* L, const TreskScriptDeletedError& e)
    {
        lua_pushstring (L, e.what());
    }

    // Before any script runs: luabind's chain of handlers is not guarded.
    const bool handlerInstalled = []
    {
        luabind::register_exception_handler<TreskScriptDeletedError> (&pushDeletedError);
        return true;
    }();

    /** When the value at the index is a handle whose object is gone, pushes
        the error text and returns true. */
    bool pushDeletedMessage (lua_State* L, int index)
    {
        using namespace luabind::detail;

        if (index > lua_gettop (L))
            return false;

        auto* instance = get_instance (L, index);
        if (instance == nullptr)
            return false;

        try
        {
            auto* cls = instance->crep();
            instance->get_instance (cls->classes().get (cls->type()));
            return false;
        }
        catch (const TreskScriptDeletedError& e)
        {
            lua_pushstring (L, e.what());
            return true;
        }
    }

    // Upvalue: luabind's own operator.
    int guardedInstanceOperator (lua_State* L)
    {
        if (pushDeletedMessage (L, 1) || pushDeletedMessage (L, 2))
            return lua_error (L);

        lua_pushvalue (L, lua_upvalueindex (1));
        lua_insert (L, 1);
        lua_call (L, lua_gettop (L) - 1, LUA_MULTRET);
        return lua_gettop (L);
    }
}

TreskScriptDeletedError::TreskScriptDeletedError (const char* className)
    : std::runtime_error (std::string (className != nullptr ? className : "object") + ": the object was deleted")
{
}

namespace TreskScriptHandles
{
    void raiseDeleted (const char* className)
    {
        (void) handlerInstalled;
        throw TreskScriptDeletedError (className);
    }

    void guardInstances (lua_State* L)
    {
        const auto reference = luabind::detail::class_registry::get_registry (L)->cpp_instance();
        lua_rawgeti (L, LUA_REGISTRYINDEX, reference);
        const int metatable = lua_gettop (L);

        for (auto* name : { "__tostring", "__eq" })
        {
            lua_pushstring (L, name);
            lua_rawget (L, metatable);

            if (lua_iscfunction (L, -1))
            {
                lua_pushcclosure (L, &guardedInstanceOperator, 1);
                lua_setfield (L, metatable, name);   // the metatable has no metatable: a plain set
            }
            else
            {
                lua_pop (L, 1);
            }
        }

        lua_pop (L, 1);
    }
}
