#pragma once

#include "TreskLuaMethodEditorFixture.h"

#include "lua_editor/TreskLuaConsole.h"

#include <luabind/luabind.hpp>

/** A panel "Drums" of the manager with its script editor (whose "Console"
    tab holds one console) and consoles made on their own. */
class TreskLuaConsoleTest : public TreskLuaMethodEditorTest
{
protected:
    void TearDown() override
    {
        consoles.clear();
        TreskLuaMethodEditorTest::TearDown();
    }

    /** A console of the panel (the fixture's panel when none is named). */
    TreskLuaConsole& makeConsole (TreskPanel* of = nullptr)
    {
        consoles.push_back (std::make_unique<TreskLuaConsole> (of != nullptr ? *of : *panel));
        return *consoles.back();
    }

    static juce::String outputOf (TreskLuaConsole& console) { return console.getOutputDocument().getAllContent(); }
    static juce::String inputOf (TreskLuaConsole& console) { return console.getInputDocument().getAllContent(); }

    static void type (TreskLuaConsole& console, const juce::String& text)
    {
        console.getInputDocument().replaceAllContent (text);
    }

    /** A key typed into the console's input editor; true when handled. */
    static bool press (TreskLuaConsole& console, int keyCode, juce::ModifierKeys modifiers = {})
    {
        return console.keyPressed (juce::KeyPress (keyCode, modifiers, 0), &console.getInputEditor());
    }

    static bool controlPress (TreskLuaConsole& console, int keyCode)
    {
        return press (console, keyCode, juce::ModifierKeys::ctrlModifier);
    }

    /** The panel's Lua global as text ("nil" when unset), read under the lock. */
    juce::String global (const char* name, TreskPanel* of = nullptr)
    {
        auto& lua = *(of != nullptr ? of : panel)->getLuaManager();
        const TreskScriptLock::ScopedLockType sl (lua.getLock());
        auto* L = lua.getLuaState();
        lua_getfield (L, LUA_GLOBALSINDEX, name);
        const char* text = lua_isnil (L, -1) ? "nil" : lua_tostring (L, -1);
        const juce::String result = juce::String::fromUTF8 (text != nullptr ? text : "?");
        lua_pop (L, 1);
        return result;
    }

    /** Logs the marker at LUA and waits until the console shows it. */
    static bool waitForLogLine (TreskLuaConsole& console, const juce::String& marker)
    {
        TreskLog::log (marker, TreskLog::Lua);
        return pumpUntil ([&] { return outputOf (console).contains (marker); });
    }

    std::vector<std::unique_ptr<TreskLuaConsole>> consoles;
};
