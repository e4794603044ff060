#pragma once

#include <juce_core/juce_core.h>
#include <luabind/object.hpp>

class TreskLuaObjectWrapper;
struct lua_State;

/** A byte array that scripts build and edit themselves. Reads and writes by
    position outside the block are logged at LUA ERR and change nothing;
    sizes, counts and offsets outside what the operations allow are Lua
    errors, and leave both blocks as they were. */
class TreskLuaMemoryBlock
{
public:
    TreskLuaMemoryBlock() = default;

    /** size zero bytes (zeroed whatever the flag: no script sees stale memory). */
    TreskLuaMemoryBlock (double size, bool zero);

    /** The bytes of a Lua table; an empty block for any other value. */
    explicit TreskLuaMemoryBlock (const luabind::object& table);

    int getByte (double position) const;
    void setByte (double position, double value);

    void appendByte (double value);
    void appendTable (const luabind::object& table);
    void appendWrapper (const TreskLuaObjectWrapper& wrapper);

    /** count bytes from start; zeros past the end. */
    TreskLuaMemoryBlock getRange (double start, double count) const;

    const juce::String toHexString (double groupSize) const;

    /** The bytes as UTF-8 up to the first zero byte. */
    const juce::String toString() const;
    const juce::String toSafeString() const;

    double getSize() const { return (double) data.getSize(); }
    void loadFromHexString (const juce::String& hex);

    void copyFrom (const TreskLuaMemoryBlock& source, double offset, double count);
    void copyTo (TreskLuaMemoryBlock& destination, double offset, double count) const;
    void insert (const TreskLuaMemoryBlock& source, double count, double position);
    void removeSection (double start, double count);

    const juce::MemoryBlock& getData() const noexcept { return data; }

    static void wrapForLua (lua_State* L);

private:
    juce::MemoryBlock data;
};
