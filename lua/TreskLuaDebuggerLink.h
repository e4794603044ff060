#pragma once

/** The script debugger's side of a Lua engine. The engine owns it and deletes
    it after closing its state; the panel makes it (the debugger lives with
    the script editor). */
class TreskLuaDebuggerLink
{
public:
    virtual ~TreskLuaDebuggerLink() = default;
};
