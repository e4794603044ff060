/*
 * Gives each test a fresh panel and a script editor built on it without a window, plus short ways
 * to add methods, open them, move the caret and read tab titles. The helpers reach the methods
 * through the panel's Lua manager and the tabs through the editor, so they work only between SetUp
 * and TearDown. Text and caret helpers take the code editor that open() returns.
 */
#pragma once

#include "../app/TreskEditorCommandFixture.h"
#include "TreskOutputPane.h"
#include "TreskScriptedLauncher.h"

#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethod.h"
#include "lua/TreskLuaMethodManager.h"
#include "lua_editor/GenericCodeEditorComponent.h"
#include "lua_editor/TreskLuaMethodCodeEditor.h"
#include "lua_editor/TreskLuaMethodEditArea.h"
#include "lua_editor/TreskLuaMethodEditor.h"
#include "lua_editor/TreskLuaMethodEditorTabs.h"
#include "panel_editor/TreskValueTreeEditorItem.h"
#include "panel_editor/TreskValueTreeEditorTree.h"

/** A panel "Drums" of the manager with its script editor, made headless. */
class TreskLuaMethodEditorTest : public TreskEditorCommandTest
{
protected:
    void SetUp() override
    {
        TreskEditorCommandTest::SetUp();
        /* Cleared after the base set-up, so a test counts only the dialogs it caused itself. */
        dialogs().records.clear();
        panel = &addPanel();
        scriptEditor = std::make_unique<TreskLuaMethodEditor> (*panel);
        /* Set back last, so a dirty panel later in a test comes from the test's own steps. */
        panel->setDirty (false);
    }

    void TearDown() override
    {
        /* The editor was built on the panel by reference, so it goes before the base fixture tears
           down. */
        scriptEditor.reset();
        TreskEditorCommandTest::TearDown();
    }

    TreskLuaMethodManager& methods() { return panel->getLuaManager()->getMethodManager(); }

    TreskLuaMethod& add (const juce::String& name, const juce::String& code)
    {
        methods().addMethod ({}, name, code, {}, juce::Uuid::null(), false);
        auto* m = methods().getMethod (name);
        EXPECT_NE (m, nullptr);
        return *m;
    }

    /** Adds the method and opens it in its tab. */
    TreskLuaMethodCodeEditor& open (const juce::String& name, const juce::String& code)
    {
        add (name, code);
        scriptEditor->openMethod (name);
        /* Opening a method selects its tab, so the current editor is the one just opened. */
        auto* codeEditor = scriptEditor->getCurrentEditor();
        EXPECT_NE (codeEditor, nullptr);
        return *codeEditor;
    }

    TreskLuaMethodEditorTabs& tabs() { return scriptEditor->getMethodTabs(); }
    juce::String title (int index) { return tabs().getTabNames()[index]; }

    static juce::String textOf (TreskLuaMethodCodeEditor& codeEditor) { return codeEditor.getDocument().getAllContent(); }

    static void setCaret (TreskLuaMethodCodeEditor& codeEditor, int position)
    {
        /* The false moves the caret without extending a selection. */
        codeEditor.getCodeComponent().moveCaretTo (juce::CodeDocument::Position (codeEditor.getDocument(), position), false);
    }

    static void select (TreskLuaMethodCodeEditor& codeEditor, int start, int end)
    {
        auto& document = codeEditor.getDocument();
        codeEditor.getCodeComponent().selectRegion (juce::CodeDocument::Position (document, start),
                                                    juce::CodeDocument::Position (document, end));
    }

    TreskPanel* panel = nullptr;
    std::unique_ptr<TreskLuaMethodEditor> scriptEditor;
};
