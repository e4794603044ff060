#pragma once

#include <juce_core/juce_core.h>

struct lua_State;

/** Script members that the framework's File lacks. The framework's File is
    final, so they are bound to every File object as functions of it, and the
    class "LFile" is registered on its own, with no members. */
struct LFile
{
    /** The file's size in bytes, as a Lua number. */
    static double getSize (const juce::File& file);

    /** True when the path is not empty, whether the file exists or not. */
    static bool isValid (const juce::File& file);

    /** Registers "LFile", then "File". */
    static void wrapForLua (lua_State* L);
};
