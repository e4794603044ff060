#pragma once

// How the widget bindings call widgets. A widget is a framework component,
// so it is only touched on the message thread: a member that reads it raises
// the Lua error "must be called on the message thread" elsewhere, and a member
// that changes it is posted there (in call order, after the script's earlier
// property writes) and returns at once. Int and float arguments are clamped
// as the component bindings clamp them.

#include "lua_api/TreskLuaUi.h"
#include "widgets/TreskComponent.h"

#include <tuple>
#include <type_traits>
#include <utility>

namespace TreskWidgetCalls
{
    /** Whether a change runs at once: on the message thread, or when there is
        none to post to. */
    inline bool runsHere()
    {
        return TreskLuaUi::onMessageThread() || juce::MessageManager::getInstanceWithoutCreating() == nullptr;
    }

    /** Runs the change now where it may, else posts it to the message thread. */
    template <class Widget, class Work>
    void change (Widget& widget, Work&& work)
    {
        if (runsHere())
        {
            work (widget);
            return;
        }

        widget.postWrite ([work = std::forward<Work> (work)] (TreskLuaObject& object) mutable
        {
            work (static_cast<Widget&> (static_cast<TreskComponent&> (object)));
        });
    }

    /** A member F of the widget class W (or of a base) that changes the
        widget. Posted, it gives the result's default (false for a bool).
        With Geometry its ints are positions and sizes. */
    template <class W, auto F, bool Geometry = false> struct Change;

    template <class W, class R, class C, class... A, bool E, R (C::*F) (A...) noexcept (E), bool G>
    struct Change<W, F, G>
    {
        static R call (W& self, TreskLuaUi::Arg<A, G>... args)
        {
            if (runsHere())
                return (self.*F) (TreskLuaUi::pass<A, G> (args)...);

            std::tuple<std::decay_t<A>...> kept (TreskLuaUi::pass<A, G> (args)...);
            change (self, [kept] (W& w) { std::apply ([&w] (const auto&... a) { (w.*F) (a...); }, kept); });

            if constexpr (! std::is_void_v<R>)
                return R {};
        }
    };
}

/** The bound form of a member of the widget class W that reads the widget. */
#define TRESK_WIDGET_READ(f) TRESK_UI (f)

/** The bound form of a member of the widget class W that changes the widget. */
#define TRESK_WIDGET_CHANGE(W, f) &TreskWidgetCalls::Change<W, f>::call

/** The same, for a member picked out of an overload set by its type. */
#define TRESK_WIDGET_CHANGE_AS(W, type, f) &TreskWidgetCalls::Change<W, static_cast<type> (f)>::call

/** The same for a member whose ints are positions and sizes. */
#define TRESK_WIDGET_GEOMETRY(W, f) &TreskWidgetCalls::Change<W, f, true>::call
#define TRESK_WIDGET_GEOMETRY_AS(W, type, f) &TreskWidgetCalls::Change<W, static_cast<type> (f), true>::call
