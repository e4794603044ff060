#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <atomic>
#include <memory>
#include <stdexcept>

#include "lua/TreskLuaDebuggerLink.h"
#include "lua/TreskLuaHost.h"
#include "lua/TreskLuaMethodManager.h"

class TreskPanel;
class TreskLuaScriptThreads;
class TreskLuaUtils;
class TreskLuaMultiTimer;
class TreskLuaAudioConverter;
class TreskNative;
class LAudioFormatManager;
struct lua_State;

/** Thrown by the panic handler of every panel state: an error raised outside
    every protected call is logged and refused instead of ending the program. */
class TreskLuaPanic : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/** The error handler of luabind's protected calls into Lua: turns the error
    value into a text with the line, the source and the failing function. */
int add_file_and_line (lua_State* L);

/** A panel's Lua engine: its Lua state with the standard libraries, `bit`,
    `usb`, every binding and the script globals, its method manager and its
    tree `luaManager`.

    Every use of the state, from any thread, holds getLock(). The engine is
    deleted only after every thread that can reach the state has stopped; the
    threads that scripts started are stopped and joined first thing by its
    destructor. */
class TreskLuaManager : public juce::ValueTree::Listener
{
public:
    /** The host hands in the script classes and the objects behind the
        globals; it outlives the engine. */
    TreskLuaManager (TreskPanel& owner, TreskLuaHost& host);
    ~TreskLuaManager() override;

    /** Runs the code as one chunk (named "_runtime" when no name is given).
        A failure is logged as "ERROR: " and the message, and kept as the last
        error. False at once, with nothing logged, without a state or while
        scripting is disabled. While the script debugger waits, a run on the
        message thread is refused: pausedRefusal is logged (LUA ERR) and kept
        as the last error. */
    bool runCode (const juce::String& code, const juce::String& chunkName = {});

    static constexpr const char* pausedRefusal = "Not run: the script debugger is paused";

    /** Rebuilds the methods of a saved `luaManager` tree, then adds the
        built-in utility methods. */
    void restoreState (const juce::ValueTree& savedTree);

    /** The current value of the global setting treskLuaDisabled. */
    bool isLuaDisabled() const noexcept { return luaDisabled.load(); }

    /** True when the reference names no method: empty or exactly "-- None". */
    static bool isMethodNameNone (const juce::String& methodName);

    TreskLuaMethodManager& getMethodManager() { return *methodManager; }

    /** The main state; null when scripting was disabled at creation. */
    lua_State* getLuaState() const noexcept { return luaState; }

    /** The lock that every use of the state holds (the method manager's). */
    TreskScriptLock& getLock() noexcept { return methodManager->getLock(); }

    /** The script lock of the engine that built the state (or one of its
        threads), read from the state's registry; null for a state no engine
        built. */
    static TreskScriptLock* findScriptLock (lua_State* L);

    /** The method manager of that engine (its debugger wait), the same way. */
    static TreskLuaMethodManager* findMethodManager (lua_State* L);

    juce::String getLastError() const;
    juce::ValueTree& getLuaManagerTree() { return managerTree; }
    TreskPanel& getPanel() { return owner; }

    /** The program around the engine (its device manager, its settings). */
    TreskLuaHost& getHost() noexcept { return host; }

    /** The framework's classes, in the fixed order scripts rely on; the
        host's classes follow them. */
    static void wrapJuceCoreClasses (lua_State* L);
    static void wrapJuceClasses (lua_State* L);

private:
    class SettingsMirror;

    void createState();
    void setGlobals();

    std::unique_ptr<TreskLuaMethodManager> methodManager;
    juce::String lastError;
    juce::ValueTree managerTree;
    TreskPanel& owner;
    TreskLuaHost& host;
    lua_State* luaState = nullptr;
    std::unique_ptr<TreskLuaUtils> utils;
    std::unique_ptr<TreskLuaMultiTimer> multiTimer;
    std::unique_ptr<TreskLuaAudioConverter> audioConverter;
    std::unique_ptr<TreskLuaDebuggerLink> debugger;
    std::unique_ptr<LAudioFormatManager> audioFormatManager;
    std::unique_ptr<TreskNative> native;   // outlives the state
    std::shared_ptr<TreskLuaScriptThreads> scriptThreads;   // the script objects that run them share it

    std::atomic<bool> luaDisabled { false };
    std::unique_ptr<SettingsMirror> settingsMirror;

    JUCE_DECLARE_NON_COPYABLE (TreskLuaManager)
};
