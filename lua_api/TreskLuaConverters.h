#pragma once

// Force-included into every unit that can see luabind, so that all of them
// agree on how framework texts and variants cross into and out of Lua.
// Constant String results (String const) are left to luabind on purpose:
// they reach scripts as objects of the bound class "String".

#include <juce_core/juce_core.h>

#include <luabind/lua_include.hpp>
#include <luabind/detail/policy.hpp>
#include <luabind/detail/object_rep.hpp>
#include <luabind/detail/class_rep.hpp>
#include <luabind/detail/inheritance.hpp>

#include <cstring>
#include <limits>

class LStringRef;

namespace TreskLuaText
{
    /** A Lua string read byte for byte: each byte one character (0 to 255). */
    juce::String fromLatin1 (const char* bytes, size_t length);

    /** The Lua value at the index as a String when it is a Lua string or a
        "String" object; false otherwise. */
    bool isText (lua_State* L, int index);
    juce::String toText (lua_State* L, int index);

    void push (lua_State* L, const juce::String& text);

    /** The bound object at the index when its registered class has exactly
        this name, else null. */
    template <class T>
    const T* boundObject (lua_State* L, int index, const char* className)
    {
        auto* rep = luabind::detail::get_instance (L, index);

        if (rep == nullptr || std::strcmp (rep->crep()->name(), className) != 0)
            return nullptr;

        return static_cast<const T*> (rep->get_instance (luabind::detail::registered_class<T>::id).first);
    }

    /** The score of a match that fits, but worse than any fitting object. */
    constexpr int poorScore = std::numeric_limits<int>::max() / LUABIND_MAX_ARITY;

    const juce::StringRef* stringRefOf (lua_State* L, int index);
}

namespace TreskLuaBind
{
    template <class F> struct WithoutNoexcept { using type = F; };
    template <class R, class C, class... A> struct WithoutNoexcept<R (C::*) (A...) noexcept>       { using type = R (C::*) (A...); };
    template <class R, class C, class... A> struct WithoutNoexcept<R (C::*) (A...) const noexcept> { using type = R (C::*) (A...) const; };
    template <class R, class... A>          struct WithoutNoexcept<R (*) (A...) noexcept>          { using type = R (*) (A...); };

    /** The function as luabind can take it: luabind does not know noexcept
        function types, so the framework's noexcept members pass through here. */
    template <class F>
    constexpr typename WithoutNoexcept<F>::type bindable (F f) { return f; }
}

namespace luabind
{
    template <>
    struct default_converter<juce::String> : native_converter_base<juce::String>
    {
        static int compute_score (lua_State* L, int index)  { return TreskLuaText::isText (L, index) ? 0 : -1; }
        juce::String from (lua_State* L, int index)        { return TreskLuaText::toText (L, index); }
        void to (lua_State* L, const juce::String& value)  { TreskLuaText::push (L, value); }
    };

    template <>
    struct default_converter<const juce::String&> : default_converter<juce::String> {};

    template <>
    struct default_converter<juce::Identifier> : native_converter_base<juce::Identifier>
    {
        static int compute_score (lua_State* L, int index)
        {
            return lua_type (L, index) == LUA_TSTRING
                       || TreskLuaText::boundObject<juce::Identifier> (L, index, "Identifier") != nullptr ? 0 : -1;
        }

        juce::Identifier from (lua_State* L, int index)
        {
            if (auto* bound = TreskLuaText::boundObject<juce::Identifier> (L, index, "Identifier"))
                return *bound;

            size_t length = 0;
            auto* bytes = lua_tolstring (L, index, &length);
            return juce::Identifier (TreskLuaText::fromLatin1 (bytes, length));
        }

        void to (lua_State* L, const juce::Identifier& value)  { TreskLuaText::push (L, value.toString()); }
    };

    template <>
    struct default_converter<const juce::Identifier&> : default_converter<juce::Identifier> {};

    /** A Lua string is referred to in place (read as UTF-8); it stays on the
        stack, and so alive, for the length of the call. */
    template <>
    struct default_converter<juce::StringRef> : native_converter_base<juce::StringRef>
    {
        static int compute_score (lua_State* L, int index)
        {
            return lua_type (L, index) == LUA_TSTRING || TreskLuaText::stringRefOf (L, index) != nullptr ? 0 : -1;
        }

        juce::StringRef from (lua_State* L, int index)
        {
            if (auto* bound = TreskLuaText::stringRefOf (L, index))
                return *bound;

            return juce::StringRef (juce::CharPointer_UTF8 (lua_tostring (L, index)));
        }

        void to (lua_State* L, juce::StringRef value)  { TreskLuaText::push (L, juce::String (value)); }
    };

    template <>
    struct default_converter<const juce::StringRef&> : default_converter<juce::StringRef> {};

    /** Every Lua value fits a var: numbers and strings exactly, the rest
        poorly (as the empty variant), so an overload taking an object wins. */
    template <>
    struct default_converter<juce::var> : native_converter_base<juce::var>
    {
        static int compute_score (lua_State* L, int index)
        {
            const auto type = lua_type (L, index);
            return type == LUA_TNUMBER || type == LUA_TSTRING ? 0 : TreskLuaText::poorScore;
        }

        juce::var from (lua_State* L, int index)
        {
            switch (lua_type (L, index))
            {
                case LUA_TNUMBER: return (double) lua_tonumber (L, index);
                case LUA_TSTRING:
                {
                    size_t length = 0;
                    auto* bytes = lua_tolstring (L, index, &length);
                    return TreskLuaText::fromLatin1 (bytes, length);
                }
                default: return {};
            }
        }

        void to (lua_State* L, const juce::var& value)
        {
            if (value.isString())
                TreskLuaText::push (L, value.toString());
            else if (value.isInt() || value.isDouble())
                lua_pushnumber (L, (lua_Number) (double) value);
            else
                lua_pushnil (L);
        }
    };

    template <>
    struct default_converter<const juce::var&> : default_converter<juce::var> {};
}

// Objects the program can delete reach scripts as weak handles.
#include "lua_api/TreskScriptHandle.h"
