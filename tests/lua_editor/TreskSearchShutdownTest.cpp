// A program of its own: the framework is started and ended inside the test,
// so what the searches leave behind must be gone when it ends.
#include "../app/TreskProcessorFixture.h"
#include "TreskScriptedClipboard.h"
#include "TreskScriptedLauncher.h"
#include "TreskScriptedSeams.h"

#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"
#include "lua_editor/TreskKeepMethodsOpened.h"
#include "lua_editor/TreskLuaMethodCodeEditor.h"
#include "lua_editor/TreskLuaMethodEditArea.h"
#include "lua_editor/TreskLuaMethodEditor.h"
#include "lua_editor/TreskLuaMethodFind.h"
#include "lua_editor/TreskTextEditor.h"
#include "panel/TreskPanel.h"

using TreskSearchShutdownTest = TreskProcessorTestBase;

// Runs a search, a replace and a pane search with a whole editor open, then takes things down in
// two steps, because the keep option may outlive the editor but not the framework.
TEST_F (TreskSearchShutdownTest, TheKeepOptionGoesWithTheFramework)
{
    {
        // The outer block is the framework's lifetime. The inner one must end first, since the
        // panel and editor are components and need the framework while they are destroyed.
        juce::ScopedJuceInitialiser_GUI framework;
        {
            auto processor = makeProcessor();
            auto panel = std::make_unique<TreskPanel> (*processor->getManager(), "Drums");
            auto editor = std::make_unique<TreskLuaMethodEditor> (*panel);

            auto& methods = panel->getLuaManager()->getMethodManager();
            methods.addMethod ({}, "a", "local needle = 1", {}, juce::Uuid::null(), false);
            methods.addMethod ({}, "b", "b = 2", {}, juce::Uuid::null(), false);
            editor->openMethod ("a");

            auto* codeEditor = editor->getCurrentEditor();
            ASSERT_NE (codeEditor, nullptr);
            codeEditor->showFindPanel (true);
            codeEditor->searchInAllMethods ("needle");
            codeEditor->replaceAllMatches ("needle", "pin", true);

            auto* pane = dynamic_cast<TreskLuaMethodFind*> (editor->getEditArea().getLowerTabs().getTabContentComponent (1));
            ASSERT_NE (pane, nullptr);
            // A synchronous notification runs the toggle's listeners before the search below
            // starts.
            pane->keepToggle.setToggleState (false, juce::sendNotificationSync);
            // The replace above turned "needle" into "pin", so this is the word that method a now
            // contains.
            pane->findField.setText ("pin", false);
            pane->searchInAllMethods();
            EXPECT_TRUE (editor->getEditArea().getOutput().getText().contains ("Method: a"));

            // Users go before what they were built on: the editor holds on to the panel, the panel
            // to the processor's manager.
            editor.reset();
            panel.reset();
            processor.reset();
        }

        EXPECT_NE (TreskKeepMethodsOpened::getInstanceWithoutCreating(), nullptr);
    }

    EXPECT_EQ (TreskKeepMethodsOpened::getInstanceWithoutCreating(), nullptr);
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Lives until the tests have run, as the return value is computed before locals are destroyed.
    const TreskScriptedSeams seams;
    return RUN_ALL_TESTS();
}
