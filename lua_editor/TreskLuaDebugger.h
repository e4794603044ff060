#pragma once

#include <juce_core/juce_core.h>
#include "lua/TreskLuaDebuggerLink.h"
#include <string>

class TreskLuaManager;
struct lua_State;

/** The link between a panel's Lua state and the script debugger.

    Stand-in until the script editor exists: it registers the class, sets the
    global `treskDebugger` and answers every read with "run". */
class TreskLuaDebugger : public TreskLuaDebuggerLink
{
public:
    explicit TreskLuaDebugger (TreskLuaManager& luaManager);
    ~TreskLuaDebugger() override;

    /** Output of the debugger script; a pause asks for the trace and the
        variables next. */
    void write (const std::string& text);

    /** The next command for the debugger script. */
    std::string dbgRead (const std::string& prompt);
    std::string read() { return dbgRead ({}); }

    static void wrapForLua (lua_State* L);

private:
    TreskLuaManager& owner;
    juce::StringArray pendingCommands;

    JUCE_DECLARE_NON_COPYABLE (TreskLuaDebugger)
};
