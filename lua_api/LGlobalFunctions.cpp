#include "lua_api/LGlobalFunctions.h"

#include "lua_api/TreskNative.h"

void LGlobalFunctions::wrapForLua (lua_State* L)
{
    // "juce" and the global functions come with their own bindings.
    TreskNative::wrapForLua (L);
}
