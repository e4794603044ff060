#include "lua_editor/TreskLuaDebugger.h"

#include <luabind/luabind.hpp>

#include "foundation/TreskLog.h"
#include "lua/TreskLuaManager.h"

TreskLuaDebugger::TreskLuaDebugger (TreskLuaManager& o)
    : owner (o)
{
    TreskLog::log ("TreskLuaManager::ctor create debugger", TreskLog::Info);

    auto* L = owner.getLuaState();
    wrapForLua (L);
    luabind::globals (L)["treskDebugger"] = this;
}

TreskLuaDebugger::~TreskLuaDebugger() = default;

void TreskLuaDebugger::write (const std::string& text)
{
    if (juce::String::fromUTF8 (text.data(), (int) text.size()).contains ("Paused at"))
        pendingCommands.addArray ({ "trace", "vars" });
}

std::string TreskLuaDebugger::dbgRead (const std::string&)
{
    if (! pendingCommands.isEmpty())
    {
        const auto command = pendingCommands[0];
        pendingCommands.remove (0);
        return command.toStdString();
    }

    // No script editor to ask.
    TreskLog::log ("TreskLuaDebugger::dbgRead debugger UI didn't return any commands, continuing", TreskLog::Info);
    return "run";
}

void TreskLuaDebugger::wrapForLua (lua_State* L)
{
    using namespace luabind;

    module (L)
    [
        class_<TreskLuaDebugger> ("TreskLuaDebugger")
            .def ("write", &TreskLuaDebugger::write)
            .def ("read", &TreskLuaDebugger::dbgRead)
            .def ("read", &TreskLuaDebugger::read)
    ];
}
