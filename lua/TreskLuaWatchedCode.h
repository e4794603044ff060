#pragma once

struct lua_State;

/** Script code that Lua runs where its hooks are off, which the script run
    watch (TreskLuaRunWatch, TreskLuaScriptThreads) would never reach:
    - the message handler of xpcall when the error is the watch's stop, which
      is mostly raised inside the count hook: a stopped run skips the handlers
      of the calls of xpcall it stands in (disarmHandlers), which would run
      unwatched, and one that loops would hold the thread for good; other
      errors reach the handler as before;
    - finalizers (a __gc metamethod of a userdata, the __finalize method of a
      script class): each runs on a Lua thread of its own, which the hooks
      reach. What it raises is logged, not thrown into the code that happened
      to start the collection.

    Scripts reach a userdata's metatable through getmetatable,
    debug.getmetatable and debug.setmetatable; there they get a view of it
    (an empty table that reads and writes the metatable) whose __gc is kept
    aside for the watched finalizer. debug.setmetatable of a userdata sets a
    copy of the table it is given. */
class TreskLuaWatchedCode
{
public:
    /** Guards getmetatable, debug.getmetatable, debug.setmetatable and the
        class tables of the bindings, and notes xpcall; once the libraries and
        the bindings are open. */
    static void install (lua_State* L);

    /** Before a stop is raised on L: the calls of xpcall on its stack give
        the error back without their message handlers. */
    static void disarmHandlers (lua_State* L);

private:
    static int passError (lua_State* L);
    static int guardedGetMetatable (lua_State* L);
    static int guardedDebugGetMetatable (lua_State* L);
    static int guardedDebugSetMetatable (lua_State* L);
    static int viewIndex (lua_State* L);
    static int viewNewIndex (lua_State* L);
    static int finalizer (lua_State* L);
    static int classNewIndex (lua_State* L);
    static int watchedFinalize (lua_State* L);

    /** The getmetatable of the base library (hiding: a metatable's
        __metatable is given in its place) or of the debug library, with a
        view for a userdata's metatable. */
    static int pushMetatable (lua_State* L, bool hiding);

    /** Pushes the view of the metatable at the index. */
    static void pushView (lua_State* L, int metatable);

    /** Calls the function at the index with the value at the other on a new
        Lua thread; logs what it raises. */
    static void runWatched (lua_State* L, int function, int argument, const char* what);
};
