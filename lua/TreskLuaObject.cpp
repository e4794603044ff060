#include "lua/TreskLuaObject.h"

void TreskLuaObject::removeProperty (const juce::Identifier& name)
{
    getObjectTree().removeProperty (name, nullptr);
}

int TreskLuaObject::getPropertyInt (const juce::Identifier& name) const       { return (int) getProperty (name); }
double TreskLuaObject::getPropertyDouble (const juce::Identifier& name) const { return (double) getProperty (name); }
juce::String TreskLuaObject::getPropertyString (const juce::Identifier& name) const { return getProperty (name).toString(); }

void TreskLuaObject::setPropertyColour (const juce::Identifier& name, const juce::Colour& colour)
{
    setProperty (name, colour.toString(), false);
}

void TreskLuaObject::setPropertyDouble (const juce::Identifier& name, double value)              { setProperty (name, value, false); }
void TreskLuaObject::setPropertyInt (const juce::Identifier& name, int value)                    { setProperty (name, value, false); }
void TreskLuaObject::setPropertyString (const juce::Identifier& name, const juce::String& value) { setProperty (name, value, false); }
