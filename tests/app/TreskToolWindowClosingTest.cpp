/*
 * Closes a visible script editor window in five ways, each once with content that refuses and once
 * with content that agrees, and checks that a refusal leaves everything as it was. open() builds a
 * new program window, a dirty panel and the editor window for each run, and must come before
 * anything that reads panel, editorWindow or content. The content counts the close questions it
 * gets; questions() reads that count from the live content, or from questionsAtDelete once the
 * content's onDelete has run. A request to quit the program arrives in quits.
 */
#include "TreskProcessorFixture.h"
#include "TreskToolWindowFixture.h"

#include "app/TreskPanelWindowManager.h"
#include "app/TreskStandaloneWindow.h"
#include "panel/TreskPanel.h"

/** The program's window with one panel "Drums" that has unsaved changes and
    an open script editor window whose content the test makes. */
class TreskToolWindowClosingTest : public TreskProcessorTestBase
{
protected:
    void SetUp() override
    {
        TreskProcessorTestBase::SetUp();
        TRESK_NEEDS_WINDOWS();
        juce::Component::unfocusAllComponents();
        dialogs().answers.clear();
        dialogs().onModal = nullptr;
    }

    void TearDown() override
    {
        // Deletes the window while the members after it still exist: the content's onDelete writes
        // to content and questionsAtDelete, which are declared later and so would be gone first in
        // the destructor.
        window.reset();
        dialogs().answers.clear();
        TreskProcessorTestBase::TearDown();
    }

public:
    static TreskScriptedDialogs& dialogs() { return TreskScriptedDialogs::get(); }

    void open (bool allowClose)
    {
        // A fresh settings store: nothing of the last window comes back.
        juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {})).deleteRecursively();

        TreskStandaloneWindow::Options options;
        options.createProcessor = [] { return makeProcessor(); };
        options.requestQuit = [this] { ++quits; };
        window = std::make_unique<TreskStandaloneWindow> ("TreskX/5.6.34", juce::Colour (0xffd3d3d3), options);
        auto& manager = *window->getProcessor()->getManager();

        juce::ValueTree tree (TreskIds::panel);
        tree.setProperty (TreskIds::name, "Drums", nullptr);
        panel = manager.addPanel (tree);
        panel->setDirty (true);

        windows().setContentFactory ([this, allowClose] (int type)
        {
            auto made = std::make_unique<TreskTestWindowContent> (type);
            made->allowClose = allowClose;
            // Keeps its own raw pointer, because content is shared and may point to a newer object
            // by the time this one is deleted. The count is copied out first, as it dies with the
            // object.
            made->onDelete = [this, raw = made.get()]
            {
                questionsAtDelete = raw->closeQuestions;
                if (content == raw)
                    content = nullptr;
            };
            content = made.get();
            return made;
        });

        editorWindow = windows().getWindow (TreskPanelWindowManager::LuaMethodEditor);
        ASSERT_NE (editorWindow, nullptr);
        editorWindow->setVisible (true);
        // Puts the program window over the editor, so that finding the editor in front later shows
        // that closing has raised it.
        window->toFront (false);
        dialogs().records.clear();
    }

    TreskPanelWindowManager& windows() { return TreskPanelWindowManager::of (*panel); }
    TreskManager& manager() { return *window->getProcessor()->getManager(); }

    std::unique_ptr<TreskStandaloneWindow> window;
    TreskPanel* panel = nullptr;
    TreskChildWindow* editorWindow = nullptr;
    TreskTestWindowContent* content = nullptr;
    int questionsAtDelete = 0;
    int quits = 0;

    /** How often the script editor was asked, also once it is gone. */
    int questions() const { return content != nullptr ? content->closeQuestions : questionsAtDelete; }
};

TEST_F (TreskToolWindowClosingTest, AScriptEditorThatRefusesKeepsEverythingOpen)
{
    // Each way of closing, and whether it went on.
    struct Case
    {
        const char* name;
        std::function<bool (TreskToolWindowClosingTest&)> close;
        bool asksThroughThePanel;   // the window is brought to the front to ask
    };

    const Case cases[] = {
        { "close button", [] (TreskToolWindowClosingTest& t)
          {
              t.editorWindow->getPeer()->handleUserClosingWindow();
              return ! t.windows().isCreated (TreskPanelWindowManager::LuaMethodEditor);
          }, false },
        { "toggle", [] (TreskToolWindowClosingTest& t)
          {
              t.windows().toggle (TreskPanelWindowManager::LuaMethodEditor, false);
              return ! t.windows().isCreated (TreskPanelWindowManager::LuaMethodEditor);
          }, false },
        { "manager", [] (TreskToolWindowClosingTest& t) { return t.manager().canCloseWindow(); }, true },
        { "panel close prompt", [] (TreskToolWindowClosingTest& t)
          {
              t.dialogs().answers = { TreskDialogs::discard };
              return t.panel->canClose (true);
          }, true },
        { "program window", [] (TreskToolWindowClosingTest& t)
          {
              t.window->getPeer()->handleUserClosingWindow();
              return t.quits == 1;
          }, true },
    };

    for (const auto& c : cases)
    {
        for (bool allow : { false, true })
        {
            SCOPED_TRACE (juce::String (c.name) + (allow ? ", agreeing" : ", refusing"));
            open (allow);
            auto* refusing = content;
            // A deep copy: a plain ValueTree would share the live tree's data and change along
            // with it, so the comparison would hold whatever happened.
            const auto entries = windows().getManagerTree().createCopy();
            quits = 0;

            const bool wentOn = c.close (*this);

            EXPECT_EQ (wentOn, allow);
            EXPECT_EQ (questions(), 1);
            const bool askedToSave = dialogs().count ("saveDiscardCancel") > 0;
            // The panel is dirty in all ten runs, yet the save question is expected in one: "panel
            // close prompt" with agreeing content. If the editor refuses, that prompt must not
            // come up at all.
            EXPECT_EQ (askedToSave, allow && juce::String (c.name) == "panel close prompt");

            if (! allow)
            {
                EXPECT_EQ (windows().getWindow (TreskPanelWindowManager::LuaMethodEditor), editorWindow);
                EXPECT_EQ (editorWindow->getContent(), refusing);
                EXPECT_TRUE (editorWindow->isVisible());
                EXPECT_TRUE (windows().getManagerTree().isEquivalentTo (entries));
                EXPECT_EQ (manager().getNumPanels(), 1);
                EXPECT_EQ (quits, 0);
                if (c.asksThroughThePanel)
                {
                    EXPECT_EQ (frontWindow(), editorWindow);
                }
            }
            else if (askedToSave)
            {
                EXPECT_EQ (dialogs().records.back().title, "Save panel (Drums)");
            }

            // Has to happen before the next open(): its assignment builds the new window first and
            // deletes the old one afterwards, so two program windows would exist for a while.
            window.reset();
        }
    }
}
