#pragma once

// How objects that the program can delete reach scripts: every pointer or
// reference to a TreskScriptTarget that goes to Lua (results, table entries,
// globals, call arguments) becomes a weak handle, and every use of a handle
// whose object is gone raises the Lua error "<class>: the object was
// deleted". Force-included with the converters, so that every unit that can
// see luabind hands such objects out the same way.

#include "lua_api/TreskScriptTarget.h"

#include <luabind/lua_include.hpp>
#include <luabind/detail/policy.hpp>
#include <luabind/detail/make_instance.hpp>
#include <luabind/detail/instance_holder.hpp>
#include <luabind/detail/object_rep.hpp>
#include <luabind/detail/class_rep.hpp>

#include <stdexcept>
#include <type_traits>

/** A script's use of an object that was deleted; raised in the script as a
    Lua error whose message is the text. */
class TreskScriptDeletedError : public std::runtime_error
{
public:
    explicit TreskScriptDeletedError (const char* className);
};

namespace TreskScriptHandles
{
    template <class T>
    constexpr bool isTarget = std::is_base_of_v<TreskScriptTarget, std::remove_cv_t<T>>;

    /** Throws TreskScriptDeletedError for the class. */
    [[noreturn]] void raiseDeleted (const char* className);

    /** Makes the operators that luabind runs without a protected call
        (tostring and ==) raise the Lua error for a deleted object instead of
        throwing through Lua. Call once per state, after luabind::open. */
    void guardInstances (lua_State* L);
}

/** A weak pointer to a script target, as luabind holds it: get_pointer()
    gives the object while it lives and raises the error once it is gone. */
template <class T>
class TreskScriptHandle
{
public:
    TreskScriptHandle (T* target, const char* luaClassName)
        : object (target), life (&target->getScriptLife()), className (luaClassName)
    {
        life->retain();
    }

    TreskScriptHandle (const TreskScriptHandle& other) noexcept
        : object (other.object), life (other.life), className (other.className)
    {
        life->retain();
    }

    TreskScriptHandle& operator= (const TreskScriptHandle&) = delete;

    ~TreskScriptHandle() { life->release(); }

    bool isAlive() const noexcept { return life->isAlive(); }

    T* get() const
    {
        if (! life->isAlive())
            TreskScriptHandles::raiseDeleted (className);

        return object;
    }

    friend T* get_pointer (const TreskScriptHandle& handle) { return handle.get(); }

private:
    T* object;
    TreskScriptTarget::Life* life;
    const char* className;   // the registered name, which luabind keeps for good
};

namespace TreskScriptHandles
{
    /** Pushes a handle to the object, as an instance of its most derived
        registered class (nil for null). */
    template <class T>
    void push (lua_State* L, T* object)
    {
        using namespace luabind::detail;

        if (object == nullptr)
        {
            lua_pushnil (L);
            return;
        }

        const auto dynamic = get_dynamic_class (L, object);
        auto* cls = get_pointee_class (L, object, dynamic.first);

        if (cls == nullptr)
            throw std::runtime_error ("Trying to use unregistered class");

        using Holder = pointer_holder<TreskScriptHandle<T>>;
        auto* instance = push_new_instance (L, cls);
        void* storage = instance->allocate (sizeof (Holder));

        try
        {
            new (storage) Holder (TreskScriptHandle<T> (object, cls->name()), dynamic.first, dynamic.second);
        }
        catch (...)
        {
            instance->deallocate (storage);
            lua_pop (L, 1);
            throw;
        }

        instance->set_instance (static_cast<Holder*> (storage));
    }
}

namespace luabind
{
    // Script targets going to Lua become handles; coming from Lua they are
    // read as luabind reads any bound object (through the handle).
    template <class T>
    struct default_converter<T*, std::enable_if_t<TreskScriptHandles::isTarget<T> && ! std::is_const_v<T>>>
        : detail::pointer_converter
    {
        typedef default_converter type;
        using detail::pointer_converter::apply;
        void apply (lua_State* L, T* object) { TreskScriptHandles::push (L, object); }
    };

    template <class T>
    struct default_converter<const T*, std::enable_if_t<TreskScriptHandles::isTarget<T>>>
        : detail::const_pointer_converter
    {
        typedef default_converter type;
        using detail::const_pointer_converter::apply;
        void apply (lua_State* L, const T* object) { TreskScriptHandles::push (L, object); }
    };

    // Values pushed through luabind::object and table entries arrive as
    // constant pointers.
    template <class T>
    struct default_converter<T* const, std::enable_if_t<TreskScriptHandles::isTarget<T> && ! std::is_const_v<T>>>
        : default_converter<T*> {};

    template <class T>
    struct default_converter<const T* const, std::enable_if_t<TreskScriptHandles::isTarget<T>>>
        : default_converter<const T*> {};

    template <class T>
    struct default_converter<T&, std::enable_if_t<TreskScriptHandles::isTarget<T> && ! std::is_const_v<T>>>
        : detail::ref_converter
    {
        typedef default_converter type;
        using detail::ref_converter::apply;
        void apply (lua_State* L, T& object) { TreskScriptHandles::push (L, &object); }
    };

    template <class T>
    struct default_converter<const T&, std::enable_if_t<TreskScriptHandles::isTarget<T>>>
        : detail::const_ref_converter
    {
        typedef default_converter type;
        using detail::const_ref_converter::apply;
        void apply (lua_State* L, const T& object) { TreskScriptHandles::push (L, &object); }
    };
}
