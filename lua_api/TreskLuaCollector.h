#pragma once

#include <cstddef>

struct lua_State;

/** Lua's collector sees only the bytes of its own heap: a script object that
    holds an image of megabytes counts as the few bytes of its handle, so a
    loop that drops such objects would grow without a collection. Bindings
    that make framework memory for a script object tell the collector about
    it here, and it steps as if those bytes were Lua's own.

    Nothing is counted back when the object goes: pixel data and blocks are
    shared between objects, so what one holds is not known when it is
    collected. The collector is paced by what is made, which bounds what
    dropped objects hold; what live objects hold is the script's, as its
    tables are, each piece held to the byte limit of TreskLuaLimits. */
namespace TreskLuaCollector
{
    /** Bytes made since the last step below which no step is taken. */
    constexpr size_t stepBytes = 64 * 1024;

    /** Tells the collector of L that a script object of it now holds that
        many bytes outside the Lua heap: once such bytes add up to
        stepBytes, the collector takes a step of that size (which may end a
        cycle and collect dropped objects, running their finalizers). Call
        only where the state may collect (a bound function, with the objects
        it still needs on the stack). */
    void made (lua_State* L, double bytes);

    /** The bytes an image of that size and format holds (as the framework
        lays out its lines). */
    double imageBytes (int width, int height, bool singleChannel, bool hasAlpha) noexcept;
}
