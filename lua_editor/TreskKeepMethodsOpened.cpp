/*
 * Hands out one program-wide value by reference, creating its holder on demand.
 */
#include "lua_editor/TreskKeepMethodsOpened.h"

JUCE_IMPLEMENT_SINGLETON (TreskKeepMethodsOpened)

TreskKeepMethodsOpened::~TreskKeepMethodsOpened()
{
    clearSingletonInstance();
}

juce::Value& TreskKeepMethodsOpened::getValue()
{
    return getInstance()->value;
}
