/*
 * Puts C functions between scripts and the places where they could hand Lua a finalizer, and
 * changes the stack of a run that is about to be stopped. install swaps the entry points for
 * closures that keep the function they replace as upvalue 1 and call it for the cases they do not
 * handle. A __gc set through a view or debug.setmetatable waits under gcKey in the metatable until
 * finalizer fetches it, while a script class's __finalize is wrapped as it is stored. Both end in
 * runWatched. disarmHandlers needs the xpcall that install put in the registry.
 */
#include "lua/TreskLuaWatchedCode.h"

extern "C"
{
#include <lua.h>
#include <lauxlib.h>
}

#include <luabind/detail/class_registry.hpp>

#include "foundation/TreskLog.h"

#include <cstring>

namespace
{
    // Registry keys: the base library's xpcall; in a metatable, its view and
    // the __gc a script gave it.
    char xpcallKey;
    // The address serves as the key, as a light userdata, so no string key that a script sets can
    // collide with it.
    char viewKey;
    char gcKey;

    /** Replaces the function at the table's field by a closure of the guard
        over the function it held. */
    void guard (lua_State* L, int table, const char* name, lua_CFunction guardFunction)
    {
        lua_getfield (L, table, name);

        // A field without a function stays untouched, so a guard never has a nil to call as its
        // upvalue.
        if (! lua_isfunction (L, -1))
        {
            lua_pop (L, 1);
            return;
        }

        // The old function leaves the stack and becomes upvalue 1 of the guard, which is where
        // each guard looks for it.
        lua_pushcclosure (L, guardFunction, 1);
        lua_setfield (L, table, name);
    }

    bool isLuaFunction (lua_State* L, int index)
    {
        return lua_isfunction (L, index) && ! lua_iscfunction (L, index);
    }

    bool isText (lua_State* L, int index, const char* text)
    {
        return lua_type (L, index) == LUA_TSTRING && std::strcmp (lua_tostring (L, index), text) == 0;
    }

    /** The index that stays valid while the stack grows. */
    int absolute (lua_State* L, int index)
    {
        // With three values on the stack, -1 becomes 3. Positive indexes and pseudo-indexes (the
        // registry, the globals, upvalues) do not move and pass unchanged.
        return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop (L) + index + 1 : index;
    }

    /** A metatable's own field, past any metatable it has. */
    void rawGetField (lua_State* L, int table, const char* name)
    {
        table = absolute (L, table);
        lua_pushstring (L, name);
        lua_rawget (L, table);
    }

    /** Sets the table's own field to the value on top, which it pops. */
    void rawSetField (lua_State* L, int table, const char* name)
    {
        table = absolute (L, table);
        lua_pushstring (L, name);
        lua_insert (L, -2);
        lua_rawset (L, table);
    }
}

//==============================================================================
void TreskLuaWatchedCode::install (lua_State* L)
{
    // The function itself is noted, so frames are still recognised after a script has put
    // something else in the global xpcall.
    lua_getglobal (L, "xpcall");
    lua_pushlightuserdata (L, &xpcallKey);
    lua_insert (L, -2);
    lua_rawset (L, LUA_REGISTRYINDEX);

    guard (L, LUA_GLOBALSINDEX, "getmetatable", &guardedGetMetatable);

    lua_getglobal (L, "debug");
    if (lua_istable (L, -1))
    {
        const int debug = lua_gettop (L);
        guard (L, debug, "getmetatable", &guardedDebugGetMetatable);
        guard (L, debug, "setmetatable", &guardedDebugSetMetatable);
    }
    lua_pop (L, 1);

    // The tables of the bound and the script classes take their methods
    // through __newindex, __finalize among them.
    if (auto* registry = luabind::detail::class_registry::get_registry (L))
    {
        // Both numbers are registry references, hence lua_rawgeti on the registry.
        for (const int reference : { registry->cpp_class(), registry->lua_class() })
        {
            lua_rawgeti (L, LUA_REGISTRYINDEX, reference);

            if (lua_istable (L, -1))
                guard (L, lua_gettop (L), "__newindex", &classNewIndex);

            lua_pop (L, 1);
        }
    }
}

//==============================================================================
int TreskLuaWatchedCode::passError (lua_State* L)
{
    lua_settop (L, 1);
    return 1;
}

// Changes only the frames of L's own stack and leaves that stack at its old height. Where no
// xpcall was noted it does nothing.
void TreskLuaWatchedCode::disarmHandlers (lua_State* L)
{
    lua_pushlightuserdata (L, &xpcallKey);
    lua_rawget (L, LUA_REGISTRYINDEX);
    const int xpcall = lua_gettop (L);

    if (lua_isfunction (L, xpcall))
    {
        lua_Debug record;

        // xpcall keeps its message handler in the first slot of its frame,
        // where the error reads it from.
        for (int level = 0; lua_getstack (L, level, &record) != 0; ++level)
        {
            // On success this pushes the function running at that level, which is compared and
            // popped before the next step.
            if (lua_getinfo (L, "f", &record) == 0)
                continue;

            const bool isXpcall = lua_rawequal (L, -1, xpcall) != 0;
            lua_pop (L, 1);

            if (isXpcall)
            {
                // Each xpcall in the stack is changed, not just the innermost. passError returns
                // the error value alone, so the script's xpcall still gives false and the error.
                lua_pushcfunction (L, &passError);
                if (lua_setlocal (L, &record, 1) == nullptr)
                    lua_pop (L, 1);
            }
        }
    }

    lua_settop (L, xpcall - 1);
}

//==============================================================================
void TreskLuaWatchedCode::pushView (lua_State* L, int metatable)
{
    // The view is cached in the metatable, so asking twice gives the same table and scripts can
    // compare the results. The index must be absolute or a pseudo-index, as values are pushed
    // before it is used.
    lua_pushlightuserdata (L, &viewKey);
    lua_rawget (L, metatable);

    if (lua_istable (L, -1))
        return;

    lua_pop (L, 1);

    // The view has to stay empty: Lua consults __index and __newindex only for keys that a table
    // lacks.
    lua_newtable (L);                      // the view
    lua_createtable (L, 0, 3);             // its metatable
    lua_pushvalue (L, metatable);
    lua_pushcclosure (L, &viewIndex, 1);
    rawSetField (L, -2, "__index");
    lua_pushvalue (L, metatable);
    lua_pushcclosure (L, &viewNewIndex, 1);
    rawSetField (L, -2, "__newindex");
    // With __metatable false, getmetatable of the view gives false and the base library's
    // setmetatable refuses it.
    lua_pushboolean (L, 0);
    rawSetField (L, -2, "__metatable");
    lua_setmetatable (L, -2);

    lua_pushlightuserdata (L, &viewKey);
    lua_pushvalue (L, -2);
    lua_rawset (L, metatable);
}

// Reads of __gc are answered so that finalizer never shows; the rest is a raw read of the
// metatable.
int TreskLuaWatchedCode::viewIndex (lua_State* L)
{
    const int metatable = lua_upvalueindex (1);

    if (isText (L, 2, "__gc"))
    {
        lua_pushlightuserdata (L, &gcKey);
        lua_rawget (L, metatable);

        if (! lua_isnil (L, -1))
            return 1;

        lua_pop (L, 1);
        rawGetField (L, metatable, "__gc");   // as the library that made the metatable set it

        // This is reached when a script set __gc to nil through the view: gcKey is empty but
        // finalizer is still installed, so the script reads back nil.
        if (lua_tocfunction (L, -1) == &finalizer)
            lua_pushnil (L);

        return 1;
    }

    lua_pushvalue (L, 2);
    lua_rawget (L, metatable);
    return 1;
}

// A __gc goes under gcKey and finalizer takes its place. Other keys are written raw, so the
// metatable's own metamethods are not triggered.
int TreskLuaWatchedCode::viewNewIndex (lua_State* L)
{
    const int metatable = lua_upvalueindex (1);
    lua_settop (L, 3);

    if (isText (L, 2, "__gc"))
    {
        lua_pushlightuserdata (L, &gcKey);
        lua_pushvalue (L, 3);
        lua_rawset (L, metatable);

        lua_pushcfunction (L, &finalizer);
        rawSetField (L, metatable, "__gc");
        return 0;
    }

    lua_pushvalue (L, 2);
    lua_pushvalue (L, 3);
    lua_rawset (L, metatable);
    return 0;
}

int TreskLuaWatchedCode::pushMetatable (lua_State* L, bool hiding)
{
    luaL_checkany (L, 1);

    // Other types, and a userdata without a metatable, go to the original function with the
    // arguments as they came: one argument makes a stack of two after the insert, so the call
    // passes 2 - 1 = 1.
    if (lua_type (L, 1) != LUA_TUSERDATA || ! lua_getmetatable (L, 1))
    {
        lua_pushvalue (L, lua_upvalueindex (1));
        lua_insert (L, 1);
        lua_call (L, lua_gettop (L) - 1, 1);
        return 1;
    }

    const int metatable = lua_gettop (L);

    if (hiding)
    {
        // A __metatable field wins over the view, as in the base library; debug.getmetatable skips
        // this step.
        rawGetField (L, metatable, "__metatable");   // a metatable that hides itself

        if (! lua_isnil (L, -1))
            return 1;

        lua_pop (L, 1);
    }

    pushView (L, metatable);
    return 1;
}

int TreskLuaWatchedCode::guardedGetMetatable (lua_State* L)      { return pushMetatable (L, true); }
int TreskLuaWatchedCode::guardedDebugGetMetatable (lua_State* L) { return pushMetatable (L, false); }

int TreskLuaWatchedCode::guardedDebugSetMetatable (lua_State* L)
{
    // Checked before lua_settop, which would turn a missing second argument into nil and so remove
    // the metatable instead of raising the error.
    const int type = lua_type (L, 2);
    luaL_argcheck (L, type == LUA_TNIL || type == LUA_TTABLE, 2, "nil or table expected");
    lua_settop (L, 2);

    if (lua_type (L, 1) == LUA_TUSERDATA && type == LUA_TTABLE)
    {
        // A copy, whose __gc goes aside.
        lua_newtable (L);
        const int copy = lua_gettop (L);

        // The key and value are pushed again for the raw set, which pops that pair. The loop then
        // pops the value and leaves the key that lua_next needs.
        for (lua_pushnil (L); lua_next (L, 2) != 0; lua_pop (L, 1))
        {
            lua_pushvalue (L, -2);
            lua_pushvalue (L, -2);
            lua_rawset (L, copy);
        }

        // Since this works on the copy, the script's table keeps its own __gc, and later changes
        // to that table do not reach the userdata.
        rawGetField (L, copy, "__gc");
        if (! lua_isnil (L, -1))
        {
            lua_pushlightuserdata (L, &gcKey);
            lua_insert (L, -2);
            lua_rawset (L, copy);
            lua_pushcfunction (L, &finalizer);
            rawSetField (L, copy, "__gc");
        }
        else
        {
            lua_pop (L, 1);
        }

        lua_replace (L, 2);
    }

    lua_pushvalue (L, lua_upvalueindex (1));
    lua_insert (L, 1);
    lua_call (L, 2, LUA_MULTRET);
    return lua_gettop (L);
}

//==============================================================================
int TreskLuaWatchedCode::finalizer (lua_State* L)
{
    // Lua calls this with the userdata being collected. The script's function is found through the
    // metatable, so one C function serves all of them; a gcKey value that is no function is
    // ignored.
    if (lua_type (L, 1) != LUA_TUSERDATA || ! lua_getmetatable (L, 1))
        return 0;

    lua_pushlightuserdata (L, &gcKey);
    lua_rawget (L, -2);

    if (lua_isfunction (L, -1))
        runWatched (L, lua_gettop (L), 1, "__gc");

    return 0;
}

// Stands in for the __newindex of the class tables. Only a Lua function under __finalize is
// exchanged; since watchedFinalize is a C function, a method already wrapped is not wrapped again
// when it is assigned to another class.
int TreskLuaWatchedCode::classNewIndex (lua_State* L)
{
    lua_settop (L, 3);

    if (isText (L, 2, "__finalize") && isLuaFunction (L, 3))
    {
        lua_pushcclosure (L, &watchedFinalize, 1);
    }

    lua_pushvalue (L, lua_upvalueindex (1));
    lua_insert (L, 1);
    lua_call (L, 3, 0);
    return 0;
}

// Upvalue 1 is the script's method. Arguments beyond the object are dropped, which puts the method
// at index 2.
int TreskLuaWatchedCode::watchedFinalize (lua_State* L)
{
    lua_settop (L, 1);
    lua_pushvalue (L, lua_upvalueindex (1));
    runWatched (L, 2, 1, "__finalize");
    return 0;
}

void TreskLuaWatchedCode::runWatched (lua_State* L, int function, int argument, const char* what)
{
    // A new Lua thread takes the hooks of the one it is made on, and runs
    // with them on even where that one has them off.
    auto* thread = lua_newthread (L);
    // lua_xmove takes both values off L, so only the thread is left there; that stack slot keeps
    // it from being collected while it runs.
    lua_pushvalue (L, function);
    lua_pushvalue (L, argument);
    lua_xmove (L, thread, 2);

    const int status = lua_resume (thread, 1);

    // A function that yields is not reported as failed, but nothing resumes it: the thread is
    // dropped and the rest of the function does not run.
    if (status != 0 && status != LUA_YIELD)
    {
        size_t length = 0;
        // The text belongs to the thread's stack, so it is copied into the log line before the
        // thread is popped. It is null for an error value that is neither a string nor a number,
        // such as a table.
        const char* text = lua_tolstring (thread, -1, &length);
        TreskLog::log (juce::String ("TreskLuaWatchedCode: the ") + what + " method of a collected object failed: "
                           + (text != nullptr ? juce::String::fromUTF8 (text, (int) length) : juce::String ("(no message)")),
                       TreskLog::LuaError);
    }

    lua_pop (L, 1);
}
