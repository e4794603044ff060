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

    return editor.getMethodSize (a) > editor.getMethodSize (b) ? -1 : 1;
}
