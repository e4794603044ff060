/*
 * Opens Lua methods in the code editor and checks what its commands do to the text, the caret, the
 * selection and the tab title. The tests call a command on the editor that open() returns, or go
 * through scriptEditor, and read the result back from the document and the inner code component.
 * Document offsets and JUCE line indexes count from 0, while goToLine, selectLine and
 * openMethodAtLine count lines from 1. The look of the editors comes from one state shared through
 * scriptEditor.
 */
#include "TreskLuaMethodEditorFixture.h"

using TreskLuaMethodCodeEditorTest = TreskLuaMethodEditorTest;

TEST_F (TreskLuaMethodCodeEditorTest, AFreshMethodIsSavedAndUndoCannotEmptyIt)
{
    auto& codeEditor = open ("f", "function f() end");
    EXPECT_EQ (title (0), "f");
    EXPECT_FALSE (codeEditor.getDocument().hasChangedSinceSavePoint());

    // Loading the text must not itself be an undo step, or this undo would leave the method empty.
    codeEditor.getDocument().undo();
    EXPECT_EQ (textOf (codeEditor), "function f() end");
    EXPECT_EQ (title (0), "f");

    // Three typed characters are three undo steps.
    setCaret (codeEditor, 0);
    for (auto* c : { "a", "b", "c" })
        codeEditor.getCodeComponent().insertTextAtCaret (c);
    EXPECT_EQ (textOf (codeEditor), "abcfunction f() end");
    EXPECT_EQ (title (0), "f*");

    for (auto* expected : { "abfunction f() end", "afunction f() end", "function f() end" })
    {
        codeEditor.getDocument().undo();
        EXPECT_EQ (textOf (codeEditor), expected);
    }

    // Undoing the three edits brings the document back to its save point, which takes the star off
    // the title. One undo more finds no step left and must change nothing.
    EXPECT_EQ (title (0), "f");
    codeEditor.getDocument().undo();
    EXPECT_EQ (textOf (codeEditor), "function f() end");
}

TEST_F (TreskLuaMethodCodeEditorTest, MultiLineCommentToggles)
{
    auto& codeEditor = open ("m", "a = 1\nb = 2");

    setCaret (codeEditor, 2);
    codeEditor.toggleMultiLineComment();
    // With no selection the caret's whole line is wrapped, its break included: --[[ and a break go
    // before "a = 1\n", a break and --]] after it. So the end marker stands directly before "b =
    // 2".
    EXPECT_EQ (textOf (codeEditor), "--[[\na = 1\n\n--]]b = 2");
    EXPECT_EQ (codeEditor.getCodeComponent().getCaretPos().getPosition(), 8);
    EXPECT_EQ (title (0), "m*");

    codeEditor.getDocument().replaceAllContent ("--[[\nx\n--]]");
    select (codeEditor, 0, codeEditor.getDocument().getNumCharacters());
    codeEditor.toggleMultiLineComment();
    // Only the two markers are taken away; the breaks next to them stay in the text.
    EXPECT_EQ (textOf (codeEditor), "\nx\n");
}

TEST_F (TreskLuaMethodCodeEditorTest, SingleLineCommentToggles)
{
    auto& codeEditor = open ("s", "x");

    struct Case
    {
        const char* before;
        int start, end;   // equal: the caret alone
        const char* after;
    };

    // A blank line inside a selection gets its marker too, and when a marker is taken away the
    // indentation before it stays. In the last case offset 5 is the w of "two", because "one" and
    // its break fill 0 to 3, so only the middle line changes.
    const Case cases[] = {
        { "x", 0, 0, "--x" },
        { "--x", 1, 1, "x" },
        { "a\n\nb", 0, 4, "--a\n--\n--b" },
        { "  --a\n  --b", 0, 11, "  a\n  b" },
        { "one\ntwo\nthree", 5, 5, "one\n--two\nthree" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.before);
        codeEditor.getDocument().replaceAllContent (c.before);
        if (c.start == c.end)
            setCaret (codeEditor, c.start);
        else
            select (codeEditor, c.start, c.end);

        codeEditor.toggleSingleLineComment();
        EXPECT_EQ (textOf (codeEditor), c.after);
    }
}

TEST_F (TreskLuaMethodCodeEditorTest, DuplicateLineCopiesTheCaretLine)
{
    auto& codeEditor = open ("d", "l1\nl2\nl3\nl4");
    auto& component = codeEditor.getCodeComponent();

    component.moveCaretTo (juce::CodeDocument::Position (codeEditor.getDocument(), 1, 1), false);
    codeEditor.duplicateLine();
    EXPECT_EQ (textOf (codeEditor), "l1\nl2\nl2\nl3\nl4");
    EXPECT_EQ (component.getCaretPos().getLineNumber(), 2);
    EXPECT_EQ (component.getCaretPos().getIndexInLine(), 1);

    // The last line without a break gets one before its copy.
    codeEditor.getDocument().replaceAllContent ("l1\nl2");
    component.moveCaretTo (juce::CodeDocument::Position (codeEditor.getDocument(), 1, 0), false);
    codeEditor.duplicateLine();
    EXPECT_EQ (textOf (codeEditor), "l1\nl2\nl2");
    EXPECT_EQ (component.getCaretPos().getLineNumber(), 2);
}

TEST_F (TreskLuaMethodCodeEditorTest, GoToLineMovesAndSelects)
{
    juce::String code;
    for (int i = 1; i <= 20; ++i)
        code << "line" << i << "\n";

    auto& codeEditor = open ("g", code);
    auto& component = codeEditor.getCodeComponent();
    codeEditor.setSize (400, 300);

    // A line past the end is no error: the caret goes to the end of the text, behind the break of
    // "line20".
    codeEditor.goToLine (100000, false);
    EXPECT_EQ (component.getCaretPos().getPosition(), codeEditor.getDocument().getNumCharacters());

    codeEditor.goToLine (10, true);
    EXPECT_EQ (component.getSelectionStart().getLineNumber(), 9);
    EXPECT_EQ (component.getSelectionStart().getIndexInLine(), 0);
    EXPECT_EQ (codeEditor.getDocument().getTextBetween (component.getSelectionStart(), component.getSelectionEnd()), "line10");
    EXPECT_EQ (component.getFirstLineOnScreen(), 7);

    codeEditor.goToLine (1, false);
    EXPECT_EQ (component.getFirstLineOnScreen(), 0);
    EXPECT_EQ (component.getCaretPos().getPosition(), 0);
}

TEST_F (TreskLuaMethodCodeEditorTest, LookComesFromTheScriptEditorState)
{
    using Ids = juce::CodeEditorComponent;
    {
        auto& plain = open ("plain", "x = 1");
        auto& component = plain.getCodeComponent();
        EXPECT_EQ (component.getFont().getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
        EXPECT_FLOAT_EQ (component.getFont().getHeight(), 14.0f);
        EXPECT_EQ (component.findColour (Ids::backgroundColourId), juce::Colour (0xffffffff));
        EXPECT_EQ (component.findColour (Ids::defaultTextColourId), juce::Colour (0xff000000));
    }

    // The second field is the height, which gives 20 instead of the default 14. No background is
    // set, so it stays white.
    scriptEditor->getCustomState().setProperty (TreskIds::luaMethodEditorFont, "Sans;20;0;0;0;0;1;0", nullptr);
    auto& styled = open ("styled", "x = 2");
    auto& component = styled.getCodeComponent();
    EXPECT_FLOAT_EQ (component.getFont().getHeight(), 20.0f);
    EXPECT_EQ (component.findColour (Ids::backgroundColourId), juce::Colour (0xffffffff));
    EXPECT_EQ (component.findColour (Ids::lineNumberTextId), juce::Colour (0xff808080));
    EXPECT_EQ (component.findColour (Ids::lineNumberBackgroundId), juce::Colour (0xff00ffff));
}

TEST_F (TreskLuaMethodCodeEditorTest, WritingTheLookReappliesItToEveryOpenEditor)
{
    auto& first = open ("a", "x = 1");
    auto& second = open ("b", "y = 2");
    auto& state = scriptEditor->getCustomState();

    // Both editors are open already and nothing here asks them to refresh, so writing the
    // properties must be enough.
    state.setProperty (TreskIds::luaMethodEditorFont, "Sans;18;0;0;0;0;1;0", nullptr);
    state.setProperty (TreskIds::luaMethodEditorBgColour, "0xff102030", nullptr);
    state.setProperty (TreskIds::luaMethodEditorFontColour, "ff0000ff", nullptr);

    for (auto* codeEditor : { &first, &second })
    {
        auto& component = codeEditor->getCodeComponent();
        EXPECT_FLOAT_EQ (component.getFont().getHeight(), 18.0f);
        EXPECT_EQ (component.findColour (juce::CodeEditorComponent::defaultTextColourId), juce::Colour (0xff0000ff));

        component.setSize (300, 200);
        // The background is measured in painted pixels, in an area far to the right of and below
        // the one short line of text.
        const auto image = component.createComponentSnapshot ({ 250, 150, 10, 10 }, true, 1.0f);
        EXPECT_EQ (image.getPixelAt (5, 5), juce::Colour (0xff102030));
    }
}

TEST_F (TreskLuaMethodCodeEditorTest, ControlClickOnAWebAddressOpensIt)
{
    auto scripted = std::make_unique<TreskScriptedLauncher>();
    // The reference is taken before the move, since scripted must not be used afterwards.
    auto& launcher = *scripted;
    TreskLauncher::ScopedOverride useLauncher (std::move (scripted));

    auto& codeEditor = open ("links", "see http://x.org now\nhttps://x.org");
    codeEditor.setSize (600, 300);
    auto& component = codeEditor.getCodeComponent();

    auto clickAt = [&] (int position, bool control)
    {
        const auto bounds = component.getCharacterBounds (juce::CodeDocument::Position (codeEditor.getDocument(), position));
        // A click in the exact middle of a character could put the caret on either side of it. A
        // quarter of the width further left, it goes before the character.
        const auto point = bounds.toFloat().getCentre().translated (-bounds.getWidth() * 0.25f, 0.0f);
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent event { juce::Desktop::getInstance().getMainMouseSource(), point,
                                       control ? juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier)
                                               : juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                       juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                       juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                       juce::MouseInputSource::defaultTiltY, &component, &component, now, point, now, 1, false };
        // Called directly, mouseDown reaches no mouse listeners, so the event is handed to
        // codeEditor by hand, after the component has handled it, as JUCE would do.
        component.mouseDown (event);
        codeEditor.mouseDown (event);
        component.mouseUp (event);
    };

    struct Case
    {
        const char* what;
        int position;
        bool control;
        bool opens;
    };

    // The first address fills 4 to 15, so 8 is inside it and 16 is the blank behind it. The second
    // line starts at 21, and 25 is the s of "https", which must not open.
    const Case cases[] = {
        { "plain click in the word", 8, false, false },
        { "control click in the word", 8, true, true },
        { "control click on the blank after it", 16, true, false },
        { "control click on https", 25, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        launcher.urls.clear();
        clickAt (c.position, c.control);
        EXPECT_EQ (component.getCaretPos().getPosition(), c.position);
        EXPECT_EQ (launcher.urls, c.opens ? juce::StringArray ("http://x.org") : juce::StringArray());
    }

    juce::String link;
    // Offset 4 is the first character of the address and 3 the blank before it. Offset 1000 is far
    // past the 34 characters of the text and must just give false.
    EXPECT_TRUE (codeEditor.getUrlAt (4, &link));
    EXPECT_EQ (link, "http://x.org");
    EXPECT_FALSE (codeEditor.getUrlAt (3));
    EXPECT_FALSE (codeEditor.getUrlAt (1000));
}

TEST_F (TreskLuaMethodCodeEditorTest, LinesAndRangesAreSelectedByName)
{
    add ("lines", "one\ntwo\nthree\nfour\n");
    scriptEditor->setSize (900, 600);

    scriptEditor->openMethodAtLine ("lines", 3);
    auto* codeEditor = scriptEditor->getCurrentEditor();
    ASSERT_NE (codeEditor, nullptr);
    auto& component = codeEditor->getCodeComponent();
    auto selected = [&] { return codeEditor->getDocument().getTextBetween (component.getSelectionStart(), component.getSelectionEnd()); };
    EXPECT_EQ (selected(), "three");

    // The range is half open: 4 to 7 covers "two" but not the break at 7. The method is open
    // already, so its tab is used again.
    scriptEditor->openMethodAndSelect ("lines", 4, 7);
    EXPECT_EQ (tabs().getNumTabs(), 1);
    EXPECT_EQ (selected(), "two");

    codeEditor->selectLine (4);
    EXPECT_EQ (selected(), "four");
    EXPECT_EQ (component.getCaretPos().getPosition(), 18);

    scriptEditor->openMethodAtLine ("missing", 1);
    EXPECT_EQ (tabs().getNumTabs(), 1);
}
