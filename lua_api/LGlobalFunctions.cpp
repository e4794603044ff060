/*
 * Gives scripts their global functions: C mathematics, range mapping, rounding, limits, logging,
 * text conversion and key names. Small functions with fixed parameter types stand between luabind
 * and the C++ templates or overloads, whose address could not be taken without choosing a type.
 * Integers that may exceed 32 bits come in as doubles and are brought into range before any cast.
 * The log functions end in TreskLog under its Lua category, and the registration finishes by
 * calling that of TreskNative.
 */
#include "lua_api/LGlobalFunctions.h"

#include <luabind/luabind.hpp>
#include <luabind/adopt_policy.hpp>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

#include "foundation/TreskLog.h"
#include "foundation/TreskUtilities.h"
#include "lua/TreskLuaRunWatch.h"
#include "lua_api/TreskLuaArguments.h"
#include "lua_api/TreskLuaBytes.h"
#include "lua_api/TreskNative.h"

// The manager has no script class: no Lua value converts to it, so a script
// call of getNativeObject always ends in "No matching overload". The type
// stays incomplete here (it lives on an upper floor).
namespace luabind
{
    template <>
    struct default_converter<TreskManager&>
    {
        typedef default_converter type;
        typedef boost::mpl::false_ is_native;

        // The manager still takes up one argument position, as an ordinary parameter does.
        int consumed_args() const { return 1; }

        // A negative score tells luabind that the value does not fit, which rules the overload out
        // before apply could be called.
        int match (lua_State*, detail::by_reference<TreskManager>, int) { return -1; }

        [[noreturn]] TreskManager& apply (lua_State*, detail::by_reference<TreskManager>, int)
        {
            std::abort();   // never reached: match refuses every value
        }

        template <class T>
        void converter_postcall (lua_State*, T, int) {}
    };

    namespace detail
    {
        // Spells the type in the signatures that luabind lists when no overload fits. A fixed name
        // works without the complete type.
        template <>
        struct type_to_string<TreskManager>
        {
            static void get (lua_State* L) { lua_pushstring (L, "TreskManager"); }
        };
    }
}

namespace TreskGlobalFunctions
{
    //==============================================================================
    // 64-bit integers arrive as doubles; a cast of one outside the range (or
    // of NaN) would be undefined.
    int64_t toInt64 (double value) noexcept
    {
        // Values past either end stop there: 1e30 becomes the largest 64-bit integer.
        return TreskLuaArgs::clamped (value, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
    }

    // The way through an integer drops the fraction, so 3.7 gives 3.
    double int64ToDouble (double value) { return (double) toInt64 (value); }
    // Keeps the low 32 bits instead of limiting the value: 4294967297 gives 1 and 4294967295 gives
    // -1. The unsigned steps make dropping the upper bits well defined.
    int int64ToInt (double value)       { return (int) (uint32_t) (uint64_t) toInt64 (value); }

    // The pointer keeps the C function's argument count and is not used. The whole part goes to a
    // local and is dropped: 3.25 gives 0.25.
    double modf (double x, double*)
    {
        double whole = 0;
        return std::modf (x, &whole);
    }

    // As with modf, the second result is dropped: 8 is 0.5 times 2 to the 4th, and the script
    // receives 0.5.
    double frexp (double x, int*)
    {
        int exponent = 0;
        return std::frexp (x, &exponent);
    }

    //==============================================================================
    bool isWithin (double a, double b, double tolerance) { return std::abs (a - b) <= tolerance; }

    // The share of the way from low to high on a logarithmic scale: 100 between 10 and 1000 gives
    // (2 - 1) / (3 - 1) = 0.5. All three values must be positive and the bounds must differ.
    double mapFromLog10 (double value, double low, double high)
    {
        const auto logLow = std::log10 (low);
        return (std::log10 (value) - logLow) / (std::log10 (high) - logLow);
    }

    // The inverse of mapFromLog10: 0.5 between 10 and 1000 gives 10 to the power 1 + 0.5 * 2,
    // which is 100.
    double mapToLog10 (double proportion, double low, double high)
    {
        const auto logLow = std::log10 (low);
        return std::pow (10.0, logLow + proportion * (std::log10 (high) - logLow));
    }

    // The proportion is not limited to 0 to 1: 1.5 on a target of 0 to 10 gives 15.
    double jmap3 (double proportion, double targetLow, double targetHigh)
    {
        return targetLow + proportion * (targetHigh - targetLow);
    }

    // For 5 in 0 to 10, mapped to 100 to 200, this is 100 + 5 * 100 / 10 = 150. Values outside the
    // source range extend past the target, and the source bounds must differ.
    double jmap5 (double value, double sourceLow, double sourceHigh, double targetLow, double targetHigh)
    {
        return targetLow + (value - sourceLow) * (targetHigh - targetLow) / (sourceHigh - sourceLow);
    }

    // In unsigned 32 bits: n - 1 and the final + 1 wrap instead of overflowing.
    int nextPowerOfTwo (int value)
    {
        // Subtracting first lets an exact power map to itself. The shifts then copy the highest
        // set bit into every lower place: 5 becomes 4, then 7, and the final step gives 8. An
        // input of 0 wraps to all ones and back to 0.
        auto n = (uint32_t) value - 1u;
        n |= n >> 1;
        n |= n >> 2;
        n |= n >> 4;
        n |= n >> 8;
        n |= n >> 16;
        return (int) (n + 1u);
    }

    bool isPowerOfTwo (int value)
    {
        const auto n = (uint32_t) value;
        // A power of two has a single set bit, which n - 1 clears: 8 & 7 is 0, but 6 & 5 is 4.
        // Zero also answers true.
        return (n & (n - 1u)) == 0;
    }

    // JUCE rounds a tie to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
    int roundToInt (double value)           { return juce::roundToInt (value); }
    int roundFloatToInt (float value)       { return juce::roundToInt ((double) value); }
    // The small offset pushes ties upwards before rounding: 2.5 gives 3, and -2.5 gives -2.
    int roundToIntAccurate (double value)   { return juce::roundToInt (value + 1.5e-8); }

    bool isPositiveAndNotGreaterThan (double value, double upper) { return value >= 0 && value <= upper; }
    bool isPositiveAndBelow (double value, double upper)          { return value >= 0 && value < upper; }

    // The lower bound is tested first, so it wins when the bounds are reversed: limits 10 and 0
    // turn 5 into 10. A NaN value fails both tests and is returned as it is.
    double jlimit (double lower, double upper, double value)
    {
        return value < lower ? lower : (upper < value ? upper : value);
    }

    // A comparison with NaN is false, so the first argument is returned: (1, NaN) gives 1, while
    // (NaN, 1) gives NaN. The forms for three and four values chain this one from the left.
    double jmin2 (double a, double b)                     { return b < a ? b : a; }
    double jmin3 (double a, double b, double c)           { return jmin2 (jmin2 (a, b), c); }
    double jmin4 (double a, double b, double c, double d) { return jmin2 (jmin3 (a, b, c), d); }
    double jmax2 (double a, double b)                     { return a < b ? b : a; }
    double jmax3 (double a, double b, double c)           { return jmax2 (jmax2 (a, b), c); }
    double jmax4 (double a, double b, double c, double d) { return jmax2 (jmax3 (a, b, c), d); }

    //==============================================================================
    TreskNative* getNativeObject (TreskManager& manager)
    {
        // Gives up ownership of the object; the adopt policy at the registration makes Lua its
        // owner, so the two must stay together.
        return TreskNative::getNativeObject (manager).release();
    }

    /** Holds the calling thread, and the script lock with it; on a program
        thread the run watch can end it. */
    void sleep (lua_State* L, int milliseconds)
    {
        TreskLuaRunWatch::sleep (L, milliseconds);
    }

    void logDebug (const juce::String& text)
    {
        TreskLog::log (text, TreskLog::Lua);
    }

    void console (const juce::String& text)
    {
        TreskLog::log (makeSafeString (text, true), TreskLog::Lua);
    }

    juce::String toLuaString (const juce::String& text)
    {
        return text;   // pushed as its UTF-8 bytes
    }

    /** Each byte up to the first zero becomes one character. */
    const juce::String toJuceString (TreskLuaText::Bytes text)
    {
        return TreskLuaText::fromLatin1 (text, std::strlen (text));
    }

    /** Every key code of this system in 1 to 1023 that has a name. */
    const juce::String getNativeKeyMapping()
    {
        juce::String mapping;

        for (int code = 1; code < 1024; ++code)
        {
            // No modifiers are passed, so the text is the bare key name without a prefix.
            const auto description = juce::KeyPress (code, juce::ModifierKeys(), 0).getTextDescription();

            // JUCE describes a key it has no name for as '#' and the code in hexadecimal; those
            // entries are left out.
            if (description.isNotEmpty() && ! description.startsWithChar ('#'))
                mapping << code << ": " << description << "\n";
        }

        return mapping;
    }

    float floatPi()   { return juce::MathConstants<float>::pi; }
    double doublePi() { return juce::MathConstants<double>::pi; }

    /** A standard function of one or two reals (a generic lambda), bound
        under one name for doubles and another for floats, each computing in
        its own type. */
    template <typename Op>
    luabind::scope doubleAndFloat (const char* name, const char* floatName, Op op)
    {
        // Each lambda has its own type, so each instantiation has its own static, and "floor" and
        // "ceil" do not share one.
        static const Op f = op;   // the bound functions cannot capture
        luabind::scope both;

        // The number of parameters picks the branch, and the other one, which would not compile
        // for this lambda, is discarded. The plus sign turns each inner lambda into a plain
        // function pointer for luabind, and the commas append both registrations to the scope.
        if constexpr (std::is_invocable_v<Op, double>)
            both, luabind::def (name, +[] (double x) { return f (x); }),
                  luabind::def (floatName, +[] (float x) { return f (x); });
        else
            both, luabind::def (name, +[] (double x, double y) { return f (x, y); }),
                  luabind::def (floatName, +[] (float x, float y) { return f (x, y); });

        return both;
    }
}

void LGlobalFunctions::wrapForLua (lua_State* L)
{
    using namespace luabind;
    namespace G = TreskGlobalFunctions;

    // A module without a name puts its functions among the globals. The jmap, jmin and jmax
    // entries share names and are told apart by their argument count; several other names, such as
    // "L" and "toLuaString", lead to one function.
    module (L)
    [
        class_<LGlobalFunctions> ("juce")
            .def (constructor<>())
            .scope
            [
                def ("float_Pi", &G::floatPi),
                def ("double_Pi", &G::doublePi)
            ],

        def ("int64ToDouble", &G::int64ToDouble),
        def ("int64ToInt", &G::int64ToInt),
        G::doubleAndFloat ("fmod", "fmodf", [] (auto x, auto y) { return std::fmod (x, y); }),
        G::doubleAndFloat ("floor", "floorf", [] (auto x) { return std::floor (x); }),
        G::doubleAndFloat ("fabs", "fabsf", [] (auto x) { return std::fabs (x); }),
        G::doubleAndFloat ("ceil", "ceilf", [] (auto x) { return std::ceil (x); }),
        def ("sqrt", +[] (double x) { return std::sqrt (x); }),
        G::doubleAndFloat ("pow", "powf", [] (auto x, auto y) { return std::pow (x, y); }),
        def ("modf", &G::modf),
        def ("log10", +[] (double x) { return std::log10 (x); }),
        def ("log", +[] (double x) { return std::log (x); }),
        def ("ldexp", +[] (double x, int exponent) { return std::ldexp (x, exponent); }),
        def ("frexp", &G::frexp),
        def ("exp", +[] (double x) { return std::exp (x); }),
        def ("tanh", +[] (double x) { return std::tanh (x); }),
        def ("sinh", +[] (double x) { return std::sinh (x); }),
        def ("cosh", +[] (double x) { return std::cosh (x); }),
        def ("atan2", +[] (double y, double x) { return std::atan2 (y, x); }),
        def ("atan", +[] (double x) { return std::atan (x); }),
        def ("asin", +[] (double x) { return std::asin (x); }),
        def ("acos", +[] (double x) { return std::acos (x); }),
        def ("tan", +[] (double x) { return std::tan (x); }),
        G::doubleAndFloat ("sin", "sinf", [] (auto x) { return std::sin (x); }),
        G::doubleAndFloat ("cos", "cosf", [] (auto x) { return std::cos (x); }),
        def ("isWithin", &G::isWithin),
        def ("mapFromLog10", &G::mapFromLog10),
        def ("mapToLog10", &G::mapToLog10),
        def ("jmap", &G::jmap3),
        def ("jmap", &G::jmap5),
        def ("nextPowerOfTwo", &G::nextPowerOfTwo),
        def ("isPowerOfTwo", &G::isPowerOfTwo),
        def ("roundFloatToInt", &G::roundFloatToInt),
        def ("roundDoubleToInt", &G::roundToInt),
        def ("roundToIntAccurate", &G::roundToIntAccurate),
        def ("roundToInt", &G::roundToInt),
        def ("isPositiveAndNotGreaterThan", &G::isPositiveAndNotGreaterThan),
        def ("isPositiveAndBelow", &G::isPositiveAndBelow),
        def ("jlimit", &G::jlimit),
        def ("jmin", &G::jmin2),
        def ("jmin", &G::jmin3),
        def ("jmin", &G::jmin4),
        def ("jmax", &G::jmax2),
        def ("jmax", &G::jmax3),
        def ("jmax", &G::jmax4),
        def ("getNativeObject", &G::getNativeObject, adopt (result)),
        def ("sleep", &G::sleep),
        def ("_debug", &G::logDebug),
        def ("_DBG", &G::logDebug),
        def ("print_d", &G::logDebug),
        def ("print_debug", &G::logDebug),
        def ("toLuaString", &G::toLuaString),
        def ("L", &G::toLuaString),
        def ("toJuceString", &G::toJuceString),
        def ("J", &G::toJuceString),
        def ("console", &G::console),
        def ("getNativeKeyMapping", &G::getNativeKeyMapping)
    ];

    TreskNative::wrapForLua (L);
}
