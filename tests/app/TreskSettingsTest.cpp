/*
 * Exercises the settings window at both ends of its life: the rows it lays out when built, and the
 * restart it offers when destroyed. The tests build the window on the stack, so leaving a scope
 * closes it and brings up the question. Answers are queued beforehand in the scripted dialogs,
 * launches are recorded by the scripted launcher, and the quit request is replaced by a counter.
 * These three outlive a single test, so the fixture resets them on the way in and out.
 */
#include "TreskEditorCommandFixture.h"
#include "TreskScriptedLauncher.h"

#include "app/TreskSettings.h"
#include "panel/TreskPanelUndoManager.h"
#include "properties/TreskBooleanPropertyComponent.h"
#include "properties/TreskPropertyComponent.h"

namespace
{
    /** The components of that type below the parent, not looking inside those found. */
    template <typename T>
    void findAll (juce::Component& parent, std::vector<T*>& found)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* t = dynamic_cast<T*> (child))
                found.push_back (t);
            else
                findAll (*child, found);
        }
    }

    /** The rows' labels, one list per section, top down. */
    std::vector<juce::StringArray> rowLabels (TreskSettings& settings)
    {
        std::vector<TreskPropertyComponent*> rows;
        findAll (settings, rows);
        // A row's y counts from its section, so the section's own y is added to compare rows
        // across sections: a row at 25 in a section at 100 sorts as 125. This needs the sections
        // to share one parent and to be laid out already.
        std::sort (rows.begin(), rows.end(), [] (auto* a, auto* b)
                   { return a->getParentComponent()->getY() + a->getY() < b->getParentComponent()->getY() + b->getY(); });

        std::vector<juce::StringArray> sections;
        juce::Component* section = nullptr;
        for (auto* row : rows)
        {
            // The sort keeps a section's rows together, so a change of parent marks a new section.
            // The null start differs from the first row's parent, which gives back() a list before
            // it is used. A section without rows gets no list.
            if (row->getParentComponent() != section)
            {
                section = row->getParentComponent();
                sections.emplace_back();
            }
            sections.back().add (row->getLabelText());
        }
        return sections;
    }
}

class TreskSettingsTest : public TreskEditorTest
{
protected:
    void SetUp() override
    {
        TreskEditorTest::SetUp();
        // Kept so that TearDown can put it back; the replacement captures this fixture and must
        // not be called once the test object is gone.
        savedQuit = TreskSettings::quitRequest();
        TreskSettings::quitRequest() = [this] { ++quits; };
        dialogs().answers.clear();
        launcher().processes.clear();
        launcher().refuseProcesses = false;
        launcher().onStartProcess = nullptr;
    }

    void TearDown() override
    {
        TreskSettings::quitRequest() = savedQuit;
        launcher().onStartProcess = nullptr;
        launcher().refuseProcesses = false;
        dialogs().answers.clear();
        TreskEditorTest::TearDown();
    }

    static TreskScriptedDialogs& dialogs() { return TreskScriptedDialogs::get(); }
    // The cast is to a reference, so it throws if another launcher is installed, and the test
    // fails instead of starting a real process.
    static TreskScriptedLauncher& launcher() { return dynamic_cast<TreskScriptedLauncher&> (TreskLauncher::get()); }

    /** Opens and closes the window, answering the restart question. */
    std::vector<TreskLogMessage> closeAnswering (int answer)
    {
        TreskLogCapture capture (*manager().getLog());
        // Queued first because the question comes from the window's destructor, at the closing
        // brace below. In these tests 1 means OK and 0 means Cancel.
        dialogs().answers.push_back (answer);
        {
            TreskSettings settings (manager());
        }
        // A marker sent last: once it has been delivered, the messages sent before it have been
        // too. It is taken off the result again.
        manager().getLog()->logMessage ("end of test", TreskLog::Debug);
        // Not an ASSERT, since those return without a value and this function returns one.
        EXPECT_TRUE (pumpUntil ([&] { return ! capture.messages.empty() && capture.messages.back().message == "end of test"; }));
        auto messages = capture.messages;
        messages.pop_back();
        return messages;
    }

    static juce::StringArray texts (const std::vector<TreskLogMessage>& messages)
    {
        juce::StringArray result;
        for (const auto& m : messages)
            result.add (m.message);
        return result;
    }

    int quits = 0;
    std::function<void()> savedQuit;
};

TEST_F (TreskSettingsTest, FiveOpenSectionsOfTheTablesRowsStandaloneAndInAPlugIn)
{
    const juce::StringArray global { "Version field separator", "Save versioned panels compressed", "Autosave enabled",
                                     "Autosave interval in seconds",
                                     "Called when Tresk state is saved (DAW saves a project)",
                                     "Called when Tresk is loaded (DAW opens a project)" };
    const juce::StringArray midi { "MIDI Mon input buffer size", "MIDI Mon output buffer size" };
    const juce::StringArray guiStandalone { "Use OS native file open/save dialogs (disable for Linux)",
                                            "Use OS native dialog windows", "Improve legibility of property fields",
                                            "Default lookAndFeel Version", "Default lookAndFeel V4 colourScheme",
                                            "Base value for all font sizes (won't affect panel UI)",
                                            "Thickness for all scrollbars", "Menu bar height", "Depth of all tab bars",
                                            "Base value for property line height" };
    auto guiPlugIn = guiStandalone;
    // Drops indices 3 and 4, the two lookAndFeel rows, so ten rows become eight in a plug-in.
    guiPlugIn.removeRange (3, 2);
    const juce::StringArray debug { "Log everything to file", "Run modulator valueChange LUA callback in Bootstrap state",
                                    "Enable LUA debugging", "LUA is disabled", "Clear console input after execute" };
    const juce::StringArray paths { "Recent opened Panel files", "Last browsed file directory",
                                    "Last directory browsed for resources" };

    for (const bool standalone : { true, false })
    {
        SCOPED_TRACE (standalone ? "standalone" : "plug-in");
        host().standalone = standalone;
        TreskSettings settings (manager());

        EXPECT_EQ (settings.getName(), "Global Properties");
        auto& panel = settings.getPropertyPanel();
        EXPECT_EQ (panel.getName(), "propertyPanel");
        EXPECT_EQ (panel.getParentComponent(), &settings);
        EXPECT_EQ (panel.getSectionNames(), juce::StringArray ({ "Global", "MIDI", "GUI", "Debug", "Paths" }));
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE (panel.isSectionOpen (i)) << i;

        const auto sections = rowLabels (settings);
        ASSERT_EQ (sections.size(), 5u);
        EXPECT_EQ (sections[0], global);
        EXPECT_EQ (sections[1], midi);
        EXPECT_EQ (sections[2], standalone ? guiStandalone : guiPlugIn);
        EXPECT_EQ (sections[3], debug);
        EXPECT_EQ (sections[4], paths);

        EXPECT_EQ (settings.getWidth(), 600);
        EXPECT_EQ (settings.getHeight(), panel.getTotalContentHeight());
        // Standalone has 6 + 2 + 10 + 5 + 3 = 26 rows and a plug-in 24. Counting 24 pixels a row
        // gives 624 and 576, and the whole height has to exceed that.
        EXPECT_GT (settings.getHeight(), 24 * (standalone ? 26 : 24));
        EXPECT_EQ (panel.getBounds(), settings.getLocalBounds());
        EXPECT_EQ (panel.getViewport().getViewHeight(), panel.getTotalContentHeight());
    }
}

TEST_F (TreskSettingsTest, ScrollBarsTakeTheThicknessSettingOrTheLooksOwn)
{
    struct Case { int setting; int expected; };
    juce::LookAndFeel_V4 look;
    // A positive setting is taken as it is; 0 and -5 both fall back to the width the look and feel
    // gives.
    const Case cases[] = { { 20, 20 }, { 0, look.getDefaultScrollbarWidth() }, { -5, look.getDefaultScrollbarWidth() } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.setting);
        settings().setProperty (TreskIds::treskScrollbarThickness, c.setting, nullptr);
        TreskSettings window (manager());
        // A plain look on the viewport makes the fallback width a known one, whatever look the
        // program has set.
        window.getPropertyPanel().getViewport().setLookAndFeel (&look);
        EXPECT_EQ (window.getPropertyPanel().getViewport().getScrollBarThickness(), c.expected);
        window.getPropertyPanel().getViewport().setLookAndFeel (nullptr);
    }
}

TEST_F (TreskSettingsTest, SwitchingAutoSaveOffWritesTheTreeAndStopsTheTimerWithoutUndo)
{
    auto& panelEditor = openPanel();
    settings().setProperty (TreskIds::treskAutoSaveInterval, 300, nullptr);
    // Off and then on, because a tree reports a property to its listeners when the value changes;
    // setting true over true would not start the timer.
    settings().setProperty (TreskIds::treskAutoSave, false, nullptr);
    settings().setProperty (TreskIds::treskAutoSave, true, nullptr);
    ASSERT_TRUE (manager().isTimerRunning (TreskManager::autoSaveTimerId));
    auto& undo = *panelEditor.getPanel().getUndoManager();
    // Emptied so that anything found in the history at the end was put there by the switch.
    undo.clearUndoHistory();

    TreskSettings window (manager());
    std::vector<TreskBooleanPropertyComponent*> switches;
    findAll (window, switches);
    std::vector<TreskPropertyComponent*> rows;
    findAll (window, rows);

    TreskBooleanPropertyComponent* autoSave = nullptr;
    // The identifier picks the row, and the switch is then the one nested inside it at any depth.
    for (auto* row : rows)
        if (row->getIdentifier() == TreskIds::treskAutoSave)
        {
            EXPECT_EQ (row->getLabelText(), "Autosave enabled");
            for (auto* s : switches)
                if (row->isParentOf (s))
                    autoSave = s;
        }
    ASSERT_NE (autoSave, nullptr);
    ASSERT_TRUE (autoSave->getToggle().getToggleState());

    // The synchronous notification runs the listeners before the call returns, so the tree and the
    // timer can be checked without waiting.
    autoSave->getToggle().setToggleState (false, juce::sendNotificationSync);

    EXPECT_FALSE ((bool) settings().getProperty (TreskIds::treskAutoSave));
    EXPECT_FALSE (manager().isTimerRunning (TreskManager::autoSaveTimerId));
    EXPECT_FALSE (undo.canUndo());
}

TEST_F (TreskSettingsTest, ClosingAlwaysOffersTheRestart)
{
    struct Case { bool standalone; juce::String kind, message; juce::MessageBoxIconType icon; };
    const Case cases[] = {
        { true,  "okCancelAsync", "Restarting TreskX is required to apply new settings.", juce::MessageBoxIconType::QuestionIcon },
        { false, "async",         "Restart to apply new settings.",                       juce::MessageBoxIconType::WarningIcon },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        host().standalone = c.standalone;
        dialogs().records.clear();
        quits = 0;

        // Nothing changed, and still asked.
        const auto lines = closeAnswering (1);

        ASSERT_EQ (dialogs().records.size(), 1u);
        EXPECT_EQ (dialogs().records[0].kind, c.kind);
        EXPECT_EQ (dialogs().records[0].title, "TreskX");
        EXPECT_EQ (dialogs().records[0].message, c.message);
        EXPECT_EQ (dialogs().records[0].icon, c.icon);
        if (! c.standalone)
        {
            EXPECT_TRUE (lines.empty());
            EXPECT_EQ (quits, 0);
        }
        // The plug-in's notice may leave the queued answer untaken, and it must not reach the next
        // case.
        dialogs().answers.clear();
    }
}

TEST_F (TreskSettingsTest, CancelKeepsTheSettingsAndRestartsNothing)
{
    {
        TreskSettings window (manager());
        settings().setProperty (TreskIds::treskMenuBarHeight, 40, nullptr);
    }
    EXPECT_EQ (dialogs().count ("okCancelAsync"), 1);

    const auto lines = closeAnswering (0);
    EXPECT_TRUE (lines.empty()) << texts (lines).joinIntoString ("|");
    EXPECT_EQ (quits, 0);
    EXPECT_TRUE (launcher().processes.isEmpty());
    // Cancel refuses the restart, not the settings: the 40 written earlier stays.
    EXPECT_EQ ((int) settings().getProperty (TreskIds::treskMenuBarHeight), 40);
}

TEST_F (TreskSettingsTest, OkStartsTheExecutableAgainThenAsksToQuit)
{
    // The restart checks that this file exists before launching it; without it the run would take
    // the failure path tested below.
    ASSERT_TRUE (host().moduleFile.replaceWithText ("#!/bin/sh\n"));

    const auto lines = closeAnswering (1);

    // The order matters as well as the text. The operating system lines are read from the running
    // machine, while the launching line is fixed, so this list holds on Linux.
    const juce::StringArray expected {
        "Multiple instances allowed.",
        "Executable file found",
        "OS type: " + juce::String ((int) juce::SystemStats::getOperatingSystemType()),
        "OS Name: " + juce::SystemStats::getOperatingSystemName(),
        "Launching on Linux.",
        "Executable launched successfully.",
        "Sending quit request to current application.",
        "Quit request sent. Waiting for 500ms."
    };
    EXPECT_EQ (texts (lines), expected);
    for (const auto& line : lines)
        EXPECT_EQ (line.level, TreskLog::Info);

    EXPECT_EQ (launcher().processes, juce::StringArray (host().moduleFile.getFullPathName()));
    EXPECT_EQ (quits, 1);
}

TEST_F (TreskSettingsTest, AMissingOrRefusedExecutableStillQuits)
{
    struct Case { bool exists, refuse; juce::String failure; int launches; };
    const Case cases[] = {
        { false, false, "Executable file not found.",    0 },
        { true,  true,  "Error launching executable: 1", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.failure);
        host().moduleFile.deleteFile();
        if (c.exists)
            ASSERT_TRUE (host().moduleFile.replaceWithText ("#!/bin/sh\n"));
        launcher().refuseProcesses = c.refuse;
        launcher().processes.clear();
        quits = 0;

        ::testing::internal::CaptureStdout();
        const auto lines = texts (closeAnswering (1));
        const juce::String printed (::testing::internal::GetCapturedStdout());

        EXPECT_TRUE (printed.contains (c.failure)) << printed;
        EXPECT_TRUE (lines.contains (c.failure)) << lines.joinIntoString ("|");
        EXPECT_FALSE (lines.contains ("Executable launched successfully."));
        // Second from the end, as the message about waiting follows it: the quit steps run after a
        // failed launch too.
        EXPECT_EQ (lines[lines.size() - 2], "Sending quit request to current application.");
        // A refused launch was still attempted and counts as 1; a missing file is found out before
        // the launcher is called, so 0.
        EXPECT_EQ (launcher().processes.size(), c.launches);
        EXPECT_EQ (quits, 1);
    }
}
