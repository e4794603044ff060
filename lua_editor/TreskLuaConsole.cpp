/*
 * Runs Lua code and shows its echo, along with the script log, in an output editor above an input
 * editor. Return and the "Run snip" menu both lead to runCode, which puts waiting log lines in,
 * echoes the code, records it in the history and then hands it to the Lua manager. Lua log
 * messages come back through messageLogged into a batch, which the output accessors flush before
 * they return. The manager call is the last step of runCode because the console may be gone
 * afterwards; its callers check a SafePointer before they touch a member again.
 */
#include "lua_editor/TreskLuaConsole.h"

#include "foundation/TreskFontManager.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskShownText.h"
#include "foundation/TreskText.h"
#include "lua/TreskLuaManager.h"
#include "lua_editor/TreskBatchedLines.h"
#include "manager/TreskManager.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelUndoManager.h"

#include <cmath>

TreskLuaConsole::TreskLuaConsole (TreskPanel& o)
    : owner (o)
{
    for (auto* document : { &outputDocument, &inputDocument })
        document->setNewLineCharacters ("\n");

    outputEditor = std::make_unique<TreskBoundedCodeEditor> (outputDocument, nullptr);
    outputEditor->setName ("luaConsoleOutput");
    loggedLines = std::make_unique<TreskBatchedLines> (*outputEditor, TreskBatchedLines::cutsLongLines);
    inputEditor = std::make_unique<TreskBoundedCodeEditor> (inputDocument, nullptr);
    inputEditor->setName ("luaConsoleInput");

    setUpEditor (*outputEditor);
    setUpEditor (*inputEditor);
    inputEditor->addKeyListener (this);

    resizer = std::make_unique<juce::StretchableLayoutResizerBar> (&layout, 1, false);

    addAndMakeVisible (*outputEditor);
    addAndMakeVisible (*resizer);
    addAndMakeVisible (*inputEditor);

    // Negative sizes are shares of the whole, given as minimum, maximum and preferred size. At a
    // height of 400 the preferred sizes are 276 for the output, 4 for the bar and 120 for the
    // input. Items 0 and 2 may be dragged almost shut.
    layout.setItemLayout (0, -0.001, -1.0, -0.69);
    layout.setItemLayout (1, -0.001, -0.01, -0.01);
    layout.setItemLayout (2, -0.001, -1.0, -0.30);

    log = owner.getOwner().getLog();
    if (log != nullptr)
        log->addListener (this);

    setWantsKeyboardFocus (true);
    setSize (600, 400);

    snips = splitSnips (owner.getProperty (TreskIds::uiLuaConsoleSnips).toString());
}

TreskLuaConsole::~TreskLuaConsole()
{
    // The log may already be gone at shutdown.
    if (log != nullptr && TreskLog::getInstance() == log)
        log->removeListener (this);

    inputEditor->removeKeyListener (this);
    inputEditor.reset();
    // The batch holds a reference to the output editor, so it has to go before the editor does.
    loggedLines.reset();
    outputEditor.reset();
    resizer.reset();
}

void TreskLuaConsole::setUpEditor (juce::CodeEditorComponent& editor)
{
    const auto typeface = owner.getOwner().getFontManager().getDefaultMonospacedFontName();
    editor.setFont (juce::Font (typeface, 15.0f, juce::Font::plain));

    editor.setColour (juce::CodeEditorComponent::backgroundColourId, juce::Colour (0xffffffff));
    editor.setColour (juce::CodeEditorComponent::defaultTextColourId, juce::Colour (0xff000000));
    for (auto id : { juce::CodeEditorComponent::highlightColourId, juce::CodeEditorComponent::lineNumberBackgroundId })
        editor.setColour (id, findColour (id));
    editor.setColour (juce::CodeEditorComponent::lineNumberTextId, findColour (juce::CodeEditorComponent::defaultTextColourId));

    // The stored thickness is held between 8 and 128, so 4 becomes 8 and 500 becomes 128. NaN
    // would slip through the limit and has no defined int value, so any non-finite number gives 16
    // instead.
    const double thickness = owner.getOwner().getManagerTree().getProperty (TreskIds::treskScrollbarThickness, 16.0);
    editor.setScrollbarThickness (std::isfinite (thickness) ? (int) juce::jlimit (8.0, 128.0, thickness) : 16);
}

//==============================================================================
juce::StringArray TreskLuaConsole::splitSnips (const juce::String& text)
{
    juce::StringArray result;
    // The quotes protect a separator inside a Lua string: print("a$b")$x = 1 gives two snips, not
    // three.
    result.addTokens (text, "$", "\"'");
    return result;
}

juce::PopupMenu TreskLuaConsole::addSnipItems (int baseId) const
{
    juce::PopupMenu menu;
    // The last index allowed is 3071, which makes run id 4095, one below the first remove id.
    for (int i = 0; i < juce::jmin (snips.size(), maxSnipsInMenu); ++i)
        menu.addItem (baseId + i, TreskShownText::of (snips[i]), true, false);
    return menu;
}

juce::StringArray TreskLuaConsole::getMenuBarNames()
{
    return { "File", "View" };
}

juce::PopupMenu TreskLuaConsole::getMenuForIndex (int topLevelMenuIndex, const juce::String&)
{
    juce::PopupMenu menu;

    if (topLevelMenuIndex == 0)
    {
        menu.addItem (addInputToSnipsId, "Add input to snips");
        menu.addSubMenu ("Run snip", addSnipItems (runSnipBaseId));
        menu.addSubMenu ("Remove snip", addSnipItems (removeSnipBaseId));
    }
    else if (topLevelMenuIndex == 1)
    {
        menu.addItem (toggleInputRemovalId, "Toggle input removal after run", true, removesInputAfterRun());
    }

    return menu;
}

void TreskLuaConsole::menuItemSelected (int menuItemID, int)
{
    // Whatever the command changes in the panel is one undo step.
    auto* undo = owner.getUndoManager();
    if (undo != nullptr)
        undo->beginNewTransaction();

    if (menuItemID == addInputToSnipsId)
    {
        snips.add (inputDocument.getAllContent());
    }
    else if (menuItemID == toggleInputRemovalId)
    {
        owner.setProperty (TreskIds::uiLuaConsoleInputRemoveAfterRun, ! removesInputAfterRun(), true);
    }
    else if (menuItemID >= runSnipBaseId && menuItemID < removeSnipBaseId)
    {
        // The run may close the window that holds this console (a snip that
        // waits in the debugger), and the panel with it.
        const juce::Component::SafePointer<TreskLuaConsole> alive (this);
        runCode (snips[menuItemID - runSnipBaseId]);   // past the list: the empty text

        if (alive == nullptr)
            return;
    }
    else if (menuItemID >= removeSnipBaseId)
    {
        const int index = menuItemID - removeSnipBaseId;
        if (index < snips.size())
            snips.remove (index);
    }

    // Reached after each command, not just after adding or removing a snip, unless a run has
    // deleted the console.
    saveSnips();

    // Closes the step, so that a later change in the panel does not join it.
    if (undo != nullptr)
        undo->beginNewTransaction();
}

bool TreskLuaConsole::removesInputAfterRun() const
{
    // The panel's own choice, else the program's.
    const auto& id = TreskIds::uiLuaConsoleInputRemoveAfterRun;
    if (owner.getObjectTree().hasProperty (id))
        return (bool) owner.getProperty (id);

    return (bool) owner.getOwner().getManagerTree().getProperty (id);
}

void TreskLuaConsole::saveSnips()
{
    owner.setProperty (TreskIds::uiLuaConsoleSnips, snips.joinIntoString ("$"), true);
}

//==============================================================================
void TreskLuaConsole::runCode (const juce::String& code)
{
    // A snip from the panel's file may hold lines longer than the editors
    // lay out: the echo shows them cut, and the input's history, which puts
    // a code back into the input, keeps only codes it takes whole.
    insertLoggedLines();
    // The log lines that were waiting are in by now and so stand above the echo. Text goes in at
    // the caret, which may have been moved elsewhere in the output, hence the jump to the end.
    outputEditor->moveCaretToEnd (false);
    const juce::String prompt (">>> ");
    // The prompt shares a line with the start of the code, so its 4 characters come off the limit:
    // with a longest line of 1000, code lines are cut at 996.
    outputEditor->insertTextAtCaret ("\n" + prompt + TreskText::withLinesCut (code, outputEditor->longestLine() - prompt.length())
                                     + "\n");

    if (code.isNotEmpty() && inputEditor->takesLines (code))
    {
        // A code that is already in the history keeps its old place and is not added twice.
        history.addIfNotAlreadyThere (code);
        historyPosition = history.size() - 1;
        fresh = true;
        savedInput.clear();
    }

    // The engine holds the panel's script lock for the run and logs failures.
    if (auto* lua = owner.getLuaManager())
        lua->runCode (code);
}

void TreskLuaConsole::messageLogged (const TreskLogMessage& message)
{
    // Each insert into the output costs in proportion to its length (the
    // editor measures every line again), so a burst of lines goes in as one.
    if (message.level == TreskLog::Lua || message.level == TreskLog::LuaError)
        loggedLines->add (message.message);
}

void TreskLuaConsole::insertLoggedLines()
{
    loggedLines->flush();
}

juce::CodeDocument& TreskLuaConsole::getOutputDocument()
{
    insertLoggedLines();
    return outputDocument;
}

juce::CodeEditorComponent& TreskLuaConsole::getOutputEditor()
{
    insertLoggedLines();
    return *outputEditor;
}

//==============================================================================
bool TreskLuaConsole::keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent)
{
    if (originatingComponent != inputEditor.get())
        return false;

    const bool control = key.getModifiers().isCtrlDown();

    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        if (control)
            inputEditor->insertTextAtCaret ("\n");
        else
            runInput();
        // Reporting the key as used keeps the editor from handling Return as well and adding a
        // line break of its own.
        return true;
    }

    if (control && key.getKeyCode() == juce::KeyPress::upKey)
    {
        stepBack();
        return true;
    }

    if (control && key.getKeyCode() == juce::KeyPress::downKey)
    {
        stepForward();
        return true;
    }

    return false;
}

void TreskLuaConsole::runInput()
{
    // The run may close the window that holds this console.
    const juce::Component::SafePointer<TreskLuaConsole> alive (this);
    runCode (inputDocument.getAllContent());

    if (alive == nullptr)
        return;

    if (removesInputAfterRun())
    {
        // Starts a new undo step, so that an undo brings back the removed code without also
        // undoing the typing before it.
        inputDocument.newTransaction();
        inputDocument.deleteSection (0, inputDocument.getNumCharacters());
    }
}

void TreskLuaConsole::stepBack()
{
    if (history.isEmpty())
        return;

    // The first step back saves the unsent input and shows the newest entry; later ones move
    // towards index 0 and stay there. With history a, b, c and the input d, the steps show c, b,
    // a, a. Changes made to a shown entry are lost at the next step that loads another text.
    if (fresh)
    {
        savedInput = inputDocument.getAllContent();
        fresh = false;
        historyPosition = history.size() - 1;
    }
    else
    {
        historyPosition = juce::jmax (0, historyPosition - 1);
    }

    loadIntoInput (history[historyPosition]);
}

void TreskLuaConsole::stepForward()
{
    if (history.isEmpty() || fresh)
        return;

    if (historyPosition < history.size() - 1)
    {
        loadIntoInput (history[++historyPosition]);
    }
    else if (savedInput.isNotEmpty())
    {
        // Past the newest entry the saved input returns, and being fresh again it will be saved
        // anew at the next step back. If it was empty, the newest entry stays shown.
        loadIntoInput (savedInput);
        fresh = true;
    }
}

void TreskLuaConsole::loadIntoInput (const juce::String& text)
{
    inputDocument.replaceAllContent (text);
    // Without this, an undo in the input would bring back the text that was just replaced.
    inputDocument.clearUndoHistory();
    inputEditor->moveCaretToTop (false);
}

//==============================================================================
void TreskLuaConsole::focusGained (FocusChangeType)
{
    // The console accepts the focus only to pass it on, so typing goes straight to the input.
    inputEditor->grabKeyboardFocus();
}

void TreskLuaConsole::resized()
{
    // The order must match the layout's item numbers 0, 1 and 2; the resizer bar was made for item
    // 1.
    juce::Component* items[] = { outputEditor.get(), resizer.get(), inputEditor.get() };
    layout.layOutComponents (items, 3, 0, 0, getWidth(), getHeight(), true, true);
}
