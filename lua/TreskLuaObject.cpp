#include "lua/TreskLuaObject.h"

#include <luabind/luabind.hpp>

namespace
{
    bool isUsableName (const juce::String& name)
    {
        return juce::Identifier::isValidIdentifier (name);
    }
}

void TreskLuaObject::removeProperty (const juce::Identifier& name)
{
    auto& tree = getObjectTree();

    if (tree.isValid() && tree.hasProperty (name))
        tree.removeProperty (name, nullptr);
}

int TreskLuaObject::getPropertyInt (const juce::String& name) const       { return (int) getProperty (name); }
double TreskLuaObject::getPropertyDouble (const juce::String& name) const { return (double) getProperty (name); }
const juce::String TreskLuaObject::getPropertyString (const juce::String& name) const { return getProperty (name).toString(); }

void TreskLuaObject::setPropertyColour (const juce::String& name, const juce::Colour& colour)
{
    if (isUsableName (name))
        setProperty (name, colour.toString(), false);
}

void TreskLuaObject::setPropertyDouble (const juce::String& name, double value)
{
    if (isUsableName (name))
        setProperty (name, value, false);
}

void TreskLuaObject::setPropertyInt (const juce::String& name, int value)
{
    if (isUsableName (name))
        setProperty (name, value, false);
}

void TreskLuaObject::setPropertyString (const juce::String& name, const juce::String& value)
{
    if (isUsableName (name))
        setProperty (name, value, false);
}

void TreskLuaObject::wrapForLua (lua_State* L)
{
    using namespace luabind;

    module (L)
    [
        class_<TreskLuaObject> ("TreskLuaObject")
            .def ("getPropertyInt", &TreskLuaObject::getPropertyInt)
            .def ("getPropertyDouble", &TreskLuaObject::getPropertyDouble)
            .def ("getPropertyString", &TreskLuaObject::getPropertyString)
            .def ("setPropertyInt", &TreskLuaObject::setPropertyInt)
            .def ("setPropertyColour", &TreskLuaObject::setPropertyColour)
            .def ("setPropertyDouble", &TreskLuaObject::setPropertyDouble)
            .def ("setPropertyString", &TreskLuaObject::setPropertyString)
            .def ("removeProperty", &TreskLuaObject::removeProperty)
            .def ("setProperty", &TreskLuaObject::setProperty)
            .def ("getProperty", &TreskLuaObject::getProperty)
            .def ("getObjectTree", &TreskLuaObject::getObjectTree)
    ];
}
