/*
 * Shows one method's code in an editable document and carries edits back to the method on save.
 * Loading, changing the look and regaining room all pass through holdLines, which decides whether
 * the document holds the real code or a read-only copy with its lines cut; save refuses to store
 * the latter. Document callbacks close an undo step and refresh the tab after each edit, except
 * while editingAsOneStep is set, when the code making a compound change does both itself.
 * Searching keeps its place in lastMatchPosition, where -1 means start from the top. The method is
 * held weakly, so it may vanish while the editor is open.
 */
#include "lua_editor/TreskLuaMethodCodeEditor.h"

#include "foundation/TreskLauncher.h"
#include "foundation/TreskFontManager.h"
#include "foundation/TreskIds.h"
#include "lua/TreskLuaMethod.h"
#include "lua_editor/GenericCodeEditorComponent.h"
#include "lua_editor/TreskLuaCodeTokeniser.h"
#include "lua_editor/TreskLuaMethodEditArea.h"
#include "lua_editor/TreskLuaMethodEditor.h"
#include "lua_editor/TreskLuaMethodFind.h"
#include "lua_editor/TreskTextSearch.h"
#include "manager/TreskManager.h"
#include "panel/TreskPanel.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "foundation/TreskNumbers.h"

namespace
{
    using Position = juce::CodeDocument::Position;

    /** A colour property as hexadecimal ARGB, or the fallback when absent. */
    juce::Colour lookColour (const juce::ValueTree& state, const juce::Identifier& id, juce::uint32 fallback)
    {
        // An absent property differs from an empty one: only absence selects the fallback.
        if (! state.hasProperty (id))
            return juce::Colour (fallback);

        // The digits are read as a whole ARGB value, so "ffff0000" gives opaque red, while
        // "ff0000" gives 0x00ff0000, whose alpha of zero makes it fully transparent.
        return juce::Colour ((juce::uint32) state.getProperty (id).toString().getHexValue32());
    }

    // Codes 9 to 13 are tab, line feed, vertical tab, form feed and carriage return; other Unicode
    // spaces do not count as indentation.
    bool isBlank (juce::juce_wchar c) noexcept
    {
        return c == ' ' || (c >= 9 && c <= 13);
    }
}

TreskLuaMethodCodeEditor::TreskLuaMethodCodeEditor (TreskLuaMethodEditor& o, TreskLuaMethod& m)
    : owner (o), method (&m), methodName (m.getName())
{
    tokeniser = std::make_unique<TreskLuaCodeTokeniser>();
    // The component uses the document and the tokeniser without owning them, so both must exist
    // before it and outlive it.
    codeComponent = std::make_unique<GenericCodeEditorComponent> (*this, document, tokeniser.get());
    addAndMakeVisible (*codeComponent);

    addAndMakeVisible (searchToggle);
    // The member and the toggle refer to the same underlying value, so the option is shared with
    // whatever else refers to it and a click on the toggle changes it everywhere.
    keepMethodsOpened.referTo (TreskLuaMethodFind::getKeepMethodsOpenedValue());
    searchToggle.getToggleStateValue().referTo (keepMethodsOpened);
    keepMethodsOpened.addListener (this);

    const int thickness = TreskNumbers::toInt (owner.getOwner().getOwner().getManagerTree().getProperty (TreskIds::treskScrollbarThickness),
                                               0, 0, 256);
    // Zero leaves the component's own scrollbar thickness in place.
    if (thickness > 0)
        codeComponent->setScrollbarThickness (thickness);

    // The look first: how long a line the editor lays out depends on its font.
    codeComponent->setColour (juce::CodeEditorComponent::backgroundColourId, juce::Colour (0xffffffff));
    codeComponent->setColour (juce::CodeEditorComponent::defaultTextColourId, juce::Colour (0xff000000));
    // The document is still empty here, so the real choice between whole and cut lines falls to
    // the holdLines call after the code is loaded.
    applyLook (owner.getCustomState(), false);

    // A fresh method has nothing to undo: undo never empties it.
    document.replaceAllContent (m.getCode());
    document.clearUndoHistory();
    document.setSavePoint();
    // Passing false keeps this call from asking the owner to update the tab of an editor that is
    // still being constructed.
    holdLines (false);

    // Listening starts only after the code is loaded; otherwise the initial fill would count as an
    // edit and refresh the tab.
    document.addListener (this);
    // With true, events from components nested in the code editor arrive too, which is why the
    // mouse handlers compare eventComponent first.
    codeComponent->addMouseListener (this, true);
    codeComponent->addKeyListener (this);

    m.setCodeEditor (this);
}

TreskLuaMethodCodeEditor::~TreskLuaMethodCodeEditor()
{
    // Weak references to this editor turn null before any teardown, so nothing can reach a
    // half-destroyed object through them.
    masterReference.clear();

    // The method may already be gone, or may have been given another editor since; the link is
    // cleared only when it still points here.
    if (auto* m = method.get())
        if (m->getCodeEditor() == this)
            m->setCodeEditor (nullptr);

    keepMethodsOpened.removeListener (this);
    document.removeListener (this);
    codeComponent->removeMouseListener (this);
    codeComponent->removeKeyListener (this);
    // The component goes before the tokeniser because it holds a plain pointer to it.
    codeComponent.reset();
    tokeniser.reset();
}

TreskLuaMethod* TreskLuaMethodCodeEditor::getMethod() const
{
    return method.get();
}

void TreskLuaMethodCodeEditor::applyLook (const juce::ValueTree& state, bool includeTextColour)
{
    // The font property decides between the two looks. Without it the default monospaced font at
    // 14 is used, and the line number colours stay as they were; the background colour is honoured
    // either way.
    if (state.hasProperty (TreskIds::luaMethodEditorFont))
    {
        codeComponent->setColour (juce::CodeEditorComponent::backgroundColourId,
                                  lookColour (state, TreskIds::luaMethodEditorBgColour, 0xffffffff));
        codeComponent->setFont (owner.getOwner().getOwner().getFontManager()
                                    .getFontFromString (state.getProperty (TreskIds::luaMethodEditorFont).toString()));
        codeComponent->setColour (juce::CodeEditorComponent::lineNumberTextId,
                                  lookColour (state, TreskIds::luaMethodEditorLineNumbersColour, 0xff808080));
        codeComponent->setColour (juce::CodeEditorComponent::lineNumberBackgroundId,
                                  lookColour (state, TreskIds::luaMethodEditorLineNumbersBgColour, 0xff00ffff));
    }
    else
    {
        codeComponent->setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 14.0f, juce::Font::plain));
        codeComponent->setColour (juce::CodeEditorComponent::backgroundColourId,
                                  lookColour (state, TreskIds::luaMethodEditorBgColour, 0xffffffff));
    }

    if (includeTextColour)
        codeComponent->setColour (juce::CodeEditorComponent::defaultTextColourId,
                                  lookColour (state, TreskIds::luaMethodEditorFontColour, 0xff000000));

    // A new font changes how long a line may be, so the choice between whole and cut lines is made
    // again after every change of look.
    holdLines();
    codeComponent->repaint();
}

void TreskLuaMethodCodeEditor::holdLines (bool refresh)
{
    // The code whole where the editor lays its lines out in bounds; else
    // its lines cut, read-only, while the whole stays the method's (with
    // the changes not saved yet, if any) until a font takes it.
    const auto whole = linesCut ? wholeCode : document.getAllContent();
    // While lines are cut the test runs on wholeCode, not on the document: the cut text would pass
    // it and be taken for the complete code.
    const bool cut = ! codeComponent->takesLines (whole);

    // Only a change of state goes further, so repeated look changes do not replace the document,
    // lose the undo history or repeat the warning.
    if (cut == linesCut)
        return;

    // Replacing the content fires the document callbacks; the flag keeps them from treating the
    // swap as typing, and it is restored on leaving the function.
    const juce::ScopedValueSetter<bool> oneStep (editingAsOneStep, true);

    if (cut)
    {
        // The whole text and the unsaved flag must be taken before the next replacement, which
        // overwrites the text and itself counts as a change.
        wholeCode = whole;
        changedBeforeCut = document.hasChangedSinceSavePoint();
        document.replaceAllContent (codeComponent->withLinesCut (whole));
        owner.getEditArea().insertOutput (methodName + " has lines longer than the editor lays out ("
                                              + juce::String (codeComponent->longestLine())
                                              + " characters at this font): they show cut, read-only, and the method"
                                                " is not saved from here\n",
                                          juce::Colour (0xffff0000));
    }
    else
    {
        document.replaceAllContent (wholeCode);
        wholeCode = {};
    }

    linesCut = cut;
    codeComponent->setReadOnly (cut);
    // Undo must not step across the swap: it could bring cut text back as if it were the code, or
    // whole lines into an editor that cannot lay them out.
    document.clearUndoHistory();

    // Changes made before the lines were cut are still to be saved.
    if (cut || ! changedBeforeCut)
        document.setSavePoint();

    if (refresh)
        refreshTab (false, false);
}

//==============================================================================
void TreskLuaMethodCodeEditor::saveAndCompileDocument() { save (true); }
void TreskLuaMethodCodeEditor::saveDocument()           { save (false); }

namespace
{
    /** The component and everything in it drawn again, cached images
        included. */
    void repaintWithAllInside (juce::Component& component)
    {
        component.repaint();
        for (auto* child : component.getChildren())
            repaintWithAllInside (*child);
    }
}

void TreskLuaMethodCodeEditor::save (bool compile)
{
    // Lines shown cut stand for nothing to store.
    if (linesCut)
    {
        owner.getEditArea().insertOutput (methodName + " was not saved: its lines are longer than the editor lays out\n",
                                          juce::Colour (0xffff0000));
        return;
    }

    // Read before saveCode, because a successful store moves the save point and the answer would
    // then be no.
    const bool hadChanges = document.hasChangedSinceSavePoint();

    if (auto* m = method.get())
    {
        // The save point moves only when the method stored the text.
        const bool stored = m->saveCode (compile);
        owner.getEditArea().showOutputTab();

        // The owner hears of a change only when new text was stored; compiling unchanged code
        // again does not count, nor does a method that is a source file.
        if (stored && hadChanges && ! m->isSourceFile())
            owner.getOwner().luaManagerChanged();

        // The method may draw a widget, its children or the canvas, or be a
        // look's: the canvas shows the compiled code at once.
        if (compile && stored && m->isValid())
            if (auto* canvas = owner.getOwner().getExistingCanvas())
                repaintWithAllInside (*canvas);
    }
    else
    {
        owner.getEditArea().insertOutput (methodName + " was not saved: the method no longer exists\n",
                                          juce::Colour (0xffff0000));
    }

    // Runs after a failed store as well, so the tab reflects the outcome either way. Only the
    // refusal for cut lines returns before this point.
    refreshTab (true, compile);
}

void TreskLuaMethodCodeEditor::refreshTab (bool afterSave, bool afterCompile)
{
    // When the method is gone the last known name stays, so the tab and the messages can still
    // name it.
    if (auto* m = method.get())
        methodName = m->getName();

    owner.setTabModified (this, afterSave, afterCompile);
}

//==============================================================================
void TreskLuaMethodCodeEditor::toggleMultiLineComment()
{
    const auto caret = codeComponent->getCaretPos();
    const auto selectionStart = codeComponent->getSelectionStart();
    const auto selectionEnd = codeComponent->getSelectionEnd();

    // Without a selection the range is the caret's whole line including its line break, or up to
    // the end of the document on the last line.
    int start, end;
    if (selectionStart != selectionEnd)
    {
        start = selectionStart.getPosition();
        end = selectionEnd.getPosition();
    }
    else
    {
        start = Position (document, caret.getLineNumber(), 0).getPosition();
        end = caret.getLineNumber() + 1 < document.getNumLines()
                  ? Position (document, caret.getLineNumber() + 1, 0).getPosition()
                  : document.getNumCharacters();
    }

    document.newTransaction();
    const auto text = document.getTextBetween (Position (document, start), Position (document, end));
    // Whitespace around the markers is ignored, but both must enclose the range: a selection
    // inside a longer comment is not recognised as commented and gets wrapped again.
    const bool commented = text.trimStart().startsWith ("--[[") && text.trimEnd().endsWith ("--]]");

    juce::String replacement;
    if (commented)
    {
        // Only the outer markers go. The closing one is looked up in the already shortened text so
        // that its index fits: "--[[a--]]" first becomes "a--]]", where the closing marker is at
        // 1, and then "a".
        const int open = text.indexOf ("--[[");
        replacement = text.substring (0, open) + text.substring (open + 4);
        const int close = replacement.lastIndexOf ("--]]");
        replacement = replacement.substring (0, close) + replacement.substring (close + 4);
    }
    else
    {
        replacement = "--[[\n" + text + "\n--]]";
    }

    const int caretPosition = caret.getPosition();
    // The new text goes in behind the old one first, so start and end still delimit the old text
    // when it is deleted.
    document.insertText (end, replacement);
    document.deleteSection (start, end);

    if (commented && caretPosition > start)
        codeComponent->moveCaretTo (Position (document, juce::jmax (start, caretPosition - 8)), false);
    else if (! commented && caretPosition >= start)
        codeComponent->moveCaretTo (Position (document, caretPosition + 6), false);

    refreshTab (false, false);
}

void TreskLuaMethodCodeEditor::toggleSingleLineComment()
{
    const auto caret = codeComponent->getCaretPos();
    const auto selectionStart = codeComponent->getSelectionStart();
    const auto selectionEnd = codeComponent->getSelectionEnd();
    const bool hasSelection = selectionStart != selectionEnd;

    const int firstLine = hasSelection ? selectionStart.getLineNumber() : caret.getLineNumber();
    const int lastLine = hasSelection ? selectionEnd.getLineNumber() : caret.getLineNumber();

    // Where the range ended before the edit.
    const int rangeEnd = hasSelection ? Position (document, lastLine, 0).getPosition()
                                      : (lastLine + 1 < document.getNumLines() ? Position (document, lastLine + 1, 0).getPosition()
                                                                               : document.getNumCharacters());

    document.newTransaction();

    // Markers are removed only if every line has one; a blank line counts as uncommented. Lines
    // "--a" and "b" therefore become "----a" and "--b", and toggling again restores both exactly.
    bool commented = true;
    for (int line = firstLine; line <= lastLine && commented; ++line)
    {
        const auto text = document.getLine (line).trimStart();
        commented = text.isNotEmpty() && text.startsWith ("--");
    }

    for (int line = firstLine; line <= lastLine; ++line)
    {
        // Looked up anew for each line, since the markers added or removed above have already
        // shifted the positions below.
        const int lineStart = Position (document, line, 0).getPosition();
        const auto text = document.getLine (line);

        if (commented)
        {
            const int marker = text.indexOf ("--");
            document.deleteSection (lineStart + marker, lineStart + marker + 2);
        }
        else
        {
            // The marker goes after the indentation, so "    x" becomes "    --x". Leaving the
            // line break out stops the scan from running past the end of a blank line.
            const auto withoutBreak = text.trimCharactersAtEnd ("\r\n");
            int indent = 0;
            while (indent < withoutBreak.length() && isBlank (withoutBreak[indent]))
                ++indent;

            document.insertText (lineStart + indent, "--");
        }
    }

    codeComponent->selectRegion (Position (document, firstLine, 0), Position (document, rangeEnd));
    refreshTab (false, false);
}

void TreskLuaMethodCodeEditor::duplicateLine()
{
    const auto caret = codeComponent->getCaretPos();
    const int line = caret.getLineNumber();
    const int index = caret.getIndexInLine();

    document.newTransaction();
    const Position lineStart (document, line, 0);
    const bool hasNextLine = line + 1 < document.getNumLines();
    const Position nextLineStart = hasNextLine ? Position (document, line + 1, 0) : Position (document, document.getNumCharacters());
    // The text includes the line's break when there is one, so inserting it at the next line's
    // start yields a complete line. For the last line "b" of "a\nb" the copy is "\nb", giving
    // "a\nb\nb".
    auto text = document.getTextBetween (lineStart, nextLineStart);

    // The last line has no break of its own: the copy gets one before it.
    if (! text.endsWithChar ('\n') && ! text.endsWithChar ('\r'))
        text = "\n" + text;

    document.insertText (nextLineStart.getPosition(), text);
    codeComponent->moveCaretTo (Position (document, line + 1, index), false);
}

juce::Range<int> TreskLuaMethodCodeEditor::lineSelection (int line)
{
    if (line > document.getNumLines())
        return {};

    const Position start (document, juce::jmax (0, line - 1), 0);
    const auto lineLength = document.getLine (start.getLineNumber()).trimCharactersAtEnd ("\r\n").length();
    const Position end (document, start.getLineNumber(), juce::jmin (lineLength, 1024));
    return { start.getPosition(), end.getPosition() };
}

void TreskLuaMethodCodeEditor::goToLine (int line, bool select)
{
    codeComponent->scrollToLine (juce::jmax (0, line - 3));

    const auto start = line > document.getNumLines() ? Position (document, document.getNumCharacters())
                                                     : Position (document, juce::jmax (0, line - 1), 0);
    // The caret is placed without selecting first, which sets the anchor; the second move then
    // extends the selection from it. A line past the end puts the caret at the end of the
    // document.
    codeComponent->moveCaretTo (start, false);

    if (select && line <= document.getNumLines())
        codeComponent->moveCaretTo (Position (document, lineSelection (line).getEnd()), true);

    codeComponent->grabKeyboardFocus();
    codeComponent->hideGoToPanel();
}

void TreskLuaMethodCodeEditor::releaseLine (int line)
{
    const auto selected = lineSelection (line);
    // Only an exact match is dropped, so a selection the user has since made or changed survives.
    // The empty check skips blank lines, which have no selection to drop.
    if (! selected.isEmpty() && codeComponent->getHighlightedRegion() == selected)
        codeComponent->moveCaretTo (Position (document, selected.getStart()), false);
}

void TreskLuaMethodCodeEditor::selectLine (int line)
{
    // An out-of-range line selects the nearest one. The inner jmax keeps the upper limit from
    // falling below the lower when there are no lines. Unlike goToLine, the selection has no
    // length limit.
    const int index = juce::jlimit (0, juce::jmax (0, document.getNumLines() - 1), line - 1);
    codeComponent->scrollToLine (index);

    const auto lineLength = document.getLine (index).trimCharactersAtEnd ("\r\n").length();
    codeComponent->moveCaretTo (Position (document, index, 0), false);
    codeComponent->moveCaretTo (Position (document, index, lineLength), true);
}

//==============================================================================
bool TreskLuaMethodCodeEditor::getUrlAt (int position, juce::String* link) const
{
    const int length = document.getNumCharacters();
    if (position < 0 || position >= length)
        return false;

    auto charAt = [this] (int p) { return Position (document, p).getCharacter(); };

    // The scan stops on the whitespace before the word, which the trim below removes. If the
    // position itself is on whitespace, both scans stop at once and the empty word fails the
    // prefix test.
    int start = position;
    while (start > 0 && ! juce::CharacterFunctions::isWhitespace (charAt (start)))
        --start;

    int end = position;
    while (end < length && ! juce::CharacterFunctions::isWhitespace (charAt (end)))
        ++end;

    const auto word = document.getTextBetween (Position (document, start), Position (document, end)).trim();
    if (! word.startsWith ("http://"))
        return false;

    // The word is handed out before the last test, so link may be filled although the result is
    // false; callers must go by the return value.
    if (link != nullptr)
        *link = word;

    return juce::URL::isProbablyAWebsiteURL (word);
}

void TreskLuaMethodCodeEditor::mouseMove (const juce::MouseEvent& event)
{
    if (event.eventComponent != codeComponent.get())
        return;

    const auto position = codeComponent->getPositionAt (event.x, event.y);
    if (getUrlAt (position.getPosition()))
        codeComponent->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    else if (codeComponent->getMouseCursor() == juce::MouseCursor::PointingHandCursor)
        codeComponent->setMouseCursor (juce::MouseCursor::IBeamCursor);
}

void TreskLuaMethodCodeEditor::mouseDown (const juce::MouseEvent& event)
{
    // A Control+click in the text opens the link that the click put the caret in.
    if (event.eventComponent != codeComponent.get() || ! event.mods.isCtrlDown())
        return;

    juce::String link;
    // A component handles its own mouse press before its listeners do, so the caret is already at
    // the clicked character.
    if (getUrlAt (codeComponent->getCaretPos().getPosition(), &link))
        TreskLauncher::get().openUrl (link);
}

bool TreskLuaMethodCodeEditor::keyPressed (const juce::KeyPress&, juce::Component*)
{
    // Listeners see a key before the component does; returning true would consume it and stop
    // typing from reaching the code editor.
    return false;
}

bool TreskLuaMethodCodeEditor::keyStateChanged (bool, juce::Component*)
{
    return false;
}

void TreskLuaMethodCodeEditor::resized()
{
    codeComponent->setBounds (0, 0, getWidth(), getHeight());
}

//==============================================================================
void TreskLuaMethodCodeEditor::codeDocumentTextInserted (const juce::String&, int)
{
    if (editingAsOneStep)
        return;

    // Closing the transaction after each edit makes it its own undo step; during a compound edit
    // the early return above keeps the parts together.
    document.newTransaction();
    refreshTab (false, false);
}

void TreskLuaMethodCodeEditor::codeDocumentTextDeleted (int, int)
{
    if (editingAsOneStep)
        return;

    document.newTransaction();
    refreshTab (false, false);
}

void TreskLuaMethodCodeEditor::handleAsyncUpdate()
{
    // Several triggers before delivery arrive as one call, and the new name is read from the
    // method only now.
    refreshTab (false, false);
}

//==============================================================================
void TreskLuaMethodCodeEditor::showGoToPanel()                 { codeComponent->showGoToPanel(); }
void TreskLuaMethodCodeEditor::showFindPanel (bool withReplace) { codeComponent->showFindPanel (withReplace); }

bool TreskLuaMethodCodeEditor::isValidSearchTerm (const juce::String& term)
{
    const auto trimmed = term.trimCharactersAtStart (" \t\n\v\f\r").trimCharactersAtEnd (" \t\n\v\f\r");
    if (trimmed.length() < 3)
        return false;

    const auto first = trimmed[0];
    // The comparison is case-sensitive: "aaa" is refused, but "aaA" is accepted.
    bool allSame = true;
    for (auto p = trimmed.getCharPointer(); ! p.isEmpty() && allSame;)
        allSame = p.getAndAdvance() == first;

    if (allSame)
        return false;

    for (auto* common : { "and", "the", "for", "with" })
        if (trimmed.equalsIgnoreCase (common))
            return false;

    return true;
}

juce::Array<juce::Range<int>> TreskLuaMethodCodeEditor::findAllMatches (juce::CodeDocument& searched, const juce::String& term)
{
    // Listing matches also rewinds the stepwise search, so the next findNextMatch starts at the
    // top of this editor's own document.
    lastMatchPosition = -1;
    return TreskLuaMethodFind::matchesIn (searched, term, codeComponent->getCaseFlag());
}

void TreskLuaMethodCodeEditor::reportSearchResult (juce::CodeDocument& searched, const juce::String& name,
                                                   juce::Range<int> range)
{
    owner.getEditArea().insertOutput (TreskLuaMethodFind::makeResultLine (searched, name, range));
}

void TreskLuaMethodCodeEditor::searchInAllMethods (const juce::String& term)
{
    if (! isValidSearchTerm (term))
    {
        owner.getEditArea().insertOutput ("\n\nInvalid search term: \"" + term
                                              + "\". Please enter a meaningful search term (at least 3 characters, "
                                                "not just whitespace or common single characters).\n",
                                          juce::Colour (0xffff0000));
        return;
    }

    // The searching editor stays open: its tab is never one of those closed.
    const bool keepOpened = searchToggle.getToggleState();
    TreskLuaMethodFind::searchAcrossMethods (owner, term, codeComponent->getCaseFlag(), true, keepOpened);
    lastMatchPosition = -1;
}

void TreskLuaMethodCodeEditor::searchInOpenedMethods (const juce::String& term)
{
    // The term is not checked with isValidSearchTerm here, so short and common words can be
    // searched for in the opened methods.
    TreskLuaMethodFind::searchAcrossMethods (owner, term, codeComponent->getCaseFlag(), false, false);
    lastMatchPosition = -1;
}

void TreskLuaMethodCodeEditor::findNextMatch (const juce::String& term, bool matchCase)
{
    if (owner.getCurrentEditor() == nullptr)
        return;

    const TreskTextSearch search (document.getAllContent(), term, matchCase);
    // Starting one character after the last match finds overlapping ones: "aa" in "aaa" matches at
    // 0, then at 1, then not at all. That leaves -1, so the following search begins at 0 again.
    lastMatchPosition = search.find (lastMatchPosition + 1);

    if (lastMatchPosition >= 0)
    {
        codeComponent->moveCaretTo (Position (document, lastMatchPosition), false);
        codeComponent->moveCaretTo (Position (document, lastMatchPosition + search.getTermLength()), true);
    }
}

void TreskLuaMethodCodeEditor::replaceNextMatch (const juce::String& term, const juce::String& replacement, bool matchCase)
{
    if (owner.getCurrentEditor() == nullptr)
        return;

    findNextMatch (term, matchCase);
    // A negative position means nothing was found, and the document and its undo history stay
    // untouched.
    if (lastMatchPosition >= 0)
        replaceRange (lastMatchPosition, lastMatchPosition + term.length(), replacement);
}

void TreskLuaMethodCodeEditor::replaceAllMatches (const juce::String& term, const juce::String& replacement, bool matchCase)
{
    lastMatchPosition = -1;

    if (owner.getCurrentEditor() != nullptr)
        replaceAll (term, replacement, matchCase);
}

void TreskLuaMethodCodeEditor::replaceRange (int start, int end, const juce::String& text)
{
    // Separates this change from what came before. With the flag set the callbacks neither split
    // the deletion from the insertion nor refresh the tab, so the closing transaction and the
    // refresh are done here afterwards.
    document.newTransaction();
    editingAsOneStep = true;
    document.deleteSection (start, end);
    document.insertText (start, text);
    editingAsOneStep = false;

    document.newTransaction();
    refreshTab (false, false);
}

void TreskLuaMethodCodeEditor::replaceAll (const juce::String& term, const juce::String& replacement, bool matchCase)
{
    // One pass over the text read once; the changed span is replaced in one step.
    const TreskTextSearch search (document.getAllContent(), term, matchCase);
    // A first that is still negative after the search means no match, so no empty undo step is
    // created.
    int first = -1, end = -1;
    const auto replaced = search.replaceAll (replacement, first, end);

    if (first >= 0)
        replaceRange (first, end, replaced);
}
