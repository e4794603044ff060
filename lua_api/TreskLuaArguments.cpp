/*
 * Turns script numbers that a bound function cannot take into Lua errors naming the call, and
 * wraps some of luabind's metamethods so that bad operands and class lookups are caught first. The
 * throwing checks end in outOfRange, whose exception reaches the script through pushMessage once
 * installErrorHandler has run. For checks that have a Lua state, callSite reads the running
 * function and its first argument from the stack, so they must run while the arguments are still
 * in place. The toInt and clamped functions never throw; they saturate instead.
 */
#include "lua_api/TreskLuaArguments.h"

#include <luabind/luabind.hpp>
#include <luabind/exception_handler.hpp>
#include <luabind/detail/class_registry.hpp>
#include <luabind/detail/object_rep.hpp>
#include <luabind/detail/class_rep.hpp>
#include <luabind/make_function.hpp>

#include <cmath>
#include <limits>
#include <mutex>

namespace
{
    // luabind calls this with the caught exception; the one string left on the stack becomes the
    // Lua error value.
    void pushMessage (lua_State* L, const TreskLuaArgumentError& e)
    {
        lua_pushstring (L, e.what());
    }

    // Upvalue: luabind's own. A name that a class table lacks reads nil.
    int classIndex (lua_State* L)
    {
        lua_pushvalue (L, lua_upvalueindex (1));
        lua_pushvalue (L, 1);
        lua_pushvalue (L, 2);

        // The protected call keeps luabind's error for an unknown name from reaching the script.
        // Both outcomes leave exactly one value on the stack, the result or nil.
        if (lua_pcall (L, 2, 1, 0) != 0)
        {
            lua_pop (L, 1);
            lua_pushnil (L);
        }

        return 1;
    }

    /** Whether the class was registered with constructors of its own, not
        only those it copied from a base. */
    bool hasOwnConstructor (lua_State* L, luabind::detail::class_rep& cls)
    {
        // Raw reads matter here: they see what the table itself stores and run no metamethod.
        cls.get_table (L);
        lua_pushliteral (L, "__init");
        lua_rawget (L, -2);
        bool own = ! lua_isnil (L, -1);

        for (auto* base : cls.bases())
        {
            base->get_table (L);
            lua_pushliteral (L, "__init");
            lua_rawget (L, -2);
            // A constructor copied from a base is the same Lua value as the base's, so raw
            // equality with any direct base marks it as inherited. Here -1 is the base's entry and
            // -3 the class's.
            own = own && ! lua_rawequal (L, -1, -3);
            lua_pop (L, 2);
        }

        lua_pop (L, 2);
        return own;
    }

    // Upvalue: luabind's own. A class with no constructor of its own makes
    // nothing (its base's would fill it with an object of the base).
    int classCall (lua_State* L)
    {
        using luabind::detail::class_rep;
        auto* cls = static_cast<class_rep*> (lua_touserdata (L, 1));

        // Only classes registered from C++ are checked; those defined in Lua go straight on to
        // luabind.
        if (cls != nullptr && cls->get_class_type() == class_rep::cpp_class && ! hasOwnConstructor (L, *cls))
            return luaL_error (L, "%s: no constructor", cls->name());

        lua_pushvalue (L, lua_upvalueindex (1));
        // Slides luabind's handler under the class and its arguments. For a call with two
        // arguments the stack becomes handler, class, a, b: the top is 4, so 3 values are passed.
        // The call consumes them all, and what remains is just the results.
        lua_insert (L, 1);
        lua_call (L, lua_gettop (L) - 1, LUA_MULTRET);
        return lua_gettop (L);
    }

    // Upvalues: luabind's dispatcher and the operator's name.
    int guardedOperator (lua_State* L)
    {
        using luabind::detail::get_instance;

        // A bound object on the left goes straight to the dispatcher. Otherwise Lua got here
        // through the right operand, which must have the operator itself.
        if (get_instance (L, 1) == nullptr)
        {
            bool rightHasIt = false;

            if (lua_gettop (L) >= 2 && get_instance (L, 2) != nullptr)
            {
                lua_pushvalue (L, lua_upvalueindex (2));
                // An ordinary lookup, not a raw one, since the operator is found through the
                // object's metatable.
                lua_gettable (L, 2);
                rightHasIt = ! lua_isnil (L, -1);
                lua_pop (L, 1);
            }

            if (! rightHasIt)
                return luaL_error (L, "no %s operator for a %s and a %s", lua_tostring (L, lua_upvalueindex (2)),
                                   luaL_typename (L, 1), luaL_typename (L, 2));
        }

        lua_pushvalue (L, lua_upvalueindex (1));
        lua_insert (L, 1);
        lua_call (L, lua_gettop (L) - 1, LUA_MULTRET);
        return lua_gettop (L);
    }

    /** The registered name of the luabind function at the index; empty for
        any other function. */
    std::string luabindName (lua_State* L, int function)
    {
        if (! luabind::detail::is_luabind_function (L, function))
            return {};

        // The first upvalue of a luabind function is a userdata holding a pointer to its
        // function_object. The name is copied before the pop, so the result does not depend on the
        // stack.
        lua_getupvalue (L, function, 1);
        auto** impl = static_cast<luabind::detail::function_object**> (lua_touserdata (L, -1));
        std::string name = impl != nullptr && *impl != nullptr ? (*impl)->name : std::string();
        lua_pop (L, 1);
        return name;
    }

    /** The class whose own table of functions holds the function at the
        index (its statics), or null. */
    const char* classHolding (lua_State* L, int function)
    {
        // Searches by value through every registered class, which is slow but only happens while
        // an error message is being built. The index must be absolute, because the tables and keys
        // pushed here would shift a relative one.
        for (auto& entry : luabind::detail::class_registry::get_registry (L)->get_classes())
        {
            auto* rep = entry.second;
            if (rep == nullptr || rep->name() == nullptr)
                continue;

            rep->get_default_table (L);
            bool found = false;

            if (lua_istable (L, -1))
            {
                lua_pushnil (L);
                while (! found && lua_next (L, -2) != 0)
                {
                    found = lua_rawequal (L, -1, function) != 0;
                    // On a match both key and value go and the loop ends; otherwise the key stays,
                    // since lua_next needs it to continue. Either way only the table is left for
                    // the pop below.
                    lua_pop (L, found ? 2 : 1);
                }
            }

            lua_pop (L, 1);

            if (found)
                return rep->name();
        }

        return nullptr;
    }

    /** Whether the call has an object of a bound class in front of its
        arguments. */
    const luabind::detail::object_rep* selfOf (lua_State* L)
    {
        return lua_gettop (L) >= 1 ? luabind::detail::get_instance (L, 1) : nullptr;
    }
}

namespace TreskLuaArgs
{
    void installErrorHandler()
    {
        static std::once_flag once;
        std::call_once (once, [] { luabind::register_exception_handler<TreskLuaArgumentError> (&pushMessage); });
    }

    void guardOperators (lua_State* L)
    {
        const auto reference = luabind::detail::class_registry::get_registry (L)->cpp_instance();
        lua_rawgeti (L, LUA_REGISTRYINDEX, reference);
        // An absolute index, still valid while the loop pushes names and functions above it.
        const int metatable = lua_gettop (L);

        for (auto* name : { "__add", "__sub", "__mul", "__div", "__mod", "__pow", "__concat", "__lt", "__le" })
        {
            lua_pushstring (L, name);
            lua_rawget (L, metatable);

            // An operator that is absent stays absent, so no closure is made around nil.
            if (lua_iscfunction (L, -1))
            {
                lua_pushstring (L, name);
                // The closure takes the original function as upvalue 1 and the name as upvalue 2,
                // the order guardedOperator reads. A second run would wrap the wrapper.
                lua_pushcclosure (L, &guardedOperator, 2);
                lua_setfield (L, metatable, name);   // the metatable has no metatable: a plain set
            }
            else
            {
                lua_pop (L, 1);
            }
        }

        lua_pop (L, 1);
    }

    void guardClassTables (lua_State* L)
    {
        const auto reference = luabind::detail::class_registry::get_registry (L)->cpp_class();
        lua_rawgeti (L, LUA_REGISTRYINDEX, reference);
        const int metatable = lua_gettop (L);

        const std::pair<const char*, lua_CFunction> guards[] = { { "__index", &classIndex }, { "__call", &classCall } };

        for (auto& guard : guards)
        {
            lua_pushstring (L, guard.first);
            lua_rawget (L, metatable);
            // The handler just read becomes the only upvalue, so luabind must have set both fields
            // before this runs.
            lua_pushcclosure (L, guard.second, 1);
            lua_setfield (L, metatable, guard.first);
        }

        lua_pop (L, 1);
    }

    juce::String valueText (double value)
    {
        if (std::isnan (value))
            return "nan";

        if (std::isinf (value))
            return value > 0 ? "inf" : "-inf";

        // The bound keeps the cast within the 64-bit range, which ends near 9.2e18. So 3.0 shows
        // as "3", while 2.5 and 1.0e18 take the floating-point form below.
        if (value == std::trunc (value) && std::abs (value) < 1.0e18)
            return juce::String ((juce::int64) value);

        return juce::String (value);
    }

    void outOfRange (const char* where, const char* argument, double value)
    {
        throw TreskLuaArgumentError ((juce::String (where) + ": " + argument + " out of range ("
                                      + valueText (value) + ")").toStdString());
    }

    const juce::var& storable (const juce::var& value, const char* where)
    {
        // Only a double can be NaN; other variants pass through, and the caller gets back the same
        // reference it gave.
        if (value.isDouble() && std::isnan ((double) value))
            outOfRange (where, "value", (double) value);

        return value;
    }

    void outOfRange (const juce::String& where, const juce::String& argument, double value)
    {
        outOfRange (where.toRawUTF8(), argument.toRawUTF8(), value);
    }

    juce::String callSite (lua_State* L)
    {
        lua_Debug record;
        // Level 0 is the function now running, and "f" pushes it on the stack; the pop below
        // removes it again.
        if (lua_getstack (L, 0, &record) == 0 || lua_getinfo (L, "f", &record) == 0)
            return "value";

        const int function = lua_gettop (L);
        auto name = luabindName (L, function);
        const char* owner = nullptr;

        // An object in slot 1 decides the class. Without one, only a named luabind function is
        // worth the search through the class tables.
        if (auto* self = selfOf (L))
            owner = self->crep() != nullptr ? self->crep()->name() : nullptr;
        else if (! name.empty())
            owner = classHolding (L, function);

        lua_pop (L, 1);

        if (name.empty())
            name = "function";

        if (owner == nullptr)
            return juce::String (name);

        if (name == "__init")
            name = owner;

        return juce::String (owner) + ":" + juce::String (name);
    }

    int64_t checkedAt (lua_State* L, int index, int64_t low, int64_t high, const char* argument)
    {
        const auto value = (double) lua_tonumber (L, index);

        // The upper test is against high + 1 so that a fraction above high still truncates into
        // range: with low 0 and high 10, 10.9 gives 10 and 11 throws. The lower test comes before
        // truncation, so -0.5 throws too.
        if (std::isnan (value) || value < (double) low || value >= (double) high + 1.0)
            outOfRange (callSite (L), argument, value);

        // For limits too large for a double to hold exactly, the comparison above works on rounded
        // values; the final clamp restores the exact bounds.
        return juce::jlimit (low, high, (int64_t) std::trunc (value));
    }

    void integerOutOfRange (lua_State* L, int index, double value)
    {
        // Scripts do not count the object before the colon, so stack index 2 of a method call is
        // reported as argument 1.
        const int position = selfOf (L) != nullptr ? index - 1 : index;
        outOfRange (callSite (L), "argument " + juce::String (position), value);
    }

    int64_t checked (double value, int64_t low, int64_t high, const char* where, const char* argument)
    {
        if (std::isnan (value) || value < (double) low || value >= (double) high + 1.0)
            outOfRange (where, argument, value);

        return juce::jlimit (low, high, (int64_t) std::trunc (value));
    }

    int toInt (double value) noexcept
    {
        // The cast cannot overflow, because clamped has already brought the value into the int
        // range.
        return (int) clamped (value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    }

    int toInt (const juce::var& value) noexcept
    {
        constexpr auto low = (juce::int64) std::numeric_limits<int>::min();
        constexpr auto high = (juce::int64) std::numeric_limits<int>::max();

        if (value.isInt())    return (int) value;
        if (value.isBool())   return (bool) value ? 1 : 0;
        if (value.isInt64())  return (int) juce::jlimit (low, high, (juce::int64) value);
        if (value.isDouble()) return toInt ((double) value);

        if (value.isString())
        {
            // Blanks, a sign, digits; saturated.
            auto p = value.toString().getCharPointer();

            while (p.isWhitespace())
                ++p;

            const bool negative = *p == '-';
            if (*p == '-' || *p == '+')
                ++p;

            juce::int64 magnitude = 0;
            // Capping at high + 1 on every digit keeps the product far from 64-bit overflow,
            // however long the text is. The extra one lets "-2147483648" reach the lowest int,
            // while the same digits without the sign clamp to the highest. "12ab" stops at the
            // letter and gives 12.
            for (; p.isDigit(); ++p)
                magnitude = juce::jmin (high + 1, magnitude * 10 + (juce::int64) (*p - '0'));

            return (int) juce::jlimit (low, high, negative ? -magnitude : magnitude);
        }

        return 0;
    }

    int64_t clamped (double value, int64_t low, int64_t high) noexcept
    {
        // NaN compares false with everything, so it would slip past both tests below and reach the
        // cast.
        if (std::isnan (value))
            return juce::jlimit (low, high, (int64_t) 0);

        if (value <= (double) low)
            return low;

        // Returning at either limit before the cast leaves only values that an int64_t can hold.
        if (value >= (double) high)
            return high;

        return juce::jlimit (low, high, (int64_t) std::trunc (value));
    }
}
