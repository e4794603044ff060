#pragma once

#include "TreskLuaTestSupport.h"
#include "TreskScriptedDialogs.h"

#include "lua/TreskLuaMethod.h"
#include "lua/TreskLuaMethodManager.h"

/** A panel with a file, so that its "lua" folder exists, and its methods. */
class TreskLuaMethodTest : public TreskPanelTest
{
protected:
    void SetUp() override
    {
        TreskPanelTest::SetUp();
        panel = &makePanel();
        panel->setProperty (TreskIds::panelFilePath, home.getChildFile ("p.panel").getFullPathName());
        luaFolder = home.getChildFile ("p").getChildFile ("lua");
        luaFolder.createDirectory();
    }

    TreskLuaManager& lua() { return *panel->getLuaManager(); }
    TreskLuaMethodManager& methods() { return lua().getMethodManager(); }

    /** A new top-level method; the last one added. */
    TreskLuaMethod& add (const juce::String& name, const juce::String& code = {}, const juce::String& linked = {})
    {
        methods().addMethod ({}, name, code, linked, juce::Uuid(), false);
        return *methods().getMethodByIndex (methods().getNumMethods() - 1);
    }

    std::string eval (const std::string& expression) { return evalLua (lua(), expression); }

    /** Lets the log deliver what is pending. */
    static void drainLog() { pumpUntil ([] { return false; }, 50); }

    TreskPanel* panel = nullptr;
    juce::File luaFolder;
};
