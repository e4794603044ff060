#include "lua_api/LGlobalFunctions.h"

#include <luabind/luabind.hpp>
#include <cstring>

#include "foundation/TreskLog.h"
#include "foundation/TreskUtilities.h"
#include "lua_api/TreskLuaBytes.h"
#include "lua_api/TreskNative.h"

namespace
{
    void logDebug (const juce::String& text)
    {
        TreskLog::log (text, TreskLog::Lua);
    }

    void console (const juce::String& text)
    {
        TreskLog::log (makeSafeString (text, true), TreskLog::Lua);
    }

    /** Each byte up to the first zero becomes one character. */
    juce::String toJuceString (TreskLuaText::Bytes text)
    {
        return TreskLuaText::fromLatin1 (text, std::strlen (text));
    }
}

void LGlobalFunctions::wrapForLua (lua_State* L)
{
    using namespace luabind;

    module (L)
    [
        def ("_debug", &logDebug),
        def ("_DBG", &logDebug),
        def ("print_d", &logDebug),
        def ("print_debug", &logDebug),
        def ("toJuceString", &toJuceString),
        def ("J", &toJuceString),
        def ("console", &console)
    ];

    TreskNative::wrapForLua (L);
}
