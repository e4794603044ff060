/*
 * Checks a MIDI monitor by reading back the text of its two views. SetUp builds the log, then the
 * manager and panel, then the monitor, and TearDown undoes this in the opposite order. Some tests
 * hand messages straight to the monitor and can look at once; others log or send MIDI and must run
 * the message queue until the line has come through. The log options stand both in the manager's
 * tree and in the log, and SetUp starts them equal.
 */
#include "../panel/TreskPanelMidiFixture.h"

#include "midi_devices/TreskMIDIMon.h"

#include <thread>

/** A panel on the loopback ports, the one log, and a visible monitor. */
class TreskMIDIMonTest : public TreskPanelMidiTest
{
protected:
    // The log is made before the base class builds the manager and panel, so it is there for
    // whatever they log. The monitor must be made visible, since a hidden one drops what it is
    // given.
    void SetUp() override
    {
        log = std::make_unique<TreskLog> (false);
        TreskPanelMidiTest::SetUp();
        // As the processor starts it: defaults, then the tree is listened to.
        manager->setDefaults();
        manager->attachToTree();
        // 6014 is 4096 + 1024 + 512 + 256 + 64 + 32 + 16 + 8 + 4 + 2. Bit 128 is off, which the
        // menu test relies on for its unticked option.
        manager->getManagerTree().setProperty (TreskIds::treskLogOptions, 6014, nullptr);
        log->setOptions (6014);
        monitor = std::make_unique<TreskMIDIMon> (*manager);
        monitor->setVisible (true);
    }

    // The queue is run before the log goes, so that anything still posted is handled while the log
    // exists. A test may have reset either pointer already; resetting an empty one does nothing.
    void TearDown() override
    {
        monitor.reset();
        TreskPanelMidiTest::TearDown();
        emptyMessageQueue();
        log.reset();
    }

    juce::String output() { return monitor->getOutputView().getDocument().getAllContent(); }
    juce::String input() { return monitor->getInputView().getDocument().getAllContent(); }

    /** A message whose monitor line, newline included, is `length` long. */
    static TreskLogMessage lineOf (int length, int level = TreskLog::MidiOut)
    {
        // Formatting the message while it is empty tells how long the fixed part is, and x fills
        // the rest. For 64 the formatted line has 63 characters and the newline makes 64. The
        // length has to be larger than the fixed part plus the newline, or no filler is left.
        TreskLogMessage m { {}, level, juce::Time (2026, 0, 2, 3, 4, 5, 6).toMilliseconds() };
        m.message = juce::String::repeatedString ("x", length - 1 - TreskLog::formatMessage (m, false).length());
        return m;
    }

    int options() { return (int) manager->getManagerTree().getProperty (TreskIds::treskLogOptions); }

    std::unique_ptr<TreskLog> log;
    std::unique_ptr<TreskMIDIMon> monitor;
};

TEST_F (TreskMIDIMonTest, SentMidiAboveOnRedReceivedBelowOnGreen)
{
    EXPECT_EQ (monitor->getContentName(), "MIDI Monitor");
    EXPECT_EQ (monitor->getType(), 1);
    EXPECT_EQ (monitor->getMenuBarNames(), juce::StringArray ("View"));
    EXPECT_TRUE (monitor->canCloseWindow());
    ASSERT_EQ (monitor->getBounds(), juce::Rectangle<int> (0, 0, 500, 400));

    auto& out = monitor->getOutputView();
    auto& in = monitor->getInputView();
    EXPECT_EQ (out.getName(), "outMon");
    EXPECT_EQ (in.getName(), "inMon");
    EXPECT_EQ (out.getY(), 0);
    EXPECT_LT (out.getBottom(), in.getY());
    EXPECT_EQ (in.getBottom(), 400);
    for (auto* view : { &out, &in })
    {
        EXPECT_NEAR (view->getHeight(), 198, 4);
        EXPECT_EQ (view->getWidth(), 500);
        EXPECT_FALSE (view->isReadOnly()) << "the user may type into the views";
        EXPECT_EQ (view->getFont().getHeight(), 12.0f);
    }

    // The pixels lie 20 above each view's bottom edge, where the background shows and no text is
    // expected.
    const auto shot = monitor->createComponentSnapshot (monitor->getLocalBounds());
    EXPECT_EQ (shot.getPixelAt (250, out.getBottom() - 20).getARGB(), 0xffffacacu);
    EXPECT_EQ (shot.getPixelAt (250, in.getBottom() - 20).getARGB(), 0xffb3ffacu);
}

TEST_F (TreskMIDIMonTest, OnlyMidiLevelsArriveEachAsOneFormattedLine)
{
    emptyMessageQueue();
    TreskLogCapture capture (*log);
    struct Row { int level; const char* view; };
    const Row rows[] = { { TreskLog::MidiIn, "inMon" }, { TreskLog::MidiOut, "outMon" }, { TreskLog::Info, "" },
                         { TreskLog::Warn, "" }, { TreskLog::Error, "" }, { TreskLog::Lua, "" },
                         { TreskLog::LuaError, "" } };

    for (auto& row : rows)
    {
        SCOPED_TRACE (TreskLog::levelToString (row.level));
        monitor->getOutputView().getDocument().replaceAllContent ({});
        monitor->getInputView().getDocument().replaceAllContent ({});
        capture.messages.clear();

        const auto text = "level " + juce::String (row.level);
        log->logMessage (text, row.level);
        // The capture having the message does not prove that the monitor has had it, so the queue
        // is emptied after the wait. That also gives a level that should be ignored the time to
        // show up.
        ASSERT_TRUE (pumpUntil ([&] { return ! capture.messages.empty() && capture.messages.back().message == text; }));
        emptyMessageQueue();

        // Formatted from the captured message, because that one carries the time the log gave it.
        const auto line = TreskLog::formatMessage (capture.messages.back(), false) + "\n";
        EXPECT_EQ (input(), juce::String (row.view) == "inMon" ? line : juce::String());
        EXPECT_EQ (output(), juce::String (row.view) == "outMon" ? line : juce::String());
    }
}

TEST_F (TreskMIDIMonTest, AViewPastItsLimitIsEmptiedBeforeTheNextLine)
{
    manager->getManagerTree().setProperty (TreskIds::treskMidiMonOutputBufferSize, 512, nullptr);

    // Eight lines of 64 make exactly 512. The ninth finds 512, not more than the limit, and is
    // added to give 576. The tenth finds 576, so the view is emptied first and holds that line
    // alone.
    for (int i = 1; i <= 8; ++i)
        monitor->messageLogged (lineOf (64));
    EXPECT_EQ (output().length(), 512);

    monitor->messageLogged (lineOf (64));
    EXPECT_EQ (output().length(), 576) << "512 is not more than the limit";

    const auto tenth = lineOf (64);
    monitor->messageLogged (tenth);
    EXPECT_EQ (output(), TreskLog::formatMessage (tenth, false) + "\n");
    EXPECT_EQ (input(), "") << "the input view has its own limit";

    // The limit is read at each message.
    manager->getManagerTree().setProperty (TreskIds::treskMidiMonInputBufferSize, 10, nullptr);
    // With a limit of 10 the first line still goes in whole, as the view was empty when checked.
    // The second finds 64 characters and empties the view, leaving 64 and not 128.
    monitor->messageLogged (lineOf (64, TreskLog::MidiIn));
    monitor->messageLogged (lineOf (64, TreskLog::MidiIn));
    EXPECT_EQ (input().length(), 64);
}

TEST_F (TreskMIDIMonTest, LinesGoInAtTheCaret)
{
    auto& view = monitor->getOutputView();
    monitor->messageLogged (lineOf (30));
    monitor->messageLogged (lineOf (30));
    EXPECT_EQ (output().length(), 60);

    // Inserted text pushes the caret along, so a view left alone grows downwards. With the caret
    // back at 0 the next line lands in front: 40 + 30 + 30 gives 100.
    view.moveCaretTo (juce::CodeDocument::Position (view.getDocument(), 0), false);
    auto first = lineOf (40);
    first.message = "first" + first.message.substring (5);
    monitor->messageLogged (first);
    EXPECT_TRUE (output().startsWith (TreskLog::formatMessage (first, false) + "\n"));
    EXPECT_EQ (output().length(), 100);
}

TEST_F (TreskMIDIMonTest, NothingOfWhatArrivedWhileHidden)
{
    monitor->setVisible (false);
    monitor->messageLogged (lineOf (64));
    monitor->messageLogged (lineOf (64, TreskLog::MidiIn));
    monitor->setVisible (true);
    EXPECT_EQ (output(), "");
    EXPECT_EQ (input(), "");
}

TEST_F (TreskMIDIMonTest, ViewMenuSwitchesTheLogOptions)
{
    struct Row { int id; const char* text; bool ticked; juce::uint32 colour; };
    // An item's id is its option bit plus 10: 12 stands for 2, 138 for 128, 522 for 512. The tick
    // follows that bit in 6014. The row with id 0 is the separator, and a colour of 0 means the
    // item sets none.
    const Row rows[] = { { 12, "Show name", true, 0 }, { 14, "Show channel", true, 0 }, { 18, "Show number", true, 0 },
                         { 26, "Show value", true, 0 }, { 42, "Show RAW data", true, 0 }, { 74, "Show timestamp", true, 0 },
                         { 138, "RAW data in decimal", false, 0 }, { 1034, "Show device name", true, 0 },
                         { 4106, "Show RAW data size", true, 0 }, { 0, "", false, 0 },
                         { 266, "Monitor input", true, 0xff21c630 }, { 522, "Monitor output", true, 0xffc62121 } };

    juce::PopupMenu menu = monitor->getMenuForIndex (0, "View");
    juce::PopupMenu::MenuItemIterator items (menu);
    for (auto& row : rows)
    {
        ASSERT_TRUE (items.next()) << row.text;
        auto& item = items.getItem();
        EXPECT_EQ (item.itemID, row.id) << row.text;
        EXPECT_EQ (item.text, row.text);
        EXPECT_EQ (item.isSeparator, row.id == 0) << row.text;
        EXPECT_EQ (item.isTicked, row.ticked) << row.text;
        EXPECT_EQ (item.colour.getARGB(), row.colour) << row.text;
    }
    EXPECT_FALSE (items.next());

    EXPECT_EQ (log->getOptions(), 6014);
    monitor->menuItemSelected (12, 0);
    EXPECT_EQ (options(), 6012);
    EXPECT_EQ (log->getOptions(), 6012);
    monitor->menuItemSelected (12, 0);
    EXPECT_EQ (options(), 6014);
    EXPECT_EQ (log->getOptions(), 6014);

    monitor->menuItemSelected (138, 0);
    EXPECT_EQ (options(), 6014 | 128);
    monitor->menuItemSelected (138, 0);

    // None of these may change the options: a menu index other than 0, then 13, which gives 3 and
    // is no single bit, and the separator's 0.
    for (auto [id, index] : { std::pair<int, int> (12, 1), { 12, -1 }, { 13, 0 }, { 0, 0 } })
    {
        monitor->menuItemSelected (id, index);
        EXPECT_EQ (options(), 6014) << id << " from " << index;
    }

    EXPECT_EQ (monitor->getMenuForIndex (1, "").getNumItems(), 0);
}

TEST_F (TreskMIDIMonTest, PanelTrafficOnTheLoopbackShowsUntilSwitchedOff)
{
    panel->setProperty (TreskIds::panelMidiOutputDevice, "Loop A");
    panel->setProperty (TreskIds::panelMidiInputDevice, "Loop A");
    ASSERT_TRUE (backend->isInputOpen ("in-a"));

    auto lines = [] (const juce::String& text)
    {
        auto all = juce::StringArray::fromLines (text);
        all.removeEmptyStrings();
        return all;
    };

    panel->sendMidi (juce::MidiMessage::controllerEvent (1, 7, 64), 0.0);
    ASSERT_TRUE (pumpUntil ([&] { return lines (output()).size() > 0; }));
    emptyMessageQueue();
    ASSERT_EQ (lines (output()).size(), 1) << output();
    EXPECT_TRUE (output().contains (" Dev:[Loop A[JUCE]]")) << output();

    // Injected from a thread of its own, as a device's callback would come in. Joining it at once
    // means the message has been handed over before the wait begins.
    std::thread ([this] { backend->injectMessage ("in-a", bytes ({ 0xb0, 0x07, 0x41 })); }).join();
    ASSERT_TRUE (pumpUntil ([&] { return lines (input()).size() > 0; }));
    emptyMessageQueue();
    EXPECT_EQ (lines (input()).size(), 1) << input();
    EXPECT_TRUE (input().contains (" Dev:[Loop A]")) << input();

    monitor->menuItemSelected (266, 0);
    monitor->menuItemSelected (522, 0);
    EXPECT_EQ (log->getOptions(), 6014 - 256 - 512);

    TreskLogCapture capture (*log);
    panel->sendMidi (juce::MidiMessage::controllerEvent (1, 7, 65), 0.0);
    std::thread ([this] { backend->injectMessage ("in-a", bytes ({ 0xb0, 0x07, 0x42 })); }).join();
    // Nothing can be waited for when no line should come. So a marker at a level the monitor
    // ignores is logged last, and once it is captured both counts must still be 1.
    log->logMessage ("marker", TreskLog::Info);
    ASSERT_TRUE (pumpUntil ([&] { return ! capture.messages.empty() && capture.messages.back().message == "marker"; }));
    EXPECT_EQ (lines (output()).size(), 1);
    EXPECT_EQ (lines (input()).size(), 1);

    // A deleted monitor hears nothing more.
    monitor->menuItemSelected (266, 0);
    monitor->menuItemSelected (522, 0);
    // Both directions are switched on again by now, so it is the deletion and not the options that
    // keeps the traffic out.
    monitor.reset();
    panel->sendMidi (juce::MidiMessage::controllerEvent (1, 7, 66), 0.0);
    std::thread ([this] { backend->injectMessage ("in-a", bytes ({ 0xb0, 0x07, 0x43 })); }).join();
    log->logMessage ("after", TreskLog::Info);
    EXPECT_TRUE (pumpUntil ([&] { return ! capture.messages.empty() && capture.messages.back().message == "after"; }));
}

TEST_F (TreskMIDIMonTest, AMonitorOutlivingItsLogLeavesNothingBehind)
{
    monitor->messageLogged (lineOf (20));
    // The reverse of TearDown's order: here the monitor's destructor runs with its log already
    // gone.
    log.reset();
    monitor.reset();
}
