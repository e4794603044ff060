/*
 * Gives scripts the framework's text editor and keeps them from loading it with text it would take
 * too long to lay out. The functions that put in or take out text first work out what the editor
 * would hold afterwards, check its lines and, where the editor wraps, its words, and then make the
 * change. Undo and redo cannot be foreseen like this, so they are carried out first and reversed
 * if the text is refused. Whether an editor wraps is kept as a property on the editor itself,
 * written by setMultiLine and read by the checks. Members that need no such check are bound
 * through the TRESK_UI macros.
 */
#include "lua_api/LTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <luabind/luabind.hpp>

#include "foundation/TreskText.h"
#include "lua_api/TreskCheckedTextValue.h"
#include "lua_api/TreskLuaUi.h"
#include "lua_api/TreskScriptClass.h"

namespace
{
    using TreskLuaUi::requireMessageThread;

    /** Whether the editor breaks lines at its width: multi-line and not made
        otherwise here (the framework's own default is to wrap). */
    const juce::Identifier wrapsId ("treskTextEditorWraps");

    // A single-line editor does not count as wrapping, whatever the property says. That matters
    // because setMultiLine stores its wordWrap argument for single-line editors too.
    bool wraps (juce::TextEditor& e)
    {
        return e.isMultiLine() && (bool) e.getProperties().getWithDefault (wrapsId, true);
    }

    /** Throws the out-of-range error when an editor that wraps would break
        the text's words into lines without end: a word past what it breaks in
        bounded time, or long words that together make more work than that
        (TreskShownText::wrapsInBoundedWork). */
    void checkWrapped (const juce::String& text, const char* where)
    {
        // The longest word is looked at first, and one of exactly maxWrappedWord still passes.
        const auto word = TreskText::longestWord (text);

        if (word > TreskText::maxWrappedWord)
            TreskLuaArgs::outOfRange (where, "word length", word);

        // Catches texts whose words each pass the test above but add up to too much.
        const auto work = TreskShownText::wrapWork (text);

        if (work > TreskShownText::maxWrapWork)
            TreskLuaArgs::outOfRange (where, "wrapping work", (double) work);
    }

    /** Throws the out-of-range error when the editor would lay the text out
        without end: a line past what any editor takes, or, where it wraps,
        words it cannot break in bounded work. */
    void checkLaidOut (juce::TextEditor& e, const juce::String& text, const char* where)
    {
        TreskLuaUi::checkLaidOut (text, where, true);

        // An editor that does not wrap may take text that checkWrapped would refuse, which is why
        // setMultiLine looks at the present text again before it turns wrapping on.
        if (wraps (e))
            checkWrapped (text, where);
    }

    /** The text once the region is replaced as insertTextAtCaret replaces it. */
    juce::String replaced (juce::TextEditor& e, juce::Range<int> region, const juce::String& text)
    {
        // A single-line editor gets one space for each line-break character, so "a\r\nb" goes in
        // as "a", two spaces and "b". The check has to see the same text, as the result is one
        // longer line.
        const auto inserted = e.isMultiLine() ? text : text.replaceCharacters ("\r\n", "  ");
        const auto whole = e.getText();
        // Putting "X" over the region 1 to 3 of "hello" gives "h" + "X" + "lo". An empty region
        // takes nothing out and only inserts.
        return whole.substring (0, region.getStart()) + inserted + whole.substring (region.getEnd());
    }

    // Looks at the whole resulting text and not just at what is inserted, because an edit can join
    // words: taking the space out of "ab cd" leaves the single word "abcd". Deletions are
    // therefore checked as well.
    void checkReplaced (juce::TextEditor& e, juce::Range<int> region, const juce::String& text, const char* where)
    {
        checkLaidOut (e, replaced (e, region, text), where);
    }

    /** Puts back a selection and the end of it the caret was at. */
    void select (juce::TextEditor& e, juce::Range<int> region, int caret)
    {
        // With nothing selected there is only the caret to put back.
        if (region.isEmpty())
        {
            e.setCaretPosition (caret);
            return;
        }

        // setHighlightedRegion is given no caret position, so the caret is first put at the end
        // opposite to where it belongs. For the region 2 to 5 with the caret at 2, it goes to 5
        // and the region is then selected from there.
        e.setCaretPosition (caret == region.getStart() ? region.getEnd() : region.getStart());
        e.setHighlightedRegion (region);
    }

    // Checks the new text alone, since nothing of the old one stays.
    void setText (juce::TextEditor& e, const juce::String& text, bool sendChange)
    {
        requireMessageThread();
        // Comes before the change, so a refused text leaves the editor with what it had.
        checkLaidOut (e, text, "TextEditor:setText");
        e.setText (text, sendChange);
    }

    // With no selection the highlighted region is empty and lies at the caret, so the same check
    // covers both replacing and inserting.
    void insertTextAtCaret (juce::TextEditor& e, const juce::String& text)
    {
        requireMessageThread();
        checkReplaced (e, e.getHighlightedRegion(), text, "TextEditor:insertTextAtCaret");
        e.insertTextAtCaret (text);
    }

    // What a cut, a deletion or a paste replaces: the selection, else the
    // character they take.
    void cut (juce::TextEditor& e)
    {
        requireMessageThread();

        // A read-only editor keeps its text, so there is no new one to check. The framework's call
        // is still made and decides for itself what to do.
        if (! e.isReadOnly())
            checkReplaced (e, e.getHighlightedRegion(), {}, "TextEditor:cut");

        e.cut();
    }

    // The same check as in cut, under its own name; the result is the framework's.
    bool cutToClipboard (juce::TextEditor& e)
    {
        requireMessageThread();

        if (! e.isReadOnly())
            checkReplaced (e, e.getHighlightedRegion(), {}, "TextEditor:cutToClipboard");

        return e.cutToClipboard();
    }

    void paste (juce::TextEditor& e)
    {
        requireMessageThread();

        // What comes in is the clipboard's text, so it is read here to build the text the editor
        // would hold.
        if (! e.isReadOnly())
            checkReplaced (e, e.getHighlightedRegion(), juce::SystemClipboard::getTextFromClipboard(), "TextEditor:paste");

        e.paste();
    }

    // Checked like paste, but passes on the framework's result.
    bool pasteFromClipboard (juce::TextEditor& e)
    {
        requireMessageThread();

        if (! e.isReadOnly())
            checkReplaced (e, e.getHighlightedRegion(), juce::SystemClipboard::getTextFromClipboard(),
                           "TextEditor:pasteFromClipboard");

        return e.pasteFromClipboard();
    }

    bool deleteForwards (juce::TextEditor& e, bool moveInWholeWordSteps)
    {
        requireMessageThread();
        auto region = e.getHighlightedRegion();

        // Without a selection the character behind the caret goes: at 2 in "ab cd" the region
        // becomes 2 to 3. At the end of the text the region stays empty and the check sees the
        // text unchanged.
        if (region.isEmpty() && region.getStart() < e.getTotalNumChars())
            region = { region.getStart(), region.getStart() + 1 };

        if (! e.isReadOnly())
            checkReplaced (e, region, {}, "TextEditor:deleteForwards");

        return e.deleteForwards (moveInWholeWordSteps);
    }

    // Deleting one character can be worked out in advance. Deleting a word cannot, because the
    // framework decides where the word begins; there the selection is made first, checked, and put
    // back if the result is refused.
    bool deleteBackwards (juce::TextEditor& e, bool moveInWholeWordSteps)
    {
        requireMessageThread();
        // Region and caret are noted before anything moves, as select needs both to restore them.
        const auto region = e.getHighlightedRegion();
        const auto caret = e.getCaretPosition();

        // Leaves early so that the word branch does not move the selection of an editor that
        // cannot be changed.
        if (e.isReadOnly())
            return e.deleteBackwards (moveInWholeWordSteps);

        if (! moveInWholeWordSteps)
        {
            // With the caret at 3 and nothing selected, the region is 2 to 3. At the start of the
            // text it stays empty, and a selection is taken as it is.
            checkReplaced (e, region.isEmpty() && region.getStart() > 0 ? juce::Range<int> (region.getEnd() - 1, region.getEnd())
                                                                         : region,
                           {}, "TextEditor:deleteBackwards");
            return e.deleteBackwards (false);
        }

        // The framework selects back to the word break it finds, then cuts.
        e.moveCaretLeft (true, true);

        // The region to check exists only after the caret has moved, so an error here has to undo
        // that move before it goes on to the script.
        try
        {
            checkReplaced (e, e.getHighlightedRegion(), {}, "TextEditor:deleteBackwards");
        }
        catch (...)
        {
            select (e, region, caret);
            throw;
        }

        // Cuts just the selection that was checked. Calling deleteBackwards with whole words would
        // move the caret back once more and take another word.
        e.cut();
        return true;
    }

    /** Undo and redo bring back any text the editor held, also one it held
        before it wrapped: done without wrapping, and done back when the
        editor could not wrap what they bring. */
    bool undoOrRedo (juce::TextEditor& e, bool undo, const char* where)
    {
        requireMessageThread();

        // Without wrapping there are no words to break, so the step is made directly.
        if (! wraps (e))
            return undo ? e.undo() : e.redo();

        // This is the editor's own member and not the function below, so the wraps property keeps
        // its value while wrapping is off. Turning it off first means the returning text is not
        // broken into lines before it has been looked at.
        e.setMultiLine (true, false);
        const auto done = undo ? e.undo() : e.redo();
        // Kept as a copy, because the step may be reversed before the error is raised.
        const auto text = e.getText();

        if (! TreskShownText::wrapsInBoundedWork (text))
        {
            // The opposite step brings the earlier text back. If nothing was done, there is
            // nothing to reverse.
            if (done && undo)
                e.redo();
            else if (done)
                e.undo();

            // Wrapping has to be on again before checkWrapped throws; otherwise the editor would
            // stay unwrapped while its property says that it wraps.
            e.setMultiLine (true, true);
            // Gets the saved text, since the editor itself is back at the earlier one.
            checkWrapped (text, where);
        }

        e.setMultiLine (true, true);
        return done;
    }

    bool undo (juce::TextEditor& e) { return undoOrRedo (e, true, "TextEditor:undo"); }
    bool redo (juce::TextEditor& e) { return undoOrRedo (e, false, "TextEditor:redo"); }

    void setMultiLine (juce::TextEditor& e, bool multiLine, bool wordWrap)
    {
        requireMessageThread();

        // Only this combination breaks lines. The text already there may have been set without
        // wrapping and so not have been through checkWrapped.
        if (multiLine && wordWrap)
            checkWrapped (e.getText(), "TextEditor:setMultiLine");

        // Stored after the check, together with the mode itself: when the text is refused, neither
        // changes and later checks still match the editor.
        e.getProperties().set (wrapsId, wordWrap);
        e.setMultiLine (multiLine, wordWrap);
    }

    /** The text as a value: set as setText sets it, checked the same way. */
    juce::Value editorTextValue (juce::TextEditor& e)
    {
        requireMessageThread();

        // The function passed on captures nothing and gets its editor as a parameter. It runs when
        // a value is set, so it goes by the wrapping in force at that time.
        return TreskCheckedTextValue::of (e, e.getTextValue(), [] (juce::Component& c, const juce::String& text)
        {
            // The cast relies on being handed the component given to TreskCheckedTextValue::of
            // above, which is a TextEditor.
            auto& editor = static_cast<juce::TextEditor&> (c);
            // Named after the member that the script calls in this case, not after the editor's.
            checkLaidOut (editor, text, "Value:setValue");
            editor.setText (text);
        });
    }

    void setTextToShowWhenEmpty (juce::TextEditor& e, const juce::String& text, juce::Colour colour)
    {
        requireMessageThread();
        // This text is not part of the editor's content, so it goes through the line check without
        // the one for wrapping.
        TreskLuaUi::checkLaidOut (text, "TextEditor:setTextToShowWhenEmpty");
        e.setTextToShowWhenEmpty (text, colour);
    }

    /** What the constructors make: checked for the thread first. */
    struct ScriptTextEditor : juce::TextEditor
    {
        // The check sits in the base's argument, so it runs before any part of the editor is
        // built; in the constructor's body it would come too late.
        ScriptTextEditor() : juce::TextEditor (TreskLuaUi::checked ({})) {}
        explicit ScriptTextEditor (const juce::String& name) : juce::TextEditor (TreskLuaUi::checked (name)) {}
    };
}

// The names bound to functions from above have to stay so: binding the framework's setText or
// paste directly would let text in unchecked. A newly added member that can change the text or the
// wrapping needs such a function too, while clear does without one because it leaves no text.
void LTextEditor::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using B = juce::TextEditor;

    TreskLuaArgs::installErrorHandler();

    module (L)
    [
        TreskScriptHandles::scriptClass<B, juce::Component, ScriptTextEditor> ("TextEditor")
            .def (constructor<>())
            .def (constructor<const juce::String&>())
            .def ("setMultiLine", &setMultiLine)
            .def ("isMultiLine", TRESK_UI (&B::isMultiLine))
            .def ("setReturnKeyStartsNewLine", TRESK_UI (&B::setReturnKeyStartsNewLine))
            .def ("getReturnKeyStartsNewLine", TRESK_UI (&B::getReturnKeyStartsNewLine))
            .def ("setTabKeyUsedAsCharacter", TRESK_UI (&B::setTabKeyUsedAsCharacter))
            .def ("isTabKeyUsedAsCharacter", TRESK_UI (&B::isTabKeyUsedAsCharacter))
            .def ("setEscapeAndReturnKeysConsumed", TRESK_UI (&B::setEscapeAndReturnKeysConsumed))
            .def ("setReadOnly", TRESK_UI (&B::setReadOnly))
            .def ("isReadOnly", TRESK_UI (&B::isReadOnly))
            .def ("setCaretVisible", TRESK_UI (&B::setCaretVisible))
            .def ("isCaretVisible", TRESK_UI (&B::isCaretVisible))
            .def ("setScrollbarsShown", TRESK_UI (&B::setScrollbarsShown))
            .def ("areScrollbarsShown", TRESK_UI (&B::areScrollbarsShown))
            .def ("setPasswordCharacter", TRESK_UI (&B::setPasswordCharacter))
            .def ("getPasswordCharacter", TRESK_UI (&B::getPasswordCharacter))
            .def ("setPopupMenuEnabled", TRESK_UI (&B::setPopupMenuEnabled))
            .def ("isPopupMenuEnabled", TRESK_UI (&B::isPopupMenuEnabled))
            .def ("isPopupMenuCurrentlyActive", TRESK_UI (&B::isPopupMenuCurrentlyActive))
            .def ("setFont", TRESK_UI (&B::setFont))
            .def ("applyFontToAllText", TRESK_UI (&B::applyFontToAllText))
            .def ("getFont", TRESK_UI (&B::getFont))
            .def ("setSelectAllWhenFocused", TRESK_UI (&B::setSelectAllWhenFocused))
            .def ("setTextToShowWhenEmpty", &setTextToShowWhenEmpty)
            .def ("setScrollBarThickness", TRESK_UI (&B::setScrollBarThickness))
            .def ("addListener", TRESK_UI (&B::addListener))
            .def ("removeListener", TRESK_UI (&B::removeListener))
            .def ("getText", TRESK_UI (&B::getText))
            .def ("getTextInRange", TRESK_UI (&B::getTextInRange))
            .def ("isEmpty", TRESK_UI (&B::isEmpty))
            .def ("setText", &setText)
            .def ("getTextValue", &editorTextValue)
            .def ("insertTextAtCaret", &insertTextAtCaret)
            .def ("clear", TRESK_UI (&B::clear))
            .def ("cut", &cut)
            .def ("copy", TRESK_UI (&B::copy))
            .def ("paste", &paste)
            .def ("getCaretPosition", TRESK_UI (&B::getCaretPosition))
            .def ("setCaretPosition", TRESK_UI (&B::setCaretPosition))
            .def ("scrollEditorToPositionCaret", TRESK_UI_GEOMETRY (&B::scrollEditorToPositionCaret))
            .def ("getCaretRectangle", TRESK_UI (&B::getCaretRectangle))
            .def ("setHighlightedRegion", TRESK_UI (&B::setHighlightedRegion))
            .def ("getHighlightedRegion", TRESK_UI (&B::getHighlightedRegion))
            .def ("getHighlightedText", TRESK_UI (&B::getHighlightedText))
            .def ("getTextIndexAt", TRESK_UI_GEOMETRY_AS (int (B::*) (int, int) const, &B::getTextIndexAt))
            .def ("getTotalNumChars", TRESK_UI (&B::getTotalNumChars))
            .def ("getTextWidth", TRESK_UI (&B::getTextWidth))
            .def ("setIndents", TRESK_UI_GEOMETRY (&B::setIndents))
            .def ("setBorder", TRESK_UI (&B::setBorder))
            .def ("getBorder", TRESK_UI (&B::getBorder))
            .def ("setScrollToShowCursor", TRESK_UI (&B::setScrollToShowCursor))
            .def ("moveCaretToEnd", TRESK_UI_AS (void (B::*) (), &B::moveCaretToEnd))
            .def ("moveCaretToEnd", TRESK_UI_AS (bool (B::*) (bool), &B::moveCaretToEnd))
            .def ("moveCaretLeft", TRESK_UI (&B::moveCaretLeft))
            .def ("moveCaretRight", TRESK_UI (&B::moveCaretRight))
            .def ("moveCaretUp", TRESK_UI (&B::moveCaretUp))
            .def ("moveCaretDown", TRESK_UI (&B::moveCaretDown))
            .def ("pageUp", TRESK_UI (&B::pageUp))
            .def ("pageDown", TRESK_UI (&B::pageDown))
            .def ("scrollDown", TRESK_UI (&B::scrollDown))
            .def ("scrollUp", TRESK_UI (&B::scrollUp))
            .def ("moveCaretToTop", TRESK_UI (&B::moveCaretToTop))
            .def ("moveCaretToStartOfLine", TRESK_UI (&B::moveCaretToStartOfLine))
            .def ("moveCaretToEndOfLine", TRESK_UI (&B::moveCaretToEndOfLine))
            .def ("deleteBackwards", &deleteBackwards)
            .def ("deleteForwards", &deleteForwards)
            .def ("copyToClipboard", TRESK_UI (&B::copyToClipboard))
            .def ("cutToClipboard", &cutToClipboard)
            .def ("pasteFromClipboard", &pasteFromClipboard)
            .def ("selectAll", TRESK_UI (&B::selectAll))
            .def ("undo", &undo)
            .def ("redo", &redo)
            .def ("addPopupMenuItems", TRESK_UI (&B::addPopupMenuItems))
            .def ("setInputFilter", TRESK_UI (&B::setInputFilter))
            .def ("setInputRestrictions", TRESK_UI (&B::setInputRestrictions))
    ];
}
