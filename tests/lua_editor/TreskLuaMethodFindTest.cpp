/*
 * Drives the search pane and the searches started from a code editor against real method tabs, and
 * checks three results: the selection left in the editor, the lines written to the output tab, and
 * the tabs left open. Stepping from match to match depends on a last position held by the pane,
 * not by an editor, so each step in a test builds on the one before. The setting that keeps
 * methods open is shared by all panes and script editors, so the fixture saves and restores it
 * around every test.
 */
#include "TreskLuaMethodEditorFixture.h"

#include "TreskSyntheticMouse.h"

#include "lua_editor/TreskLuaMethodFind.h"

/** The "Find and replace" page and the searches across methods. */
class TreskLuaMethodFindTest : public TreskLuaMethodEditorTest
{
protected:
    void SetUp() override
    {
        TreskLuaMethodEditorTest::SetUp();
        // The value is reached through a static function and outlives this fixture. Without the
        // copy, a test that changes it would alter the starting state of the tests after it.
        keepBefore = TreskLuaMethodFind::getKeepMethodsOpenedValue().getValue();
    }

    void TearDown() override
    {
        TreskLuaMethodFind::getKeepMethodsOpenedValue() = keepBefore;
        TreskLuaMethodEditorTest::TearDown();
    }

    TreskLuaMethodFind& pane()
    {
        // The search page sits at index 1 of the lower tabs; index 0 is the output, which the
        // searches bring to the front.
        auto* p = dynamic_cast<TreskLuaMethodFind*> (scriptEditor->getEditArea().getLowerTabs().getTabContentComponent (1));
        EXPECT_NE (p, nullptr);
        return *p;
    }

    static juce::Range<int> selectionOf (TreskLuaMethodCodeEditor& codeEditor)
    {
        // Positions are offsets into the whole document with an exclusive end: "key" selected at
        // the very start gives 0 to 3.
        auto& c = codeEditor.getCodeComponent();
        return { c.getSelectionStart().getPosition(), c.getSelectionEnd().getPosition() };
    }

    /** The output's lines that report a match, joined by "|". */
    juce::String resultLines()
    {
        juce::StringArray lines;
        // The prefix drops the blank lines and the "Searching for" header. A search without
        // matches therefore gives an empty string, which the tests also use to wait for the first
        // result.
        for (const auto& line : juce::StringArray::fromLines (outputText (*scriptEditor)))
            if (line.startsWith ("Method: "))
                lines.add (line);
        return lines.joinIntoString ("|");
    }

    juce::var keepBefore;
};

TEST_F (TreskLuaMethodFindTest, PaneLayoutAndControls)
{
    auto& p = pane();
    EXPECT_EQ (p.getName(), "Search and Replace");
    EXPECT_EQ (scriptEditor->getEditArea().getLowerTabs().getTabNames()[1], "Find and replace");

    // The expected bounds below hold for this size, so it is set before they are read.
    p.setSize (424, 64);
    struct Row
    {
        juce::Component* control;
        juce::Rectangle<int> bounds;
    };

    const Row rows[] = {
        { &p.findField, { 4, 4, 140, 32 } },      { &p.findButton, { 144, 4, 42, 32 } },
        { &p.replaceField, { 191, 4, 140, 32 } }, { &p.nextButton, { 331, 4, 42, 32 } },
        { &p.allButton, { 373, 4, 42, 32 } },     { &p.findLabel, { 4, 40, 64, 24 } },
        { &p.caseToggle, { 72, 40, 96, 24 } },    { &p.scopeList, { 176, 40, 128, 24 } },
        { &p.replaceLabel, { 312, 40, 64, 24 } }, { &p.keepToggle, { 72, 60, 300, 24 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.control->getName());
        EXPECT_EQ (row.control->getBounds(), row.bounds);
    }

    EXPECT_EQ (p.scopeList.getTextWhenNothingSelected(), "Current");
    // Id 0 means that no entry is chosen; "Current" is just the text shown in that state, and
    // searching then stays in the current method.
    EXPECT_EQ (p.scopeList.getSelectedId(), 0);
    EXPECT_FALSE (p.caseToggle.getToggleState());
    EXPECT_EQ (p.keepToggle.getButtonText(), "Keep methods opened after a match");
    EXPECT_TRUE (p.keepToggle.getToggleState());
    EXPECT_EQ (p.getLastMatchPosition(), -1);
    // A plain letter is not consumed, so the pane leaves it to other key handlers.
    EXPECT_FALSE (p.keyPressed (juce::KeyPress ('a')));
}

TEST_F (TreskLuaMethodFindTest, FindWalksTheCurrentMethodAndWrapsAfterANothing)
{
    // The two matches start at 0 and 8, which are the positions expected in the steps below.
    auto& first = open ("m", "key one key");
    auto& p = pane();
    p.findField.setText ("key", false);

    // The scope list untouched: "Find" and Return search the current method.
    p.findButton.triggerClick();
    // triggerClick() posts the click instead of running it, so the result appears only once
    // messages are pumped.
    pumpUntil ([&] { return p.getLastMatchPosition() == 0; }, 1000);
    EXPECT_EQ (selectionOf (first), juce::Range<int> (0, 3));

    p.findField.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpUntil ([&] { return p.getLastMatchPosition() == 8; }, 1000);
    EXPECT_EQ (selectionOf (first), juce::Range<int> (8, 11));

    // After the last match: nothing, the selection stays; then the first again.
    p.findNextMatch();
    // -1 records that the last search found nothing; it makes the next search begin at the top of
    // the text again.
    EXPECT_EQ (p.getLastMatchPosition(), -1);
    EXPECT_EQ (selectionOf (first), juce::Range<int> (8, 11));
    p.findNextMatch();
    EXPECT_EQ (selectionOf (first), juce::Range<int> (0, 3));

    // Another tab keeps the position: the search there starts at 1.
    auto& second = open ("n", "key two key");
    // The last position is still 0 from the first tab, so this search begins at 1 and skips the
    // match at 0.
    p.findNextMatch();
    EXPECT_EQ (selectionOf (second), juce::Range<int> (8, 11));

    // Replace next: one undo step restores the match.
    p.replaceField.setText ("KEY", false);
    // The position is 8, the last match, so this call finds nothing and resets it to -1. That is
    // why the replacement that follows hits the first "key" and not the second.
    p.findNextMatch();
    p.replaceNextMatch();
    EXPECT_EQ (textOf (second), "KEY two key");
    second.getDocument().undo();
    EXPECT_EQ (textOf (second), "key two key");

    // Return in the replace field replaces too.
    p.replaceField.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpUntil ([&] { return textOf (second) != "key two key"; }, 1000);
    EXPECT_EQ (textOf (second), "key two KEY");
}

TEST_F (TreskLuaMethodFindTest, ResultLinesNameTheMatches)
{
    auto& codeEditor = open ("m", "aaaa");
    open ("lines", "one\ntwo\nthe key\n");
    scriptEditor->selectLowerTab (1);

    scriptEditor->clearOutput();
    // Matches may overlap, because the search moves on by one character: "aaa" fits into "aaaa" at
    // 0 and at 1.
    codeEditor.searchInOpenedMethods ("aaa");
    EXPECT_EQ (resultLines(), "Method: m\tline: 1\tstart: 0\tend: 3|Method: m\tline: 1\tstart: 1\tend: 4");
    EXPECT_EQ (scriptEditor->getSelectedLowerTab(), 0);

    // The pane: two letters over three.
    codeEditor.getDocument().replaceAllContent ("aaa");
    scriptEditor->clearOutput();
    pane().findField.setText ("aa", false);
    // Id 2 is the scope of all opened methods, as the header text checked below shows.
    pane().scopeList.setSelectedId (2, juce::dontSendNotification);
    pane().findButton.triggerClick();
    pumpUntil ([&] { return resultLines().isNotEmpty(); }, 1000);
    EXPECT_EQ (resultLines(), "Method: m\tline: 1\tstart: 0\tend: 2|Method: m\tline: 1\tstart: 1\tend: 3");

    // The first result follows the header directly.
    EXPECT_TRUE (outputText (*scriptEditor).startsWith (
        "\n\nSearching for: \"aa\" in all opened methods (double click line to jump)\nMethod: m\t"));

    // A match on line 3; a modified tab is named without its "*".
    scriptEditor->clearOutput();
    auto* lines = scriptEditor->getCurrentEditor();
    setCaret (*lines, 0);
    lines->getCodeComponent().insertTextAtCaret ("-- ");
    ASSERT_EQ (title (1), "lines*");
    lines->searchInOpenedMethods ("key");
    EXPECT_EQ (resultLines(), "Method: lines\tline: 3\tstart: 15\tend: 18");

    // A double click on that line opens the method with the match selected.
    tabs().setCurrentTabIndex (0);
    auto& output = scriptEditor->getEditArea().getOutput();
    // The output needs a real size before the bounds of its text can be turned into a click
    // position.
    output.setSize (800, 400);
    const int at = outputText (*scriptEditor).indexOf ("Method: lines");
    const auto where = output.getTextBounds ({ at, at + 5 }).getBounds().getCentre().toFloat();
    scriptEditor->getEditArea().mouseDoubleClick (treskMouseEvent (output, where, 2));
    EXPECT_EQ (scriptEditor->getSelectedTabIndex(), 1);
    EXPECT_EQ (selectionOf (*scriptEditor->getCurrentEditor()), juce::Range<int> (15, 18));

    // Nothing found: only the header.
    scriptEditor->clearOutput();
    lines->searchInOpenedMethods ("absent");
    EXPECT_EQ (outputText (*scriptEditor), "\n\nSearching for: \"absent\" in all opened methods (double click line to jump)\n");

    // Eight runs in the default font.
    const auto line = TreskLuaMethodFind::makeResultLine (codeEditor.getDocument(), "m", { 1, 3 });
    ASSERT_EQ (line.getNumAttributes(), 8);
    // Labels and values alternate: black for the labels, blue for the method's name, green for the
    // line, start and end.
    const juce::uint32 colours[] = { 0xff000000, 0xff0000ff, 0xff000000, 0xff006400,
                                     0xff000000, 0xff006400, 0xff000000, 0xff006400 };
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (line.getAttribute (i).colour, juce::Colour (colours[i]));
        EXPECT_EQ (line.getAttribute (i).font, juce::Font());
    }
}

TEST_F (TreskLuaMethodFindTest, AllMethodsOpensClosedOnesAndKeepsThemOnRequest)
{
    struct Row
    {
        bool keep;
        juce::StringArray tabsAfter;
    };

    const Row rows[] = {
        { false, { "a", "b" } },
        { true, { "a", "b", "c" } },
    };

    add ("a", "local zebra = 1");
    add ("b", "x = 2");
    add ("c", "y = zebra");
    add ("d", "z = 4");
    // "a" and "b" stay open throughout, while "c" and "d" have to be opened by the search itself.
    // Only "c" contains the word.
    scriptEditor->openMethod ("a");
    scriptEditor->openMethod ("b");

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.keep ? "keep on" : "keep off");
        while (tabs().getNumTabs() > 2)
            scriptEditor->closeTab (2);

        TreskLuaMethodFind::getKeepMethodsOpenedValue() = row.keep;
        EXPECT_EQ (scriptEditor->getCurrentEditor()->getSearchToggle().getToggleState(), row.keep);
        scriptEditor->clearOutput();
        dialogs().records.clear();

        // Once from a code editor, once from the pane: the same result.
        for (int from = 0; from < 2; ++from)
        {
            SCOPED_TRACE (from == 0 ? "code editor" : "pane");
            // With the setting on, the first search leaves "c" open. It is closed again so the
            // pane's search also starts with a closed match.
            while (tabs().getNumTabs() > 2)
                scriptEditor->closeTab (2);

            scriptEditor->clearOutput();
            if (from == 0)
            {
                scriptEditor->getCurrentEditor()->searchInAllMethods ("zebra");
            }
            else
            {
                pane().findField.setText ("zebra", false);
                pane().scopeList.setSelectedId (3, juce::dontSendNotification);
                // Calling the listener directly runs the search at once, so nothing has to be
                // pumped.
                pane().buttonClicked (&pane().findButton);
            }

            // "d" is missing from both rows: the setting keeps a method open only if it had a
            // match.
            EXPECT_EQ (tabs().getTabNames().joinIntoString ("|"), row.tabsAfter.joinIntoString ("|"));
            EXPECT_EQ (resultLines(), "Method: a\tline: 1\tstart: 6\tend: 11|Method: c\tline: 1\tstart: 4\tend: 9");
            EXPECT_TRUE (dialogs().records.empty());
        }
    }

    // The pane's toggle drives the hidden toggles of every script editor.
    auto& otherPanel = addPanel ("Bass");
    auto otherEditor = std::make_unique<TreskLuaMethodEditor> (otherPanel);
    otherPanel.getLuaManager()->getMethodManager().addMethod ({}, "o", "o = 1", {}, juce::Uuid::null(), false);
    otherEditor->openMethod ("o");
    ASSERT_NE (otherEditor->getCurrentEditor(), nullptr);

    // The last row above left the value on, so each of these three states is a real change and
    // notifies the listeners.
    for (bool state : { false, true, false })
    {
        pane().keepToggle.setToggleState (state, juce::sendNotificationSync);
        EXPECT_EQ (scriptEditor->getCurrentEditor()->getSearchToggle().getToggleState(), state);
        EXPECT_EQ (otherEditor->getCurrentEditor()->getSearchToggle().getToggleState(), state);
        EXPECT_EQ ((bool) TreskLuaMethodFind::getKeepMethodsOpenedValue().getValue(), state);
    }

    // The hidden toggle has a name but no size.
    auto& hidden = scriptEditor->getCurrentEditor()->getSearchToggle();
    EXPECT_EQ (hidden.getName(), "Hidden Search Tabs");
    EXPECT_TRUE (hidden.isVisible());
    EXPECT_TRUE (hidden.getBounds().isEmpty());
    // The editor was built on otherPanel, so it is destroyed while that panel still exists.
    otherEditor.reset();
}
