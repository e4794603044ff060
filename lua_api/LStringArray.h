#pragma once

#include <juce_core/juce_core.h>

struct lua_State;

/** Script members of the framework's StringArray. Adds no data: every
    StringArray object answers them. */
class LStringArray : public juce::StringArray
{
public:
    /** The string at the index; empty text outside the array. */
    juce::String get (int index) const;

    /** Registers the framework's text classes: "String", "CharPointer_UTF8",
        "CharType", "StringPairArray", "StringRef", "LStringArray" and
        "StringArray", in that order. */
    static void wrapForLua (lua_State* L);
};
