#pragma once

// Framework values that bound functions give to scripts. Pushed as they are,
// a MemoryBlock, BigInteger or SparseSet<int> would reach scripts as the
// member-less "J" classes; through these they arrive as the script classes.

#include "lua_api/LBigInteger.h"
#include "lua_api/LMemoryBlock.h"
#include "lua_api/LSparseSet.h"

namespace TreskLuaValues
{
    inline LMemoryBlock forLua (juce::MemoryBlock block)        { return LMemoryBlock (std::move (block)); }
    inline LBigInteger forLua (juce::BigInteger value)          { return LBigInteger (std::move (value)); }
    inline LSparseSet forLua (const juce::SparseSet<int>& set)  { return LSparseSet (set); }
}
