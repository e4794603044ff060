/*
 * Lets Lua functions replace methods of JUCE's LookAndFeel_V2. setMethod keeps a function in the
 * Lua registry and its reference in methodOverrides; the first one also attaches the look to its
 * Lua state. A framework call enters a method made from the list in LookAndFeelMethods.def or
 * written by hand at the end, and goes to dispatch, which tries the script lock, pushes the
 * arguments, runs the function and reads its result. Its outcome decides what follows: with none
 * the framework's own method runs, with failed the call ends with a substitute result or nothing
 * more.
 */
#include "widgets/LookAndFeelBase.h"

#include <lua.hpp>
#include <luabind/luabind.hpp>
#include <luabind/get_main_thread.hpp>

#include "foundation/TreskLog.h"
#include "lua/TreskLuaManager.h"
#include "lua_api/TreskLuaUi.h"

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace
{
    // Throws out of a result reader; dispatch catches it, logs the text and reports
    // Outcome::failed.
    [[noreturn]] void failResult (const juce::String& key, const char* what)
    {
        throw std::runtime_error ((key + ": " + what).toStdString());
    }

    void warn (const juce::String& text)
    {
        TreskLog::log (text, TreskLog::Warn);
    }

    /** One argument, by the type the framework method declares for it. The
        caller's objects that a script gets by reference are lent for the call. */
    template <class D, class V>
    void pushArg (lua_State* L, TreskScriptLend& lend, V& value)
    {
        using T = std::remove_cv_t<std::remove_reference_t<D>>;

        // The order of the tests matters: bool is arithmetic too and would reach Lua as a number,
        // and a String or Point<int> passed by non-const reference would be lent instead of
        // converted if the reference test came first.
        if constexpr (std::is_same_v<T, bool>)
            lua_pushboolean (L, value ? 1 : 0);
        else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
            lua_pushnumber (L, (lua_Number) value);
        else if constexpr (std::is_same_v<T, juce::String>)
            lua_pushlstring (L, value.toRawUTF8(), value.getNumBytesAsUTF8());
        else if constexpr (std::is_same_v<T, juce::Point<int>>)
            luabind::detail::convert_to_lua (L, value.toFloat());      // scripts have the float point
        else if constexpr (std::is_pointer_v<T>)
        {
            using P = std::remove_cv_t<std::remove_pointer_t<T>>;

            if (value == nullptr)
                lua_pushnil (L);
            else if constexpr (std::is_base_of_v<juce::Component, P>)
                TreskScriptHandles::push (L, const_cast<P*> (value));
            else
                lend.push (L, const_cast<P&> (*value));
        }
        else if constexpr (std::is_base_of_v<juce::Component, T>)
            TreskScriptHandles::push (L, const_cast<T*> (&value));
        else if constexpr (std::is_lvalue_reference_v<D> && ! std::is_const_v<std::remove_reference_t<D>>)
            lend.push (L, value);                                     // the caller's own object
        else
            luabind::detail::convert_to_lua (L, T (value));           // a copy the script owns
    }

    /** The component an argument is, for the repaint of a busy call. */
    template <class D, class V>
    juce::Component* componentOf (V& value)
    {
        using T = std::remove_cv_t<std::remove_reference_t<D>>;

        if constexpr (std::is_pointer_v<T>)
        {
            using P = std::remove_cv_t<std::remove_pointer_t<T>>;
            if constexpr (std::is_base_of_v<juce::Component, P>)
                return const_cast<P*> (value);
            else
                return nullptr;
        }
        else if constexpr (std::is_base_of_v<juce::Component, T>)
            return const_cast<T*> (&value);
        else
            return nullptr;
    }

    template <class T> struct IsUniquePtr : std::false_type {};
    template <class T> struct IsUniquePtr<std::unique_ptr<T>> : std::true_type {};

    int readInt (lua_State* L, int index, const juce::String& key)
    {
        // Compares the type itself because lua_isnumber would also accept a text such as "12".
        if (lua_type (L, index) != LUA_TNUMBER)
            failResult (key, "the function's result is not a number");

        const auto value = (double) lua_tonumber (L, index);
        // NaN and infinities become 0, 1e12 becomes the largest int and -3.7 becomes -3. The clamp
        // is done on the double, since converting one outside int's range is undefined.
        if (! std::isfinite (value))
            return 0;

        return (int) std::trunc (juce::jlimit ((double) std::numeric_limits<int>::min(),
                                               (double) std::numeric_limits<int>::max(), value));
    }

    /** The range a script's int result is held to: sizes of a few pixels to
        a screen's, flags as they come. */
    std::pair<int, int> intRangeOf (const juce::String& key)
    {
        // A negative number can be a valid set of flags, so only other results are clamped: -5
        // becomes 0 as a size but stays -5 as flags.
        if (key.endsWith ("Flags"))
            return { std::numeric_limits<int>::min(), std::numeric_limits<int>::max() };

        return { 0, LookAndFeelBase::maxSizeResult };
    }

    /** The function's one result as the method's result type; none for a
        created component that the framework makes itself instead (nil). */
    template <class R>
    std::optional<R> readResult (lua_State* L, int index, const juce::String& key)
    {
        // An empty optional and an optional that holds null differ: the first makes dispatchResult
        // ask the framework, as nil does for a typeface or a created component, while the second
        // is itself the answer. A wrong type throws, so neither stands for an error.
        if constexpr (std::is_same_v<R, bool>)
        {
            // nil is not taken as false: a function that forgets its return fails here.
            if (lua_type (L, index) != LUA_TBOOLEAN)
                failResult (key, "the function's result is not a boolean");

            return lua_toboolean (L, index) != 0;
        }
        else if constexpr (std::is_same_v<R, int>)
        {
            const auto [low, high] = intRangeOf (key);
            return juce::jlimit (low, high, readInt (L, index, key));
        }
        else if constexpr (std::is_same_v<R, juce::Typeface::Ptr>)
        {
            if (lua_isnil (L, index))
                return {};

            // The Ptr counts as an owner, so the typeface can outlive the script's own reference
            // to it.
            return juce::Typeface::Ptr (luabind::object_cast<juce::Typeface*> (luabind::object (luabind::from_stack (L, index))));
        }
        else if constexpr (std::is_same_v<R, juce::Rectangle<int>>)
        {
            // Every such result becomes a component's bounds.
            return TreskLuaUi::heldBounds (luabind::object_cast<R> (luabind::object (luabind::from_stack (L, index))));
        }
        else if constexpr (IsUniquePtr<R>::value)
        {
            // Every drop shadower a script holds is its own: the framework may not take it.
            if (lua_isnil (L, index))
                return R {};

            failResult (key, "a drop shadower owned by the script cannot be handed over");
        }
        else if constexpr (std::is_pointer_v<R>)
        {
            using P = std::remove_cv_t<std::remove_pointer_t<R>>;
            // Drawables are components too but are only borrowed, so they are left out and need no
            // takeOver.
            constexpr bool created = std::is_base_of_v<juce::Component, P> && ! std::is_base_of_v<juce::Drawable, P>;

            if (lua_isnil (L, index))
            {
                if constexpr (created)
                    return {};
                else
                    return R {};
            }

            // Image effects have no script class, so anything but nil fails, and the cast in the
            // else branch is not compiled for them.
            if constexpr (std::is_same_v<P, juce::ImageEffectFilter>)
                throw std::runtime_error ("Trying to use unregistered class");
            else
            {
                auto* object = luabind::object_cast<P*> (luabind::object (luabind::from_stack (L, index)));

                // The framework takes over what it creates: only a component that a
                // LookAndFeel factory made and that nobody took over before.
                if constexpr (created)
                    if (! TreskScriptHandles::takeOver (object))
                        failResult (key, "only a component that a LookAndFeel factory made, and that was not handed "
                                         "over before, can be handed over");

                return object;
            }
        }
        else
            return luabind::object_cast<R> (luabind::object (luabind::from_stack (L, index)));
    }

    /** Posts a repaint of the component, for a call that found the lock busy. */
    void repaintLater (juce::Component* target)
    {
        if (target == nullptr)
            return;

        // The message runs later, when the component may be deleted; the safe pointer then gives
        // null and nothing happens.
        juce::Component::SafePointer<juce::Component> safe (target);
        juce::MessageManager::callAsync ([safe] { if (auto* c = safe.getComponent()) c->repaint(); });
    }
}

//==============================================================================
// Each argument of a list, applied to a macro (up to ten).
#define TRESK_LOOK_UNPAREN(...) __VA_ARGS__
// Yields its eleventh argument. The caller's arguments push the names E10 to E1 to the right: with
// a, b and c, the slots _4 to _10 take E10 to E4, and M is E3.
#define TRESK_LOOK_PICK(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, M, ...) M
#define TRESK_LOOK_EACH(M, ...) TRESK_LOOK_EACH_ (M, __VA_ARGS__)
#define TRESK_LOOK_EACH_(M, ...) TRESK_LOOK_PICK (__VA_ARGS__, TRESK_LOOK_E10, TRESK_LOOK_E9, TRESK_LOOK_E8, \
    TRESK_LOOK_E7, TRESK_LOOK_E6, TRESK_LOOK_E5, TRESK_LOOK_E4, TRESK_LOOK_E3, TRESK_LOOK_E2, TRESK_LOOK_E1) (M, __VA_ARGS__)
// Each step applies M to its first argument and hands the rest to the next lower one; an eleventh
// argument would need an E11 and a longer pick list.
#define TRESK_LOOK_E1(M, a) M (a)
#define TRESK_LOOK_E2(M, a, ...) M (a) TRESK_LOOK_E1 (M, __VA_ARGS__)
#define TRESK_LOOK_E3(M, a, ...) M (a) TRESK_LOOK_E2 (M, __VA_ARGS__)
#define TRESK_LOOK_E4(M, a, ...) M (a) TRESK_LOOK_E3 (M, __VA_ARGS__)
#define TRESK_LOOK_E5(M, a, ...) M (a) TRESK_LOOK_E4 (M, __VA_ARGS__)
#define TRESK_LOOK_E6(M, a, ...) M (a) TRESK_LOOK_E5 (M, __VA_ARGS__)
#define TRESK_LOOK_E7(M, a, ...) M (a) TRESK_LOOK_E6 (M, __VA_ARGS__)
#define TRESK_LOOK_E8(M, a, ...) M (a) TRESK_LOOK_E7 (M, __VA_ARGS__)
#define TRESK_LOOK_E9(M, a, ...) M (a) TRESK_LOOK_E8 (M, __VA_ARGS__)
#define TRESK_LOOK_E10(M, a, ...) M (a) TRESK_LOOK_E9 (M, __VA_ARGS__)

// decltype of a bare parameter name gives its declared type including the reference, which pushArg
// needs to tell a lent object from a copy.
#define TRESK_LOOK_PUSH(a)   pushArg<decltype (a)> (L, lend, a);
// Follows a 0 in the generated lambda: three arguments give 0 + 1 + 1 + 1, the count for
// lua_pcall.
#define TRESK_LOOK_COUNT(a)  + 1
#define TRESK_LOOK_TARGET(a) if (target == nullptr) target = componentOf<decltype (a)> (a);

//==============================================================================
LookAndFeelBase::LookAndFeelBase() = default;

// The registry references go back here, or the functions would stay in the Lua registry after the
// look is gone.
LookAndFeelBase::~LookAndFeelBase()
{
    releaseScriptHandles();
    releaseScriptReferences();
}

// Ties the look to the Lua state of its first override; later calls return at once until
// releaseScriptReferences clears the lock.
void LookAndFeelBase::attachTo (lua_State* L)
{
    if (scriptLock.load() != nullptr)
        return;

    // L may be a coroutine that ends long before the look does, so the main thread is kept for the
    // later calls.
    mainState = luabind::get_main_thread (L);

    // The engine's error handler, kept in the registry so that a call makes no closure.
    if (auto* handler = luabind::get_pcall_callback())
    {
        lua_pushcfunction (L, handler);
        handlerRef = luaL_ref (L, LUA_REGISTRYINDEX);
    }

    // scriptLock is stored last because a non-null lock tells dispatch that the look is attached:
    // a thread that loads it also sees mainState, handlerRef and scriptManager as set above. Where
    // no shared lock is found, the look's own one takes its place, so the pointer still works as
    // that mark.
    auto* lock = TreskLuaManager::findScriptLock (L);
    scriptManager.store (TreskLuaManager::findMethodManager (L));
    scriptLock.store (lock != nullptr ? lock : &ownLock);
}

// A null pointer means that the script passed nil; an empty optional means that the value was no
// look, which is logged. Test the optional before the pointer.
std::optional<juce::LookAndFeel*> LookAndFeelBase::fromScript (const luabind::object& value)
{
    if (luabind::type (value) == LUA_TNIL)
        return nullptr;

    try
    {
        return luabind::object_cast<LookAndFeelBase*> (value);
    }
    catch (const std::exception& e)
    {
        warn ("Unable to cast passed LookAndFeel object to anything usable: " + juce::String (e.what()));
        return {};
    }
}

// Adds, replaces or removes one override. The old reference is released first, so setting a name
// twice leaves no dead entry in the registry. The name is not checked: one that no method asks for
// is just kept.
void LookAndFeelBase::setMethod (const juce::String& name, const luabind::object& value)
{
    auto* L = value.interpreter();
    attachTo (L);

    if (methodOverrides.contains (name))
    {
        luaL_unref (mainState, LUA_REGISTRYINDEX, methodOverrides[name]);
        methodOverrides.remove (name);
    }

    if (luabind::type (value) != LUA_TNIL)
    {
        value.push (L);
        const int ref = luaL_ref (L, LUA_REGISTRYINDEX);   // the registry is the main state's
        methodOverrides.set (name, ref);
    }
}

// Merges a table into the overrides: names missing from it keep their function, and values that
// are no functions are skipped. If a key throws, the entries set before it stay.
void LookAndFeelBase::setImplementation (const luabind::object& value)
{
    if (luabind::type (value) != LUA_TTABLE)
        return;

    for (luabind::iterator i (value), end; i != end; ++i)
    {
        const auto name = luabind::object_cast<juce::String> (i.key());   // throws on a key that is no text

        if (luabind::type (*i) == LUA_TFUNCTION)
            setMethod (name, *i);
    }
}

// Puts the look back to unattached, so framework calls go to LookAndFeel_V2 until the next
// setMethod. It has to run before the Lua state closes; a second call then leaves Lua alone, as
// the map is empty and luaL_unref ignores LUA_NOREF.
void LookAndFeelBase::releaseScriptReferences()
{
    if (mainState != nullptr)
        for (juce::HashMap<juce::String, int>::Iterator i (methodOverrides); i.next();)
            luaL_unref (mainState, LUA_REGISTRYINDEX, i.getValue());

    if (mainState != nullptr)
        luaL_unref (mainState, LUA_REGISTRYINDEX, handlerRef);

    handlerRef = LUA_NOREF;
    methodOverrides.clear();
    scriptLock.store (nullptr);
    scriptManager.store (nullptr);
}

const juce::StringArray& LookAndFeelBase::getOverridableMethodNames()
{
   // Each macro yields just the quoted key, so the include turns the method list into string
   // literals. The same list makes the methods further down under other definitions, so these must
   // be undefined first.
   #define TRESK_LOOK_VOID(key, params, args)                  #key,
   #define TRESK_LOOK_RESULT(key, R, params, args, afterError)  #key,
   #define TRESK_LOOK_RESULT0(key, R, afterError)               #key,
   #define TRESK_LOOK_CUSTOM(key, params, args)                 #key,
    static const juce::StringArray names {
       #include "widgets/LookAndFeelMethods.def"
    };
   #undef TRESK_LOOK_VOID
   #undef TRESK_LOOK_RESULT
   #undef TRESK_LOOK_RESULT0
   #undef TRESK_LOOK_CUSTOM
    return names;
}

//==============================================================================
template <class Push, class Read>
LookAndFeelBase::Outcome LookAndFeelBase::dispatch (const juce::String& key, juce::Component* target,
                                                     Push&& push, Read&& read, int numResults)
{
    // No lock means that the look is not attached to a Lua state: the cheap way out for one
    // without overrides.
    auto* lock = scriptLock.load (std::memory_order_acquire);
    if (lock == nullptr)
        return Outcome::none;

    // The waiting thread holds the lock already, so the try-lock would let it in.
    if (auto* manager = scriptManager.load(); manager != nullptr && manager->isPausedHere())
    {
        manager->repaintWhenResumed (target);
        return Outcome::none;
    }

    // Only tries the lock: waiting could hold up the framework's call for as long as a script
    // runs. The framework's version is used now, and the posted repaint gives the script its turn
    // later.
    const TreskScriptLock::ScopedTryLockType stl (*lock);
    if (! stl.isLocked())
    {
        repaintLater (target);
        return Outcome::none;
    }

    if (mainState == nullptr || ! methodOverrides.contains (key))
        return Outcome::none;

    auto* L = mainState;
    // Restored once the call has ended or failed, so arguments, results and error texts do not
    // pile up on the main stack.
    const int top = lua_gettop (L);
    auto outcome = Outcome::called;
    TreskScriptLend lend;   // the caller's objects, for this call only

    try
    {
        lua_rawgeti (L, LUA_REGISTRYINDEX, handlerRef);   // nil when there is none

        // An absolute index, since the function and its arguments move the top before lua_pcall
        // uses it.
        const int handlerIndex = lua_gettop (L);
        lua_rawgeti (L, LUA_REGISTRYINDEX, methodOverrides[key]);   // held on the stack for the call

        // A value that cannot be called fails here, with a text that names the key.
        if (! lua_isfunction (L, -1))
        {
            // luaL_getmetafield pushes nothing when the field is missing, so -1 still names the
            // value for the text; a field that is found is popped, which puts the value on top
            // again.
            if (luaL_getmetafield (L, -1, "__call") == 0)
                throw std::runtime_error ((key + ": attempt to call a " + luaL_typename (L, -1) + " value").toStdString());

            lua_pop (L, 1);
        }
        // If converting an argument throws, the function is not run and the call counts as failed.
        const int numArgs = push (L, lend);

        if (lua_pcall (L, numArgs, numResults, lua_isnil (L, handlerIndex) ? 0 : handlerIndex) != 0)
        {
            const char* text = lua_tostring (L, -1);
            warn (text != nullptr ? juce::String::fromUTF8 (text) : juce::String ("(error object is not a string)"));
            outcome = Outcome::failed;
        }
        else if (numResults > 0)
        {
            // Index of the first result: with two results and a top of 9 it is 8. lua_pcall pads
            // missing results with nil, so both slots exist.
            read (L, lua_gettop (L) - numResults + 1);
        }
    }
    catch (const std::exception& e)
    {
        warn (juce::String::fromUTF8 (e.what()));
        outcome = Outcome::failed;
    }
    catch (...)
    {
        warn (key + ": unknown error");
        outcome = Outcome::failed;
    }

    lua_settop (L, top);
    return outcome;
}

// Turns the outcome into a value: the script's result, the framework's if no function ran or it
// left the choice open, or the one for errors. The last two come as functions, so only the one
// needed is evaluated.
template <class R, class Push, class Fallback, class AfterError>
R LookAndFeelBase::dispatchResult (const juce::String& key, juce::Component* target, Push&& push,
                                   Fallback&& fallback, AfterError&& afterError)
{
    std::optional<R> result;
    const auto outcome = dispatch (key, target, std::forward<Push> (push),
                                   [&] (lua_State* L, int index) { result = readResult<R> (L, index, key); }, 1);

    // No entry, or nil for a component the framework creates.
    if (outcome == Outcome::none || (outcome == Outcome::called && ! result.has_value()))
        return fallback();

    if (outcome == Outcome::failed)
        return afterError();

    // Only a call with a result gets here, so the optional is filled; the move serves types that
    // cannot be copied, such as a unique_ptr.
    return std::move (*result);
}

//==============================================================================
#define TRESK_LOOK_VOID(key, params, args)                                                              \
    void LookAndFeelBase::key params                                                                    \
    {                                                                                                   \
        static const juce::String methodName (#key);                                                          \
        juce::Component* target = nullptr;                                                              \
        TRESK_LOOK_EACH (TRESK_LOOK_TARGET, TRESK_LOOK_UNPAREN args)                                    \
        const auto outcome = dispatch (methodName, target,                                                    \
            [&] (lua_State* L, TreskScriptLend& lend) { TRESK_LOOK_EACH (TRESK_LOOK_PUSH, TRESK_LOOK_UNPAREN args)             \
                                 return 0 TRESK_LOOK_EACH (TRESK_LOOK_COUNT, TRESK_LOOK_UNPAREN args); }, \
            [] (lua_State*, int) {}, 0);                                                                \
        if (outcome == Outcome::none)                                                                   \
            juce::LookAndFeel_V2::key args;                                                             \
    }

// args comes in parentheses: written after the method's name it forms the call to the framework,
// stripped by TRESK_LOOK_UNPAREN it is the list to push. afterError sits inside a lambda, so its
// expression runs only after a failed call and can use the method's parameters.
#define TRESK_LOOK_RESULT(key, R, params, args, afterError)                                             \
    R LookAndFeelBase::key params                                                                       \
    {                                                                                                   \
        static const juce::String methodName (#key);                                                    \
        auto fallback = [&]() -> R { return juce::LookAndFeel_V2::key args; };                          \
        juce::Component* target = nullptr;                                                              \
        TRESK_LOOK_EACH (TRESK_LOOK_TARGET, TRESK_LOOK_UNPAREN args)                                    \
        return dispatchResult<R> (methodName, target,                                                   \
            [&] (lua_State* L, TreskScriptLend& lend) { TRESK_LOOK_EACH (TRESK_LOOK_PUSH, TRESK_LOOK_UNPAREN args)             \
                                 return 0 TRESK_LOOK_EACH (TRESK_LOOK_COUNT, TRESK_LOOK_UNPAREN args); }, \
            fallback, [&]() -> R { return afterError; });                                               \
    }

// A form of its own for methods without arguments, because TRESK_LOOK_EACH needs at least one.
// With no component at hand, a busy lock posts no repaint.
#define TRESK_LOOK_RESULT0(key, R, afterError)                                                          \
    R LookAndFeelBase::key()                                                                            \
    {                                                                                                   \
        static const juce::String methodName (#key);                                                    \
        auto fallback = [&]() -> R { return juce::LookAndFeel_V2::key(); };                             \
        return dispatchResult<R> (methodName, nullptr, [] (lua_State*, TreskScriptLend&) { return 0; }, \
                                  fallback, [&]() -> R { return afterError; });                         \
    }

// Expands to nothing, as these methods are written by hand; their entries still supply the names
// for getOverridableMethodNames.
#define TRESK_LOOK_CUSTOM(key, params, args)

#include "widgets/LookAndFeelMethods.def"

//==============================================================================
void LookAndFeelBase::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                 int& idealWidth, int& idealHeight)
{
    static const juce::String name ("getIdealPopupMenuItemSize");

    // Two numbers returned set the width and height; anything else leaves them.
    const auto outcome = dispatch (name, nullptr,
        [&] (lua_State* L, TreskScriptLend& lend)
        {
            pushArg<const juce::String&> (L, lend, text);
            pushArg<bool> (L, lend, isSeparator);
            pushArg<int> (L, lend, standardMenuItemHeight);
            // Passed as plain numbers: the script sees the incoming sizes but changes them only
            // through its results.
            pushArg<int> (L, lend, idealWidth);
            pushArg<int> (L, lend, idealHeight);
            return 5;
        },
        [&] (lua_State* L, int index)
        {
            // A function that returns one number leaves nil in the second slot, and both sizes
            // stay. After this check readInt cannot throw, so the two are set together: 20.9 and
            // -5 give a width of 20 and a height of 0.
            if (lua_type (L, index) == LUA_TNUMBER && lua_type (L, index + 1) == LUA_TNUMBER)
            {
                idealWidth = juce::jlimit (0, maxSizeResult, readInt (L, index, name));
                idealHeight = juce::jlimit (0, maxSizeResult, readInt (L, index + 1, name));
            }
        }, 2);

    // After a failed call the sizes stay as they came in; the framework is asked only when no
    // function ran.
    if (outcome == Outcome::none)
        juce::LookAndFeel_V2::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
}

juce::Rectangle<int> LookAndFeelBase::getTabButtonExtraComponentBounds (const juce::TabBarButton& button,
                                                                        juce::Rectangle<int>& textArea,
                                                                        juce::Component& extraComponent)
{
    static const juce::String name ("getTabButtonExtraComponentBounds");
    // Works on the caller's textArea itself, so the framework can change it, which a script
    // cannot.
    auto fallback = [&] { return juce::LookAndFeel_V2::getTabButtonExtraComponentBounds (button, textArea, extraComponent); };

    // A failed script gets the framework's bounds too.
    return dispatchResult<juce::Rectangle<int>> (name, const_cast<juce::TabBarButton*> (&button),
        [&] (lua_State* L, TreskScriptLend& lend)
        {
            pushArg<const juce::TabBarButton&> (L, lend, button);
            pushArg<juce::Rectangle<int>> (L, lend, textArea);   // a copy: the script's changes stay its own
            pushArg<juce::Component&> (L, lend, extraComponent);
            return 3;
        },
        fallback, fallback);
}
