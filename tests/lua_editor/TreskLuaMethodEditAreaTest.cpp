/*
 * Exercises a Lua method editor's edit area: the method tabs on top, the output pane in the tabs
 * below, and the close buttons on the method tabs. Helpers in the test class reach the live
 * editor, its pane and its log, while the free functions rebuild the expected picture of the pane
 * in a plain JUCE text editor and compare pixels. Log output arrives asynchronously, so those
 * tests pump messages until a marker line shows up. Several tests run tables of cases against one
 * editor, so state carries from row to row unless the loop resets it.
 */
#include "TreskLuaMethodEditorFixture.h"
#include "TreskSyntheticMouse.h"

#include "foundation/TreskFontManager.h"
#include "lua_editor/TreskMethodEditorTabCloseButton.h"

namespace
{
    /** One run of output text as the pane should paint it. */
    struct OutputRun
    {
        juce::String text;
        juce::Font font;
        juce::Colour colour;
    };

    /** A framework text editor set up like the pane, holding the runs. */
    juce::Image paintedLikeThePane (TreskTextEditor& pane, const std::vector<OutputRun>& runs)
    {
        // Only look and size are copied from the pane. The text comes from the runs, so a wrong
        // font, colour or order in the pane shows up as differing pixels.
        juce::TextEditor reference;
        reference.setMultiLine (true, true);
        reference.setReadOnly (true);
        for (auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::textColourId, juce::TextEditor::outlineColourId,
                         juce::TextEditor::shadowColourId, juce::TextEditor::highlightColourId })
            reference.setColour (id, pane.findColour (id));

        // The size must match the pane's: it fixes where lines wrap, and differingPixels() gives
        // up on images of unequal bounds.
        reference.setSize (pane.getWidth(), pane.getHeight());
        for (const auto& run : runs)
        {
            // Font and text colour have to be set ahead of the insertion, because JUCE stores the
            // current ones with the inserted text. Changing them for the next run leaves earlier
            // runs as they were.
            reference.setFont (run.font);
            reference.setColour (juce::TextEditor::textColourId, run.colour);
            reference.insertTextAtCaret (run.text);
        }

        return reference.createComponentSnapshot (reference.getLocalBounds(), true, 1.0f);
    }

    // Returns -1 for images of different size, so that neither a check for 0 nor a check for more
    // than 0 can pass by mistake.
    int differingPixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return -1;

        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    ++count;
        return count;
    }

    // Each channel may be off by up to 4, which allows for rounding when translucent layers are
    // blended. An expected 0xdf (223) accepts 219 to 227.
    bool nearColour (juce::Colour a, juce::Colour b)
    {
        auto near = [] (juce::uint8 x, juce::uint8 y) { return std::abs ((int) x - (int) y) <= 4; };
        return near (a.getAlpha(), b.getAlpha()) && near (a.getRed(), b.getRed()) && near (a.getGreen(), b.getGreen())
            && near (a.getBlue(), b.getBlue());
    }

    juce::String twentyLines()
    {
        juce::String code;
        for (int i = 1; i <= 20; ++i)
            code << "x" << i << " = " << i << "\n";
        return code;
    }
}

// The accessors go through scriptEditor on each call instead of keeping references, so they remain
// right when a test replaces the editor.
class TreskLuaMethodEditAreaTest : public TreskLuaMethodEditorTest
{
protected:
    TreskLuaMethodEditArea& area() { return scriptEditor->getEditArea(); }
    TreskTextEditor& pane() { return area().getOutput(); }

    juce::Font plainOutputFont() { return area().getOutputFont(); }
    // Asks for the style by name on the same typeface and height as the plain font, so a bold run
    // differs from a plain one in weight only.
    juce::Font boldOutputFont() { return juce::Font (plainOutputFont().getTypefaceName(), "Bold", 16.0f); }

    /** Logs the message, then the marker, and waits for the marker. */
    void logAndWait (int level, const juce::String& text, const juce::String& marker)
    {
        // Some levels print nothing, which leaves no text to wait for. The marker is logged
        // second, so once it ends the pane the message ahead of it has had its turn. Use a
        // different marker for each call: a repeated one could already end the pane and stop the
        // wait too early. A failed ASSERT here leaves this helper, not the calling test.
        auto* log = manager().getLog();
        ASSERT_NE (log, nullptr);
        log->logMessage (text, level);
        log->logMessage (marker, TreskLog::Lua);
        ASSERT_TRUE (pumpUntil ([this, marker] { return pane().getText().endsWith ("LUA>> " + marker + "\n"); }));
    }

    // With nothing selected, the range is empty and sits at the caret, so it equals a default
    // Range only when the caret is at 0.
    juce::Range<int> selectionOf (TreskLuaMethodCodeEditor& codeEditor)
    {
        return codeEditor.getCodeComponent().getHighlightedRegion();
    }
};

TEST_F (TreskLuaMethodEditAreaTest, OutputPaneLook)
{
    // The expected typeface depends on the fonts installed, so the test computes it by the same
    // rule on any machine.
    const auto& names = panel->getOwner().getFontManager().getOsTypefaceNames();
    EXPECT_EQ (plainOutputFont().getTypefaceName(),
               names.contains ("Courier New") ? juce::String ("Courier New") : juce::Font::getDefaultMonospacedFontName());
    EXPECT_EQ (plainOutputFont().getHeight(), 16.0f);
    EXPECT_FALSE (plainOutputFont().isBold());

    EXPECT_EQ (pane().getName(), "Output");
    EXPECT_TRUE (pane().isReadOnly());
    EXPECT_TRUE (pane().isMultiLine());
    // The 800 characters hold no line break, so a height above 48, three rows of 16, can only come
    // from wrapping.
    area().insertOutput (juce::String::repeatedString ("wrapped ", 100), juce::Colour (0xff000000));
    EXPECT_GT (pane().getTextHeight(), 3 * 16);   // one line, wrapped
    EXPECT_EQ (pane().findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xffffffff));
    EXPECT_EQ (pane().findColour (juce::TextEditor::textColourId), juce::Colour (0xff000000));
    EXPECT_EQ (pane().findColour (juce::TextEditor::outlineColourId), juce::Colour (0x00000000));
    EXPECT_EQ (pane().findColour (juce::TextEditor::shadowColourId), juce::Colour (0x00000000));
}

TEST_F (TreskLuaMethodEditAreaTest, LogLinesGoToTheEndInTheirOwnLook)
{
    open ("broken", "x = 1");
    // The method is invalid before anything is logged. The table still expects a white tab for the
    // first three levels, so the flag alone must not tint it; the tint is expected with the
    // runtime error.
    methods().getMethod ("broken")->getMethodTree().setProperty (TreskIds::luaMethodValid, false, nullptr);

    // Text is already there and the caret sits at its start.
    area().insertOutput ("first\n", juce::Colour (0xff000000));
    // Output inserted at the caret would now land before "first", and the text comparison in the
    // loop would fail.
    pane().moveCaretToTop (false);

    struct Case
    {
        // The level is also the trace label and part of the marker text, which keeps the markers
        // distinct from case to case.
        int level;
        // An empty "shown" means that the level must leave no text in the pane.
        juce::String text, shown;
        bool bold;
        juce::Colour colour, tab;
    };

    // The order matters, since the cases share one pane and one tab. The runtime error comes last,
    // and its tab colour is read after a plain marker has been logged, so the tint must survive
    // later ordinary output.
    const Case cases[] = {
        { TreskLog::Info, "info", {}, false, {}, juce::Colour (0xffffffff) },
        { TreskLog::LuaError, "lua error", {}, false, {}, juce::Colour (0xffffffff) },
        { TreskLog::Lua, "hi", "LUA>> hi\n", false, juce::Colour (0xff000000), juce::Colour (0xffffffff) },
        { TreskLog::LuaRuntimeError, "bad", "RUNTIME ERROR>> bad\n", true, juce::Colour (0xffff0000), juce::Colour (0xffff5f5f) },
    };

    // Grows alongside expectedText: the string checks the wording after each case, and the runs
    // check fonts and colours once at the end.
    std::vector<OutputRun> runs { { "first\n", plainOutputFont(), juce::Colour (0xff000000) } };
    auto expectedText = juce::String ("first\n");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.level);
        const auto markerText = "end of " + juce::String (c.level);
        const OutputRun marker { "LUA>> " + markerText + "\n", plainOutputFont(), juce::Colour (0xff000000) };
        logAndWait (c.level, c.text, markerText);

        // For the Info case only the marker is added, so the pane gains a single "LUA>> end of
        // ..." line.
        if (c.shown.isNotEmpty())
            runs.push_back ({ c.shown, c.bold ? boldOutputFont() : plainOutputFont(), c.colour });
        runs.push_back (marker);
        expectedText << c.shown << marker.text;

        EXPECT_EQ (pane().getText(), expectedText);
        EXPECT_EQ (tabs().getTabBackgroundColour (0), c.tab);

        // The pane's own look is unchanged.
        EXPECT_EQ (pane().getFont().getTypefaceName(), plainOutputFont().getTypefaceName());
        EXPECT_FALSE (pane().getFont().isBold());
        EXPECT_EQ (pane().getFont().getHeight(), 16.0f);
        EXPECT_EQ (pane().findColour (juce::TextEditor::textColourId), juce::Colour (0xff000000));
    }

    // Plain output in red, then text typed at the caret: black again.
    area().insertOutput ("x", juce::Colour (0xffff0000));
    // Typing at the caret lands after "x", so inserting output must leave the caret at the end and
    // must not leave its red behind as the pane's text colour.
    pane().insertTextAtCaret ("plain");
    runs.push_back ({ "x", plainOutputFont(), juce::Colour (0xffff0000) });
    runs.push_back ({ "plain", plainOutputFont(), juce::Colour (0xff000000) });
    EXPECT_EQ (pane().getText(), expectedText + "xplain");

    // Gives the snapshot a fixed, generous area. The reference editor reads its size from the
    // pane, so this has to come before both are painted.
    pane().setSize (800, 400);
    const auto painted = pane().createComponentSnapshot (pane().getLocalBounds(), true, 1.0f);
    EXPECT_EQ (differingPixels (painted, paintedLikeThePane (pane(), runs)), 0);

    // Red and black runs are told apart: the same text all in black paints otherwise.
    auto allBlack = runs;
    // Guards the comparison itself: if it could not see colour, the zero difference above would
    // prove nothing.
    for (auto& run : allBlack)
        run.colour = juce::Colour (0xff000000);
    EXPECT_GT (differingPixels (painted, paintedLikeThePane (pane(), allBlack)), 0);
}

TEST_F (TreskLuaMethodEditAreaTest, AttributedOutputStartsOnItsOwnLine)
{
    // Alternates plain black and bold dark blue, starting with plain, so in a "Method: ", "foo"
    // list the labels are plain and the values bold.
    auto attributed = [] (std::initializer_list<const char*> texts)
    {
        juce::AttributedString a;
        bool odd = false;
        for (auto* t : texts)
        {
            a.append (t, juce::Font (14.0f, odd ? juce::Font::bold : juce::Font::plain),
                      odd ? juce::Colour (0xff00008b) : juce::Colour (0xff000000));
            odd = ! odd;
        }
        return a;
    };

    struct Case
    {
        juce::String before;
        juce::AttributedString text;
        juce::String after;
    };

    // The rule behind the rows: a line break goes in front unless the pane already ends with one.
    // An empty pane does not count as ending with one, hence "\na". An empty attributed string
    // adds nothing, not even the break.
    const Case cases[] = {
        { {}, attributed ({ "a" }), "\na" },
        { "a\n", attributed ({ "b" }), "a\nb" },
        { "a", attributed ({ "b" }), "a\nb" },
        { {}, attributed ({ "Method: ", "foo", "\tline: ", "3", "\tstart: ", "10", "\tend: ", "13" }),
          "\nMethod: foo\tline: 3\tstart: 10\tend: 13" },
        { "abc", juce::AttributedString(), "abc" },
        { {}, juce::AttributedString(), {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.after);
        // Each case needs an empty pane, because the expected text is the whole content and the
        // leading break depends on what is already there.
        area().clearOutput();
        area().insertOutput (c.before, juce::Colour (0xff000000));
        // With the caret at the top, the new text must still go to the end, and the check for a
        // line break must look at the last character rather than at the caret.
        pane().moveCaretToTop (false);
        area().insertOutput (c.text);
        EXPECT_EQ (pane().getText(), c.after);
    }

    // A save's result follows text without a line break on a line of its own.
    auto& codeEditor = open ("saved", "x = 1");
    area().clearOutput();
    area().insertOutput ("no break", juce::Colour (0xff000000));
    codeEditor.saveDocument();
    // The first "saved" is the method's name. What follows "at " is left unchecked.
    EXPECT_TRUE (pane().getText().startsWith ("no break\nsaved saved at ")) << pane().getText();
}

TEST_F (TreskLuaMethodEditAreaTest, LineAtAnIndex)
{
    area().insertOutput ("ab\ncd\nef", juce::Colour (0xff000000));

    // The result runs from the line break before the index's line, that break included, to the end
    // of the line. In "ab\ncd\nef" the breaks are at 2 and 5, so 3 and 4 both give "\ncd". Index 8
    // is one past the last character and still gives the last line.
    const std::pair<int, const char*> cases[] = { { 0, "ab" }, { 1, "ab" }, { 4, "\ncd" }, { 3, "\ncd" }, { 8, "\nef" },
                                                  { 5, "" } };   // on a line break: nothing up to it
    for (const auto& [index, line] : cases)
        EXPECT_EQ (pane().getLineAt (index), line) << index;
}

TEST_F (TreskLuaMethodEditAreaTest, OutputLinesJumpToWhatTheyName)
{
    for (auto* name : { "a", "foo", "c" })
        open (name, twentyLines());

    // Evaluated on whichever editor is current at the time of the call, so call it after the line
    // has been handled. In the text of twentyLines() the start is offset 81: nine lines of 7
    // characters and two of 9, breaks included.
    const auto lineTwelve = [this]
    {
        auto& document = scriptEditor->getCurrentEditor()->getDocument();
        const juce::CodeDocument::Position start (document, 11, 0);
        return juce::Range<int> (start.getPosition(), start.getPosition() + 6);   // "x12 = 12"
    };

    struct Case
    {
        const char* line;
        bool fooClosed;
        const char* tab;          // selected afterwards
        // Compared only when lineTwelveSelected is false. The default, an empty range at 0, means
        // that the caret has not moved.
        juce::Range<int> selection;
        bool lineTwelveSelected;
    };

    // Error lines act on the current tab, whatever chunk name they carry: "m" is no tab here, yet
    // "c" gets the selection. "ERROR:" matches in either case and with blanks around it, while
    // "Method:" must be spelled exactly. Positions 0 and -3 are ignored, as is an unknown method.
    // Method lines select from start to end, here 10 to 13, and bring back a closed tab.
    const Case cases[] = {
        { "ERROR: [string \"m\"]:12: boom", false, "c", {}, true },
        { "error: [string \"m\"]:12: boom", false, "c", {}, true },
        { "  ERROR: [string \"m\"]:12: boom  ", false, "c", {}, true },
        { "ERROR: [string \"m\"]:0: boom", false, "c", {}, false },
        { "ERROR: [string \"m\"]:-3: boom", false, "c", {}, false },
        { "ERROR: no position", false, "c", {}, false },
        { "Method: foo\tline: 3\tstart: 10\tend: 13", false, "foo", { 10, 13 }, false },
        { "Method: foo\tline: 3\tstart: 10\tend: 13", true, "foo", { 10, 13 }, false },
        { "method: foo\tline: 3\tstart: 10\tend: 13", false, "c", {}, false },
        { "Method: nosuch\tline: 1\tstart: 0\tend: 1", false, "c", {}, false },
        { "hello", false, "c", {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        // Clears what the previous case selected in any tab. Otherwise a line that should do
        // nothing would be judged by an old selection.
        for (int i = 0; i < tabs().getNumTabs(); ++i)
            setCaret (*dynamic_cast<TreskLuaMethodCodeEditor*> (tabs().getTabContentComponent (i)), 0);

        // Index 1 is "foo" only while the tabs stand in the order they were opened: a, foo, c. A
        // further closing case would have to look the index up.
        if (c.fooClosed)
            ASSERT_TRUE (scriptEditor->closeTab (1));
        // Looked up by name because closing and reopening "foo" can shift "c". Starting from "c"
        // shows whether the line switched tabs.
        tabs().setCurrentTabIndex (tabs().getTabNames().indexOf ("c"));

        area().handleOutputLine (c.line);

        ASSERT_NE (scriptEditor->getCurrentEditor(), nullptr);
        EXPECT_EQ (title (tabs().getCurrentTabIndex()), c.tab);
        const auto selected = selectionOf (*scriptEditor->getCurrentEditor());
        if (c.lineTwelveSelected)
            EXPECT_EQ (selected.getStart(), lineTwelve().getStart());
        else
            EXPECT_EQ (selected, c.selection);
    }

    // The closed "foo" came back once, and neither the repeated "foo" lines nor the unknown method
    // added a tab.
    EXPECT_EQ (tabs().getNumTabs(), 3);

    // One double click on the pane's error line does what its row does.
    area().insertOutput ("ERROR: [string \"m\"]:12: boom\nother\n", juce::Colour (0xffff0000));
    tabs().setCurrentTabIndex (0);
    setCaret (*scriptEditor->getCurrentEditor(), 0);
    // At y 8 the click falls halfway down the first row of 16 high text, so the error line has to
    // be the pane's first row. "other" below it must not be picked.
    area().mouseDoubleClick (treskMouseEvent (pane(), { 20.0f, 8.0f }, 2));
    EXPECT_EQ (selectionOf (*scriptEditor->getCurrentEditor()).getStart(), lineTwelve().getStart());
    EXPECT_EQ (scriptEditor->getCurrentEditor()->getCodeComponent().getCaretPos().getLineNumber(), 11);

    // With no tab open an error line does nothing.
    scriptEditor->closeAllTabs();
    area().handleOutputLine ("ERROR: [string \"m\"]:12: boom");
    EXPECT_EQ (tabs().getNumTabs(), 0);
}

TEST_F (TreskLuaMethodEditAreaTest, ClosingTheTabsOfAMethod)
{
    for (auto* name : { "a", "b", "c" })
        open (name, "x = 1");

    tabs().setCurrentTabIndex (1);
    area().closeTabsOfMethod (methods().getMethod ("a")->getMethodTree());
    EXPECT_EQ (tabs().getTabNames(), juce::StringArray ({ "b", "c" }));
    // "b" was current at index 1. Once "a" is gone "b" moves to 0, and the tab now at index 1 is
    // "c": the index is kept, not the tab.
    EXPECT_EQ (title (tabs().getCurrentTabIndex()), "c");

    // Unsaved changes go with the method, without a question.
    scriptEditor->getCurrentEditor()->getCodeComponent().insertTextAtCaret ("y");
    area().closeTabsOfMethod (methods().getMethod ("c")->getMethodTree());
    EXPECT_EQ (tabs().getTabNames(), juce::StringArray ({ "b" }));
    EXPECT_TRUE (dialogs().records.empty());

    // A method without a tab closes nothing.
    add ("closed", "z = 1");
    area().closeTabsOfMethod (methods().getMethod ("closed")->getMethodTree());
    EXPECT_EQ (tabs().getNumTabs(), 1);
}

TEST_F (TreskLuaMethodEditAreaTest, ControlTabWalksForward)
{
    const juce::KeyPress controlTab (juce::KeyPress::tabKey, juce::ModifierKeys::ctrlModifier, 0);
    const juce::KeyPress controlShiftTab (juce::KeyPress::tabKey,
                                          juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0);
    const juce::KeyPress plainTab (juce::KeyPress::tabKey, {}, 0);

    // Without tabs there is nowhere to go, so even the right key is reported as not handled.
    EXPECT_FALSE (area().selectNextMethodTab (controlTab));

    for (auto* name : { "a", "b", "c" })
        open (name, "x = 1");

    struct Case
    {
        juce::KeyPress key;
        int from, to;
        bool handled;
    };

    // Shift does not reverse the direction: both combinations step from 1 to 2 or from 2 round to
    // 0. A Tab without Control is left unhandled and the tab stays.
    const Case cases[] = {
        { controlTab, 2, 0, true }, { controlShiftTab, 2, 0, true }, { controlTab, 0, 1, true },
        { controlShiftTab, 1, 2, true }, { plainTab, 1, 1, false },
    };

    for (const auto& c : cases)
    {
        tabs().setCurrentTabIndex (c.from);
        EXPECT_EQ (area().selectNextMethodTab (c.key), c.handled);
        EXPECT_EQ (tabs().getCurrentTabIndex(), c.to) << c.from;
    }
}

TEST_F (TreskLuaMethodEditAreaTest, TabBarDepthIsReadWhenAnEditorIsMade)
{
    EXPECT_EQ (tabs().getTabBarDepth(), 24);
    settings().setProperty (TreskIds::treskTabBarDepth, 30, nullptr);

    // A second editor on the same panel picks up the new depth in its upper and lower tabs, while
    // the one built earlier stays at 24.
    auto fresh = std::make_unique<TreskLuaMethodEditor> (*panel);
    EXPECT_EQ (fresh->getMethodTabs().getTabBarDepth(), 30);
    EXPECT_EQ (fresh->getEditArea().getLowerTabs().getTabBarDepth(), 30);
    EXPECT_EQ (tabs().getTabBarDepth(), 24);
    EXPECT_EQ (area().getLowerTabs().getTabBarDepth(), 24);

    fresh.reset();
    // The new editor is constructed before the assignment releases the old one, so the two overlap
    // briefly. The second editor is dropped first.
    scriptEditor = std::make_unique<TreskLuaMethodEditor> (*panel);
}

TEST_F (TreskLuaMethodEditAreaTest, TabsKeepTheirNaturalWidth)
{
    for (int i = 0; i < 10; ++i)
        open ("a method with a rather long name number " + juce::String (i), "x = 1");

    auto& bar = tabs().getTabbedButtonBar();
    int shown = 0;
    for (int i = 0; i < bar.getNumTabs(); ++i)
    {
        auto* button = bar.getTabButton (i);
        if (button->isVisible())
        {
            ++shown;
            // JUCE's tab bar can squeeze tabs below their best length before it starts hiding
            // them. Here the visible ones must keep the full length.
            EXPECT_GE (button->getWidth(), button->getBestTabLength (tabs().getTabBarDepth())) << i;
        }
    }

    // Both bounds are needed: with no tab visible the width check above never ran, and with ten
    // visible the bar was never short of room.
    EXPECT_GT (shown, 0);
    EXPECT_LT (shown, 10);

    bool extraTabsButton = false;
    // JUCE offers no accessor for the button that lists the hidden tabs, so it is found by type: a
    // button in the bar that is not a tab.
    for (auto* child : bar.getChildren())
        if (dynamic_cast<juce::TabBarButton*> (child) == nullptr && dynamic_cast<juce::Button*> (child) != nullptr)
            extraTabsButton = extraTabsButton || child->isVisible();
    EXPECT_TRUE (extraTabsButton);
}

TEST_F (TreskLuaMethodEditAreaTest, CloseButtonShapeAndPlace)
{
    TreskMethodEditorTabCloseButton alone (*scriptEditor, 0);
    EXPECT_EQ (alone.getBounds(), juce::Rectangle<int> (0, 0, 18, 18));
    EXPECT_TRUE (alone.getName().isEmpty());

    // createTabButton() hands over ownership, and the tab button in turn owns its extra component.
    // "close" therefore dangles once "made" is reset.
    std::unique_ptr<juce::TabBarButton> made (tabs().createTabButton ("made", 0));
    auto* close = dynamic_cast<TreskMethodEditorTabCloseButton*> (made->getExtraComponent());
    ASSERT_NE (close, nullptr);
    EXPECT_EQ (close->getWidth(), 22);
    EXPECT_EQ (close->getHeight(), 20);
    EXPECT_EQ (close->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_EQ (made->getExtraComponentPlacement(), juce::TabBarButton::afterText);
    made.reset();

    // On a shown tab it sits after the text.
    open ("shown", "x = 1");
    auto* tab = tabs().getTabbedButtonBar().getTabButton (0);
    auto* x = tab->getExtraComponent();
    ASSERT_NE (x, nullptr);
    EXPECT_EQ (x->getWidth(), 22);
    // Both values are in the tab's own coordinates, since the extra component is a child of the
    // tab button.
    EXPECT_GE (x->getX(), tab->getTextArea().getRight());
    EXPECT_GT (x->getHeight(), 0);
}

TEST_F (TreskLuaMethodEditAreaTest, CloseButtonClosesTheTabItSitsOnNow)
{
    for (auto* name : { "a", "b", "c" })
        open (name, "x = 1");

    // Only mouseDown is sent, so the press alone must do the closing. The point is the centre of a
    // 22 by 20 button. The button is looked up on each call because closing a tab takes its button
    // away and shifts the others.
    auto pressX = [this] (int tabIndex)
    {
        auto* x = tabs().getTabbedButtonBar().getTabButton (tabIndex)->getExtraComponent();
        ASSERT_NE (x, nullptr);
        x->mouseDown (treskMouseEvent (*x, { 11.0f, 10.0f }));
    };

    ASSERT_TRUE (scriptEditor->closeTab (0));
    ASSERT_EQ (tabs().getTabNames(), juce::StringArray ({ "b", "c" }));

    // "b" was made as the second tab; its "X" closes it where it is now.
    pressX (0);
    // Had the button used the index 1 it was created with, "c" would be gone and "b" still here.
    EXPECT_EQ (tabs().getTabNames(), juce::StringArray ({ "c" }));

    // Unsaved changes: the question, and "No" keeps the tab.
    scriptEditor->getCurrentEditor()->getCodeComponent().insertTextAtCaret ("y");
    dialogs().answers = { 0 };
    pressX (0);
    EXPECT_EQ (tabs().getTabNames(), juce::StringArray ({ "c*" }));
    // One record in total also shows that the unmodified "b" was closed without a question.
    ASSERT_EQ (dialogs().records.size(), 1u);
    EXPECT_EQ (dialogs().records[0].message, "There might be some unsaved changes, are you sure?");

    // Answer 1 confirms, and the tab closes despite the unsaved text.
    dialogs().answers = { 1 };
    pressX (0);
    EXPECT_EQ (tabs().getNumTabs(), 0);
}

TEST_F (TreskLuaMethodEditAreaTest, CloseButtonColours)
{
    // Large enough that the probes sit well inside one stroke and the corner.
    TreskMethodEditorTabCloseButton button (*scriptEditor, 0);
    button.setSize (90, 90);

    // Both points lie on the diagonal from the top left. The nearer one misses the cross but is
    // still inside the background that appears under the mouse.
    const juce::Point<int> inCross (31, 31), inCorner (12, 12);
    const juce::Colour background (0xdfe7e7e8);

    struct Case
    {
        juce::Button::ButtonState state;
        juce::Colour cross, corner;
    };

    // Over and down look alike, and only they fill the background. The cross is then blended onto
    // it, not painted alone: two layers of alpha 0xdf (223) combine to about 251, which is outside
    // the tolerance of a single layer.
    const Case cases[] = {
        { juce::Button::buttonNormal, juce::Colour (0xdf2e2d32), juce::Colour (0x00000000) },
        { juce::Button::buttonOver, background.overlaidWith (juce::Colour (0xdf3f3e45)), background },
        { juce::Button::buttonDown, background.overlaidWith (juce::Colour (0xdf3f3e45)), background },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.state);
        button.setState (c.state);
        const auto image = button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f);
        const auto cross = image.getPixelAt (inCross.x, inCross.y);
        const auto corner = image.getPixelAt (inCorner.x, inCorner.y);
        EXPECT_TRUE (nearColour (cross, c.cross)) << cross.toDisplayString (true) << " " << c.cross.toDisplayString (true);
        // An unpainted pixel must have alpha exactly 0; the tolerance would let a faint fill
        // through.
        if (c.corner.getAlpha() == 0)
            EXPECT_EQ (corner.getAlpha(), 0);
        else
            EXPECT_TRUE (nearColour (corner, c.corner)) << corner.toDisplayString (true);
    }
}

TEST_F (TreskLuaMethodEditAreaTest, LayoutStacksTheParts)
{
    auto& a = area();
    ASSERT_EQ (a.getBounds().getWidth(), a.getWidth());
    a.setSize (600, 400);
    // JUCE calls resized() from setSize() only if the size changes, so the explicit call makes
    // sure a layout runs even if the area was already 600 by 400.
    a.resized();

    // Found by type among the children, since the layout check needs the bar's own bounds.
    juce::Component* resizerBar = nullptr;
    for (auto* child : a.getChildren())
        if (dynamic_cast<juce::StretchableLayoutResizerBar*> (child) != nullptr)
            resizerBar = child;
    ASSERT_NE (resizerBar, nullptr);

    // Top to bottom over the full width: about 0.79, 0.01 and the rest of 400.
    const auto top = tabs().getBounds(), bar = resizerBar->getBounds(), lower = a.getLowerTabs().getBounds();
    for (const auto& r : { top, bar, lower })
    {
        EXPECT_EQ (r.getX(), 0);
        EXPECT_EQ (r.getWidth(), 600);
    }

    EXPECT_EQ (top.getY(), 0);
    EXPECT_NEAR (top.getHeight(), 316, 4);
    EXPECT_EQ (bar.getY(), top.getBottom());
    EXPECT_EQ (bar.getHeight(), 4);
    EXPECT_EQ (lower.getY(), bar.getBottom());
    EXPECT_EQ (lower.getBottom(), 400);
    // Follows from the tolerance above: a top part of at most 320 and a bar of 4 leave at least 76
    // of the 400.
    EXPECT_GE (lower.getHeight(), 76);
    EXPECT_TRUE (resizerBar->isVisible());

    // The lower tabs sit at the bottom of their component.
    EXPECT_EQ (a.getLowerTabs().getOrientation(), juce::TabbedButtonBar::TabsAtBottom);
}
