#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <unordered_map>

class TreskLuaMethodEditor;

/** Orders the nodes of a method tree: by name (natural order, case ignored;
    groups, which have no method name, first) or by size (larger first). */
class TreskLuaMethodComparator
{
public:
    TreskLuaMethodComparator (bool sortByName, TreskLuaMethodEditor& scriptEditor);

    int compareElements (const juce::ValueTree& a, const juce::ValueTree& b);

private:
    juce::int64 sizeOf (const juce::ValueTree& node);

    bool byName;
    TreskLuaMethodEditor& editor;

    // Each method's size is worked out once per sort. A node is known by
    // where its name is stored, which stays put while nothing is written.
    std::unordered_map<const juce::var*, juce::int64> sizes;
};
