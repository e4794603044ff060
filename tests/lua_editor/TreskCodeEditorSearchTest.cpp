/*
 * Drives the searches of a method's code editor from several sides: the editor's own calls, the
 * find strip inside its code component, the find pane in the lower tabs and the go-to strip. Each
 * test opens a method with a known text, acts on it, and reads back the selection, the text, the
 * output or the strips' bounds and pixels. Find strips in different tabs share the script editor's
 * find settings, while the editor and the pane keep separate last match positions that decide
 * where their next search starts. Clicks and field keys arrive through the message loop, so their
 * results are read after it has run.
 */
#include "TreskLuaMethodEditorFixture.h"

#include "lua_editor/TreskLuaMethodFind.h"

/** The searches of a method code editor and its find and go-to strips. */
class TreskCodeEditorSearchTest : public TreskLuaMethodEditorTest
{
protected:
    using FindPanel = GenericCodeEditorComponent::FindPanel;

    // Gives the selection as offsets into the whole document, not as line and index. With nothing
    // selected both ends are the caret, so an empty range still tells where the caret stands.
    static juce::Range<int> selectionOf (TreskLuaMethodCodeEditor& codeEditor)
    {
        auto& c = codeEditor.getCodeComponent();
        return { c.getSelectionStart().getPosition(), c.getSelectionEnd().getPosition() };
    }

    /** The find strip of the code editor with the search text set quietly. */
    FindPanel& findStrip (TreskLuaMethodCodeEditor& codeEditor, const juce::String& term, bool matchCase = true)
    {
        auto& c = codeEditor.getCodeComponent();
        // An open strip is kept as it is. The button test needs this: it opens the strip with its
        // replace row first and uses replaceField on the strip returned here.
        if (c.getFindPanel() == nullptr)
            c.showFindPanel (false);

        auto& strip = *c.getFindPanel();
        // Neither call sends a notification, so preparing the strip starts no search and leaves
        // the shared find settings alone. The test's own call is then the first thing to move the
        // selection.
        strip.searchField.setText (term, false);
        strip.matchCase.setToggleState (matchCase, juce::dontSendNotification);
        return strip;
    }

    static void press (juce::Component& c, const juce::KeyPress& key)
    {
        c.keyPressed (key);
    }
};

// Each case moves the caret itself, so no case depends on where the one before left the selection.
TEST_F (TreskCodeEditorSearchTest, FindTextWalksTheLinesOnceAndWraps)
{
    // Five lines; "gam" only in line 3, "epsilon" only in the last one.
    auto& codeEditor = open ("m", "alpha\nbeta\ngamma key\ndelta\nkey epsilon");
    auto& component = codeEditor.getCodeComponent();
    using Position = juce::CodeDocument::Position;
    auto& document = codeEditor.getDocument();

    struct Case
    {
        const char* what;
        const char* term;
        int caretLine, caretIndex;
        bool forward, skipSelection;
        juce::Range<int> selected;   // empty at the caret: nothing found
    };

    auto at = [&document] (int line, int index) { return Position (document, line, index).getPosition(); };
    const Case cases[] = {
        { "forward from the top", "key", 0, 0, true, false, { at (2, 6), at (2, 9) } },
        { "the start line is not searched again", "gam", 2, 9, true, true, { at (2, 9), at (2, 9) } },
        { "backward from a line start goes to the line above", "a", 2, 0, false, false, { at (1, 3), at (1, 4) } },
        { "backward from line 1 wraps to the last line", "epsilon", 0, 0, false, false, { at (4, 4), at (4, 11) } },
        { "forward wraps to the first lines", "alpha", 3, 2, true, true, { at (0, 0), at (0, 5) } },
        { "an empty term finds nothing", "", 1, 1, true, false, { at (1, 1), at (1, 1) } },
        { "a term across a line break finds nothing", "a\nb", 0, 0, true, false, { at (0, 0), at (0, 0) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        findStrip (codeEditor, c.term);
        // Passing false moves the caret without extending a selection, so a search that finds
        // nothing leaves the empty range the table expects.
        component.moveCaretTo (Position (document, c.caretLine, c.caretIndex), false);
        component.findText (c.forward, c.skipSelection);
        EXPECT_EQ (selectionOf (codeEditor), c.selected);
    }

    // Without a strip the selected text is searched for.
    component.hideFindPanel();
    // The selection is itself the term "key", at 17 to 20. As skipSelection is true the search
    // passes over it and reaches the other "key" at the start of the last line, 27 to 30.
    select (codeEditor, at (2, 6), at (2, 9));
    component.findText (true, true);
    EXPECT_EQ (selectionOf (codeEditor), juce::Range<int> (at (4, 0), at (4, 3)));
}

// Runs the same text through the strip, findAllMatches, the pane and replaceNextMatch, which get
// their case setting in different ways: from a toggle in the strip, from one in the pane, or as an
// argument.
TEST_F (TreskCodeEditorSearchTest, MatchCaseOnMeansCaseSensitiveInEverySearch)
{
    struct Row
    {
        bool matchCase;
        juce::Range<int> secondFind;                // after the first "Foo"; empty: nothing found
        int matches;                                // findAllMatches
        const char* afterTwoReplaceNext;
        juce::Range<int> secondPaneFind;
    };

    // In "Foo foo" the words lie at 0 to 3 and 4 to 7. With case on, the second strip search has
    // no further match and does not search its start line again, so the selection stays at 0 to 3.
    // With case off it moves on to 4 to 7.
    const Row rows[] = {
        { true, { 0, 3 }, 1, "X foo", { 0, 0 } },
        { false, { 4, 7 }, 2, "X X", { 4, 7 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.matchCase ? "Match Case on" : "Match Case off");
        // Each row opens a method of its own, so the second row starts with a new strip and a new
        // last match position.
        auto& codeEditor = open (row.matchCase ? "on" : "off", "Foo foo");
        auto& component = codeEditor.getCodeComponent();

        // The strip's own search, from the start and then past the selection.
        findStrip (codeEditor, "Foo", row.matchCase);
        setCaret (codeEditor, 0);
        component.findText (true, false);
        EXPECT_EQ (selectionOf (codeEditor), juce::Range<int> (0, 3));
        component.findText (true, true);
        EXPECT_EQ (selectionOf (codeEditor), row.secondFind);

        // No case flag is passed here, so the count follows the toggle that findStrip has set. The
        // pane's toggle cannot be the source: in the second row it still holds the first row's
        // value.
        EXPECT_EQ (codeEditor.findAllMatches (codeEditor.getDocument(), "Foo").size(), row.matches);

        // The pane, with its own toggle.
        auto& pane = *dynamic_cast<TreskLuaMethodFind*> (scriptEditor->getEditArea().getLowerTabs().getTabContentComponent (1));
        pane.findField.setText ("Foo", false);
        pane.caseToggle.setToggleState (row.matchCase, juce::dontSendNotification);
        pane.findNextMatch();
        EXPECT_EQ (selectionOf (codeEditor), juce::Range<int> (0, 3));
        // Putting the caret back to 0 shows that the pane goes on from its own last match. A
        // search from the caret would select 0 to 3 again; instead it selects 4 to 7, or finds
        // nothing and leaves the caret at 0.
        setCaret (codeEditor, 0);
        pane.findNextMatch();
        EXPECT_EQ (selectionOf (codeEditor), row.secondPaneFind);

        // The first call turns "Foo foo" into "X foo". The second starts at 1 and meets "foo" at
        // 2, which counts as a match only with case off, giving "X X".
        codeEditor.replaceNextMatch ("Foo", "X", row.matchCase);
        codeEditor.replaceNextMatch ("Foo", "X", row.matchCase);
        EXPECT_EQ (textOf (codeEditor), row.afterTwoReplaceNext);
    }
}

TEST_F (TreskCodeEditorSearchTest, ReplacingIsOneUndoStepAndReplaceAllEnds)
{
    auto& codeEditor = open ("m", "a = foo + foo");
    auto& document = codeEditor.getDocument();

    // A fresh editor replaces a match at position 0 first.
    document.replaceAllContent ("foo + foo");
    // The save point makes the loaded text count as unchanged, so the star in the title below can
    // only come from the replacement.
    document.setSavePoint();
    codeEditor.replaceNextMatch ("foo", "bar", true);
    EXPECT_EQ (textOf (codeEditor), "bar + foo");
    EXPECT_EQ (codeEditor.getLastMatchPosition(), 0);
    EXPECT_EQ (title (0), "m*");

    // One undo takes back the replacement alone and not the loading of the text before it, so
    // replaceNextMatch has to keep its edit in an undo step of its own.
    document.undo();
    EXPECT_EQ (textOf (codeEditor), "foo + foo");

    // The next search starts one character after the last match.
    codeEditor.replaceNextMatch ("foo", "bar", true);
    EXPECT_EQ (textOf (codeEditor), "foo + bar");
    // This search starts at 7 and does not wrap: the "foo" at 0 stays, the text is unchanged and
    // the position becomes -1.
    codeEditor.replaceNextMatch ("foo", "bar", true);
    EXPECT_EQ (codeEditor.getLastMatchPosition(), -1);
    EXPECT_EQ (textOf (codeEditor), "foo + bar");

    struct Case
    {
        const char* text;
        const char* term;
        const char* replacement;
        const char* after;
    };

    // The first row shows that inserted text is not searched again: three matches become "aa"
    // each, six letters in all, where searching the new text would go on for ever. The others
    // cover removal, a replacement that is part of the term, no match, and a match ruled out by
    // case.
    const Case cases[] = {
        { "aaa", "a", "aa", "aaaaaa" },
        { "xaxbx", "x", "", "ab" },
        { "ab ab", "ab", "b", "b b" },
        { "one two", "three", "3", "one two" },
        { "Ab ab", "ab", "c", "Ab c" },
    };

    auto& pane = *dynamic_cast<TreskLuaMethodFind*> (scriptEditor->getEditArea().getLowerTabs().getTabContentComponent (1));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        document.replaceAllContent (c.text);
        codeEditor.replaceAllMatches (c.term, c.replacement, true);
        EXPECT_EQ (textOf (codeEditor), c.after);
        // The position is back at -1 after a replace all, with or without a match, so the next
        // single search starts at the beginning of the text.
        EXPECT_EQ (codeEditor.getLastMatchPosition(), -1);

        // Replace all is undone in one step.
        if (textOf (codeEditor) != c.text)
        {
            // Guarded by the comparison, because with "one two" nothing was replaced and an undo
            // would take back the loading of the text instead. Either way the pane below starts
            // from c.text again.
            document.undo();
            EXPECT_EQ (textOf (codeEditor), c.text);
        }

        // The pane's "All" does the same through its own position.
        pane.findField.setText (c.term, false);
        pane.replaceField.setText (c.replacement, false);
        pane.caseToggle.setToggleState (true, juce::dontSendNotification);
        // Moves the pane's position onto the first match before "All" is clicked. The match
        // already found must be replaced too, so "All" may not simply go on from that position.
        pane.findNextMatch();
        pane.allButton.triggerClick();
        // triggerClick only posts the click, so the text changes once the message loop has run.
        pumpUntil ([&] { return textOf (codeEditor) == c.after; }, 1000);
        EXPECT_EQ (textOf (codeEditor), c.after);
        EXPECT_EQ (pane.getLastMatchPosition(), -1);
    }
}

TEST_F (TreskCodeEditorSearchTest, SearchInAllMethodsChecksTheTerm)
{
    open ("m", "abc then ab the");

    struct Case
    {
        const char* term;
        bool valid;
    };

    // " THE " has five characters and still fails, so surrounding blanks and upper case do not
    // help a common word. "aaa" is long enough but repeats one character. "then" passes although
    // it begins with "the", as the whole term is compared, and "a b" passes with its inner blank
    // counted.
    const Case cases[] = {
        { "the", false }, { " THE ", false }, { "With", false }, { "aaa", false }, { "ab", false },
        { " \t ", false }, { "abc", true }, { "then", true }, { "a b", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.term);
        EXPECT_EQ (TreskLuaMethodCodeEditor::isValidSearchTerm (c.term), c.valid);

        // The output is emptied for each term, since the checks below look at its very start or at
        // the whole of it.
        scriptEditor->clearOutput();
        scriptEditor->getCurrentEditor()->searchInAllMethods (c.term);
        const auto output = outputText (*scriptEditor);
        // Both messages quote the term as it was given, with its blanks and upper case, and not a
        // trimmed form.
        const juce::String term (c.term);

        if (c.valid)
        {
            EXPECT_TRUE (output.startsWith ("\n\nSearching for: \"" + term + "\" in all methods (double click line to jump)\n"));
        }
        else
        {
            // The whole output is compared here, not just its start, so a refused term must not
            // start a search after the message.
            EXPECT_EQ (output, "\n\nInvalid search term: \"" + term
                                   + "\". Please enter a meaningful search term (at least 3 characters, not just "
                                     "whitespace or common single characters).\n");
        }
    }

    // The message is red, the header dark blue.
    scriptEditor->clearOutput();
    scriptEditor->getCurrentEditor()->searchInAllMethods (" THE ");
    EXPECT_TRUE (outputShowsColour (*scriptEditor, juce::Colour (0xffff0000)));
    scriptEditor->clearOutput();
    scriptEditor->getCurrentEditor()->searchInAllMethods ("qzxq");
    EXPECT_TRUE (outputShowsColour (*scriptEditor, juce::Colour (0xff00008b)));

    // The open methods are searched for any term.
    scriptEditor->clearOutput();
    scriptEditor->getCurrentEditor()->searchInOpenedMethods ("ab");
    EXPECT_TRUE (outputText (*scriptEditor).startsWith (
        "\n\nSearching for: \"ab\" in all opened methods (double click line to jump)\n"));
    // "ab" is too short for the search in all methods but is accepted here. It occurs at 0 and 9
    // in "abc then ab the", and each match gives a line that names the method.
    EXPECT_EQ (outputCount (*scriptEditor, "Method: m"), 2);
}

TEST_F (TreskCodeEditorSearchTest, StripsAreLaidOutInTheCorners)
{
    auto& codeEditor = open ("m", "x = 1");
    auto& component = codeEditor.getCodeComponent();

    struct Case
    {
        int width;
        juce::Rectangle<int> find, goTo;
    };

    // Both strips end 6 pixels before the right edge and start no further left than 26, so their
    // width is limited to the component's width less 32. At 200 the find strip gets 168 instead of
    // its full 260, while the go-to strip keeps 160 and starts at 200 - 6 - 160 = 34. At 150 both
    // shrink to 118. The go-to strip touches the bottom, 260 + 40 = 300.
    const Case cases[] = {
        { 200, { 26, 4, 168, 100 }, { 34, 260, 160, 40 } },
        { 600, { 334, 4, 260, 100 }, { 434, 260, 160, 40 } },
        { 150, { 26, 4, 118, 100 }, { 26, 260, 118, 40 } },
    };

    component.showFindPanel (false);
    component.showGoToPanel();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        // The strips are already open, so it is the change of size that has to lay them out again.
        component.setSize (c.width, 300);
        EXPECT_EQ (component.getFindPanel()->getBounds(), c.find);
        EXPECT_EQ (component.getGoToPanel()->getBounds(), c.goTo);
    }

    // Inside the find strip: the bottom row moves down for the replace row.
    component.setSize (600, 300);
    auto& strip = *component.getFindPanel();
    EXPECT_EQ (strip.searchField.getBounds(), juce::Rectangle<int> (45, 5, 170, 24));
    EXPECT_EQ (strip.arrow.getBounds(), juce::Rectangle<int> (220, 6, 30, 24));

    // Checks the controls that share the bottom row for a given y. Rows are 30 pixels apart, so it
    // is 35 without the replace row and 65 with it.
    auto bottomRow = [&strip] (int y)
    {
        EXPECT_EQ (strip.matchCase.getBounds(), juce::Rectangle<int> (5, y, 75, 22));
        EXPECT_EQ (strip.targetBox.getBounds(), juce::Rectangle<int> (75, y, 90, 24));
        EXPECT_EQ (strip.previousButton.getBounds(), juce::Rectangle<int> (165, y, 15, 24));
        EXPECT_EQ (strip.nextButton.getBounds(), juce::Rectangle<int> (180, y, 15, 24));
    };

    bottomRow (35);
    EXPECT_FALSE (strip.hasReplaceRow());
    // The reference taken above is used on after this call, so the replace row has to be added to
    // the existing strip rather than to a new one.
    component.showFindPanel (true);
    ASSERT_TRUE (strip.hasReplaceRow());
    EXPECT_EQ (strip.replaceField->getBounds(), juce::Rectangle<int> (45, 35, 170, 24));
    EXPECT_EQ (strip.replaceNextButton->getBounds(), juce::Rectangle<int> (215, 35, 20, 24));
    EXPECT_EQ (strip.replaceAllButton->getBounds(), juce::Rectangle<int> (235, 35, 20, 24));
    bottomRow (65);

    // The scope box is never shown.
    EXPECT_EQ (strip.scopeBox.getParentComponent(), nullptr);
    EXPECT_FALSE (strip.scopeBox.isEnabled());
    EXPECT_EQ (strip.scopeBox.getText(), "Editor");

    auto& goTo = *component.getGoToPanel();
    EXPECT_EQ (goTo.input.getBounds(), juce::Rectangle<int> (45, 5, 70, 24));
    EXPECT_EQ (goTo.arrow.getBounds(), juce::Rectangle<int> (120, 6, 30, 24));

    // Both strips: dark translucent inside, a light outline.
    for (juce::Component* c : { static_cast<juce::Component*> (&strip), static_cast<juce::Component*> (&goTo) })
    {
        // The image starts out fully transparent, and paint is called directly, so it draws the
        // strip's own background and outline without its child fields and buttons.
        juce::Image image (juce::Image::ARGB, c->getWidth(), c->getHeight(), true);
        {
            // The inner scope ends the Graphics object before any pixel is read, as a native image
            // may get its last drawing only then.
            juce::Graphics g (image);
            c->paint (g);
        }
        const auto inside = image.getPixelAt (c->getWidth() / 2, c->getHeight() - 8);
        // 153 is 60 percent of 255, the opacity of the black fill.
        EXPECT_NEAR (inside.getAlpha(), 153, 2);
        EXPECT_EQ (inside.getRed(), 0);

        // The outline, half a pixel either side of y 1, lightens the edge.
        const auto outer = image.getPixelAt (c->getWidth() / 2, 0), edge = image.getPixelAt (c->getWidth() / 2, 1);
        // In row 0 the line lies over the empty image, so its colour stays light though it covers
        // the pixel only in part. In row 1 it lies over the black fill, which darkens the colour
        // and lifts the alpha above the fill's 153.
        EXPECT_GT (outer.getRed(), 200);
        EXPECT_GT (outer.getAlpha(), 60);
        EXPECT_GT (edge.getRed(), 100);
        EXPECT_GT (edge.getAlpha(), 153);
        // Nothing is drawn in the outermost corner pixel, which a plain rectangle would fill.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    }
}

// Follows one settings object through two tabs: the strips read it when they open, write to it
// when they are used, and panelShown decides whether a newly selected tab has a strip.
TEST_F (TreskCodeEditorSearchTest, FindStripKeepsTheScriptEditorsSettings)
{
    auto& codeEditor = open ("m", "word other word");
    open ("n", "word");
    tabs().setCurrentTabIndex (0);
    auto& component = codeEditor.getCodeComponent();
    auto& settings = scriptEditor->getFindSettings();

    EXPECT_TRUE (settings.matchCase);
    EXPECT_FALSE (settings.panelShown);
    EXPECT_EQ (settings.target, "Current");
    EXPECT_EQ (settings.scope, "Editor");

    // With a word selected the strip shows the last search text.
    settings.lastSearchText = "other";
    select (codeEditor, 0, 4);
    component.showFindPanel (false);
    auto* strip = component.getFindPanel();
    ASSERT_NE (strip, nullptr);
    EXPECT_TRUE (settings.panelShown);
    EXPECT_EQ (strip->searchField.getText(), "other");
    // Opening the strip also searches for its text, but only through the message loop. "other"
    // lies at 5 to 10, after the selected "word".
    pumpUntil ([&] { return selectionOf (codeEditor) == juce::Range<int> (5, 10); }, 1000);
    EXPECT_EQ (selectionOf (codeEditor), juce::Range<int> (5, 10));
    EXPECT_EQ (settings.lastSearchText, "other");

    // Typing renews the last search text.
    strip->searchField.setText ("word", true);
    // A text field reports its change through a posted message, so the setting is renewed only
    // after the loop has run.
    pumpUntil ([&] { return settings.lastSearchText == "word"; }, 1000);
    EXPECT_EQ (settings.lastSearchText, "word");

    // "Match Case" and the target box write the settings a later strip shows.
    strip->matchCase.triggerClick();
    strip->targetBox.setSelectedId (2, juce::sendNotificationSync);
    // Only the click on the toggle is posted. The target box notifies at once, so its setting
    // needs no wait of its own.
    pumpUntil ([&] { return ! settings.matchCase; }, 1000);
    EXPECT_FALSE (settings.matchCase);
    EXPECT_EQ (settings.target, "All Open");

    // Escape in the code editor removes the strip and clears the flag.
    component.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (component.getFindPanel(), nullptr);
    EXPECT_FALSE (settings.panelShown);

    component.showFindPanel (true);
    // Escape has removed the strip this pointer named, so it must be fetched again before use.
    strip = component.getFindPanel();
    EXPECT_FALSE (strip->matchCase.getToggleState());
    EXPECT_EQ (strip->targetBox.getText(), "All Open");
    EXPECT_EQ (strip->targetBox.getSelectedItemIndex(), 1);

    // The strip follows to another tab, without its replace row.
    tabs().setCurrentTabIndex (1);
    // The second tab gets a strip of its own because panelShown is set. The first tab's strip
    // stays open behind it, which is why it can still be asked for its replace row below.
    auto* other = scriptEditor->getCurrentEditor()->getCodeComponent().getFindPanel();
    ASSERT_NE (other, nullptr);
    EXPECT_FALSE (other->hasReplaceRow());
    EXPECT_TRUE (strip->hasReplaceRow());

    // Escape in a field does the same as in the code editor.
    other->searchField.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    // A text field posts its Escape, unlike the code editor above, where the strip is gone as soon
    // as keyPressed returns. From here on the pointer to the strip must not be used.
    pumpUntil ([&] { return scriptEditor->getCurrentEditor()->getCodeComponent().getFindPanel() == nullptr; }, 1000);
    EXPECT_EQ (scriptEditor->getCurrentEditor()->getCodeComponent().getFindPanel(), nullptr);
    EXPECT_FALSE (settings.panelShown);

    // Without the flag a newly selected tab loses its strip.
    tabs().setCurrentTabIndex (0);
    EXPECT_EQ (component.getFindPanel(), nullptr);

    component.showFindPanel (true);
    component.getFindPanel()->replaceField->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pumpUntil ([&] { return component.getFindPanel() == nullptr; }, 1000);
    EXPECT_EQ (component.getFindPanel(), nullptr);
}

TEST_F (TreskCodeEditorSearchTest, FindStripButtonsSearchAndReplace)
{
    auto& codeEditor = open ("m", "foo bar foo");
    auto& component = codeEditor.getCodeComponent();
    component.showFindPanel (true);
    auto& strip = findStrip (codeEditor, "foo");
    strip.replaceField->setText ("x", false);

    auto click = [] (juce::Button& b)
    {
        // triggerClick only posts the click. Running the loop for 20 ms delivers it before the
        // caller looks at the result.
        b.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    };

    setCaret (codeEditor, 0);
    // With only a caret at 0 the match that starts there is taken. Once it is selected, the next
    // click has to pass over it and reach 8 to 11.
    click (strip.nextButton);
    EXPECT_EQ (selectionOf (codeEditor), juce::Range<int> (0, 3));
    click (strip.nextButton);
    EXPECT_EQ (selectionOf (codeEditor), juce::Range<int> (8, 11));
    click (strip.previousButton);
    EXPECT_EQ (selectionOf (codeEditor), juce::Range<int> (0, 3));

    // Return in the search field and the arrow search by the target box.
    strip.searchField.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpUntil ([&] { return selectionOf (codeEditor) == juce::Range<int> (8, 11); }, 1000);
    EXPECT_EQ (selectionOf (codeEditor), juce::Range<int> (8, 11));

    // The box is changed without a notification, so the arrow has to read the box itself and
    // cannot rely on the stored target.
    strip.targetBox.setSelectedId (2, juce::dontSendNotification);
    click (strip.arrow);
    EXPECT_TRUE (outputText (*scriptEditor).contains ("in all opened methods"));
    EXPECT_EQ (outputCount (*scriptEditor, "Method: m"), 2);

    // The selection is at 8 to 11, yet the first "foo" is replaced: replacing goes by the last
    // match position, not by the selection. Return in the replace field then goes on from there to
    // the second one.
    click (*strip.replaceNextButton);
    EXPECT_EQ (textOf (codeEditor), "x bar foo");
    strip.replaceField->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpUntil ([&] { return textOf (codeEditor) == "x bar x"; }, 1000);
    EXPECT_EQ (textOf (codeEditor), "x bar x");

    codeEditor.getDocument().replaceAllContent ("foo foo foo");
    // The last replacement was at 6. All three matches, at 0, 4 and 8, must be replaced, so
    // replacing all starts at the top and not after that position.
    click (*strip.replaceAllButton);
    EXPECT_EQ (textOf (codeEditor), "x x x");
}

TEST_F (TreskCodeEditorSearchTest, GoToStripTakesALineNumber)
{
    juce::String code;
    for (int i = 1; i <= 30; ++i)
        code << "line" << i << "\n";

    auto& codeEditor = open ("m", code);
    auto& component = codeEditor.getCodeComponent();
    component.setSize (400, 300);

    component.showGoToPanel();
    auto* strip = component.getGoToPanel();
    ASSERT_NE (strip, nullptr);

    // Digits only, at most five.
    strip->input.insertTextAtCaret ("a");
    EXPECT_EQ (strip->input.getText(), "");
    strip->input.insertTextAtCaret ("123456");
    EXPECT_EQ (strip->input.getText(), "12345");

    struct Case
    {
        const char* typed;
        juce::KeyPress key;
        int caretLine;   // -1: the strip stays, the caret too
    };

    const Case cases[] = {
        { "12", juce::KeyPress (juce::KeyPress::returnKey), 11 },
        { "", juce::KeyPress (juce::KeyPress::returnKey), 0 },
        { "7", juce::KeyPress (juce::KeyPress::escapeKey), -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        setCaret (codeEditor, codeEditor.getDocument().getNumCharacters());
        component.showGoToPanel();
        component.getGoToPanel()->input.setText (c.typed, false);
        component.getGoToPanel()->input.keyPressed (c.key);
        // Return and Escape both close the strip, so only the caret's place tells the cases apart.
        ASSERT_TRUE (pumpUntil ([&] { return component.getGoToPanel() == nullptr; }, 1000));

        if (c.caretLine >= 0)
        {
            EXPECT_EQ (component.getCaretPos().getLineNumber(), c.caretLine);
            EXPECT_EQ (component.getCaretPos().getIndexInLine(), 0);
        }
        else
        {
            EXPECT_EQ (component.getCaretPos().getPosition(), codeEditor.getDocument().getNumCharacters());
        }
    }

    // The arrow goes as Return does.
    component.showGoToPanel();
    component.getGoToPanel()->input.setText ("3", false);
    component.getGoToPanel()->arrow.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return component.getGoToPanel() == nullptr; }, 1000));
    EXPECT_EQ (component.getCaretPos().getLineNumber(), 2);
}
