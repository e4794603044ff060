#include "lua_editor/TreskLuaConsole.h"

TreskLuaConsole::TreskLuaConsole (TreskPanel& o) : owner (o)
{
    juce::ignoreUnused (owner);
}
