// Code editors given lines from a panel file longer than they lay out in
// bounds: the script editor opening a method whose code is one huge line or
// holds huge lines, the console running a snip of the panel, and what is
// typed or pasted into them and into the find fields. The framework's code
// editor lays each shown line out from its start, every token left of the
// view included: a line of 1,500,000 characters scrolled to its end took
// minutes to paint, and its glyphs passed the drawing's coordinates.
#include "TreskLuaConsoleFixture.h"

#include "TreskHugeTexts.h"
#include "foundation/TreskText.h"
#include "lua_editor/TreskLuaConsole.h"

namespace
{
    /** The editor's every line at most its longest; painted scrolled to the
        end of its longest line, as End on that line shows it. */
    void expectLaidOutInBounds (TreskBoundedCodeEditor& editor)
    {
        auto& document = editor.getDocument();
        int longest = 0;
        for (int i = 0; i < document.getNumLines(); ++i)
            longest = juce::jmax (longest, document.getLine (i).trimCharactersAtEnd ("\r\n").length());

        EXPECT_LE (longest, editor.longestLine());
        EXPECT_LE ((double) editor.longestLine() * editor.getCharWidth() * editor.getTabSize(),
                   TreskShownText::maxEditorExtent);

        editor.setSize (600, 300);
        editor.scrollToColumn (longest);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        TreskHugeTexts::painted (editor);
    }
}

class TreskHugeCodeLinesTest : public TreskLuaConsoleTest
{
};

TEST_F (TreskHugeCodeLinesTest, AMethodWithLinesTheEditorDoesNotLayOutOpensThemCutReadOnlyAndIsNotSavedFromThere)
{
    const auto line = TreskHugeTexts::words (1, 3000000);
    struct Case { const char* name; juce::String code; const char* font; bool whole; };
    const Case cases[] = {
        { "one comment line of 3,000,000 characters", "-- " + line, nullptr, false },
        { "a string of 100,000 characters among short lines",
          "x = 1\ny = '" + TreskHugeTexts::words (1, 100000) + "'\nz = 2\n", nullptr, false },
        { "a line of 2,000 characters at 10,000 pixels", "-- " + TreskHugeTexts::words (1, 2000),
          "<Monospaced>;10000;0;0;0;0;1;0", false },
        { "a line of 60,000 characters", "-- " + TreskHugeTexts::words (1, 60000), nullptr, true },
    };

    int count = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& state = scriptEditor->getCustomState();
        state.removeProperty (TreskIds::luaMethodEditorFont, nullptr);
        if (c.font != nullptr)
            state.setProperty (TreskIds::luaMethodEditorFont, c.font, nullptr);

        const auto name = "m" + juce::String (++count);
        auto& tab = open (name, c.code);
        auto& editor = tab.getCodeComponent();
        EXPECT_EQ (tab.showsLinesCut(), ! c.whole);
        EXPECT_EQ (editor.isReadOnly(), ! c.whole);
        EXPECT_TRUE ((textOf (tab) == c.code) == c.whole);
        if (! c.whole)
        {
            EXPECT_TRUE (textOf (tab) == TreskText::withLinesCut (c.code, editor.longestLine()));
        }

        expectLaidOutInBounds (editor);

        // Saved from a cut view, the method would lose its lines: it is not.
        tab.saveDocument();
        EXPECT_TRUE (methods().getMethod (name)->getCode() == c.code);
        EXPECT_FALSE (tab.getDocument().hasChangedSinceSavePoint());
    }
}

TEST_F (TreskHugeCodeLinesTest, AFontThatTakesTheLinesGivesTheWholeCodeBackToEdit)
{
    auto& state = scriptEditor->getCustomState();
    state.setProperty (TreskIds::luaMethodEditorFont, "<Monospaced>;10000;0;0;0;0;1;0", nullptr);
    const juce::String code = "-- " + TreskHugeTexts::words (1, 2000);
    auto& tab = open ("wide", code);
    ASSERT_TRUE (tab.showsLinesCut());

    state.setProperty (TreskIds::luaMethodEditorFont, "<Monospaced>;14;0;0;0;0;1;0", nullptr);
    tab.applyLook (state, true);
    EXPECT_FALSE (tab.showsLinesCut());
    EXPECT_FALSE (tab.getCodeComponent().isReadOnly());
    EXPECT_EQ (textOf (tab), code);

    // And back: the whole stays while the lines show cut.
    state.setProperty (TreskIds::luaMethodEditorFont, "<Monospaced>;10000;0;0;0;0;1;0", nullptr);
    tab.applyLook (state, true);
    EXPECT_TRUE (tab.showsLinesCut());
    EXPECT_EQ (methods().getMethod ("wide")->getCode(), code);
}

TEST_F (TreskHugeCodeLinesTest, WhatIsTypedOrPastedIntoACodeEditorStopsAtTheLongestLine)
{
    auto& tab = open ("typed", "a = 1\nb = 2\n");
    auto& editor = tab.getCodeComponent();
    const int longest = editor.longestLine();
    setCaret (tab, 4);   // before "1"

    // As a paste puts it in (the clipboard needs a display).
    editor.insertTextAtCaret ("'" + TreskHugeTexts::words (1, 100000) + "'\nc = 3");
    EXPECT_EQ (tab.getDocument().getLine (0).trimEnd().length(), longest);
    EXPECT_EQ (tab.getDocument().getLine (1), "b = 2\n");
    expectLaidOutInBounds (editor);

    // A full line takes no more keys.
    editor.insertTextAtCaret ("x");
    EXPECT_EQ (tab.getDocument().getLine (0).trimEnd().length(), longest);
}

TEST_F (TreskHugeCodeLinesTest, ASnipOfThePanelWithAHugeLineRunsEchoedCutAndStaysOutOfTheInputsHistory)
{
    // Snips come from the panel's file.
    const juce::String snip = "x = '" + TreskHugeTexts::words (1, 3000000) + "'";
    panel->setProperty (TreskIds::uiLuaConsoleSnips, "y = 2$" + snip);
    auto& console = makeConsole();
    type (console, "z = 3");
    press (console, juce::KeyPress::returnKey);

    console.menuItemSelected (TreskLuaConsole::runSnipBaseId + 1, 0);
    EXPECT_EQ (global ("x").length(), 3000000);
    expectLaidOutInBounds (static_cast<TreskBoundedCodeEditor&> (console.getOutputEditor()));
    EXPECT_TRUE (outputOf (console).contains (">>> x = 'www"));

    // Control+Up brings back the last code the input takes.
    controlPress (console, juce::KeyPress::upKey);
    EXPECT_EQ (inputOf (console), "z = 3");
    expectLaidOutInBounds (static_cast<TreskBoundedCodeEditor&> (console.getInputEditor()));

    // The menu shows the snip's start.
    const auto menu = console.getMenuForIndex (0, {});
    for (juce::PopupMenu::MenuItemIterator i (menu, true); i.next();)
        EXPECT_LE (i.getItem().text.length(), TreskShownText::maxChars);
}

TEST_F (TreskHugeCodeLinesTest, TheFindFieldsTakeABoundedTerm)
{
    auto& tab = open ("found", TreskHugeTexts::words (200000, 1, "\n"));
    auto& editor = tab.getCodeComponent();

    // Every line of the method selected: no search term.
    editor.selectAll();
    editor.showFindPanel (true);
    auto* panel = editor.getFindPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (panel->searchField.getText().isEmpty());

    // Pasted: the field stops at its bounds.
    const auto pasted = TreskHugeTexts::words (1, 100000);
    for (auto* field : { static_cast<juce::TextEditor*> (&panel->searchField),
                         static_cast<juce::TextEditor*> (panel->replaceField.get()) })
    {
        ASSERT_NE (field, nullptr);
        field->setSize (200, 24);
        field->insertTextAtCaret (pasted);
        TreskHugeTexts::expectBounded (*field);
        EXPECT_EQ (field->getTotalNumChars(), TreskShownText::maxChars);
        TreskHugeTexts::painted (*field);
    }
}
