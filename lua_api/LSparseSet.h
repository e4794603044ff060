#pragma once

#include <juce_core/juce_core.h>

struct lua_State;

/** The framework's set of integer ranges as scripts see it ("SparseSet"),
    with get (index) added and no data of its own. */
class LSparseSet : public juce::SparseSet<int>
{
public:
    LSparseSet() = default;
    LSparseSet (const juce::SparseSet<int>& other) : juce::SparseSet<int> (other) {}

    /** The index-th smallest value (from 0); 0 when there is none. */
    int get (double index) const;

    /** Registers "JSparseSet" and "SparseSet". */
    static void wrapForLua (lua_State* L);
};
