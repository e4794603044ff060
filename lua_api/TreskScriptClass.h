#pragma once

#include "lua_api/TreskScriptHandle.h"

#include <luabind/class.hpp>

namespace TreskScriptHandles
{
    /** The registration of a class whose objects scripts make: luabind's
        class_ with the one holder, whose errors name the class. X are the
        other arguments of class_ (bases, the wrapped type). */
    template <class T, class... X>
    luabind::class_<T, X..., TreskScriptHandle<T>> scriptClass (const char* name)
    {
        madeClassName<T> = name;
        return luabind::class_<T, X..., TreskScriptHandle<T>> (name);
    }
}
