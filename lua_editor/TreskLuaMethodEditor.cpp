/*
 * Runs a panel's script editing window by joining a method tree, a resizer bar and an edit area
 * and routing work between them. Methods are found by name or uuid through the method manager,
 * which can be null. Opening and closing tabs writes the tree's openness and the tab list as one
 * text into the custom state, from which restoreState reopens them. Added or removed tree nodes
 * rebuild the rows asynchronously, while look changes reach the open code editors at once. A
 * debugger wait runs a nested modal loop, during which this object can be deleted.
 */
#include "lua_editor/TreskLuaMethodEditor.h"

#include "foundation/TreskDialogs.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskUtilities.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethod.h"
#include "lua/TreskLuaMethodManager.h"
#include "lua_editor/GenericCodeEditorComponent.h"
#include "lua_editor/TreskLuaMethodCodeEditor.h"
#include "lua_editor/TreskLuaMethodDebuggerPrompt.h"
#include "lua_editor/TreskLuaMethodEditArea.h"
#include "lua_editor/TreskLuaMethodEditorTabs.h"
#include "manager/TreskManager.h"
#include "panel/TreskPanel.h"
#include "panel_editor/TreskValueTreeEditorItem.h"
#include "panel_editor/TreskValueTreeEditorTree.h"

namespace
{
    // The custom state also receives the text written by saveState, so this filter keeps such
    // writes from restyling every open code editor.
    bool isLookProperty (const juce::Identifier& property)
    {
        return property == TreskIds::luaMethodEditorFont || property == TreskIds::luaMethodEditorBgColour
            || property == TreskIds::luaMethodEditorLineNumbersBgColour
            || property == TreskIds::luaMethodEditorLineNumbersColour || property == TreskIds::luaMethodEditorFontColour;
    }
}

TreskLuaMethodEditor::TreskLuaMethodEditor (TreskPanel& p) : panel (p)
{
    resizer = std::make_unique<juce::StretchableLayoutResizerBar> (&layout, 1, true);
    addAndMakeVisible (*resizer);

    methodTree = std::make_unique<TreskValueTreeEditorTree> ("LUA METHOD TREE", panel);
    addAndMakeVisible (*methodTree);

    editArea = std::make_unique<TreskLuaMethodEditArea> (*this);
    addAndMakeVisible (*editArea);

    // Without a Lua manager rootItem stays null and methodsTree stays invalid; saveState and
    // rebuildTree check rootItem and return early in that case.
    if (auto* methods = getMethodManager())
    {
        methodsTree = methods->getManagerTree();
        rootItem = createRootItem();
        methodTree->setRootItem (rootItem.get());
        methodTree->setMultiSelectEnabled (true);
        // ValueTree listeners belong to the ValueTree object they were added to, not to the shared
        // data, so the handle is kept as a member and the destructor removes the listener through
        // the same one.
        methodsTree.addListener (this);
        methods->setMethodEditor (this);
    }

    // Negative sizes are fractions of the total width, positive ones are pixels. At the initial
    // width of 900 the preferred sizes are 261 for the tree and 621 for the edit area, beside a
    // fixed bar of 8. The tiny minimum lets either side be dragged almost shut.
    layout.setItemLayout (0, -0.001, -1.0, -0.29);
    layout.setItemLayout (1, 8, 8, 8);
    layout.setItemLayout (2, -0.001, -1.0, -0.69);

    addKeyListener (this);
    getCustomState().addListener (this);
    // Setting the size calls resized, which reads all three children and the layout, so it has to
    // come after they are set up.
    setSize (900, 600);
}

TreskLuaMethodEditor::~TreskLuaMethodEditor()
{
    // A rebuild still queued must not run once the tree and its rows are being taken down.
    cancelPendingUpdate();
    // The code editors in the tabs were built with a reference to this object, so they go first,
    // while the tree, the state and the listeners still exist.
    editArea.reset();

    getCustomState().removeListener (this);
    methodsTree.removeListener (this);
    removeKeyListener (this);
    // From here on weak references to this editor read as null, before the remaining members are
    // destroyed.
    masterReference.clear();

    // The tree view does not own its root item, so it has to let go of the pointer before the item
    // is deleted.
    methodTree->setRootItem (nullptr);
    rootItem.reset();
    methodTree.reset();
    resizer.reset();
}

TreskLuaMethodManager* TreskLuaMethodEditor::getMethodManager() const
{
    // Fetched from the panel on each call instead of being cached, so callers have to check for
    // null every time.
    if (auto* lua = panel.getLuaManager())
        return &lua->getMethodManager();

    return nullptr;
}

int TreskLuaMethodEditor::waitForDebuggerCommand()
{
    // The modal loop runs on the parent, not on this editor; without a parent there is nothing to
    // run it on and the wait ends at once with 0.
    auto* holder = getParentComponent();
    if (holder == nullptr)
        return 0;

    // Only locals from here on: closing the window deletes this editor.
    struct PausedScope
    {
        // Ties the manager's wait to a scope, so that each begin is matched by an end on leaving
        // the function. The callback holds a SafePointer because the holder may be deleted before
        // the manager calls it.
        PausedScope (TreskLuaMethodManager* m, juce::Component* holder) : methods (m)
        {
            // Told to leave (the panel's state is about to go): the loop ends
            // with the leave result.
            if (methods != nullptr)
                methods->beginDebuggerWait ([watch = juce::Component::SafePointer<juce::Component> (holder)]
                {
                    if (watch != nullptr)
                        watch->exitModalState (TreskLuaMethodManager::leaveWaitResult);
                });
        }

        ~PausedScope() { if (methods != nullptr) methods->endDebuggerWait(); }
        TreskLuaMethodManager* methods;
    };

    // Keys go to the debugger's input, not to whatever the holder would pick.
    if (! holder->isCurrentlyModal (false))
        holder->enterModalState (false);
    // Passing false looks the pane up without switching tabs, so the focus moves only if the user
    // already has the pane in view.
    if (auto* prompt = editArea->getDebuggerPrompt (false); prompt != nullptr && prompt->isShowing())
        prompt->getInput().grabKeyboardFocus();

    // Destroyed when the function returns, so the manager's wait ends only after the modal state
    // has been left and the prompt has been told.
    const PausedScope paused (getMethodManager(), holder);
    const juce::Component::SafePointer<juce::Component> watch (holder);
    // Taken before the loop, because editArea is a member and must not be read afterwards. The
    // pointer turns null if the pane is deleted meanwhile.
    const juce::Component::SafePointer<TreskLuaMethodDebuggerPrompt> prompt (editArea->getDebuggerPrompt (false));
    // Dispatches messages until exitModalState is called on the holder, and returns the value
    // given there. Any other event, including one that closes the window, can be handled inside
    // this call.
    const int result = holder->runModalLoop();

    // A loop left without a result (the program quits) leaves nothing blocked.
    if (watch != nullptr && watch->isCurrentlyModal (false))
        watch->exitModalState (0);

    if (prompt != nullptr)
        prompt->waitEnded();

    return result;
}

juce::String TreskLuaMethodEditor::getDebuggerCommand()
{
    auto* prompt = editArea->getDebuggerPrompt (false);
    return prompt != nullptr ? prompt->takePendingCommand() : juce::String();
}

void TreskLuaMethodEditor::setDebuggerOutput (const juce::String& text)
{
    // Unlike the other lookups here this one passes true, so new debugger output brings its tab to
    // the front.
    if (auto* prompt = editArea->getDebuggerPrompt (true))
        prompt->debuggerOutput (text);
}

TreskLuaMethodEditorTabs& TreskLuaMethodEditor::getMethodTabs()
{
    return editArea->getMethodTabs();
}

void TreskLuaMethodEditor::insertOutput (const juce::String& text, juce::Colour colour)
{
    editArea->insertOutput (text, colour);
}

void TreskLuaMethodEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffd3d3d3).brighter (0.2f));
}

void TreskLuaMethodEditor::resized()
{
    // The order has to match the item indices given to the layout in the constructor: 0 tree, 1
    // bar, 2 edit area.
    juce::Component* items[] = { methodTree.get(), resizer.get(), editArea.get() };
    layout.layOutComponents (items, 3, 0, 0, getWidth(), getHeight(), false, true);
}

//==============================================================================
TreskLuaMethodCodeEditor* TreskLuaMethodEditor::getCodeEditorAt (int tabIndex)
{
    // Null for an index out of range, including the -1 that stands for no current tab, and for a
    // tab whose content is not a code editor. The loops over the tabs rely on this and skip such
    // tabs.
    return dynamic_cast<TreskLuaMethodCodeEditor*> (getMethodTabs().getTabContentComponent (tabIndex));
}

TreskLuaMethodCodeEditor* TreskLuaMethodEditor::getCurrentEditor()
{
    return getCodeEditorAt (getMethodTabs().getCurrentTabIndex());
}

int TreskLuaMethodEditor::getSelectedTabIndex() const
{
    return editArea->getMethodTabs().getCurrentTabIndex();
}

TreskLuaMethodCodeEditor* TreskLuaMethodEditor::findCodeEditorForMethod (TreskLuaMethod& method)
{
    // Compares addresses, not names, so a renamed method is still found in its tab.
    for (int i = 0; i < getMethodTabs().getNumTabs(); ++i)
        if (auto* codeEditor = getCodeEditorAt (i))
            if (codeEditor->getMethod() == &method)
                return codeEditor;

    return nullptr;
}

void TreskLuaMethodEditor::selectMethodTab (TreskLuaMethod& method)
{
    for (int i = 0; i < getMethodTabs().getNumTabs(); ++i)
        if (auto* codeEditor = getCodeEditorAt (i))
            if (codeEditor->getMethod() == &method)
            {
                getMethodTabs().setCurrentTabIndex (i, true);
                return;
            }
}

void TreskLuaMethodEditor::createMethodTab (TreskLuaMethod& method)
{
    // The tab component takes ownership through the last argument of addTab and deletes the editor
    // when its tab is removed. Listening to its keys makes the shortcuts in keyPressed work from
    // the code editor too.
    auto* codeEditor = new TreskLuaMethodCodeEditor (*this, method);
    codeEditor->addKeyListener (this);

    auto& tabs = getMethodTabs();
    tabs.addTab (method.getName(), juce::Colour (0xffffffff), codeEditor, true);
    // A new tab is added at the end, so with two tabs open the third gets index 2 and is selected.
    tabs.setCurrentTabIndex (tabs.getNumTabs() - 1, true);
    saveState();
}

TreskLuaMethod* TreskLuaMethodEditor::openMethodByUuid (const juce::Uuid& uuid)
{
    auto* methods = getMethodManager();
    auto* method = methods != nullptr ? methods->getMethodByUuid (uuid) : nullptr;
    if (method == nullptr)
        return nullptr;

    // Reuses an open tab, so opening a method twice by this route does not give two editors for
    // the same code.
    if (findCodeEditorForMethod (*method) != nullptr)
        selectMethodTab (*method);
    else
        createMethodTab (*method);

    return method;
}

TreskLuaMethod* TreskLuaMethodEditor::openMethod (const juce::String& name)
{
    auto* methods = getMethodManager();
    auto* method = methods != nullptr ? methods->getMethod (name) : nullptr;
    if (method == nullptr)
        return nullptr;

    // The name serves only to find the method; the uuid then leads through the same path that
    // restoring the state uses.
    return openMethodByUuid (method->getUuid());
}

void TreskLuaMethodEditor::openMethodAtLine (const juce::String& name, int line)
{
    if (auto* method = openMethod (name))
        if (auto* codeEditor = findCodeEditorForMethod (*method))
            codeEditor->goToLine (line, true);
}

void TreskLuaMethodEditor::releaseLine (const juce::String& name, int line)
{
    auto* methods = getMethodManager();
    // Looks the method up directly instead of through openMethod, so releasing a line never opens
    // a tab.
    if (auto* method = methods != nullptr ? methods->getMethod (name) : nullptr)
        if (auto* codeEditor = findCodeEditorForMethod (*method))
            codeEditor->releaseLine (line);
}

void TreskLuaMethodEditor::openMethodAndSelect (const juce::String& name, int start, int end)
{
    if (auto* method = openMethod (name))
        if (auto* codeEditor = findCodeEditorForMethod (*method))
        {
            auto& document = codeEditor->getDocument();
            auto& component = codeEditor->getCodeComponent();
            // The first move places the caret without selecting and the second extends the
            // selection to the end position. With start 5 and end 9, characters 5 to 8 are
            // selected.
            component.moveCaretTo (juce::CodeDocument::Position (document, start), false);
            component.moveCaretTo (juce::CodeDocument::Position (document, end), true);
        }
}

//==============================================================================
void TreskLuaMethodEditor::setTabModified (TreskLuaMethodCodeEditor* codeEditor, bool afterSave, bool afterCompile)
{
    auto& tabs = getMethodTabs();
    int index = -1;
    for (int i = 0; i < tabs.getNumTabs() && index < 0; ++i)
        if (getCodeEditorAt (i) == codeEditor)
            index = i;

    // An editor that is not among the tabs has no title to renew, and nothing is reported for it
    // either.
    if (index < 0)
        return;

    auto* method = codeEditor->getMethod();
    auto title = tabs.getTabNames()[index];

    if (method != nullptr)
    {
        // Takes over a changed method name while keeping the star for now: "foo*" becomes "bar*"
        // when the method is now called "bar". The star itself is settled in the next step.
        const auto name = method->getName();
        if (title.endsWithChar ('*'))
        {
            if (title.dropLastCharacters (1) != name)
                title = name + "*";
        }
        else if (title != name)
        {
            title = name;
        }
    }

    // The document's save point decides about the star, not the flags passed in, so a save that
    // failed to store the text leaves it in place.
    if (codeEditor->getDocument().hasChangedSinceSavePoint())
    {
        if (! title.endsWithChar ('*'))
            title << "*";
    }
    else if (title.endsWithChar ('*'))
    {
        title = title.dropLastCharacters (1);
    }

    tabs.setTabName (index, title);

    // After a save the result is shown, also when the text stayed unsaved.
    if (method != nullptr && (afterSave || afterCompile))
        editArea->insertOutput (method->getCompileReport());

    // A compile may have changed whether the method is valid, which the tab colour shows.
    updateTabs();
}

void TreskLuaMethodEditor::updateTabs()
{
    auto& tabs = getMethodTabs();
    for (int i = 0; i < tabs.getNumTabs(); ++i)
        if (auto* codeEditor = getCodeEditorAt (i))
            if (auto* method = codeEditor->getMethod())
                tabs.setTabBackgroundColour (i, method->isValid() ? juce::Colour (0xffffffff)
                                                                  : juce::Colour (0xffff0000).brighter (0.6f));
}

//==============================================================================
bool TreskLuaMethodEditor::hasUnsavedChanges (int tabIndex)
{
    auto* codeEditor = getCodeEditorAt (tabIndex);
    return codeEditor != nullptr && codeEditor->getDocument().hasChangedSinceSavePoint();
}

bool TreskLuaMethodEditor::askToCloseModifiedTab (int tabIndex)
{
    // True means the tab may go; without unsaved changes this is answered without a dialog.
    if (! hasUnsavedChanges (tabIndex))
        return true;

    return TreskDialogs::get().showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Are you sure?",
                                                "There might be some unsaved changes, are you sure?", "Yes", "No");
}

bool TreskLuaMethodEditor::closeTab (int tabIndex)
{
    // Nothing to close counts as success, as when closeCurrentTab passes -1 because no tab is
    // open.
    if (getCodeEditorAt (tabIndex) == nullptr)
        return true;

    if (! askToCloseModifiedTab (tabIndex))
        return false;

    auto& tabs = getMethodTabs();
    // Read before the removal, which shifts the indices and may change the selection itself.
    const int selected = tabs.getCurrentTabIndex();
    tabs.removeTab (tabIndex);

    // Keeps the same tab selected where possible. With tab 2 selected, closing tab 0 gives 1, the
    // same tab after the shift; closing tab 3 leaves 2; closing tab 2 itself selects its left
    // neighbour, 1.
    int next = selected;
    if (tabIndex == selected)
        next = selected > 0 ? selected - 1 : 0;
    else if (tabIndex < selected)
        next = selected - 1;

    tabs.setCurrentTabIndex (next, false);
    saveState();
    return true;
}

void TreskLuaMethodEditor::closeCurrentTab()
{
    closeTab (getSelectedTabIndex());
}

void TreskLuaMethodEditor::closeAllTabs()
{
    auto& tabs = getMethodTabs();
    while (tabs.getNumTabs() > 0)
    {
        // The first tab is taken each time because the rest move down after a removal. A refusal
        // has to leave the loop, or the same question would come up again.
        if (! askToCloseModifiedTab (0))
            break;

        const int selected = tabs.getCurrentTabIndex();
        tabs.removeTab (0);
        tabs.setCurrentTabIndex (selected > 0 ? selected - 1 : 0, false);
        // Saved after each removal, so that stopping halfway leaves a state that matches the tabs
        // still open.
        saveState();
    }
}

void TreskLuaMethodEditor::saveAndCompileAll()
{
    for (int i = 0; i < getMethodTabs().getNumTabs(); ++i)
        if (auto* codeEditor = getCodeEditorAt (i))
            codeEditor->saveAndCompileDocument();
}

bool TreskLuaMethodEditor::canCloseWindow()
{
    bool unsaved = false;
    for (int i = 0; i < getMethodTabs().getNumTabs() && ! unsaved; ++i)
        unsaved = hasUnsavedChanges (i);

    if (! unsaved)
        return true;

    const auto choice = TreskDialogs::get().showSaveDiscardCancelBox (
        juce::MessageBoxIconType::QuestionIcon, "Save changes (" + panel.getProperty (TreskIds::name).toString() + ")",
        "There are unsaved changes in Lua code. Do you want to save them before closing ?");

    if (choice == TreskDialogs::save)
    {
        // Reports no failure, so the loop below checks the documents again.
        saveAndCompileAll();

        // Code that could not be stored keeps the window open.
        for (int i = 0; i < getMethodTabs().getNumTabs(); ++i)
            if (hasUnsavedChanges (i))
                return false;

        return true;
    }

    // Only discard lets the window close here; cancelling keeps it open.
    return choice == TreskDialogs::discard;
}

void TreskLuaMethodEditor::convertToFiles()
{
    const auto folder = panel.getLuaDirectory();

    if (! TreskDialogs::get().showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Convert to files",
                                               "Do you want to convert all Lua methods to files (location="
                                                   + folder.getFullPathName() + ")?",
                                               "Yes", "No"))
        return;

    // An empty string means success; on an error neither the panel is notified nor the tree
    // rebuilt.
    const auto error = panel.convertLuaMethodsToFiles (folder.getFullPathName());
    if (error.isNotEmpty())
    {
        TreskDialogs::get().showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Convert to files",
                                                 "Failed to convert Lua methods to files.\n" + error, "OK");
        return;
    }

    panel.luaManagerChanged();
    triggerAsyncUpdate();
}

//==============================================================================
void TreskLuaMethodEditor::selectLowerTab (int index)
{
    editArea->getLowerTabs().setCurrentTabIndex (index, true);
}

int TreskLuaMethodEditor::getSelectedLowerTab() const
{
    return editArea->getLowerTabs().getCurrentTabIndex();
}

void TreskLuaMethodEditor::clearOutput()
{
    editArea->clearOutput();
}

//==============================================================================
void TreskLuaMethodEditor::saveState()
{
    if (rootItem == nullptr)
        return;

    juce::StringArray uuids;
    for (int i = 0; i < getMethodTabs().getNumTabs(); ++i)
        if (auto* codeEditor = getCodeEditorAt (i))
            if (auto* method = codeEditor->getMethod())
                uuids.add (method->getUuid().toString());

    // The stored text is the openness XML, a ';' and the uuids joined by ':'. When the tree gives
    // no openness, the XML and the ';' are both left out.
    juce::String text;
    if (auto openness = methodTree->getOpennessState (true))
    {
        juce::XmlElement::TextFormat format;
        format.customEncoding = "UTF-8";
        format.lineWrapLength = 60;
        text << openness->toString (format) << ";";
    }

    text << uuids.joinIntoString (":");
    // No undo manager is passed, so opening or closing tabs is not an undoable step.
    getCustomState().setProperty (TreskIds::luaMethodEditor, text, nullptr);
}

void TreskLuaMethodEditor::restoreState (const juce::ValueTree& savedState)
{
    if (savedState.isValid())
        restoreProperties (savedState, getCustomState());

    // Copied before any tab is opened: each new tab calls saveState, which overwrites this
    // property with just the tabs open so far.
    const auto text = getCustomState().getProperty (TreskIds::luaMethodEditor).toString();
    const int separator = text.indexOfChar (';');
    const auto opennessText = separator < 0 ? text : text.substring (0, separator);
    const auto uuidText = separator < 0 ? text : text.substring (separator + 1);

    // Text without a ';' lands in both parts, so the check for '<' keeps a plain uuid list from
    // being parsed as XML. Openness comes before the tabs, so that the saves they trigger record
    // the restored rows.
    if (rootItem != nullptr && opennessText.trimStart().startsWithChar ('<'))
        if (auto openness = TreskXmlLimits::parse (opennessText))
            methodTree->restoreOpennessState (*openness, true);

    for (const auto& token : juce::StringArray::fromTokens (uuidText, ":", {}))
        if (token.trim().isNotEmpty())
            openMethodByUuid (juce::Uuid (token.trim()));

    // New tabs start out white whatever their method's state, so the colours are set once all are
    // open.
    updateTabs();
}

// Several nodes added or removed in a row end in a single rebuild, which runs later from the
// message loop and not while the tree is still changing.
void TreskLuaMethodEditor::handleAsyncUpdate()
{
    rebuildTree();
}

void TreskLuaMethodEditor::rebuildTree()
{
    if (rootItem == nullptr)
        return;

    // The openness has to be read while the old rows exist. The old root is then detached before
    // the assignment to rootItem deletes it, because the tree view keeps a bare pointer.
    auto openness = methodTree->getOpennessState (true);
    methodTree->setRootItem (nullptr);
    rootItem = createRootItem();
    methodTree->setRootItem (rootItem.get());

    // With false the stored selection is not applied again, so the new rows start unselected.
    if (openness != nullptr)
        methodTree->restoreOpennessState (*openness, false);
}

std::unique_ptr<TreskValueTreeEditorItem> TreskLuaMethodEditor::createRootItem()
{
    return std::make_unique<TreskValueTreeEditorItem> (*this, methodsTree, TreskIds::luaMethodName);
}

void TreskLuaMethodEditor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    auto& state = getCustomState();
    // This listener is attached to both the method tree and the custom state. Only look properties
    // of the custom state or of a node at any depth below it get through.
    if (! isLookProperty (property) || (tree != state && ! tree.isAChildOf (state)))
        return;

    for (int i = 0; i < getMethodTabs().getNumTabs(); ++i)
        if (auto* codeEditor = getCodeEditorAt (i))
            codeEditor->applyLook (state, true);
}

//==============================================================================
juce::StringArray TreskLuaMethodEditor::getMenuBarNames()
{
    return { "File", "Edit" };
}

juce::PopupMenu TreskLuaMethodEditor::getMenuForIndex (int topLevelMenuIndex, const juce::String&)
{
    // Items are added by command ID, so their names and enabled states come from the command
    // manager, not from this menu.
    auto* commands = &panel.getOwner().getCommandManager();
    juce::PopupMenu menu;

    // 0 stands for a separator.
    static const int fileItems[] = { 2, 3, 4, 0, 5, 6, 0, 7, 0, 1 };
    // The same IDs that keyPressed produces, such as 15 and 16 for Control+F without and with
    // Shift.
    static const int editItems[] = { 15, 16, 9, 8, 17, 0, 10, 11, 12, 13, 0, 18 };

    auto add = [&] (const int* items, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
        {
            if (items[i] == 0)
                menu.addSeparator();
            else
                menu.addCommandItem (commands, items[i]);
        }
    };

    if (topLevelMenuIndex == 0)
        add (fileItems, std::size (fileItems));
    else if (topLevelMenuIndex == 1)
        add (editItems, std::size (editItems));

    // Any other index yields an empty menu.
    return menu;
}

void TreskLuaMethodEditor::menuItemSelected (int, int)
{
    // Every item is a command, which the command manager performs itself.
}

bool TreskLuaMethodEditor::keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent)
{
    const auto mods = key.getModifiers();
    const bool control = mods.isCtrlDown();
    const bool shift = mods.isShiftDown();
    const int code = key.getKeyCode();

    // Handled before the commands and consumed even when there is no other tab to go to.
    if (code == juce::KeyPress::tabKey && control)
    {
        editArea->selectNextMethodTab (key);
        return true;
    }

    int command = 0;
    if (control)
    {
        // Upper-casing makes the match independent of the letter case the platform reports in the
        // key code.
        switch (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) code))
        {
            case 'S': command = shift ? 3 : 2; break;
            case 'W': command = shift ? 6 : 5; break;
            case '/': command = shift ? 11 : 10; break;
            case '?': command = 11; break;   // Shift+/ on usual layouts
            // With Shift the command stays 0, so the key is not consumed and can travel on to
            // other handlers.
            case 'D': command = shift ? 0 : 12; break;
            case 'G': command = 13; break;
            case 'F': command = shift ? 16 : 15; break;
            case 'P': command = 18; break;
            default: break;
        }
    }
    else if (code == juce::KeyPress::F7Key)
    {
        // The same command as Control+Shift+S.
        command = 3;
    }
    else if (code == juce::KeyPress::F8Key)
    {
        command = 4;
    }

    // Returning false leaves an unmatched key to whoever handles it next, such as ordinary typing.
    if (command == 0)
        return false;

    performCommand (command, originatingComponent);
    return true;
}

void TreskLuaMethodEditor::performCommand (int commandId, juce::Component* originatingComponent)
{
    panel.getOwner().performEditorCommand (commandId, originatingComponent);
}
