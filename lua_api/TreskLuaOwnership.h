#pragma once

// Who holds an object that a script's Lua value refers to: the value itself
// (a constructor, a copy or an adopted result made it) or someone else (a
// handle). Framework objects that keep what a script hands them take only
// what the value holds itself, and the value then refers to it as a handle.

#include "lua_api/TreskScriptHandle.h"

#include <luabind/luabind.hpp>
#include <luabind/adopt_policy.hpp>
#include <luabind/detail/instance_holder.hpp>

#include <memory>

namespace TreskLuaOwnership
{
    /** The smart pointer in which luabind's constructors, copies and adopted
        results hold a T. */
    template <class T>
    using Held = typename luabind::detail::pointer_or_default<void, T>::type;

    /** The T that the Lua value at the index holds itself, as luabind's own
        constructors, copies and adopted results hold it; null for a handle,
        any other value, or an object already given up. */
    template <class T>
    T* heldOutright (lua_State* L, int index)
    {
        auto* rep = luabind::detail::get_instance (L, index);
        if (rep == nullptr)
            return nullptr;

        const auto held = rep->get_instance (luabind::detail::registered_class<Held<T>>::id);
        return held.first != nullptr ? static_cast<Held<T>*> (held.first)->get() : nullptr;
    }

    /** Whether the Lua object at the index keeps other Lua objects alive
        (an entry's stream its archive, say). */
    bool hasDependencies (lua_State* L, int index);

    /** The object being constructed (argument 1 of an "__init") holds the new
        T, as luabind's own constructors make it. */
    template <class T>
    void construct (lua_State* L, std::unique_ptr<T> made)
    {
        using Holder = luabind::detail::pointer_holder<Held<T>, T>;

        auto* self = luabind::detail::get_instance (L, 1);
        auto* naked = made.get();
        Held<T> held (made.release());
        void* storage = self->allocate (sizeof (Holder));
       #ifdef LUABIND_USE_CXX11
        self->set_instance (new (storage) Holder (std::move (held), luabind::detail::registered_class<T>::id, naked));
       #else
        self->set_instance (new (storage) Holder (held, luabind::detail::registered_class<T>::id, naked));
       #endif
    }

    /** The Lua value at the index, which holds the object outright, gives it
        up: from now on it is a handle to the object that works while the
        watch sees its new owner. */
    template <class T>
    void handOver (lua_State* L, int index, T* object, const TreskScriptWatch& watch)
    {
        using namespace luabind::detail;
        using Holder = pointer_holder<TreskScriptHandle<T>>;

        auto* rep = get_instance (L, index);
        auto* cls = rep->crep();

        // The old holder lets go of the object and goes; the value gets a new one.
        rep->release();
        rep->release_dependency_refs (L);
        rep->~object_rep();
        new (rep) object_rep (nullptr, cls);

        void* storage = rep->allocate (sizeof (Holder));
        rep->set_instance (new (storage) Holder (TreskScriptHandle<T> (object, watch, cls->name()),
                                                 registered_class<T>::id, object));
    }
}
