/*
 * Checks how the application reads its command line, how it reports a crash, and how it quits on a
 * signal. The command-line tests run tables through static functions. The crash tests call
 * runCrashReportMode() with a counting quit callback, then read the scripted dialog's record and
 * the note written in a temporary home. The signal tests change state of the whole process, namely
 * the installed handlers and the request that scripts end, so their steps depend on order and they
 * finish with uninstall(). Tests in which the process must end run it as a death test's child.
 */
#include "TreskTestHarness.h"
#include "TreskScriptedDialogs.h"

#include "app/TreskApplication.h"
#include "app/TreskCrashHandler.h"
#include "app/TreskQuitSignals.h"
#include "foundation/TreskScriptLock.h"
#include "foundation/TreskScriptRun.h"

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

TEST (TreskApplication, NameAndVersion)
{
    TreskApplication app;
    EXPECT_EQ (app.getApplicationName(), "TreskX");
    EXPECT_EQ (app.getApplicationVersion(), "5.6.34");
}

TEST (TreskApplication, SplitsTokensIntoSwitchesAndOptions)
{
    struct Case { const char* line; const char* theSwitch; const char* option; };
    // The value starts after the first equals sign, so "a=b" stays whole, and the name after the
    // two dashes, even inside a token, as in "x--late=v". A matching pair of quotes is removed and
    // the text within is trimmed, while a single quote at the end stays. A token that is no switch
    // still gives one empty entry in both lists.
    const Case cases[] =
    {
        { "--name=a=b", "name", "a=b" },
        { "--flag", "flag", "" },
        { "plain", "", "" },
        { "--crashReport='/opt/Tresk X/tresk'", "crashReport", "/opt/Tresk X/tresk" },
        { "--crashReport=\"/opt/Tresk X/tresk\"", "crashReport", "/opt/Tresk X/tresk" },
        { "x--late=v", "late", "v" },
        { "--trail=value'", "trail", "value'" },
        { "--padded=' spaced '", "padded", "spaced" },
    };

    for (auto& c : cases)
    {
        const auto switches = TreskApplication::getCommandLineSwitches (c.line);
        const auto options = TreskApplication::getCommandLineOptions (c.line);
        ASSERT_EQ (switches.size(), 1) << c.line;
        ASSERT_EQ (options.size(), 1) << c.line;
        EXPECT_EQ (switches[0], c.theSwitch) << c.line;
        EXPECT_EQ (options[0], c.option) << c.line;
    }

    // Entry i of both lists comes from token i; values are found by exact name.
    const juce::String line ("  first  --crashReport=\"/opt/Tresk X/tresk\" --stackTrace=\"3.abcd\"  ");
    // Runs of blanks add no entries, and a blank inside quotes does not cut the path, so this line
    // has three tokens; the first, being no switch, keeps its place as an empty entry.
    EXPECT_EQ (TreskApplication::getCommandLineSwitches (line), juce::StringArray ({ "", "crashReport", "stackTrace" }));
    EXPECT_EQ (TreskApplication::getSwitchValue (line, "stackTrace"), "3.abcd");
    EXPECT_EQ (TreskApplication::getSwitchValue (line, "crashReport"), "/opt/Tresk X/tresk");
    EXPECT_EQ (TreskApplication::getSwitchValue (line, "crashreport"), "");
}

TEST (TreskApplication, CommandLineNamesAPanelAsAWholePathFromTheCurrentFolder)
{
    struct Case { const char* line; const char* path; };
    // A line that names a panel is taken whole: blanks need no quotes, and "/p/a.panel --x" is one
    // file name. A line that starts with a dash names none, so a file named that way needs "./"
    // before it. Relative paths are resolved against the given folder, so "../up.panelz" gives
    // "/home/u/up.panelz". The extension does not matter.
    const Case cases[] =
    {
        { "\"/p/My Synth.panel\"", "/p/My Synth.panel" },
        { "/p/My Synth.panel", "/p/My Synth.panel" },
        { "/p/a.panel --x", "/p/a.panel --x" },
        { "a.panel", "/home/u/panels/a.panel" },
        { "\"sub dir/My Synth.bpanel\"", "/home/u/panels/sub dir/My Synth.bpanel" },
        { "../up.panelz", "/home/u/up.panelz" },
        { "./-dash.panel", "/home/u/panels/-dash.panel" },
        { "no such.txt", "/home/u/panels/no such.txt" },
        { "", nullptr },
        { "  ", nullptr },
        { "-x", nullptr },
        { "--crashReport=\"/opt/t\"", nullptr },
        { "--crashReport=\"/opt/t\" --stackTrace=\"3.abcd\"", nullptr },
    };

    const juce::File current ("/home/u/panels");

    for (auto& c : cases)
    {
        const auto file = TreskApplication::getPanelFileFromCommandLine (c.line, current);
        // A null path marks a line that names no panel, for which the result is a default File.
        if (c.path == nullptr)
            EXPECT_EQ (file, juce::File()) << c.line;
        else
            EXPECT_EQ (file.getFullPathName(), c.path) << c.line;
    }

    // The process's own current folder when none is given.
    EXPECT_EQ (TreskApplication::getPanelFileFromCommandLine ("a.panel"),
               juce::File::getCurrentWorkingDirectory().getChildFile ("a.panel"));
}

TEST (TreskApplication, RelaunchArgumentsSurviveTheFrameworkJoin)
{
    // The relaunch hands over the parameter text cut at every blank; the
    // framework joins the arguments with blanks (quoting those with one).
    const juce::String path ("/opt/Tresk  X/tre'sk");
    const juce::String text = "--crashReport=\"" + path + "\" --stackTrace=\"5.abcdefg\"";

    juce::StringArray args;
    // With no quote characters given, blanks inside the quotes cut too, and two in a row leave an
    // empty token between them. The path thus becomes "/opt/Tresk", "" and "X/tre'sk" with its
    // switch and quotes around it, and a blank after each token brings both blanks back.
    args.addTokens (text, " ", {});

    juce::String joined;
    for (auto& a : args)
        joined << (a.containsChar (' ') && ! a.isQuotedString() ? a.quoted() : a) << ' ';

    // The loop leaves a blank at the end, which trim() removes.
    EXPECT_EQ (TreskApplication::getSwitchValue (joined.trim(), "crashReport"), path);
    EXPECT_EQ (TreskApplication::getSwitchValue (joined.trim(), "stackTrace"), "5.abcdefg");
}

TEST (TreskCrashHandler, EncodesLikeTheFrameworksMemoryBlockText)
{
    // The fixed seed gives the same bytes on each run, so a failing size can be repeated.
    juce::Random random (42);

    // A character carries six bits, so sizes 1, 2 and 3 end at different places within a
    // character. Size 0 still gives "0.", hence a length above zero. The largest, 4097, needs 5463
    // characters after "4097." and fits the buffer.
    for (int size : { 0, 1, 2, 3, 7, 8, 100, 4097 })
    {
        juce::MemoryBlock block ((size_t) size);
        random.fillBitsRandomly (block.getData(), block.getSize());

        char out[8192];
        const int length = TreskCrashHandler::encodeBase64 ((const unsigned char*) block.getData(), block.getSize(),
                                                            out, sizeof (out));
        ASSERT_GT (length, 0);
        EXPECT_EQ (juce::String (out), block.toBase64Encoding()) << size;
    }

    char tiny[4];
    const unsigned char data[8] = {};
    // Eight bytes need "8." and 11 characters; four do not hold them, and the result is -1 instead
    // of a shortened text.
    EXPECT_EQ (TreskCrashHandler::encodeBase64 (data, 8, tiny, sizeof (tiny)), -1);
}

class TreskCrashReportTest : public TreskTempHomeTest
{
protected:
    // The scripted dialogs are shared by the whole process, so records or answers left by an
    // earlier test would upset the counts here.
    void SetUp() override
    {
        TreskTempHomeTest::SetUp();
        TreskScriptedDialogs::get().records.clear();
        TreskScriptedDialogs::get().answers.clear();
    }
};

TEST_F (TreskCrashReportTest, CrashNoteGoesBesideTheModule)
{
    EXPECT_EQ (TreskApplication::getCrashNoteFile (juce::File ("/opt/t/tresk")).getFullPathName(), "/opt/t/tresk.crash");
    // The suffix is added to the full file name and does not replace the extension: "Host.so"
    // becomes "Host.so.crash".
    EXPECT_EQ (TreskApplication::getCrashNoteFile (juce::File ("/opt/t/Host.so")).getFullPathName(), "/opt/t/Host.so.crash");
}

TEST_F (TreskCrashReportTest, ReportWithoutTraceWritesQuestionMark)
{
    const auto exe = home.getChildFile ("Tresk X/tresk");
    // The folder has a blank in its name, so the quoted path is tested as well. Only the folder is
    // created: the report needs the module's path, not the module.
    exe.getParentDirectory().createDirectory();

    int quits = 0;
    TreskApplication::runCrashReportMode ("--crashReport=\"" + exe.getFullPathName() + "\"", [&] { ++quits; });

    auto& dialogs = TreskScriptedDialogs::get();
    // Stops the test here if no dialog was recorded, before records[0] is read.
    ASSERT_EQ (dialogs.records.size(), 1u);
    EXPECT_EQ (dialogs.records[0].title, "Tresk has crashed");
    EXPECT_EQ (dialogs.records[0].message,
               "This is a crash indicator, it means that Tresk has crashed for some reason. Some crash information "
               "will be written to: " + exe.getFullPathName() + ".crash");
    EXPECT_TRUE (dialogs.records[0].textBlock.isEmpty());
    EXPECT_EQ (dialogs.records[0].buttons, juce::StringArray ("OK"));

    const auto note = exe.getSiblingFile ("tresk.crash");
    ASSERT_TRUE (note.existsAsFile());
    const auto text = note.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("Tresk crash at: "));
    EXPECT_TRUE (text.endsWith ("\r\nStack trace:\r\n?")) << text;
    EXPECT_EQ (quits, 1);
}

TEST_F (TreskCrashReportTest, ReportDecodesTheTrace)
{
    const auto exe = home.getChildFile ("tresk");
    const juce::String trace ("frame 0: main\nframe 1: start");
    juce::MemoryBlock block (trace.toRawUTF8(), trace.getNumBytesAsUTF8());

    int quits = 0;
    // The trace travels in the framework's own text form for memory blocks, which the test above
    // shows to equal what encodeBase64() writes.
    TreskApplication::runCrashReportMode ("--crashReport=\"" + exe.getFullPathName() + "\" --stackTrace=\""
                                              + block.toBase64Encoding() + "\"",
                                          [&] { ++quits; });

    auto& dialogs = TreskScriptedDialogs::get();
    ASSERT_EQ (dialogs.records.size(), 1u);
    EXPECT_EQ (dialogs.records[0].textBlock, trace);

    const auto text = exe.getSiblingFile ("tresk.crash").loadFileAsString();
    // The note's lines end in "\r\n", so the line break inside the trace is converted too, while
    // the dialog shows the trace unchanged.
    EXPECT_TRUE (text.endsWith ("\r\nStack trace:\r\nframe 0: main\r\nframe 1: start")) << text;
    EXPECT_EQ (quits, 1);
}

TEST_F (TreskCrashReportTest, UndecodableTraceLeavesQuestionMark)
{
    const auto exe = home.getChildFile ("tresk");
    // Neither value is quoted here, and the trace is an empty one.
    TreskApplication::runCrashReportMode ("--crashReport=" + exe.getFullPathName() + " --stackTrace=", [] {});

    EXPECT_TRUE (exe.getSiblingFile ("tresk.crash").loadFileAsString().endsWith ("Stack trace:\r\n?"));
    EXPECT_TRUE (TreskScriptedDialogs::get().records[0].textBlock.isEmpty());
}

TEST_F (TreskCrashReportTest, TracesAnnouncingHugeSizesAreRefusedBeforeAnyAllocation)
{
    const auto exe = home.getChildFile ("tresk");
    const juce::String tenMegabytes = juce::String::repeatedString ("A", 10 * 1024 * 1024);

    struct Case { const char* name; juce::String encoded; };
    // The number before the dot announces the decoded size. Five bytes do need seven characters,
    // so "+5.abcdefg" can be refused for its sign alone. In the 10 MB case the announced size,
    // 10485760 / 4 * 3 = 7864320, agrees with the text, so the refusal has to come from the size
    // itself.
    const Case cases[] = {
        { "negative size",             "-1." },
        { "size beyond the address space", "18446744073709551615.abcd" },
        { "size beyond the text",      "4294967295.abcd" },
        { "size with a sign",          "+5.abcdefg" },
        { "10 MB of text",             juce::String (tenMegabytes.length() / 4 * 3) + "." + tenMegabytes },
        { "10 MB of text, no size",    tenMegabytes },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // SetUp() runs once for the whole table, so the record of the case before has to go here.
        TreskScriptedDialogs::get().records.clear();

        int quits = 0;
        TreskApplication::runCrashReportMode ("--crashReport=\"" + exe.getFullPathName() + "\" --stackTrace=\""
                                                  + c.encoded + "\"",
                                              [&] { ++quits; });

        auto& dialogs = TreskScriptedDialogs::get();
        ASSERT_EQ (dialogs.records.size(), 1u);
        EXPECT_EQ (dialogs.records[0].title, "Tresk has crashed");
        EXPECT_TRUE (dialogs.records[0].textBlock.isEmpty());
        EXPECT_TRUE (exe.getSiblingFile ("tresk.crash").loadFileAsString().endsWith ("Stack trace:\r\n?"));
        EXPECT_EQ (quits, 1);
    }
}

TEST (TreskApplication, EndingSignalsQuitOnTheMessageThreadAsAQuitDoes)
{
    // A session or a process manager ends the program with SIGTERM, a closed
    // terminal with SIGHUP, Ctrl+C in it with SIGINT: each quits as the Quit
    // command does, so the open panels are kept; the process is not ended
    // by the signal itself. Each also asks the scripts that run at that
    // moment to end (a script holding the message thread would never let
    // the quit through), and the ones that begin before the quit does (a
    // timer's script that comes first); what runs once the quit has begun
    // is not asked.
    int quits = 0;
    // Combined with its earlier value at each quit, so one quit on another thread leaves it false
    // to the end.
    bool onMessageThread = true;
    TreskQuitSignals::install ([&]
    {
        TreskScriptRun::quitBegins();   // as the application's quit does when it begins
        ++quits;
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
    });

    const TreskScriptLock scriptLock (TreskScriptLock::marksRuns);

    // SIGTERM comes a second time to show that the handler is still installed after earlier quits.
    for (auto sig : { SIGTERM, SIGHUP, SIGINT, SIGTERM })
    {
        SCOPED_TRACE (sig);
        const int before = quits;

        scriptLock.enter();
        // Holds because the quit of the round before has begun, which ended the request; without
        // that the check after the signal would prove nothing.
        ASSERT_FALSE (TreskScriptRun::askedToEnd());
        // raise() returns after the handler has run, so its effect can be checked at once. The
        // quit itself waits for the message thread, which is not pumped until the end of the
        // round.
        ASSERT_EQ (std::raise (sig), 0);
        EXPECT_TRUE (TreskScriptRun::askedToEnd());
        scriptLock.exit();

        scriptLock.enter();
        EXPECT_TRUE (TreskScriptRun::askedToEnd()) << "a run that begins before the quit";
        scriptLock.exit();

        EXPECT_TRUE (pumpUntil ([&] { return quits == before + 1; }, 5000));
    }

    EXPECT_EQ (quits, 4);
    EXPECT_TRUE (onMessageThread);
    EXPECT_EQ (TreskQuitSignals::signals(), (std::vector<int> { SIGTERM, SIGHUP, SIGINT }));

    // A run that began while the quit was asked for stays asked when the
    // quit begins; the quit's own runs are not asked.
    TreskScriptRun::askAllToEndUntilQuitBegins();
    scriptLock.enter();
    // Called inside the run on purpose: the run has been asked already and must stay so, while the
    // one entered after it must not be.
    TreskScriptRun::quitBegins();
    EXPECT_TRUE (TreskScriptRun::askedToEnd());
    scriptLock.exit();
    scriptLock.enter();
    EXPECT_FALSE (TreskScriptRun::askedToEnd());
    scriptLock.exit();

    // Once the quit is under way (the state is being kept), a further signal
    // only asks the running scripts to end.
    TreskQuitSignals::quitUnderWay();
    scriptLock.enter();
    ASSERT_EQ (std::raise (SIGTERM), 0);
    EXPECT_TRUE (TreskScriptRun::askedToEnd());
    scriptLock.exit();
    // The condition is never true, so this pumps for the full time and gives a wrongly posted quit
    // the chance to arrive before the count is checked.
    pumpUntil ([] { return false; }, 100);
    EXPECT_EQ (quits, 4);

    TreskQuitSignals::uninstall();
    struct sigaction now {};
    // With no new action given, sigaction() only reads the current one, which has to be the
    // default again after uninstall().
    ASSERT_EQ (sigaction (SIGTERM, nullptr, &now), 0);
    EXPECT_EQ (now.sa_handler, SIG_DFL);
}

TEST (TreskApplicationDeathTest, TheLastResortEndsAQuitThatCannotBeginOrEnd)
{
    // The message thread stands still here, as one held by a script in a C
    // call: the signal's quit never begins, or the quit never ends.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    struct Case { const char* name; std::function<void()> road; const char* words; };
    // The words are matched as a regular expression against the child's error output. stateKept()
    // comes first in the third case so that the message can name the time of the last kept state.
    const Case cases[] =
    {
        { "a signal, and no quit",      [] { std::raise (SIGTERM); },
          "the quit did not begin within 1 s of the signal: a script holds the program" },
        { "a quit that does not end",   [] { TreskQuitSignals::quitUnderWay(); },
          "the quit did not end within 1 s of its start" },
        { "a signal during the quit",   [] { TreskQuitSignals::stateKept(); TreskQuitSignals::quitUnderWay(); std::raise (SIGINT); },
          "the quit did not end within 1 s of the signal: .* the state kept last, at [0-9:]+, comes back at the next start" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Sets the third bound to ten minutes for this case, so that the time counted from the
        // quit's start cannot run out before the one second counted from the signal.
        const bool longQuit = std::string (c.name) == "a signal during the quit";

        // The block runs in a child process, so its handlers and its end do not touch this one.
        // Its loop has no way out, so the expected exit code must come from the last resort.
        EXPECT_EXIT (
        {
            TreskQuitSignals::install ([] {});
            TreskQuitSignals::enableLastResort (1000, 1000, longQuit ? 600000 : 1000);
            c.road();
            for (;;)
                std::this_thread::sleep_for (std::chrono::seconds (1));   // until the last resort ends the process
        }, ::testing::ExitedWithCode (TreskQuitSignals::lastResortExitCode), c.words);
    }
}

TEST (TreskApplication, AQuitThatBeginsInTimeIsLeftToEnd)
{
    TreskQuitSignals::install ([] {});
    // Bounds of 200 ms keep the test short. The signal starts the first, quitUnderWay() has to
    // meet it, and uninstall() has to stop what then still runs.
    TreskQuitSignals::enableLastResort (200, 200, 200);
    ASSERT_EQ (std::raise (SIGTERM), 0);
    TreskQuitSignals::quitUnderWay();
    TreskQuitSignals::uninstall();   // the quit is done: the process may live on

    // Were a bound still running, it would end the whole test program during this wait, so
    // reaching the next line is the result.
    pumpUntil ([] { return false; }, 600);   // three times the bounds
    SUCCEED();                               // still here
}
