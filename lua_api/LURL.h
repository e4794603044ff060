#pragma once

#include <juce_core/juce_core.h>

struct lua_State;

/** The script class "URL". Opening one goes through the program's launcher
    (http, https and mailto only); whole reads are held to the script byte
    limit. */
struct LURL
{
    /** Hands the URL, with its parameters, to the launcher; false for any
        other scheme, when nothing is launched. */
    static bool launchInDefaultBrowser (const juce::URL& url);

    /** Registers "URL". */
    static void wrapForLua (lua_State* L);
};
