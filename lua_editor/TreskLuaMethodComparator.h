#pragma once

#include <juce_data_structures/juce_data_structures.h>

class TreskLuaMethodEditor;

/** Orders the nodes of a method tree: by name (natural order, case ignored;
    groups, which have no method name, first) or by size (larger first). */
class TreskLuaMethodComparator
{
public:
    TreskLuaMethodComparator (bool sortByName, TreskLuaMethodEditor& scriptEditor);

    int compareElements (const juce::ValueTree& a, const juce::ValueTree& b);

private:
    bool byName;
    TreskLuaMethodEditor& editor;
};
