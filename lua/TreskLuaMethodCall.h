#pragma once

// The core of TreskLuaMethodManager::call. Only units that call it with
// arguments of their own include this (it brings luabind in).

#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"

extern "C"
{
#include <lua.h>
}

#include <luabind/luabind.hpp>
#include <luabind/detail/convert_to_lua.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>
#include <type_traits>

namespace TreskLuaCall
{
    /** How the script's result is read; a bool Result means no result. */
    template <typename Result> struct Reader;

    template <> struct Reader<bool>
    {
        static constexpr int count = 0;
        static bool read (lua_State*, bool& out) { out = true; return true; }
    };

    template <> struct Reader<double>
    {
        static constexpr int count = 1;
        static bool read (lua_State* L, double& out)
        {
            if (lua_type (L, -1) != LUA_TNUMBER)
                return false;

            out = (double) lua_tonumber (L, -1);
            return true;
        }
    };

    /** The number as a double, truncated toward zero (not through luabind's
        integer conversion); clamped to the int range, NaN gives 0. */
    template <> struct Reader<int>
    {
        static constexpr int count = 1;
        static bool read (lua_State* L, int& out)
        {
            double d = 0.0;
            if (! Reader<double>::read (L, d))
                return false;

            if (std::isnan (d))
                out = 0;
            else
                out = (int) std::trunc (juce::jlimit ((double) std::numeric_limits<int>::min(),
                                                      (double) std::numeric_limits<int>::max(), d));
            return true;
        }
    };

    template <> struct Reader<juce::String>
    {
        static constexpr int count = 1;
        static bool read (lua_State* L, juce::String& out)
        {
            luabind::default_converter<juce::String> converter;
            if (converter.compute_score (L, -1) < 0)
                return false;

            out = converter.from (L, -1);
            return true;
        }
    };

    /** A component followed weakly; a null one stays null. */
    struct WeakComponent
    {
        WeakComponent() = default;
        explicit WeakComponent (juce::Component* c) : component (c), wasNull (c == nullptr) {}
        bool alive() const { return wasNull || component != nullptr; }
        juce::Component::SafePointer<juce::Component> component;
        bool wasNull = true;
    };

    /** An argument of a call held back while the debugger waits: a value as
        a copy (a tree as the same tree). */
    template <typename T>
    struct Held
    {
        static constexpr bool holdable = std::is_copy_constructible_v<T>;
        static bool canHold (const T&) { return holdable; }
        static juce::Component* componentOf (const T&) { return nullptr; }

        explicit Held (const T& v) : value (v) {}
        bool alive() const { return true; }
        const T& get() const { return value; }

        T value;
    };

    /** A mouse event as a copy, held while both its components live. */
    template <> struct Held<juce::MouseEvent>
    {
        static constexpr bool holdable = true;
        static bool canHold (const juce::MouseEvent&) { return true; }
        static juce::Component* componentOf (const juce::MouseEvent& e) { return e.eventComponent; }

        explicit Held (const juce::MouseEvent& e)
            : event (e), eventComponent (e.eventComponent), originalComponent (e.originalComponent) {}
        bool alive() const { return eventComponent.alive() && originalComponent.alive(); }
        const juce::MouseEvent& get() const { return event; }

        juce::MouseEvent event;
        WeakComponent eventComponent, originalComponent;
    };

    /** How a pointer argument is held: 1 weakly (modulator, panel), 2 as a
        component, 3 a MIDI buffer as a copy, 4 a mouse event as a copy, 0
        not at all (only a null one is held). */
    template <typename P>
    constexpr int heldPointerKind()
    {
        using T = std::remove_cv_t<P>;

        if constexpr (std::is_same_v<T, TreskModulator> || std::is_same_v<T, TreskPanel>)
            return 1;
        else if constexpr (std::is_same_v<T, juce::MidiBuffer>)
            return 3;
        else if constexpr (std::is_same_v<T, juce::MouseEvent>)
            return 4;
        else if constexpr (std::is_class_v<T> && std::is_base_of_v<juce::Component, T>)
            return 2;
        else
            return 0;
    }

    template <typename P>
    struct Held<P*>
    {
        using Plain = std::remove_cv_t<P>;
        static constexpr int kind = heldPointerKind<P>();
        static constexpr bool holdable = true;

        static bool canHold (P* p) { return p == nullptr || kind != 0; }

        static juce::Component* componentOf (P* p)
        {
            if constexpr (kind == 2)
                return const_cast<Plain*> (p);
            else if constexpr (kind == 4)
                return p != nullptr ? p->eventComponent : nullptr;
            else
                return nullptr;
        }

        explicit Held (P* p) : wasNull (p == nullptr)
        {
            if (p == nullptr)
                return;

            if constexpr (kind == 1)
                weak = const_cast<Plain*> (p);
            else if constexpr (kind == 2)
                component = WeakComponent (const_cast<Plain*> (p));
            else if constexpr (kind == 3)
                buffer = *p;
            else if constexpr (kind == 4)
                event.emplace (*p);
        }

        bool alive() const
        {
            if (wasNull)
                return true;

            if constexpr (kind == 1)
                return weak != nullptr;
            else if constexpr (kind == 2)
                return component.alive();
            else if constexpr (kind == 4)
                return event->alive();
            else
                return true;
        }

        P* get()
        {
            if (wasNull)
                return nullptr;

            if constexpr (kind == 1)
                return weak.get();
            else if constexpr (kind == 2)
                return static_cast<Plain*> (component.component.getComponent());
            else if constexpr (kind == 3)
                return &buffer;
            else if constexpr (kind == 4)
                return &event->event;
            else
                return nullptr;
        }

        bool wasNull;
        std::conditional_t<kind == 1, juce::WeakReference<Plain>, std::nullptr_t> weak {};
        WeakComponent component;
        std::conditional_t<kind == 3, juce::MidiBuffer, std::nullptr_t> buffer {};
        std::conditional_t<kind == 4, std::optional<Held<juce::MouseEvent>>, std::nullptr_t> event {};
    };

    /** Whether an argument of the type is lent to the script: an object of
        the caller's given by pointer that is no component or script target
        (a graphics context, a buffer). */
    template <typename T>
    constexpr bool isLent()
    {
        if constexpr (std::is_pointer_v<T>)
        {
            using P = std::remove_cv_t<std::remove_pointer_t<T>>;
            return std::is_class_v<P> && ! TreskScriptHandles::isWatched<P>;
        }
        else
        {
            return false;
        }
    }

    /** What a call lends through when none of its arguments is lent. */
    struct NoLend {};

    /** One argument: objects of the caller that reach the script by pointer
        (a graphics context, a buffer) are lent for the call only; the rest as
        luabind converts them (components and the program's objects as
        handles, values as copies). */
    template <typename Lend, typename T>
    void push (lua_State* L, Lend& lend, const T& value)
    {
        if constexpr (isLent<T>())
        {
            using P = std::remove_cv_t<std::remove_pointer_t<T>>;

            if (value == nullptr)
                lua_pushnil (L);
            else
                lend.push (L, *const_cast<P*> (value));
        }
        else
        {
            luabind::detail::convert_to_lua (L, value);
        }
    }

    /** The text of a result of the wrong type, as luabind words it. */
    inline const char* castFailedText() { return "unable to make cast"; }

    /** An argument as the recording test double sees it. */
    template <typename T>
    juce::var observerVar (const T& value)
    {
        if constexpr (std::is_arithmetic_v<T>)
            return juce::var (value);
        else if constexpr (std::is_pointer_v<T>)
            return juce::var ((juce::int64) (juce::pointer_sized_int) value);
        else if constexpr (std::is_same_v<T, juce::String>)
            return juce::var (value);
        else if constexpr (std::is_same_v<T, juce::File>)
            return juce::var (value.getFullPathName());
        else if constexpr (std::is_same_v<T, juce::ValueTree>)
            return juce::var (value.toXmlString());
        else if constexpr (std::is_same_v<T, juce::StringArray>)
            return juce::var (value);
        else
            return juce::var ((juce::int64) (juce::pointer_sized_int) &value);
    }

    /** The test double's answer as a result: a bool form ran; a void answer
        is the not-valid fallback, as is any answer for a class result. */
    template <typename Result>
    Result fromObserver (const juce::var& answer, const TreskLuaMethodManager::Fallbacks<Result>& fallbacks)
    {
        if constexpr (std::is_same_v<Result, bool>)
            return true;
        else if constexpr (std::is_same_v<Result, juce::String>)
            return answer.isVoid() ? fallbacks.notValid : answer.toString();
        else if constexpr (std::is_same_v<Result, int>)
            return answer.isVoid() ? fallbacks.notValid : (int) std::trunc ((double) answer);
        else if constexpr (std::is_arithmetic_v<Result>)
            return answer.isVoid() ? fallbacks.notValid : (Result) (double) answer;
        else
            return fallbacks.notValid;   // no value of the class to answer with
    }
}

/** A call on the message thread, which a removal of its method reached from
    inside it (a paused script, a modal box) must not free: the method object
    lasts until the call has returned. A thread that holds the message
    thread's lock counts as the message thread, which waits meanwhile. A call
    on another thread holds the lock for its whole run, and removal takes the
    lock. */
class TreskLuaMethodManager::RunningCall
{
public:
    RunningCall (TreskLuaMethodManager& m, TreskLuaMethod* method, bool messageThreadOrItsLock)
        : manager (m), running (messageThreadOrItsLock ? method : nullptr)
    {
        if (running != nullptr)
            manager.runningMethods.push_back (running);
    }

    ~RunningCall()
    {
        if (running == nullptr)
            return;

        auto& calls = manager.runningMethods;
        if (calls.back() == running)
            calls.pop_back();
        else
            calls.erase (std::find (calls.rbegin(), calls.rend(), running).base() - 1);

        // A method removed meanwhile goes once no call is inside it; only
        // under the lock, which a failing call of a host's thread has let go
        // (the manager deletes what is left).
        if (! manager.removedWhileRunning.isEmpty() && std::find (calls.begin(), calls.end(), running) == calls.end()
            && manager.methodLock.isHeldByCurrentThread())
            manager.removedWhileRunning.removeObject (running);
    }

private:
    TreskLuaMethodManager& manager;
    TreskLuaMethod* const running;

    JUCE_DECLARE_NON_COPYABLE (RunningCall)
};

template <typename Result, typename... Args>
Result TreskLuaMethodManager::callMethod (TreskLuaMethod* method, const Fallbacks<Result>& fallbacks,
                                          Reporting reporting, const Args&... args)
{
    // The message thread, or a thread that holds its lock (a plug-in host's)
    // while it waits; asking takes no lock. Which of the two only matters
    // while the debugger waits or another thread holds the script lock.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    const bool messageThreadOrItsLock = messageManager != nullptr && messageManager->currentThreadHasLockedMessageManager();
    bool entered = false;

    if (messageThreadOrItsLock)
    {
        if (isDebuggerPaused())
        {
            if (messageManager->isThisTheMessageThread())
                return holdCall (method, fallbacks, reporting, args...);

            refusedForHost();
            return fallbacks.disabled;
        }

        entered = methodLock.tryEnter();

        if (! entered && ! messageManager->isThisTheMessageThread() && ! canCallNowOffMessageThread (messageManager))
        {
            refusedForHost();
            return fallbacks.disabled;
        }
    }

    CallLock lock (methodLock, entered);

    switch (beginCall (method))
    {
        case CallState::disabled: return fallbacks.disabled;
        case CallState::notValid: return fallbacks.notValid;
        case CallState::run:      break;
    }

    if (callObserver)
        return TreskLuaCall::fromObserver (callObserver (method, juce::Array<juce::var> { TreskLuaCall::observerVar (args)... }),
                                           fallbacks);

    auto* L = getOwner().getLuaState();
    auto* function = method->getFunctionReference();

    if (L == nullptr)
        return fallbacks.disabled;

    if (function == nullptr || function->interpreter() == nullptr)
        return fallbacks.notValid;

    const RunningCall running (*this, method, messageThreadOrItsLock);
    const int top = lua_gettop (L);
    Result result = fallbacks.error;
    juce::String failure;
    bool failed = true;

    try
    {
        // Ends with the call.
        std::conditional_t<(TreskLuaCall::isLent<Args>() || ...), TreskScriptLend, TreskLuaCall::NoLend> lend;

        if (! lua_checkstack (L, (int) sizeof... (Args) + 3))
        {
            failure = "stack overflow";
        }
        else
        {
            // The handler below the function, as luabind's calls have it;
            // the stack is set back below it afterwards.
            const int handler = pushErrorHandler (L);
            function->push (L);
            (TreskLuaCall::push (L, lend, args), ...);

            if (lua_pcall (L, (int) sizeof... (Args), TreskLuaCall::Reader<Result>::count, handler) != 0)
                failure = errorValueText (L);
            else if (! TreskLuaCall::Reader<Result>::read (L, result))
                failure = TreskLuaCall::castFailedText();
            else
                failed = false;
        }
    }
    catch (const luabind::error&)
    {
        failure = errorValueText (L);
    }
    catch (const std::exception& e)   // luabind::cast_failed, unregistered classes and the rest
    {
        failure = e.what();
    }
    catch (...)
    {
        failure = {};
    }

    lua_settop (L, top);

    if (! failed)
        return result;

    callFailed (method, failure, reporting, lock);
    return fallbacks.error;
}

template <typename Result, typename... Args>
Result TreskLuaMethodManager::holdCall (TreskLuaMethod* method, const Fallbacks<Result>& fallbacks,
                                        Reporting reporting, const Args&... args)
{
    using TreskLuaCall::Held;

    if (isLuaDisabled())
        return fallbacks.disabled;

    if (method == nullptr || ! method->isValid())
        return fallbacks.notValid;

    if constexpr (! std::is_same_v<Result, bool>)
    {
        return fallbacks.disabled;
    }
    else
    {
        if constexpr ((Held<Args>::holdable && ...))
        {
            if ((Held<Args>::canHold (args) && ...))
            {
                runWhenResumed ([this, held = std::make_tuple (Held<Args> (args)...),
                                 kept = juce::WeakReference<TreskLuaMethod> (method), fallbacks, reporting]() mutable
                {
                    auto* m = kept.get();
                    if (m == nullptr)
                        return;

                    std::apply ([&] (auto&... a)
                    {
                        if ((a.alive() && ...))
                            callMethod (m, fallbacks, reporting, a.get()...);
                    }, held);
                });

                return true;
            }
        }

        // A paint: what it would have drawn is drawn once the wait is over.
        (repaintWhenResumed (Held<Args>::componentOf (args)), ...);
        return true;
    }
}
