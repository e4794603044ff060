/*
 * Manages the two strips that float over a code editor and the line-by-line search behind them. A
 * strip is created when first shown and destroyed when hidden, so a null pointer means hidden. The
 * find settings live in the script editor: opening the find strip copies them in, and the strip's
 * callbacks write changes back. A search takes its term from the strip or, without one, from the
 * selection, and a match becomes the new selection. Replacing, going to a line and searching
 * several methods are passed to the owner.
 */
#include "lua_editor/GenericCodeEditorComponent.h"

#include "foundation/TreskShownText.h"

#include "lua_editor/TreskLuaMethodCodeEditor.h"
#include "lua_editor/TreskLuaMethodEditor.h"
#include "lua_editor/TreskTextSearch.h"

GenericCodeEditorComponent::GenericCodeEditorComponent (TreskLuaMethodCodeEditor& o, juce::CodeDocument& document,
                                                        juce::CodeTokeniser* tokeniser)
    : TreskBoundedCodeEditor (document, tokeniser), owner (o)
{
    setColour (juce::CodeEditorComponent::lineNumberTextId, juce::Colour (0xff000000));
    // Seeds the flag from the settings, so that a search made before a find strip exists here
    // already follows the chosen case rule.
    caseFlag = owner.getOwner().getFindSettings().matchCase;
}

GenericCodeEditorComponent::~GenericCodeEditorComponent()
{
    goToPanel.reset();
    findPanel.reset();
}

TreskLuaMethodEditor& GenericCodeEditorComponent::getScriptEditor()
{
    return owner.getOwner();
}

bool GenericCodeEditorComponent::keyPressed (const juce::KeyPress& key)
{
    // Control+Tab moves between the script editor's tabs; it inserts nothing.
    if (key.getKeyCode() == juce::KeyPress::tabKey && key.getModifiers().isCtrlDown())
        return false;

    return juce::CodeEditorComponent::keyPressed (key);
}

void GenericCodeEditorComponent::handleEscapeKey()
{
    // The go-to strip stays open on this path; only the find strip goes.
    juce::CodeEditorComponent::handleEscapeKey();
    hideFindPanel();
}

//==============================================================================
void GenericCodeEditorComponent::resized()
{
    juce::CodeEditorComponent::resized();
    layOutPanels();
}

void GenericCodeEditorComponent::layOutPanels()
{
    const int w = getWidth(), h = getHeight();

    if (findPanel != nullptr)
    {
        // The strip shrinks with a narrow editor and keeps 6 pixels to the right edge: a width of
        // 800 gives a strip of 260 at x = 534, a width of 200 one of 168 at x = 26.
        const int pw = juce::jmin (260, w - 32);
        findPanel->setBounds (w - pw - 6, 4, pw, 100);
    }

    if (goToPanel != nullptr)
    {
        const int pg = juce::jmin (160, w - 32);
        goToPanel->setBounds (w - pg - 6, h - 40, pg, 40);
    }
}

void GenericCodeEditorComponent::showFindPanel (bool withReplace)
{
    if (findPanel == nullptr)
    {
        findPanel = std::make_unique<FindPanel>();
        addAndMakeVisible (*findPanel);
        layOutPanels();
    }

    auto& settings = getScriptEditor().getFindSettings();
    // A selection the field does not take whole (a method's every line) is no search.
    if (const auto selected = getTextInRange (getHighlightedRegion()); TreskShownText::isEditedWhole (selected))
        findPanel->searchField.setText (selected, true);
    // Set without notifying, since the strip's listeners would only write the same values back
    // into the settings.
    findPanel->matchCase.setToggleState (settings.matchCase, juce::dontSendNotification);
    findPanel->targetBox.setText (settings.target, juce::dontSendNotification);
    findPanel->searchField.setText (settings.lastSearchText, true);

    // An existing row is renewed, which discards a replacement typed earlier; without withReplace
    // a row that is already there stays.
    if (withReplace)
        findPanel->addReplaceRow();

    findPanel->searchField.grabKeyboardFocus();
    findPanel->searchField.selectAll();
    settings.panelShown = true;
}

void GenericCodeEditorComponent::hideFindPanel()
{
    getScriptEditor().getFindSettings().panelShown = false;
    // When the call comes from one of the strip's own callbacks, that callback must not touch the
    // strip's members afterwards.
    findPanel.reset();
}

void GenericCodeEditorComponent::showGoToPanel()
{
    if (goToPanel == nullptr)
    {
        goToPanel = std::make_unique<GoToPanel>();
        addAndMakeVisible (*goToPanel);
        layOutPanels();
    }

    goToPanel->input.grabKeyboardFocus();
    goToPanel->input.selectAll();
}

void GenericCodeEditorComponent::hideGoToPanel()
{
    goToPanel.reset();
}

//==============================================================================
juce::String GenericCodeEditorComponent::getSearchText() const
{
    if (findPanel != nullptr)
        return findPanel->searchField.getText();

    return getTextInRange (getHighlightedRegion());
}

bool GenericCodeEditorComponent::getCaseFlag()
{
    // Refreshes the stored flag while the strip exists, so the last state read still applies once
    // the strip is gone.
    if (findPanel != nullptr)
        caseFlag = findPanel->matchCase.getToggleState();

    return caseFlag;
}

void GenericCodeEditorComponent::findText (bool forward, bool skipSelection)
{
    auto& document = getDocument();
    const auto selectionStart = getSelectionStart(), selectionEnd = getSelectionEnd();
    const bool hasSelection = selectionStart != selectionEnd;
    const auto caret = getCaretPos();
    // Starting behind the selection moves on from the current match; starting at its beginning
    // lets the same place match again while the term is being typed.
    const auto from = ! hasSelection ? caret : (skipSelection ? selectionEnd : selectionStart);

    const int startLine = from.getLineNumber(), startIndex = from.getIndexInLine();
    // Read before the caret moves: without a strip the term is the selected text, which the moves
    // below change.
    const auto term = getSearchText();
    const bool matchCase = getCaseFlag();
    const int numLines = document.getNumLines();

    if (term.isEmpty() || numLines == 0)
        return;

    for (int step = 0; step < numLines; ++step)
    {
        const int line = forward ? (startLine + step) % numLines : (startLine - step + numLines) % numLines;
        const TreskTextSearch search (document.getLine (line), term, matchCase);

        int found;
        // Only the starting line is limited by the start column; the lines after it are searched
        // whole.
        if (forward)
            found = search.find (step == 0 ? startIndex : 0);
        else
            found = search.findLastBefore (step == 0 ? startIndex : search.getTextLength());

        if (found >= 0)
        {
            // The first move drops the old selection and sets the anchor, the second extends the
            // selection to the end of the match.
            moveCaretTo (juce::CodeDocument::Position (document, line, found), false);
            moveCaretTo (juce::CodeDocument::Position (document, line, found + search.getTermLength()), true);
            return;
        }
    }
}

//==============================================================================
void GenericCodeEditorComponent::searchInOpenedMethods (const juce::String& term) { owner.searchInOpenedMethods (term); }
void GenericCodeEditorComponent::searchInAllMethods (const juce::String& term)    { owner.searchInAllMethods (term); }
void GenericCodeEditorComponent::goToLine (int line)                              { owner.goToLine (line, false); }

void GenericCodeEditorComponent::replaceNextMatch (const juce::String& term, const juce::String& replacement, bool matchCase)
{
    owner.replaceNextMatch (term, replacement, matchCase);
}

void GenericCodeEditorComponent::replaceAllMatches (const juce::String& term, const juce::String& replacement, bool matchCase)
{
    owner.replaceAllMatches (term, replacement, matchCase);
}
