#pragma once

#include <juce_graphics/juce_graphics.h>

struct lua_State;

/** The framework's attributed string as the script class "AttributedString",
    with its "Attribute" in its class scope. */
struct LAttributedString
{
    /** A copy of the attribute at the index; the Lua error
        "AttributedString:getAttribute: index out of range (n)" outside 0 to
        getNumAttributes() - 1. A copy, not a reference: the string's list
        moves when it grows. */
    static juce::AttributedString::Attribute getAttribute (const juce::AttributedString& text, int index);

    /** Registers "AttributedString". */
    static void wrapForLua (lua_State* L);
};
