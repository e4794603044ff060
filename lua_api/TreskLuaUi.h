#pragma once

// What the component bindings share: components live on the message thread,
// so every bound member of a component class checks the thread first, clamps
// its numbers, and ties the objects it gives by reference or pointer to the
// component (TreskScriptHandle.h holds them all). The components that
// scripts make are owned by Lua until it hands one to the framework, and are
// deleted on the message thread whichever thread collects them.

#include <juce_gui_basics/juce_gui_basics.h>

#include "foundation/TreskBounds.h"
#include "foundation/TreskShownText.h"
#include "lua_api/TreskLuaArguments.h"
#include "lua_api/TreskLuaEnums.h"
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

    /** Throws TreskLuaArgumentError "<where>: there is no display to show it
        on" when the system has no display: the framework lays a window out
        on one it reads without looking. */
    void requireDisplay (const char* where);

    /** The text, once the thread and a display are checked: for the
        constructors of windows. */
    const juce::String& checkedForWindow (const juce::String& text, const char* where);

    //==============================================================================
    // Lua's own components: see TreskScriptHandles (adopt, release, dispose).
    using TreskScriptHandles::release;
    using TreskScriptHandles::isOwnedByLua;
    using TreskScriptHandles::deleteOnMessageThread;

    //==============================================================================
    /** An int argument of a component member: clamped to half the int range,
        so that no sum of two the framework makes can overflow. */
    struct Int
    {
        int value = 0;
        operator int() const noexcept { return value; }
    };

    /** Positions and sizes, and the pixels of rectangles, points and borders:
        held to +-2^24, so that no sum or product the framework makes of them
        (layout, scroll ranges, an image's line stride) can overflow. */
    constexpr int maxPixels = 1 << 24;

    /** The size of a part of a control that a script gives (a menu item's
        height, a scroll bar's width): the framework adds many of them up. */
    constexpr int maxPartSize = 10000;

    struct Pixels
    {
        int value = 0;
        operator int() const noexcept { return value; }
    };

    /** The width and height a script gives a component: held to what a
        panel file gives a widget (TreskBounds::maxSize, 2^14). A component
        lays its children out by its size, and the framework's layouts make
        work in proportion to it whichever component holds them: a list box
        makes a row component per visible row, and a stretchable layout
        multiplies a wanted size (up to 2^16 from a file) by the space there
        is, in ints. Positions stay at +-maxPixels: moving makes no work. */
    constexpr int maxSize = TreskBounds::maxSize;

    /** A width or height held to 0 … maxSize. */
    int heldSize (int value) noexcept;

    /** The user area of the display the component is on, as the framework
        measures a component without a parent; empty in a process without a
        display, where the framework would read a display that is not there. */
    juce::Rectangle<int> displayAreaOf (const juce::Component& c);

    /** The parent's width or height, else the display area's. */
    int parentWidthOf (const juce::Component& c);
    int parentHeightOf (const juce::Component& c);

    /** x and y held to +-maxPixels, width and height to 0 … maxSize. */
    juce::Rectangle<int> heldBounds (const juce::Rectangle<int>& area) noexcept;

    /** The framework members that set a component's size, with every size
        that reaches the component held (the thread is the caller's to check). */
    void setHeldSize (juce::Component& c, int width, int height);
    void setHeldBounds (juce::Component& c, const juce::Rectangle<int>& area);
    void centreWithHeldSize (juce::Component& c, int width, int height);
    void setHeldBoundsRelative (juce::Component& c, const juce::Rectangle<float>& proportions);
    void setHeldBoundsInset (juce::Component& c, const juce::BorderSize<int>& borders);
    void setHeldBoundsToFit (juce::Component& c, const juce::Rectangle<int>& area, juce::Justification justification,
                             bool onlyReduceInSize);

    int clampedPixels (int value) noexcept;
    juce::Rectangle<int> clampedPixels (const juce::Rectangle<int>& area) noexcept;
    juce::Point<int> clampedPixels (juce::Point<int> point) noexcept;
    juce::BorderSize<int> clampedPixels (const juce::BorderSize<int>& border) noexcept;

    /** A float argument: clamped to the float range (NaN passes). */
    struct Float
    {
        float value = 0.0f;
        operator float() const noexcept { return value; }
    };

    /** A float of a member that takes positions and sizes: a proportion of
        a size (setBoundsRelative), held to +-maxProportion, so that the
        framework's product of the two fits an int. NaN gives 0. */
    constexpr float maxProportion = 64.0f;

    struct Proportion
    {
        float value = 0.0f;
        operator float() const noexcept { return value; }
    };

    juce::Rectangle<float> clampedProportions (const juce::Rectangle<float>& area) noexcept;

    /** The type a member's argument of type A is read as: int as Int, or as
        Pixels for a member that takes positions and sizes (Geometry). */
    template <class A, bool Geometry> struct ArgOf { using type = A; };
    template <bool G> struct ArgOf<int, G> { using type = std::conditional_t<G, Pixels, Int>; };
    template <bool G> struct ArgOf<float, G> { using type = std::conditional_t<G, Proportion, Float>; };

    template <class A, bool Geometry = false>
    using Arg = typename ArgOf<A, Geometry>::type;

    /** A text that a framework member lays out (a caption, an item, a
        suffix, a heading, a drawn text): read as the start the layout takes
        (TreskShownText::of). Every member bound through Guarded, and every
        drawing call, reads its text arguments so. */
    struct Shown
    {
        juce::String text;
        operator const juce::String&() const noexcept { return text; }
    };

    /** A text laid out in balanced lines (a tooltip): TreskShownText::balanced. */
    struct ShownBalanced
    {
        juce::String text;
        operator const juce::String&() const noexcept { return text; }
    };

    template <class A> struct LaidOutOf { using type = A; };
    template <> struct LaidOutOf<juce::String> { using type = Shown; };
    template <> struct LaidOutOf<const juce::String&> { using type = Shown; };

    /** The type a framework member's argument of type A is read as: Arg,
        with its texts Shown. */
    template <class A, bool Geometry = false>
    using LaidOutArg = typename LaidOutOf<Arg<A, Geometry>>::type;

    /** The argument as the member takes it: geometry values clamped. */
    template <class A, bool Geometry, class V>
    decltype (auto) pass (V&& value)
    {
        using Plain = std::remove_cv_t<std::remove_reference_t<A>>;

        if constexpr (std::is_same_v<Plain, juce::Rectangle<int>> || std::is_same_v<Plain, juce::Point<int>>
                       || std::is_same_v<Plain, juce::BorderSize<int>>)
            return clampedPixels (value);
        else if constexpr (Geometry && std::is_same_v<Plain, juce::Rectangle<float>>)
            return clampedProportions (value);
        else
            return static_cast<A> (std::forward<V> (value));
    }

    /** Whether a result of type R refers into the object that gave it (a
        reference or pointer to an object of a bound class that is no
        component and no script target): its handle then goes with that
        object. */
    template <class R, class = void>
    constexpr bool refersIntoOwner = false;

    template <class R>
    constexpr bool refersIntoOwner<R, std::enable_if_t<std::is_reference_v<R> || std::is_pointer_v<R>>> = []
    {
        using U = std::remove_cv_t<std::remove_pointer_t<std::remove_reference_t<R>>>;

        if constexpr (! std::is_class_v<U> || TreskScriptHandles::isWatched<U>)
            return false;
        else
            return ! luabind::default_converter<U>::is_native::value;
    }();

    template <class R>
    using Result = std::conditional_t<refersIntoOwner<R>,
                                      TreskScriptHandles::Tied<std::remove_pointer_t<std::remove_reference_t<R>>>, R>;

    /** The result, tied to the object that gave it when it refers into it. */
    template <class R, class C, class Call>
    Result<R> resultOf (const C& self, Call&& call)
    {
        if constexpr (refersIntoOwner<R>)
        {
            R r = call();

            if constexpr (std::is_pointer_v<R>)
                return { r, TreskScriptWatch::of (self) };
            else
                return { &r, TreskScriptWatch::of (self) };
        }
        else
            return call();
    }

    /** The member or static function F as a script sees it: it checks the
        thread, clamps its int and float arguments (positions and sizes
        further with Geometry), holds its texts to what the framework lays
        out (Shown) and calls F. A result that refers into the object is tied
        to it. */
    template <auto F, bool Geometry = false> struct Guarded;

    template <class R, class C, class... A, bool E, R (C::*F) (A...) noexcept (E), bool G>
    struct Guarded<F, G>
    {
        static Result<R> call (C& self, LaidOutArg<A, G>... args)
        {
            requireMessageThread();
            return resultOf<R> (self, [&]() -> R { return (self.*F) (pass<A, G> (args)...); });
        }
    };

    template <class R, class C, class... A, bool E, R (C::*F) (A...) const noexcept (E), bool G>
    struct Guarded<F, G>
    {
        static Result<R> call (const C& self, LaidOutArg<A, G>... args)
        {
            requireMessageThread();
            return resultOf<R> (self, [&]() -> R { return (self.*F) (pass<A, G> (args)...); });
        }
    };

    template <class R, class... A, bool E, R (*F) (A...) noexcept (E), bool G>
    struct Guarded<F, G>
    {
        static R call (LaidOutArg<A, G>... args) { requireMessageThread(); return F (pass<A, G> (args)...); }
    };

    /** Refuses a text for a framework label (more than a line's bound in
        all) or, with lines, an editor (a line beyond the bound): their
        layout would take memory by the gigabyte. */
    void checkLaidOut (const juce::String& text, const char* where, bool lines = false);

    /** Throws std::runtime_error "Trying to use unregistered class", as
        luabind does for a result of a class it does not know. */
    [[noreturn]] void unregisteredClass();
}

/** The bound form of a member or static function of a component class. */
#define TRESK_UI(f) &TreskLuaUi::Guarded<f>::call

/** A member picked out of an overload set by its type. */
#define TRESK_UI_AS(type, f) &TreskLuaUi::Guarded<static_cast<type> (f)>::call

/** The same for a member whose int arguments are positions and sizes. */
#define TRESK_UI_GEOMETRY(f) &TreskLuaUi::Guarded<f, true>::call
#define TRESK_UI_GEOMETRY_AS(type, f) &TreskLuaUi::Guarded<static_cast<type> (f), true>::call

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
    struct default_converter<TreskLuaUi::Pixels> : native_converter_base<TreskLuaUi::Pixels>
    {
        static int compute_score (lua_State* L, int index)  { return lua_type (L, index) == LUA_TNUMBER ? 0 : -1; }

        TreskLuaUi::Pixels from (lua_State* L, int index)
        {
            return { (int) TreskLuaArgs::clamped ((double) lua_tonumber (L, index), -TreskLuaUi::maxPixels,
                                                  TreskLuaUi::maxPixels) };
        }

        void to (lua_State* L, TreskLuaUi::Pixels value)  { lua_pushnumber (L, value.value); }
    };

    template <>
    struct default_converter<TreskLuaUi::Proportion> : native_converter_base<TreskLuaUi::Proportion>
    {
        static int compute_score (lua_State* L, int index)  { return lua_type (L, index) == LUA_TNUMBER ? 0 : -1; }

        TreskLuaUi::Proportion from (lua_State* L, int index)
        {
            const auto value = (double) lua_tonumber (L, index);
            return { value != value ? 0.0f : (float) juce::jlimit ((double) -TreskLuaUi::maxProportion,
                                                                   (double) TreskLuaUi::maxProportion, value) };
        }

        void to (lua_State* L, TreskLuaUi::Proportion value)  { lua_pushnumber (L, value.value); }
    };

    template <>
    struct default_converter<TreskLuaUi::Shown> : native_converter_base<TreskLuaUi::Shown>
    {
        static int compute_score (lua_State* L, int index)  { return TreskLuaText::isText (L, index) ? 0 : -1; }
        TreskLuaUi::Shown from (lua_State* L, int index)    { return { TreskShownText::of (TreskLuaText::toText (L, index)) }; }
        void to (lua_State* L, const TreskLuaUi::Shown& value)  { TreskLuaText::push (L, value.text); }
    };

    template <>
    struct default_converter<TreskLuaUi::ShownBalanced> : native_converter_base<TreskLuaUi::ShownBalanced>
    {
        static int compute_score (lua_State* L, int index)  { return TreskLuaText::isText (L, index) ? 0 : -1; }

        TreskLuaUi::ShownBalanced from (lua_State* L, int index)
        {
            return { TreskShownText::balanced (TreskLuaText::toText (L, index)) };
        }

        void to (lua_State* L, const TreskLuaUi::ShownBalanced& value)  { TreskLuaText::push (L, value.text); }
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
