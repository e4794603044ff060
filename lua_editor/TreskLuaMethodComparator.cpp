/*
 * Answers sort comparisons between two nodes of a method tree, by natural name order or by size,
 * and remembers method sizes so that the editor need not measure them again.
 */
#include "lua_editor/TreskLuaMethodComparator.h"

#include "foundation/TreskIds.h"
#include "lua_editor/TreskLuaMethodEditor.h"

TreskLuaMethodComparator::TreskLuaMethodComparator (bool sortByName, TreskLuaMethodEditor& scriptEditor)
    : byName (sortByName), editor (scriptEditor)
{
}

int TreskLuaMethodComparator::compareElements (const juce::ValueTree& a, const juce::ValueTree& b)
{
    if (byName)
        return a.getProperty (TreskIds::luaMethodName).toString().compareNatural (
            b.getProperty (TreskIds::luaMethodName).toString(), false);

    return sizeOf (a) > sizeOf (b) ? -1 : 1;
}

juce::int64 TreskLuaMethodComparator::sizeOf (const juce::ValueTree& node)
{
    // A key is taken from a method node with a stored name; other nodes, such as groups, are
    // measured anew on each call.
    const auto* key = node.hasType (TreskIds::luaMethod) ? node.getPropertyPointer (TreskIds::luaMethodName) : nullptr;
    if (key == nullptr)
        return editor.getMethodSize (node);

    const auto known = sizes.find (key);
    if (known != sizes.end())
        return known->second;

    const auto size = editor.getMethodSize (node);
    sizes.emplace (key, size);
    return size;
}
