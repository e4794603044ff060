#pragma once

#include <juce_core/juce_core.h>
#include <luabind/object.hpp>

/** What a script gets for the address of a block's bytes: a handle that
    keeps the block's Lua object alive and reads its address and size only
    when used, so a block that grew or shrank meanwhile is never read past its
    end. Scripts cannot make one; functions that take a data pointer take this
    handle (or nil). */
class LMemoryBlockData
{
public:
    LMemoryBlockData (const luabind::object& owner, juce::MemoryBlock& block)
        : ownerObject (owner), target (&block) {}

    /** The block's own Lua object, referenced through the main state. */
    const luabind::object& getOwner() const noexcept { return ownerObject; }

    void* getAddress() const noexcept { return target->getData(); }
    size_t getSize() const noexcept  { return target->getSize(); }

    /** The address for a function that uses numBytes bytes from it: null for
        a nil handle or no bytes; a Lua error "<where>: size out of range (n)"
        when the count is negative or above the block's size. */
    static void* addressFor (const LMemoryBlockData* handle, double numBytes, const char* where);

    static void wrapForLua (lua_State* L);

private:
    luabind::object ownerObject;   // keeps the block alive
    juce::MemoryBlock* target;
};
