#pragma once

// What the component bindings share: components live on the message thread,
// so every bound member of a component class checks the thread first; the
// components that scripts make are owned by Lua until it hands one to the
// framework, and are deleted on the message thread whichever thread
// collects them.

#include <juce_gui_basics/juce_gui_basics.h>

#include "lua_api/TreskLuaArguments.h"
#include "lua_api/TreskScriptHandle.h"

#include <luabind/detail/policy.hpp>

#include <cfloat>
#include <type_traits>
#include <utility>

namespace TreskLuaUi
{
    /** Throws TreskLuaArgumentError "must be called on the message thread"
        anywhere but on the message thread. */
    void requireMessageThread();

    /** The text, once the thread is checked: for constructors, which check
        before their base is built. */
    const juce::String& checked (const juce::String& text);

    /** True on the message thread. */
    bool onMessageThread();

    //==============================================================================
    /** Records that Lua owns the component. */
    void adopt (juce::Component* component);

    /** Hands a Lua-owned component to the framework: true when Lua owned it,
        which then deletes nothing of it. */
    bool release (juce::Component* component);

    /** True while Lua owns the component (a script made it and has not
        handed it over). */
    bool isOwnedByLua (const juce::Component* component);

    /** Lua lets go of the component: deletes it when Lua still owns it and
        nothing else deleted it, at once on the message thread, else posted
        there. */
    void dispose (juce::Component* component, const juce::Component::SafePointer<juce::Component>& watch);

    /** Deletes the object on the message thread: at once there, else posted. */
    template <class T>
    void deleteOnMessageThread (T* object)
    {
        if (onMessageThread() || ! juce::MessageManager::callAsync ([object] { delete object; }))
            delete object;   // with no message thread left there is nobody to race with
    }

    /** How Lua holds a component that a script made. */
    template <class T>
    class Owned
    {
    public:
        template <class U>
        explicit Owned (U* made) : object (made), watch (made) { adopt (object); }

        // luabind copies its holder once, as a transfer.
        Owned (const Owned& other) noexcept : object (std::exchange (other.object, nullptr)), watch (other.watch) {}
        Owned& operator= (Owned&&) = delete;
        ~Owned() { if (object != nullptr) dispose (object, watch); }

        /** The component; one that the framework deleted after Lua handed it
            over raises the "deleted" error instead. */
        T* get() const
        {
            if (object != nullptr && onMessageThread() && watch == nullptr)
                TreskScriptHandles::raiseDeleted ("Component");

            return object;
        }

        friend T* get_pointer (const Owned& owned) { return owned.get(); }

    private:
        mutable T* object;
        juce::Component::SafePointer<juce::Component> watch;
    };

    /** How Lua holds an object of a component class that is no component
        (a drop shadower): deleted on the message thread. */
    template <class T>
    class OwnedHelper
    {
    public:
        template <class U>
        explicit OwnedHelper (U* made) : object (made) {}

        OwnedHelper (const OwnedHelper& other) noexcept : object (std::exchange (other.object, nullptr)) {}
        OwnedHelper& operator= (const OwnedHelper&) = delete;
        ~OwnedHelper() { if (object != nullptr) deleteOnMessageThread (object); }

        friend T* get_pointer (const OwnedHelper& owned) { return owned.object; }

    private:
        mutable T* object;
    };

    //==============================================================================
    /** An int argument of a component member: clamped to half the int range,
        so that no position plus size the framework adds can overflow. */
    struct Int
    {
        int value = 0;
        operator int() const noexcept { return value; }
    };

    /** A float argument: clamped to the float range (NaN passes). */
    struct Float
    {
        float value = 0.0f;
        operator float() const noexcept { return value; }
    };

    template <class A> struct ArgOf { using type = A; };
    template <> struct ArgOf<int> { using type = Int; };
    template <> struct ArgOf<float> { using type = Float; };

    template <class A>
    using Arg = typename ArgOf<A>::type;

    /** The member or static function F as a script sees it: it checks the
        thread, clamps its int and float arguments and calls F. */
    template <auto F> struct Guarded;

    template <class R, class C, class... A, bool E, R (C::*F) (A...) noexcept (E)>
    struct Guarded<F>
    {
        static R call (C& self, Arg<A>... args) { requireMessageThread(); return (self.*F) (static_cast<A> (args)...); }
    };

    template <class R, class C, class... A, bool E, R (C::*F) (A...) const noexcept (E)>
    struct Guarded<F>
    {
        static R call (const C& self, Arg<A>... args) { requireMessageThread(); return (self.*F) (static_cast<A> (args)...); }
    };

    template <class R, class... A, bool E, R (*F) (A...) noexcept (E)>
    struct Guarded<F>
    {
        static R call (Arg<A>... args) { requireMessageThread(); return F (static_cast<A> (args)...); }
    };

    /** Throws std::runtime_error "Trying to use unregistered class", as
        luabind does for a result of a class it does not know. */
    [[noreturn]] void unregisteredClass();
}

/** The bound form of a member or static function of a component class. */
#define TRESK_UI(f) &TreskLuaUi::Guarded<f>::call

/** A member picked out of an overload set by its type. */
#define TRESK_UI_AS(type, f) &TreskLuaUi::Guarded<static_cast<type> (f)>::call

namespace luabind
{
    template <>
    struct default_converter<TreskLuaUi::Int> : native_converter_base<TreskLuaUi::Int>
    {
        static int compute_score (lua_State* L, int index)  { return lua_type (L, index) == LUA_TNUMBER ? 0 : -1; }

        TreskLuaUi::Int from (lua_State* L, int index)
        {
            return { (int) TreskLuaArgs::clamped ((double) lua_tonumber (L, index), -TreskLuaArgs::halfRange,
                                                  TreskLuaArgs::halfRange) };
        }

        void to (lua_State* L, TreskLuaUi::Int value)  { lua_pushnumber (L, value.value); }
    };

    template <>
    struct default_converter<TreskLuaUi::Float> : native_converter_base<TreskLuaUi::Float>
    {
        static int compute_score (lua_State* L, int index)  { return lua_type (L, index) == LUA_TNUMBER ? 0 : -1; }

        TreskLuaUi::Float from (lua_State* L, int index)
        {
            const auto value = (double) lua_tonumber (L, index);
            return { value != value ? (float) value : (float) juce::jlimit ((double) -FLT_MAX, (double) FLT_MAX, value) };
        }

        void to (lua_State* L, TreskLuaUi::Float value)  { lua_pushnumber (L, value.value); }
    };
}
