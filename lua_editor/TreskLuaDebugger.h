#pragma once

#include <juce_core/juce_core.h>
#include "lua/TreskLuaDebuggerLink.h"
#include <atomic>
#include <functional>
#include <memory>
#include <string>

class TreskLuaManager;
class TreskLuaMethodEditor;
struct lua_State;

/** The link between a panel's Lua state and the script debugger: the
    debugger script writes its output through it and reads its commands from
    it, as the Lua global `treskDebugger`.

    Commands the program queues itself ("vars", "trace") are taken last in,
    first out; with none queued a read waits in the script editor until its
    debugger pane has a command. Reads wait on the message thread only: on any
    other thread a read raises a Lua error, and a write is posted to the
    message thread. */
class TreskLuaDebugger : public TreskLuaDebuggerLink
{
public:
    explicit TreskLuaDebugger (TreskLuaManager& luaManager);
    ~TreskLuaDebugger() override;

    /** Output of the debugger script: shows the script editor on its
        debugger output; a pause report queues "trace" and "vars". */
    void write (const std::string& text);

    /** The most of one write that reaches the debugger pane. */
    static constexpr size_t maxWriteBytes = (size_t) 1 << 20;

    /** The next command for the debugger script (the prompt is not used). */
    std::string dbgRead (const std::string& prompt);
    std::string read() { return dbgRead ({}); }

    /** The commands still queued, the next one last. */
    juce::StringArray getQueuedCommands() const;

    /** Where the script editor comes from: by default the panel's, its
        window made and shown; null when there is none. Tests hand in their
        own. */
    using EditorSource = std::function<TreskLuaMethodEditor* ()>;
    void setEditorSource (EditorSource source);

    static void wrapForLua (lua_State* L);

private:
    TreskLuaMethodEditor* showEditor();
    std::string takeLast();

    TreskLuaManager& owner;
    EditorSource editorSource;
    juce::CriticalSection commandLock;
    juce::StringArray commands;

    // Cleared when the link goes, so that output posted from another
    // thread finds no link.
    std::shared_ptr<std::atomic<TreskLuaDebugger*>> alive;

    JUCE_DECLARE_NON_COPYABLE (TreskLuaDebugger)
};
