#pragma once

#include "../panel/TreskPanelMidiFixture.h"
#include "../lua/TreskLuaTestSupport.h"
#include "TreskWidgetFixture.h"

#include <luabind/luabind.hpp>

#include "panel_editor/TreskComponentSelection.h"

/** Whether the text holds the part. */
inline bool containsText (const std::string& text, const std::string& part) { return text.find (part) != std::string::npos; }

/** A Lua expression and what it gives: its tostring text, or, written as
    "error: <text>", an error whose message holds the text. */
struct TreskLuaCase
{
    const char* expression;
    const char* result;
};

/** A loaded panel over the loopback ports (the base's), reached from real Lua
    through the panel's own state. */
template <class PanelTest>
class TreskScriptBindingsOn : public PanelTest
{
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        lua = this->panel->getLuaManager();
        ASSERT_NE (lua, nullptr);
    }

    std::string eval (const std::string& expression) { return evalLua (*lua, expression); }

    bool run (const std::string& code) { return lua->runCode (code); }

    /** Each case's expression gives its result. */
    void expectCases (std::initializer_list<TreskLuaCase> cases)
    {
        const std::string errorMark = "error: ";

        for (auto& c : cases)
        {
            const auto result = eval (c.expression);
            const std::string expected = c.result;

            if (expected.rfind (errorMark, 0) == 0)
                EXPECT_TRUE (result.rfind (errorMark, 0) == 0 && result.find (expected.substr (errorMark.size())) != std::string::npos)
                    << c.expression << " gave " << result;
            else
                EXPECT_EQ (result, expected) << c.expression;
        }
    }

    /** The object a Lua global holds, or null. */
    template <class T>
    T* global (const char* name)
    {
        const TreskScriptLock::ScopedLockType sl (lua->getLock());
        const luabind::object value = luabind::globals (lua->getLuaState())[name];
        if (luabind::type (value) == LUA_TNIL)
            return nullptr;

        return luabind::object_cast<T*> (value);
    }

    /** Sets a Lua global to an object the program keeps. */
    template <class T>
    void setGlobal (const char* name, T* object)
    {
        const TreskScriptLock::ScopedLockType sl (lua->getLock());
        luabind::globals (lua->getLuaState())[name] = object;
    }

    /** A stored method in real Lua; true when it compiled. */
    bool addScript (const juce::String& name, const juce::String& code)
    {
        auto& methods = lua->getMethodManager();
        methods.addMethod ({}, name, code, {}, juce::Uuid(), false);
        auto* method = methods.getMethod (name);
        return method != nullptr && method->isValid();
    }

    void setValue (TreskModulator& m, double value, int source = changedByGUI)
    {
        m.getProcessor().setValueGeneric ({ value, source }, false, true);
    }

    TreskLuaManager* lua = nullptr;
};

class TreskScriptBindingsTest : public TreskScriptBindingsOn<TreskPanelMidiTest> {};

/** The same over the panel's real widgets, made from saved trees. */
class TreskWidgetBindingsTest : public TreskScriptBindingsOn<TreskWidgetTest> {};

/** Real widgets on the canvas, named, over the loopback ports. */
class TreskWidgetScriptTest : public TreskWidgetBindingsTest
{
protected:
    void SetUp() override
    {
        TreskWidgetBindingsTest::SetUp();
        connectLoopback();
    }

    /** The real widget of the type on the canvas, its modulator named and
        ranging 0 to 127. */
    TreskComponent& named (const juce::Identifier& type, const juce::String& name,
                           std::initializer_list<std::pair<juce::Identifier, juce::var>> saved = {})
    {
        auto& widget = placeOnCanvas (makeWidget (type, saved));
        modulator->setProperty (TreskIds::name, name);
        modulator->setProperty (TreskIds::modulatorMin, 0);
        modulator->setProperty (TreskIds::modulatorMax, 127);
        return widget;
    }

    /** The calls of a stored method that counts them in a global. */
    bool addCounter (const juce::String& method, const juce::String& global)
    {
        return addScript (method, "function " + method + "(w) " + global + " = (" + global + " or 0) + 1 end");
    }

    /** What the user's Delete does to the widget, selected alone. */
    void deleteByUser (TreskComponent& widget)
    {
        editor->getSelection().selectOnly (&widget);
        panel->getCanvas()->deleteSelected();
    }

    /** Runs the code and the events that it sends, from now on. */
    juce::StringArray sentBy (const std::string& code)
    {
        backend->clearSentBlocks();
        EXPECT_TRUE (run (code)) << code << ": " << lua->getLastError();
        return sentEvents();
    }
};
