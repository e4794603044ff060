/*
 * Drives a panel's Lua callbacks by performing the real operation (saving to XML, collecting and
 * restoring custom data, triggering a snapshot) and then reading the globals the scripts left
 * behind. SetUp installs the five methods and links them to the panel's callback properties, so a
 * test starts with its hooks in place. Results come back through the Lua manager of the panel
 * being asked, which lets a reopened panel be checked apart from the one that was saved. The tests
 * close with expectNoScriptFailure, because a callback that stopped halfway could still have set
 * some of its globals.
 */
#include "TreskPanelMidiFixture.h"

#include "../lua/TreskLuaTestSupport.h"
#include "modulators/TreskPanelMIDISnapshot.h"

namespace
{
    /** Panel script methods in real Lua that note what they were handed in
        globals, and count their runs. */
    class TreskPanelScriptCallbacksTest : public TreskPanelMidiTest
    {
    protected:
        void SetUp() override
        {
            TreskPanelMidiTest::SetUp();
            panel->setProperty (TreskIds::panelMidiOutputDevice, "Loop A");
            panel->setProperty (TreskIds::panelMidiOutputChannelDevice, 1);
            panel->getMidiSnapshot().setDelay (0);
            adoptEditor (*panel);

            // An unset Lua global is nil, so "or 0" makes the first run store 1, while a callback
            // that never ran leaves nil and fails the comparison with "1".
            script ("onSaved", TreskIds::luaPanelSaved,
                    "function onSaved(kind, file) savedRuns = (savedRuns or 0) + 1; savedKind = kind; "
                    "savedPath = file:getFullPathName(); savedName = file:getFileName() end");
            // The nil passed to setProperty is the undo manager argument, so the script's change
            // is not recorded as an undo step.
            script ("onSaveState", TreskIds::luaPanelSaveState,
                    "function onSaveState(tree) saveStateRuns = (saveStateRuns or 0) + 1; "
                    "tree:setProperty('answer', 42, nil) end");
            script ("onRestoreState", TreskIds::luaPanelRestoreState,
                    "function onRestoreState(tree) restoreRuns = (restoreRuns or 0) + 1; "
                    "restoredType = tree:getType(); restoredAnswer = tree:getProperty('answer') end");
            script ("onPre", TreskIds::luaPanelMidiSnapshotPre,
                    "function onPre(buffer) preRuns = (preRuns or 0) + 1; preEvents = buffer:getNumEvents() end");
            script ("onPost", TreskIds::luaPanelMidiSnapshotPost,
                    "function onPost(buffer) postRuns = (postRuns or 0) + 1; postEvents = buffer:getNumEvents() end");
        }

        // The property is set last, once the method is known to exist and be valid. A failed
        // ASSERT returns from this helper alone: SetUp carries on with the next script, and the
        // failed callback stays unlinked.
        void script (const juce::String& name, const juce::Identifier& callback, const juce::String& code)
        {
            auto& methods = panel->getLuaManager()->getMethodManager();
            methods.addMethod ({}, name, code, {}, juce::Uuid(), false);
            ASSERT_NE (methods.getMethod (name), nullptr);
            ASSERT_TRUE (methods.getMethod (name)->isValid()) << name;
            panel->setProperty (callback, name);
        }

        // The result is text, so numbers are compared as "1" or "42". The name is evaluated as
        // Lua, so an expression such as tonumber(restoredAnswer) works too.
        static std::string global (TreskPanel& p, const char* name)
        {
            return evalLua (*p.getLuaManager(), name);
        }

        /** No method of the panel was disabled and no callback error shown. */
        static void expectNoScriptFailure (TreskPanel& p)
        {
            auto& methods = p.getLuaManager()->getMethodManager();
            for (int i = 0; i < methods.getNumMethods(); ++i)
                EXPECT_TRUE (methods.getMethodByIndex (i)->isValid()) << methods.getMethodByIndex (i)->getName();

            // These records are shared rather than kept per panel, so an error dialog raised by
            // another panel in the same test fails this check as well.
            for (auto& r : TreskScriptedDialogs::get().records)
                EXPECT_FALSE (r.title.startsWith ("Callback error")) << r.title << ": " << r.message;
        }
    };
}

TEST_F (TreskPanelScriptCallbacksTest, SavingHandsTheScriptTheTargetFile)
{
    const auto file = home.getChildFile ("panels/Saved.panel");
    file.getParentDirectory().createDirectory();

    ASSERT_EQ (TreskPanel::savePanelXml (file, panel, false), "");
    EXPECT_TRUE (file.existsAsFile());

    EXPECT_EQ (global (*panel, "savedRuns"), "1");
    EXPECT_EQ (global (*panel, "savedKind"), juce::String ((int) PanelFileXML).toStdString());
    EXPECT_EQ (global (*panel, "savedPath"), file.getFullPathName().toStdString());
    EXPECT_EQ (global (*panel, "savedName"), "Saved.panel");
    expectNoScriptFailure (*panel);
}

TEST_F (TreskPanelScriptCallbacksTest, CustomDataGoesThroughTheScriptBothWays)
{
    const auto data = panel->getCustomData();
    // Asking for the data is itself what runs the callback, so this call counts 1 and the save
    // further down brings it to 2; the restore between them adds nothing.
    EXPECT_EQ (global (*panel, "saveStateRuns"), "1");
    EXPECT_TRUE (data.hasType (TreskIds::panelCustomData));
    EXPECT_EQ ((double) data.getProperty ("answer"), 42.0);

    // Saved with the panel, then read back by the reopened panel's own script.
    panel->restoreCustomData();
    const auto file = home.getChildFile ("Custom.panel");
    ASSERT_EQ (TreskPanel::savePanelXml (file, panel, false), "");
    EXPECT_EQ (global (*panel, "saveStateRuns"), "2");

    manager->openPanelFromFile (file);
    ASSERT_EQ (manager->getNumPanels(), 1);
    // The count of 1 shows that the fixture's own panel is not in the manager's list, so index 0
    // is the reopened one.
    auto& reopened = *manager->getPanel (0);

    EXPECT_EQ (global (reopened, "restoreRuns"), "1");
    EXPECT_EQ (global (reopened, "restoredType"), "panelCustomData");
    EXPECT_EQ (global (reopened, "tonumber(restoredAnswer)"), "42");   // XML keeps it as text
    expectNoScriptFailure (*panel);
    expectNoScriptFailure (reopened);
}

TEST_F (TreskPanelScriptCallbacksTest, SnapshotMethodsReadTheBuffer)
{
    for (int number : { 1, 2, 3 })
    {
        auto& m = add (TreskIds::uiSlider);
        makeController (m, number);
        m.getProcessor().setValueGeneric ({ (double) number * 10, changedByGUI });
        // Runs the pending asynchronous update at once, so the three values are settled before the
        // snapshot is triggered.
        m.getProcessor().handleUpdateNowIfNeeded();
    }

    panel->triggerSnapshot();
    // Waits for the post method and for the snapshot to go idle, since the callback having run
    // does not by itself mean the snapshot has finished.
    ASSERT_TRUE (pumpUntil ([&] { return global (*panel, "postRuns") == "1" && ! panel->getMidiSnapshot().isBusy(); },
                            10000));

    EXPECT_EQ (global (*panel, "preRuns"), "1");
    // One event for each of the three sliders, already in the buffer when the pre method sees it.
    EXPECT_EQ (global (*panel, "preEvents"), "3");
    EXPECT_EQ (global (*panel, "postEvents"), "3");
    expectNoScriptFailure (*panel);
}
