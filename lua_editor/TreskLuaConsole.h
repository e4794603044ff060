#pragma once

#include "foundation/TreskChildWindowContent.h"

class TreskPanel;

/** The script console of a panel. Stand-in: it answers its window type
    and name; the console itself comes later. */
class TreskLuaConsole : public TreskChildWindowContent
{
public:
    explicit TreskLuaConsole (TreskPanel& owner);

    juce::uint8 getType() override { return 0; }
    juce::String getContentName() override { return "LUA Console"; }

private:
    TreskPanel& owner;

    JUCE_DECLARE_NON_COPYABLE (TreskLuaConsole)
};
