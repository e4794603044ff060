/*
 * Checks the log viewer from an incoming message to coloured text. The viewer takes messages
 * through messageLogged(), holds them until flush() puts them into its code document as formatted
 * lines, and the tokeniser gives each line a type from its level tag, which the colour scheme
 * turns into a colour. Messages count only while the viewer is showing, so the fixture puts it in
 * a container inside a visible parent. The tokeniser tests need no viewer and run on plain
 * documents.
 */
#include "TreskEditorFixture.h"
#include "TreskSyntheticMouse.h"

#include "app/TreskChildWindowContainer.h"
#include "app/TreskLogViewer.h"
#include "foundation/TreskFontManager.h"

namespace
{
    juce::int64 at (int hours, int minutes, int seconds, int millis)
    {
        // Months count from 0, so this is January. The final true makes it local time, so the
        // formatted clock reads the same in whatever time zone the tests run.
        return juce::Time (2025, 0, 2, hours, minutes, seconds, millis, true).toMilliseconds();
    }

    TreskLogMessage message (const juce::String& text, int level, juce::int64 time = at (13, 5, 9, 250))
    {
        return { text, level, time };
    }

    std::vector<int> logTokenTypesOf (const juce::String& text)
    {
        juce::CodeDocument document;
        document.replaceAllContent (text);
        juce::CodeDocument::Iterator source (document);
        TreskLogViewerTokeniser tokeniser;

        std::vector<int> types;
        // The limit ends the loop if the tokeniser ever stops advancing; the comparison then fails
        // and the test does not hang.
        while (! source.isEOF() && types.size() < 100)
            types.push_back (tokeniser.readNextToken (source));
        return types;
    }

    /** The darkest pixel in a band of the image, left of the scroll bar: a
        glyph's fully covered pixel on the white background. */
    juce::Colour darkestIn (const juce::Image& image, int top, int bottom)
    {
        // Starting from white means a band without text, or one outside the image, returns white.
        juce::Colour darkest (0xffffffff);
        for (int y = juce::jmax (0, top); y < juce::jmin (image.getHeight(), bottom); ++y)
            for (int x = 0; x < image.getWidth() - 24; ++x)
            {
                const auto c = image.getPixelAt (x, y);
                if (c.getRed() + c.getGreen() + c.getBlue() < darkest.getRed() + darkest.getGreen() + darkest.getBlue())
                    darkest = c;
            }
        return darkest;
    }

    ::testing::AssertionResult nearInRgb (juce::Colour actual, juce::Colour expected)
    {
        // Each channel may be off by 2, which leaves room for rounding when glyphs are blended.
        const auto off = [] (int a, int b) { return std::abs (a - b) > 2; };
        if (off (actual.getRed(), expected.getRed()) || off (actual.getGreen(), expected.getGreen())
            || off (actual.getBlue(), expected.getBlue()))
            return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not "
                                                 << expected.toDisplayString (true);
        return ::testing::AssertionSuccess();
    }
}

/** A viewer on the processor's log, in a container whose parent stands in
    for its window. */
class TreskLogViewerTest : public TreskEditorTest
{
protected:
    void SetUp() override
    {
        TreskEditorTest::SetUp();
        viewer = std::make_unique<TreskLogViewer> (manager());
        window.addAndMakeVisible (container);
        container.setContent (viewer.get());
        window.setVisible (true);
        emptyMessageQueue();
    }

    void TearDown() override
    {
        // The fixture owns the viewer and the container was given a plain pointer, so the
        // container must let go before the viewer is deleted.
        container.setContent (nullptr);
        viewer.reset();
        TreskEditorTest::TearDown();
    }

    /** What the editor shows once the lines taken so far are in. */
    juce::String text()
    {
        viewer->flush();
        return viewer->getDocument().getAllContent();
    }

    juce::Component window;
    TreskChildWindowContainer container { nullptr };
    std::unique_ptr<TreskLogViewer> viewer;
};

TEST_F (TreskLogViewerTest, ContentNameTypeMenuSizeAndEditor)
{
    // Made apart from the fixture's viewer, which sits in a container: the bounds checked here are
    // the ones it gives itself.
    TreskLogViewer fresh (manager());
    EXPECT_EQ (fresh.getContentName(), "Log viewer");
    EXPECT_EQ (fresh.getType(), 2);
    EXPECT_EQ (fresh.getMenuBarNames(), juce::StringArray ("View"));
    EXPECT_EQ (fresh.getBounds(), juce::Rectangle<int> (0, 0, 600, 400));

    const auto menu = fresh.getMenuForIndex (0, "View");
    juce::PopupMenu::MenuItemIterator items (menu);
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().itemID, 2);
    EXPECT_EQ (items.getItem().text, "Clear window");
    EXPECT_TRUE (items.getItem().isEnabled);
    EXPECT_FALSE (items.next());
    // There is one menu, so an index past it gives an empty one.
    EXPECT_EQ (fresh.getMenuForIndex (1, "").getNumItems(), 0);

    auto& editor = fresh.getEditor();
    EXPECT_EQ (editor.getName(), "logEditor");
    EXPECT_EQ (editor.getParentComponent(), &fresh);
    EXPECT_EQ (editor.getBounds(), fresh.getLocalBounds());
    EXPECT_EQ (editor.findColour (juce::CodeEditorComponent::backgroundColourId), juce::Colour (0xffffffff));
    EXPECT_EQ (editor.getFont().getHeight(), 14.0f);
    EXPECT_EQ (editor.getFont().getStyleFlags(), juce::Font::plain);
    EXPECT_EQ (editor.getFont().getTypefaceName(), manager().getFontManager().getDefaultMonospacedFontName());
    EXPECT_FALSE (editor.getWantsKeyboardFocus());
}

TEST_F (TreskLogViewerTest, ShowsTheLevelsMeantForPeopleAsFormattedLines)
{
    struct Case { int level; juce::String expected; };
    // Script output and the two MIDI levels leave the document empty; the script error levels are
    // shown. The default time of 250 milliseconds appears as 000250.
    const Case cases[] = {
        { TreskLog::Warn,            "[WARN    ][13:05:09:000250]: hello\n" },
        { TreskLog::Info,            "[INFO    ][13:05:09:000250]: hello\n" },
        { TreskLog::Error,           "[ERROR   ][13:05:09:000250]: hello\n" },
        { TreskLog::Debug,           "[DEBUG   ][13:05:09:000250]: hello\n" },
        { TreskLog::LuaError,        "[LUA ERR ][13:05:09:000250]: hello\n" },
        { TreskLog::LuaRuntimeError, "[LUA RERR][13:05:09:000250]: hello\n" },
        { TreskLog::Transaction,     "[TRANS   ][13:05:09:000250]: hello\n" },
        { TreskLog::Lua,             "" },
        { TreskLog::MidiIn,          "" },
        { TreskLog::MidiOut,         "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.level);
        viewer->clear();
        // Called directly and not through the log, so that the time in the line is the fixed one.
        viewer->messageLogged (message ("hello", c.level));
        EXPECT_EQ (text(), c.expected);
    }

    // Milliseconds in six digits.
    viewer->clear();
    viewer->messageLogged (message ("x", TreskLog::Warn, at (0, 0, 1, 7)));
    EXPECT_EQ (text(), "[WARN    ][00:00:01:000007]: x\n");
}

TEST_F (TreskLogViewerTest, LinesComeThroughTheLogWhileTheWindowShowsAndNeverLater)
{
    auto& log = *manager().getLog();
    log.logMessage ("  shown  \n", TreskLog::Warn);
    // text() flushes on every pass, so the wait sees the line as soon as the log has delivered it.
    ASSERT_TRUE (pumpUntil ([&] { return text().isNotEmpty(); }));
    EXPECT_TRUE (text().startsWith ("[WARN    ]["));
    EXPECT_TRUE (text().endsWith ("]: shown\n"));

    window.setVisible (false);
    log.logMessage ("while hidden", TreskLog::Warn);
    // Delivers the message while the window is still hidden. Left in the queue, it would arrive
    // after the window is shown again and be accepted.
    emptyMessageQueue();
    window.setVisible (true);
    log.logMessage ("after", TreskLog::Warn);
    ASSERT_TRUE (pumpUntil ([&] { return text().contains ("after"); }));

    EXPECT_FALSE (text().contains ("while hidden"));
    EXPECT_EQ (juce::StringArray::fromLines (text().trimEnd()).size(), 2);

    // Not yet in a window: dropped.
    TreskLogViewer loose (manager());
    loose.messageLogged (message ("loose", TreskLog::Warn));
    loose.flush();
    EXPECT_TRUE (loose.getDocument().getAllContent().isEmpty());
}

TEST_F (TreskLogViewerTest, ClearEmptiesAndLinesGoWhereTheCaretIs)
{
    viewer->messageLogged (message ("one", TreskLog::Info));
    viewer->messageLogged (message ("two", TreskLog::Info));
    // An id the menu does not have must leave the lines alone. The count of 3 is two log lines
    // plus the empty one after the last newline.
    viewer->menuItemSelected (5, 0);
    viewer->flush();
    EXPECT_EQ (viewer->getDocument().getNumLines(), 3);

    viewer->messageLogged (message ("not yet shown", TreskLog::Info));
    // Clearing also discards lines taken but not yet flushed; otherwise text(), which flushes
    // first, would bring this one back.
    viewer->menuItemSelected (TreskLogViewer::clearWindowItemId, 0);
    EXPECT_TRUE (text().isEmpty());

    viewer->messageLogged (message ("top", TreskLog::Info));
    viewer->messageLogged (message ("next", TreskLog::Info));
    EXPECT_TRUE (text().startsWith ("[INFO    ][13:05:09:000250]: top\n[INFO    ]"));

    // A click at the start of the first line puts the next line there.
    auto& editor = viewer->getEditor();
    const auto click = editor.getCharacterBounds (juce::CodeDocument::Position (viewer->getDocument(), 0, 0))
                           .getCentre().toFloat();
    // The same event serves for press and release, so the caret is placed without a drag that
    // would select text.
    const auto down = treskMouseEvent (editor, click);
    editor.mouseDown (down);
    editor.mouseUp (down);
    EXPECT_EQ (editor.getCaretPos().getPosition(), 0);

    viewer->messageLogged (message ("first", TreskLog::Warn));
    viewer->flush();
    EXPECT_TRUE (text().startsWith ("[WARN    ][13:05:09:000250]: first\n[INFO    ]"));
    // Three log lines and the empty last one. The new line went in above "top", where the caret
    // was, and not at the end.
    EXPECT_EQ (viewer->getDocument().getNumLines(), 4);

    // Log lines are not edits to undo.
    EXPECT_FALSE (viewer->getDocument().getUndoManager().canUndo());
}

TEST (TreskLogViewerTokeniser, OneTokenPerTaggedLineInItsLevelsType)
{
    struct Case { juce::String text; std::vector<int> types; };
    // A tag is ten characters with its brackets. One of that shape with an unknown name, or in the
    // wrong case, gives 10, just as levelFromString does. Text that does not open with a bracket
    // gives one token of type 0 per character, so "abc" yields three, while "[WARN] x" is a single
    // token of type 0. Blanks and newlines before a line add no token of their own.
    const Case cases[] = {
        { "[WARN    ][12:00:00:000001]: x",  { 1 } },
        { "[LUA RERR][12:00:00:000001]: x",  { 8 } },
        { "[MIDI IN ] a b c",                { 5 } },
        { "[FOO     ] x",                    { 10 } },
        { "[warn    ] x",                    { 10 } },
        { "abc",                             { 0, 0, 0 } },
        { "[WARN] x",                        { 0 } },
        { "   \t[ERROR   ] x",               { 2 } },
        { "[ERROR   ] x\n[TRANS   ] y\nz",   { 2, 9, 0 } },
        { "[WARN]\n[DEBUG   ] y",            { 0, 3 } },   // a short tag stays in its line
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (logTokenTypesOf (c.text), c.types);
    }
}

TEST (TreskLogViewerTokeniser, TheSchemeNamesAndColoursTheTenLevels)
{
    TreskLogViewerTokeniser tokeniser;
    const auto scheme = tokeniser.getDefaultColourScheme();

    // Type numbers index this list, so its order must match the levels. Type 10, for unknown tags,
    // lies past the end and has no entry.
    ASSERT_EQ (scheme.types.size(), 10);
    for (int level = 0; level < 10; ++level)
    {
        SCOPED_TRACE (level);
        EXPECT_EQ (scheme.types[level].name, TreskLog::levelToString (level));
        EXPECT_EQ (scheme.types[level].colour, TreskLog::getColourForLevel (level));
    }
    EXPECT_EQ (scheme.types[0].name, "[INFO    ]");
    EXPECT_EQ (scheme.types[1].colour, juce::Colour (0xffb6b600));
}

TEST_F (TreskLogViewerTest, LinesAreDrawnInTheirLevelsColourElseTheDefaultText)
{
    auto& editor = viewer->getEditor();
    // A colour no level uses, so that default text cannot be confused with the black of INFO.
    editor.setColour (juce::CodeEditorComponent::defaultTextColourId, juce::Colour (0xff2050a0));
    viewer->messageLogged (message ("warned about something", TreskLog::Warn));
    viewer->flush();
    // Written straight into the document, since messageLogged() would put a real level's tag in
    // front.
    viewer->getDocument().insertText (viewer->getDocument().getNumCharacters(), "[FOO     ] not a level\n");
    // Brings the first line to the top of the view, because the bands measured below count from
    // the top of the image.
    editor.moveCaretToTop (false);
    emptyMessageQueue();

    const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    const int line = editor.getLineHeight();

    // Each band leaves out a pixel row at the edges of its line, so that a neighbouring line
    // cannot supply the darkest pixel. With a line height of 16 the rows would be 1 to 14 and 17
    // to 30.
    EXPECT_TRUE (nearInRgb (darkestIn (image, 1, line - 1), juce::Colour (0xffb6b600)));
    EXPECT_TRUE (nearInRgb (darkestIn (image, line + 1, 2 * line - 1), juce::Colour (0xff2050a0)));
}

TEST_F (TreskLogViewerTest, ADeletedViewerGetsNothingMore)
{
    auto& log = *manager().getLog();
    // The capture shows that the message really was delivered after the viewer had gone; a viewer
    // still registered would be called through a dead pointer.
    TreskLogCapture capture (log);
    container.setContent (nullptr);
    viewer.reset();

    log.logMessage ("after the viewer", TreskLog::Warn);
    ASSERT_TRUE (pumpUntil ([&] { return ! capture.messages.empty(); }));
}
