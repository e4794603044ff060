/*
 * Checks the services between the program and its system: starting other programs, finding the
 * user's folders, and swapping one service for another. The launcher tests put their own opener
 * script first on the PATH and read what it recorded, polling because it runs as a separate
 * process. The folder tests steer the answers through environment variables and a user-dirs file
 * in a temporary home. The remaining tests cover the service slot itself and the scripted dialogs.
 */
#include "TreskTestHarness.h"

#include "foundation/TreskDialogs.h"
#include "app/TreskLinuxHostEnvironment.h"
#include "app/TreskPosixLauncher.h"
#include "TreskScriptedDialogs.h"

#include <cstdlib>
#include <unistd.h>

// Replaces the system's opener with a recording script for one test. PATH and the working
// directory belong to the whole process, so tear-down sets both again.
class TreskLauncherTest : public TreskTempHomeTest
{
protected:
    void SetUp() override
    {
        TreskTempHomeTest::SetUp();

        const char* path = std::getenv ("PATH");
        // Copied at once, because a later setenv may invalidate the pointer from getenv.
        savedPath = path != nullptr ? path : "";

        bin = home.getChildFile ("bin");
        bin.createDirectory();
        record = home.getChildFile ("record.txt");

        // A stand-in xdg-open that writes each argument it gets on a line.
        const auto script = bin.getChildFile ("xdg-open");
        // The quoted "$@" keeps an argument with spaces on one line, so lines show where arguments
        // begin and end. Appending lets later launches add to the record.
        script.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '"
                                + record.getFullPathName() + "'; done\n", false, false, "\n");
        script.setExecutePermission (true);

        // The script's folder comes first so that it wins over an installed opener; the old path
        // stays behind it for other programs.
        setenv ("PATH", (bin.getFullPathName() + ":" + juce::String (savedPath)).toRawUTF8(), 1);
        // A file created under a relative name by a stray shell command would land here, where the
        // tests look for it.
        home.setAsCurrentWorkingDirectory();
    }

    void TearDown() override
    {
        setenv ("PATH", savedPath.toRawUTF8(), 1);
        juce::File ("/").setAsCurrentWorkingDirectory();
        TreskTempHomeTest::TearDown();
    }

    // A record not yet written loads as empty text and gives no lines, so tests can poll this
    // before the script has run.
    juce::StringArray recordedLines()
    {
        juce::StringArray lines;
        lines.addLines (record.loadFileAsString());
        lines.removeEmptyStrings();
        return lines;
    }

    juce::String savedPath;
    juce::File bin, record;
};

TEST_F (TreskLauncherTest, UrlReachesTheOpenerAsOneArgumentWithoutAShell)
{
    TreskPosixLauncher launcher;
    // A shell would split this at the space and the semicolon and run touch, creating a file named
    // x. Passed as one argument, it arrives as a single unchanged line.
    const juce::String url ("https://example.org/a b;$(touch x)");

    ASSERT_TRUE (launcher.openUrl (url));
    ASSERT_TRUE (pumpUntil ([&] { return record.existsAsFile() && recordedLines().size() > 0; }));

    EXPECT_EQ (recordedLines(), juce::StringArray (url));
    EXPECT_FALSE (home.getChildFile ("x").exists());
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("x").exists());
}

TEST_F (TreskLauncherTest, RefusesOtherSchemes)
{
    TreskPosixLauncher launcher;

    for (auto* url : { "file:///etc/passwd", "javascript:alert(1)", "", "https:", "ftp://example.org", "example.org" })
        EXPECT_FALSE (launcher.openUrl (url)) << url;

    // These are only asked about, not opened, since a launch would create the record that must be
    // absent below.
    for (auto* url : { "http://example.org", "HTTPS://example.org/x", "mailto:someone@example.org" })
        EXPECT_TRUE (TreskLauncher::isAllowedUrl (url)) << url;

    // An opener started by mistake would write its record a little later, so time passes before
    // the check.
    pumpUntil ([] { return false; }, 100);
    EXPECT_FALSE (record.exists());
}

TEST_F (TreskLauncherTest, ADocumentNoProgramTookIsReported)
{
    TreskPosixLauncher launcher;
    const auto document = home.getChildFile ("list.txt");
    ASSERT_TRUE (document.replaceWithText ("x"));

    // The opener takes it: nothing is reported.
    int reports = 0;
    ASSERT_TRUE (launcher.openDocument (document, [&reports] { ++reports; }));
    ASSERT_TRUE (pumpUntil ([&] { return recordedLines().size() == 1; }));
    EXPECT_EQ (recordedLines(), juce::StringArray (document.getFullPathName()));

    // The opener finds no program (its exit code 3): reported on the message thread.
    const auto script = bin.getChildFile ("xdg-open");
    // This version records its argument too, so the second launch brings the record to two lines
    // even though it fails.
    ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record.getFullPathName() + "'\nexit 3\n",
                                         false, false, "\n"));
    ASSERT_TRUE (script.setExecutePermission (true));
    ASSERT_TRUE (launcher.openDocument (document, [&reports] { ++reports; }));
    EXPECT_TRUE (pumpUntil ([&] { return reports == 1; }, 10000));
    EXPECT_EQ (recordedLines().size(), 2);

    // A file that is not there is not handed over.
    EXPECT_FALSE (launcher.openDocument (home.getChildFile ("missing.txt"), [&reports] { ++reports; }));
    // Leaves time for a late callback; the count must still be the 1 from the failed launch.
    pumpUntil ([] { return false; }, 100);
    EXPECT_EQ (reports, 1);
}

TEST_F (TreskLauncherTest, StartsProcessesByArgumentVector)
{
    TreskPosixLauncher launcher;
    // A shell would split the first argument, expand the second and strip the quotes of the third.
    // The program name is not among the recorded arguments, which leaves three lines.
    EXPECT_TRUE (launcher.startProcess ({ "xdg-open", "two words", "$HOME", "'quoted'" }));
    ASSERT_TRUE (pumpUntil ([&] { return recordedLines().size() == 3; }));
    EXPECT_EQ (recordedLines(), juce::StringArray ({ "two words", "$HOME", "'quoted'" }));

    EXPECT_FALSE (launcher.startProcess ({}));
    EXPECT_FALSE (launcher.startProcess ({ "tresk-no-such-program-here" }));
}

TEST (TreskLauncherSetUp, TheSystemOpenerIsOnThePath)
{
    // The real launcher hands URLs and documents to xdg-open; the set-up installs it.
    juce::StringArray folders;
    folders.addTokens (juce::String (std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : ""), ":", "");
    folders.removeEmptyStrings();

    bool found = false;
    for (auto& folder : folders)
    {
        const auto opener = juce::File (folder).getChildFile ("xdg-open");
        // A file without execute permission does not count as found.
        found = found || (opener.existsAsFile() && access (opener.getFullPathName().toRawUTF8(), X_OK) == 0);
    }

    EXPECT_TRUE (found) << "no xdg-open on " << folders.joinIntoString (":");
}

class TreskHostEnvironmentTest : public TreskTempHomeTest {};

TEST_F (TreskHostEnvironmentTest, SettingsFolderFollowsXdgConfigHome)
{
    // One object answers for all three settings, so the variable has to be read at each call
    // rather than once at construction.
    TreskLinuxHostEnvironment env;

    setenv ("XDG_CONFIG_HOME", "/t/c", 1);
    EXPECT_EQ (env.getSettingsFolder().getFullPathName(), "/t/c/TreskX");

    unsetenv ("XDG_CONFIG_HOME");
    EXPECT_EQ (env.getSettingsFolder().getFullPathName(), home.getFullPathName() + "/.config/TreskX");

    // A relative path is treated like an unset variable, giving the default folder below home.
    setenv ("XDG_CONFIG_HOME", "relative/path", 1);
    EXPECT_EQ (env.getSettingsFolder().getFullPathName(), home.getFullPathName() + "/.config/TreskX");
}

TEST_F (TreskHostEnvironmentTest, DesktopComesFromUserDirsAndIsCreated)
{
    TreskLinuxHostEnvironment env;

    auto desktop = env.getDesktopFolder();
    EXPECT_EQ (desktop, home.getChildFile ("Desktop"));
    EXPECT_TRUE (desktop.isDirectory());

    // The desktop entry is used with $HOME filled in. The documents entry names the home folder
    // itself and is passed over in favour of Documents below it.
    home.getChildFile ("config/user-dirs.dirs")
        .replaceWithText ("# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_DOCUMENTS_DIR=\"$HOME/\"\n");
    EXPECT_EQ (env.getDesktopFolder(), home.getChildFile ("Schreibtisch"));
    EXPECT_TRUE (home.getChildFile ("Schreibtisch").isDirectory());
    EXPECT_EQ (env.getDocumentsFolder(), home.getChildFile ("Documents"));

    EXPECT_EQ (env.getTemporaryFolder(), home.getChildFile ("tmp"));
}

namespace
{
    /** A service that nothing installs. */
    struct NeverInstalledService : TreskSeam<NeverInstalledService>
    {
        virtual ~NeverInstalledService() = default;
    };
}

TEST (TreskSeamsDeathTest, AServiceThatWasNeverInstalledEndsTheProgramNamingIt)
{
    // This style runs the death check in a freshly started copy of the test program, which is more
    // reliable than a bare fork when threads exist.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // The wildcards leave room for whatever surrounds the type's name in the message.
    EXPECT_DEATH (NeverInstalledService::get(), "no .*NeverInstalledService.* was installed");
}

TEST (TreskSeams, ScopedOverrideSwapsAndRestores)
{
    auto* before = &TreskDialogs::get();
    {
        TreskDialogs::ScopedOverride scoped (std::make_unique<TreskScriptedDialogs>());
        EXPECT_NE (&TreskDialogs::get(), before);
        TreskDialogs::get().showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "T", "M", "OK");
        EXPECT_EQ (TreskScriptedDialogs::get().count ("async"), 1);
    }
    // Equal addresses show that the earlier object itself is back, not a new one like it.
    EXPECT_EQ (&TreskDialogs::get(), before);
}

TEST (TreskSeams, ScriptedTextQuestionsAnswerFromTheirQueues)
{
    TreskDialogs::ScopedOverride scoped (std::make_unique<TreskScriptedDialogs>());
    auto& dialogs = TreskScriptedDialogs::get();
    auto ask = [] { return TreskDialogs::get().showTextQuestion (juce::MessageBoxIconType::QuestionIcon, "Title", "Msg",
                                                                  "field", "Label", "initial", { "OK", "Cancel" }); };

    // Three questions meet two answers and one text, so the texts run out at the second call and
    // the answers at the third.
    dialogs.answers = { 1, 0 };
    dialogs.texts = { "typed" };

    const auto first = ask();
    EXPECT_EQ (first.result, 1);
    EXPECT_EQ (first.text, "typed");

    const auto second = ask();   // no text left: the initial one
    EXPECT_EQ (second.result, 0);
    EXPECT_EQ (second.text, "initial");

    EXPECT_EQ (ask().result, 0);   // no answer left: cancelled

    ASSERT_EQ (dialogs.count ("text"), 3);
    // The front record belongs to the first question; records stay after their answers are used
    // up.
    const auto& r = dialogs.records.front();
    EXPECT_EQ (r.title, "Title");
    EXPECT_EQ (r.message, "Msg");
    EXPECT_EQ (r.fieldName, "field");
    EXPECT_EQ (r.fieldLabel, "Label");
    EXPECT_EQ (r.initialText, "initial");
    EXPECT_EQ (r.buttons, juce::StringArray ({ "OK", "Cancel" }));
}
