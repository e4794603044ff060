#include "lua/TreskLuaMethod.h"

#include "foundation/TreskIds.h"

TreskLuaMethod::TreskLuaMethod (const juce::String& name)
    : methodTree (TreskIds::luaMethod)
{
    methodTree.setProperty (TreskIds::luaMethodName, name, nullptr);
    methodTree.setProperty (TreskIds::luaMethodValid, false, nullptr);
}

TreskLuaMethod::~TreskLuaMethod()
{
    masterReference.clear();
}

juce::String TreskLuaMethod::getName() const
{
    return methodTree.getProperty (TreskIds::luaMethodName).toString();
}

void TreskLuaMethod::setValid (bool isValid)
{
    valid.store (isValid);
    methodTree.setProperty (TreskIds::luaMethodValid, isValid, nullptr);
}
