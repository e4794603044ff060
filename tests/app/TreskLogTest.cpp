/*
 * Follows messages from logMessage() through the message loop to the listeners, along with the
 * modal box for errors, the log file, the MIDI filter and the end of the log's life. Logging only
 * queues a delivery, so tests log first, then pump until the expected count has arrived in a
 * TreskLogCapture. A pump whose condition is constantly false simply lets time pass, so that a
 * surplus message or box would show up before the final count. The scripted dialogs are one shared
 * object, which the fixture resets around each test.
 */
#include "TreskTestHarness.h"
#include "TreskScriptedDialogs.h"

#include "foundation/TreskHostEnvironment.h"
#include "foundation/TreskLog.h"

#include <thread>

namespace
{
    class TreskLogTest : public TreskTempHomeTest
    {
    protected:
        void SetUp() override
        {
            TreskTempHomeTest::SetUp();
            dialogs().records.clear();
            dialogs().answers.clear();
            dialogs().onModal = nullptr;
            log = std::make_unique<TreskLog> (false);
        }

        void TearDown() override
        {
            // The hooks capture locals of the test body by reference. Those are gone by now, so
            // the hook must be cleared before anything here could open a box.
            dialogs().onModal = nullptr;
            log.reset();
            TreskTempHomeTest::TearDown();
        }

        static TreskScriptedDialogs& dialogs() { return TreskScriptedDialogs::get(); }

        std::unique_ptr<TreskLog> log;
    };
}

TEST_F (TreskLogTest, DeliversTrimmedTextAndFormatsTheLine)
{
    TreskLogCapture capture (*log);
    log->logMessage ("  hello \n", TreskLog::Warn);

    ASSERT_TRUE (pumpUntil ([&] { return capture.messages.size() == 1; }));
    EXPECT_EQ (capture.messages[0].message, "hello");
    EXPECT_EQ (capture.messages[0].level, 1);

    const auto line = TreskLog::formatMessage (capture.messages[0]);
    EXPECT_TRUE (line.matchesWildcard ("[WARN    ][??:??:??:??????]: hello", false)) << line;
    // The tag fills characters 0 to 9. Characters 10 to 24 are the opening bracket, the clock and
    // five of the six millisecond digits, where the wildcards above would have accepted letters
    // too.
    EXPECT_TRUE (line.substring (10, 25).containsOnly ("[]:0123456789")) << line;

    // Months count from 0, so this is noon in January, local time. The 7 milliseconds are padded
    // to 000007, the trailing newline is dropped, and passing false leaves out the level tag.
    TreskLogMessage seven { "x\n", 0, juce::Time (2024, 0, 1, 12, 0, 0, 7).toMilliseconds() };
    EXPECT_TRUE (TreskLog::formatMessage (seven).endsWith (":000007]: x"));
    EXPECT_TRUE (TreskLog::formatMessage (seven, false).startsWith ("[12:00:00:000007]"));
}

TEST_F (TreskLogTest, LevelTagsNamesAndColours)
{
    struct Case { int level; const char* tag; juce::uint32 colour; const char* name; };
    // Levels run from 0 to 9. The last two rows lie outside on either side and fall back to the
    // INFO tag and colour; their null name skips the reverse lookup, which could not give such a
    // level back.
    const Case cases[] =
    {
        { 0, "[INFO    ]", 0xff000000, "INFO" },     { 1, "[WARN    ]", 0xffb6b600, "WARN" },
        { 2, "[ERROR   ]", 0xffb60000, "ERROR" },    { 3, "[DEBUG   ]", 0xff555555, "DEBUG" },
        { 4, "[LUA     ]", 0xff0000b6, "LUA" },      { 5, "[MIDI IN ]", 0xff4682b4, "MIDI IN" },
        { 6, "[MIDI OUT]", 0xff8fbc8f, "MIDI OUT" }, { 7, "[LUA ERR ]", 0xffb60000, "LUA ERR" },
        { 8, "[LUA RERR]", 0xffb60000, "LUA RERR" }, { 9, "[TRANS   ]", 0xff8b008b, "TRANS" },
        { 10, "[INFO    ]", 0xff000000, nullptr },   { -3, "[INFO    ]", 0xff000000, nullptr },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (TreskLog::levelToString (c.level), c.tag) << c.level;
        EXPECT_EQ (TreskLog::getColourForLevel (c.level).getARGB(), c.colour) << c.level;
        if (c.name != nullptr)
            EXPECT_EQ (TreskLog::levelFromString (c.name), c.level);
    }

    // Names are trimmed but compared case-sensitively. An unknown or empty name gives 10, one past
    // the last level, and not INFO.
    EXPECT_EQ (TreskLog::levelFromString (" MIDI IN "), 5);
    EXPECT_EQ (TreskLog::levelFromString ("midi in"), 10);
    EXPECT_EQ (TreskLog::levelFromString (""), 10);

    // Yellow and red darkened by 0.4: 255 / 1.4 truncated.
    EXPECT_EQ (juce::Colours::yellow.darker (0.4f).getARGB(), 0xffb6b600u);
}

TEST_F (TreskLogTest, ManyThreadsAreDeliveredOnceInPerThreadOrder)
{
    TreskLogCapture capture (*log);
    constexpr int numThreads = 4, perThread = 1000;

    std::vector<std::thread> threads;
    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back ([this, t] {
            for (int i = 0; i < perThread; ++i)
                log->logMessage (juce::String (t) + ":" + juce::String (i), TreskLog::Debug);
        });

    // Joining blocks this thread before it pumps, so the messages pile up and are delivered
    // afterwards.
    for (auto& t : threads)
        t.join();

    // The wait accepts more than 4000 messages, and the short pump after it gives duplicates time
    // to arrive, so that the exact comparison can catch them.
    ASSERT_TRUE (pumpUntil ([&] { return capture.messages.size() >= (size_t) (numThreads * perThread); }));
    pumpUntil ([] { return false; }, 50);
    ASSERT_EQ (capture.messages.size(), (size_t) (numThreads * perThread));

    // Holds the number due next from each thread: "2:17" is accepted only while next[2] is 17. A
    // lost, repeated or swapped message breaks the run, while interleaving between threads is left
    // open.
    int next[numThreads] = {};
    for (auto& m : capture.messages)
    {
        const int t = m.message.upToFirstOccurrenceOf (":", false, false).getIntValue();
        const int i = m.message.fromFirstOccurrenceOf (":", false, false).getIntValue();
        ASSERT_EQ (i, next[t]) << "thread " << t;
        ++next[t];
    }
}

TEST_F (TreskLogTest, ErrorShowsWarningBoxBeforeListenersGetIt)
{
    TreskLogCapture capture (*log);
    // 99 cannot be mistaken for a real count here: if the hook never ran, the comparison with 0
    // below would fail.
    size_t deliveredWhenShown = 99;
    dialogs().onModal = [&] (const TreskScriptedDialogs::Record&) { deliveredWhenShown = capture.messages.size(); };

    log->logMessage ("broken", TreskLog::Error);
    ASSERT_TRUE (pumpUntil ([&] { return capture.messages.size() == 1; }));

    ASSERT_EQ (dialogs().count ("modal"), 1);
    EXPECT_EQ (deliveredWhenShown, 0u);
    EXPECT_EQ (dialogs().records[0].title, "WARNING");
    EXPECT_TRUE (dialogs().records[0].message.startsWith ("[ERROR   ][")) << dialogs().records[0].message;
    EXPECT_TRUE (dialogs().records[0].message.endsWith ("]: broken"));
    EXPECT_EQ (dialogs().records[0].buttons, juce::StringArray ("OK"));
}

TEST_F (TreskLogTest, ErrorsWhileTheBoxIsOpenGetNoBoxOfTheirOwn)
{
    TreskLogCapture capture (*log);
    dialogs().onModal = [&] (const TreskScriptedDialogs::Record&)
    {
        // A modal loop runs while the box is open: five more errors arrive.
        for (int i = 0; i < 5; ++i)
            log->logMessage ("later " + juce::String (i), TreskLog::Error);
        // Pumping inside the hook gives the five errors their chance to be delivered while the
        // first box is still open. Should one of them open a box, this hook would run again and
        // log five more, which would upset both counts.
        pumpUntil ([] { return false; }, 30);
    };

    log->logMessage ("first", TreskLog::Error);
    ASSERT_TRUE (pumpUntil ([&] { return capture.messages.size() == 6; }));
    pumpUntil ([] { return false; }, 30);

    EXPECT_EQ (dialogs().count ("modal"), 1);
    ASSERT_EQ (capture.messages.size(), 6u);
    // Listeners get an error only after its box has closed, so the later ones must wait behind
    // "first" although they were logged while it was still being handled.
    EXPECT_EQ (capture.messages[0].message, "first");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (capture.messages[(size_t) i + 1].message, "later " + juce::String (i));

    // Once it has closed, the next error gets a box again.
    dialogs().onModal = nullptr;
    log->logMessage ("again", TreskLog::Error);
    ASSERT_TRUE (pumpUntil ([&] { return capture.messages.size() == 7; }));
    EXPECT_EQ (dialogs().count ("modal"), 2);
}

TEST_F (TreskLogTest, ABurstOfErrorsWaitingForDeliveryOpensOneBox)
{
    TreskLogCapture capture (*log);

    // Logged from another thread before the message thread delivers any.
    std::thread ([this]
    {
        for (int i = 0; i < 100; ++i)
            log->logMessage ("burst " + juce::String (i), TreskLog::Error);
    }).join();

    ASSERT_TRUE (pumpUntil ([&] { return capture.messages.size() == 100; }));
    EXPECT_EQ (dialogs().count ("modal"), 1);
    // The box shows the first error in the queue; the other 99 go to the listeners alone.
    EXPECT_TRUE (dialogs().records[0].message.endsWith ("]: burst 0"));
}

TEST_F (TreskLogTest, ListenersMayRemoveThemselvesOrLogWhileBeingCalled)
{
    // Delivered last registered first.
    TreskLogCapture first (*log), second (*log);
    auto third = std::make_unique<TreskLogCapture> (*log);
    std::vector<juce::String> order;

    first.onMessage = [&] (const TreskLogMessage& m) { order.push_back ("first " + m.message); };
    second.onMessage = [&] (const TreskLogMessage& m)
    {
        order.push_back ("second " + m.message);
        // Without this condition the listener would answer its own message with another one,
        // without end.
        if (m.message == "a")
            log->logMessage ("from listener", TreskLog::Info);
    };
    third->onMessage = [&] (const TreskLogMessage& m)
    {
        order.push_back ("third " + m.message);
        // Removal happens in the middle of a delivery: second and first must still get "a", and
        // third must not get "b".
        log->removeListener (third.get());
    };

    // Both are queued before any delivery, so the message logged while "a" is handled lines up
    // behind "b".
    log->logMessage ("a", TreskLog::Info);
    log->logMessage ("b", TreskLog::Info);
    // The first capture is called last, so its third message means the others have had theirs.
    ASSERT_TRUE (pumpUntil ([&] { return first.messages.size() == 3; }));
    pumpUntil ([] { return false; }, 30);

    const std::vector<juce::String> expected =
    {
        "third a", "second a", "first a",
        "second b", "first b",
        "second from listener", "first from listener",
    };
    EXPECT_EQ (order, expected);
}

TEST_F (TreskLogTest, FileLogGetsRawAndFormattedLines)
{
    log->setLogToFile (true);
    log->logMessage ("  file test ", TreskLog::Warn);

    const auto file = TreskHostEnvironment::get().getDesktopFolder().getChildFile ("TreskX_DBG.log");
    EXPECT_EQ (file.getParentDirectory(), home.getChildFile ("Desktop"));
    ASSERT_TRUE (file.existsAsFile());

    // The file is read back only after it has been closed, so that everything written is in it.
    log->setLogToFile (false);   // closes it
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.contains ("Tresk debug log"));

    juce::StringArray lines;
    lines.addLines (text);
    // The raw line keeps the message untrimmed: one separating space plus the message's own two
    // before the text, and one after it. The trimmed, formatted line must follow directly.
    const int raw = lines.indexOf ("[RAW FILE LOG TEST]   file test ");
    ASSERT_GE (raw, 0) << text;
    EXPECT_TRUE (lines[raw + 1].matchesWildcard ("[WARN    ][??:??:??:??????]: file test", false)) << lines[raw + 1];

    // While the file is off, framework-level logging reaches the log at INFO.
    TreskLogCapture capture (*log);
    juce::Logger::writeToLog ("framework says");
    ASSERT_TRUE (pumpUntil ([&] { return ! capture.messages.empty(); }));
    EXPECT_EQ (capture.messages.back().message, "framework says");
    EXPECT_EQ (capture.messages.back().level, TreskLog::Info);
}

TEST_F (TreskLogTest, MidiLoggingFollowsTheOptionWord)
{
    TreskLogCapture capture (*log);
    // Channel 1, controller 7, value 100 become the bytes b0 07 64 in the last but one case: the
    // channel is stored from 0, and 100 is 0x64.
    const auto cc = juce::MidiMessage::controllerEvent (1, 7, 100);

    struct Case { int options; int level; bool logged; const char* text; };
    // Bit 0x100 lets input through, 0x200 output, and 0x400 adds the device name. 6014 is 0x177e
    // and has all three; without 0x200 it is 0x157e, and output stays silent. A level that is not
    // a MIDI level logs nothing even with 0x100 set.
    const Case cases[] =
    {
        { 0x100, TreskLog::MidiIn, true, "" },
        { 0x500, TreskLog::MidiIn, true, " Dev:[In A]" },
        { 0x000, TreskLog::MidiIn, false, "" },
        { 0x200, TreskLog::MidiIn, false, "" },
        { 6014 & ~0x200, TreskLog::MidiOut, false, "" },
        { 6014, TreskLog::MidiOut, true,
          " Dev:[In A] Time(0.000000) Size:[     3] [Controller] Ch:[ 1] No:[   7] Val:[ 100] RAW:[b0 07 64]" },
        { 0x100, TreskLog::Info, false, "" },
    };

    for (auto& c : cases)
    {
        capture.messages.clear();
        log->setOptions (c.options);
        log->logMidiMessage ("In A", cc, -1.0, c.level);
        // An expected message ends the wait as soon as it arrives, so the long limit costs
        // nothing. An unwanted one can only be ruled out by waiting the short time in full.
        pumpUntil ([&] { return ! capture.messages.empty(); }, c.logged ? 2000 : 30);

        ASSERT_EQ (capture.messages.size(), c.logged ? 1u : 0u) << c.options;
        if (c.logged)
        {
            EXPECT_EQ (capture.messages[0].level, c.level);
            // The log trims its text, so the leading space in the table goes. With 0x100 alone the
            // text is empty, yet the message is still delivered.
            EXPECT_EQ (capture.messages[0].message, juce::String (c.text).trim());
        }
    }

    capture.messages.clear();
    log->setOptions (6014 & ~0x200);
    log->logMidiOutput ("Out", cc);
    pumpUntil ([] { return false; }, 30);
    EXPECT_TRUE (capture.messages.empty());

    log->setOptions (0x200);
    log->logMidiOutput ("Out", cc);
    ASSERT_TRUE (pumpUntil ([&] { return capture.messages.size() == 1; }));
    EXPECT_EQ (capture.messages[0].level, TreskLog::MidiOut);
}

TEST_F (TreskLogTest, NothingReachesADeletedLog)
{
    EXPECT_EQ (TreskLog::getInstance(), log.get());
    EXPECT_EQ (juce::Logger::getCurrentLogger(), log.get());

    // Left queued on purpose: the log is deleted before the loop runs, so the pending delivery
    // must neither reach the dead object nor open the error's box.
    log->logMessage ("pending when deleted", TreskLog::Error);
    log.reset();

    EXPECT_EQ (TreskLog::getInstance(), nullptr);
    EXPECT_EQ (juce::Logger::getCurrentLogger(), nullptr);

    // With no instance left, the static call and the framework's logger must both do nothing.
    TreskLog::log ("into the void", TreskLog::Error);
    juce::Logger::writeToLog ("framework after the log");
    pumpUntil ([] { return false; }, 30);
    EXPECT_EQ (dialogs().count ("modal"), 0);
}
