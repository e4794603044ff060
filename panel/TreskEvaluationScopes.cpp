/*
 * Supplies the numbers for modulator expressions: two scopes resolve symbols, and TRESK::expr
 * carries out the named functions. Arguments arrive as doubles; integer and bit functions first
 * pass them through toInt or toBits, so NaN, infinities and huge values still give a defined
 * result. expr finds the name in a table, checks the argument count and switches on the table
 * position. Of its functions, setGlobal is the one that writes to the panel.
 */
#include "panel/TreskEvaluationScopes.h"

#include "foundation/TreskLog.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"

#include <cmath>
#include <limits>

juce::Expression TreskPanelEvaluationScope::getSymbolValue (const juce::String& symbol) const
{
    return juce::Expression (panel.getModulatorValueByName (symbol));
}

juce::Expression TreskGlobalEvaluationScope::getSymbolValue (const juce::String& symbol) const
{
    // A letter alone has no index and gives 0. The digits are hexadecimal: "kA" reads variable 10,
    // "k10" variable 16.
    if (symbol.length() >= 2)
    {
        const auto first = symbol[0];

        if (first == 'k' || first == 'l' || first == 'm' || first == 'n')
        {
            const int index = symbol.substring (1).getHexValue32();
            return juce::Expression ((double) panel.getGlobalVariable (index));
        }
    }

    // The base class throws for a symbol; a constant 0 lets the evaluation go on.
    return juce::Expression (0.0);
}

namespace
{
    int toInt (double v) noexcept
    {
        // The bounds lie one outside the int range because truncation still brings 2147483647.5
        // inside. The negated test also catches NaN, which fails both comparisons and becomes 0.
        if (! (v > (double) std::numeric_limits<int>::min() - 1.0 && v < (double) std::numeric_limits<int>::max() + 1.0))
            return v != v ? 0 : (v < 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max());

        return (int) v;
    }

    /** The low 32 bits of the value truncated to a 64-bit integer. */
    juce::uint32 toBits (double v) noexcept
    {
        // Negative values wrap: -1 becomes 0xffffffff, and 4294967297 becomes 1. The cast goes
        // through a signed 64-bit integer because a negative double has no defined direct
        // conversion to an unsigned type.
        constexpr double limit = 9223372036854775808.0;   // 2^63
        if (! (v > -limit && v < limit))
            return v != v ? 0u : (v < 0 ? 0u : 0xffffffffu);

        return (juce::uint32) (juce::uint64) (juce::int64) v;
    }

    // The trip through a 64-bit integer turns a negative zero, such as ceil of -0.5, into plain 0.
    // NaN and values beyond the range come back unchanged.
    double rounded (double v, double (*f) (double)) noexcept
    {
        constexpr double limit = 9223372036854775808.0;
        return (v > -limit && v < limit) ? (double) (juce::int64) f (v) : v;
    }

    // The sign follows the dividend: -7 and 3 give -1.
    int modulo (int a, int b) noexcept
    {
        if (b == 0)
            return 0;
        if (b == -1)
            return 0;   // also covers the lowest integer, whose quotient would overflow
        return a % b;
    }

    // Copies the low count bits of x into v from bit start upwards: v 0xF0, start 2, count 3 and x
    // 5 give 0xF4. A count of 0 or less changes nothing.
    juce::uint32 setBitRange (juce::uint32 v, int start, int count, juce::uint32 x) noexcept
    {
        count = juce::jmin (count, 32);

        for (int i = 0; i < count; ++i)
        {
            // The sum is taken in 64 bits because start can be any int; a shift by a position
            // outside 0 to 31 would be undefined.
            const juce::int64 bit = (juce::int64) start + i;
            if (bit < 0 || bit > 31)
                continue;

            const auto mask = 1u << bit;
            v = ((x >> i) & 1u) ? (v | mask) : (v & ~mask);
        }

        return v;
    }

    // The reverse of setBitRange: 0xF4 with start 2 and count 3 gives 5. Positions outside the
    // word read as 0.
    juce::uint32 getBitRange (juce::uint32 v, int start, int count) noexcept
    {
        count = juce::jmin (count, 32);

        if (count <= 0 || start >= 32)
            return 0;

        juce::uint32 result = 0;
        for (int i = 0; i < count; ++i)
        {
            const juce::int64 bit = (juce::int64) start + i;
            if (bit >= 0 && bit <= 31 && ((v >> bit) & 1u))
                result |= 1u << i;
        }

        return result;
    }

    struct Function
    {
        const char* name;
        int arguments;
    };

    // An entry's position is its case number in expr, so adding or moving one here needs the same
    // change there.
    const Function functions[] = {
        { "ceil", 1 }, { "abs", 1 }, { "floor", 1 }, { "mod", 2 }, { "fmod", 2 }, { "pow", 2 },
        { "gte", 4 }, { "gt", 4 }, { "lte", 4 }, { "lt", 4 }, { "eq", 4 }, { "max", 2 }, { "min", 2 },
        { "setBit", 3 }, { "isBitSet", 2 }, { "clearBit", 2 }, { "setBitRangeAsInt", 4 }, { "getBitRangeAsInt", 3 },
        { "setGlobal", 2 }, { "getModulatorByVstIndex", 1 }, { "getModulatorByCustomIndex", 1 }
    };
}

double TRESK::expr (TreskPanel& panel, const juce::String& name, const double* a, int count)
{
    int which = -1;
    for (int i = 0; i < (int) juce::numElementsInArray (functions); ++i)
    {
        if (name == functions[i].name)
        {
            which = i;
            break;
        }
    }

    if (which < 0)
        return 1.0;

    if (count != functions[which].arguments)
    {
        TreskLog::log ("TRESK::expr: " + name + " incorrent number of parameters " + juce::String (count), TreskLog::Warn);
        return 1.0;
    }

    switch (which)
    {
        case 0:  return rounded (a[0], std::ceil);
        case 1:  return std::abs (a[0]);
        case 2:  return rounded (a[0], std::floor);
        case 3:  return (double) modulo (toInt (a[0]), toInt (a[1]));
        case 4:  return std::fmod (a[0], a[1]);
        case 5:  return std::pow (a[0], a[1]);
        case 6:  return a[0] >= a[1] ? a[2] : a[3];
        case 7:  return a[0] > a[1] ? a[2] : a[3];
        case 8:  return a[0] <= a[1] ? a[2] : a[3];
        case 9:  return a[0] < a[1] ? a[2] : a[3];
        case 10: return a[0] == a[1] ? a[2] : a[3];
        case 11: return a[1] > a[0] ? a[1] : a[0];
        case 12: return a[1] < a[0] ? a[1] : a[0];

        case 13:
        {
            const auto v = toBits (a[0]);
            const int bit = toInt (a[1]);
            if (bit < 0 || bit > 31)
                return (double) v;
            return (double) (a[2] != 0 ? (v | (1u << bit)) : (v & ~(1u << bit)));
        }

        case 14:
        {
            const int bit = toInt (a[1]);
            return (bit >= 0 && bit <= 31 && ((toBits (a[0]) >> bit) & 1u)) ? 1.0 : 0.0;
        }

        case 15:
        {
            const auto v = toBits (a[0]);
            const int bit = toInt (a[1]);
            return (double) ((bit >= 0 && bit <= 31) ? (v & ~(1u << bit)) : v);
        }

        case 16: return (double) setBitRange (toBits (a[0]), toInt (a[1]), toInt (a[2]), toBits (a[3]));
        case 17: return (double) getBitRange (toBits (a[0]), toInt (a[1]), toInt (a[2]));

        case 18:
        {
            // The result is the stored integer, not the argument: 7.9 stores and returns 7.
            const int value = toInt (a[1]);
            panel.setGlobalVariable (toInt (a[0]), value, TreskPanel::fromExpression);
            return (double) value;
        }

        case 19: return panel.getModulatorValueByIndexProperty (false, toInt (a[0]));
        case 20: return panel.getModulatorValueByIndexProperty (true, toInt (a[0]));
        default: break;
    }

    return 1.0;
}
