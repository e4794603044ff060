#pragma once

#include "TreskEditorFixture.h"

#include "panel/TreskPanelUndoManager.h"

namespace juce
{
    /** Text arrays read in test failures. */
    inline void PrintTo (const StringArray& texts, std::ostream* os)
    {
        *os << "{ \"" << texts.joinIntoString ("\", \"") << "\" }";
    }
}

/** A main editor on a clock of the test's own, panels opened through the
    manager, and commands invoked through the command manager. */
class TreskEditorCommandTest : public TreskEditorTest
{
protected:
    void SetUp() override
    {
        TreskEditorTest::SetUp();
        dialogs().answers.clear();
        dialogs().onModal = nullptr;
    }

    void TearDown() override
    {
        editor.reset();
        dialogs().answers.clear();
        dialogs().onModal = nullptr;
        TreskEditorTest::TearDown();
    }

    static TreskScriptedDialogs& dialogs() { return TreskScriptedDialogs::get(); }

    juce::ApplicationCommandManager& commands() { return manager().getCommandManager(); }

    /** The editor, made from the settings as they are now. */
    TreskEditor& mainEditor()
    {
        if (editor == nullptr)
        {
            editor = makeEditor();
            editor->clock = [this] { return now; };
            editor->requestQuit = [this] { ++quits; };
        }
        return *editor;
    }

    /** Invokes a command through the command manager, well after the last. */
    bool invoke (juce::CommandID id, juce::int64 after = 100)
    {
        mainEditor();
        now += after;
        return commands().invokeDirectly (id, false);
    }

    juce::ApplicationCommandInfo info (juce::CommandID id)
    {
        juce::ApplicationCommandInfo result (id);
        mainEditor().getCommandInfo (id, result);
        return result;
    }

    static bool isActive (const juce::ApplicationCommandInfo& i)
    {
        return (i.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
    }

    static bool isTicked (const juce::ApplicationCommandInfo& i)
    {
        return (i.flags & juce::ApplicationCommandInfo::isTicked) != 0;
    }

    /** A panel opened through the manager, the active document, saved in the
        file when one is given. */
    TreskPanel& addPanel (const juce::String& name = "Drums", const juce::File& file = {})
    {
        juce::ValueTree tree (TreskIds::panel);
        tree.setProperty (TreskIds::name, name, nullptr);
        if (file != juce::File())
            tree.setProperty (TreskIds::panelFilePath, file.getFullPathName(), nullptr);

        auto* added = manager().addPanel (tree);
        EXPECT_NE (added, nullptr);
        EXPECT_EQ (manager().getActivePanel(), added);

        // The file exists, so saving writes it without asking.
        if (file != juce::File())
        {
            EXPECT_TRUE (TreskPanel::savePanelXml (file, added, false).isEmpty());
        }

        return *added;
    }

    std::unique_ptr<TreskEditor> editor;
    juce::int64 now = 1000000;
    int quits = 0;
};
