/*
 * Manages the tool windows of one panel, at most one of each type. getWindow creates a missing
 * window through show, which places it from managerTree and then ties the content's live state
 * into its entry there. toggle opens, raises or closes a window, asking the content before it
 * closes. Deleted windows leave their entries in the tree, so a reopened one can be placed from
 * them.
 */
#include "app/TreskPanelWindowManager.h"
#include "app/TreskWindowsRedraw.h"

#include "app/TreskChildWindow.h"
#include "foundation/TreskChildWindowContent.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskUtilities.h"
#include "lua_editor/TreskLuaConsole.h"
#include "lua_editor/TreskLuaMethodEditor.h"
#include "midi_devices/TreskMIDISettingsDialog.h"
#include "panel/TreskPanel.h"
#include "panel_editor/TreskPanelLayerList.h"
#include "panel_editor/TreskPanelModulatorList.h"

TreskPanelWindowManager::TreskPanelWindowManager (TreskPanel& p)
    : TreskWindowManager (p.getOwner()),
      panel (p),
      managerTree (TreskIds::uiWindowManager)
{
    contentFactory = [this] (int type) { return createDefaultContent (panel, type); };
}

TreskPanelWindowManager::~TreskPanelWindowManager()
{
    deleteAllWindows();
    managerTree = {};
}

TreskPanelWindowManager& TreskPanelWindowManager::of (TreskPanel& panel)
{
    auto* windows = dynamic_cast<TreskPanelWindowManager*> (panel.getPanelWindows());
    jassert (windows != nullptr);   // a panel of a manager built with the program's shell
    return *windows;
}

juce::String TreskPanelWindowManager::getWindowName (int type)
{
    switch (type)
    {
        case LuaConsole:        return "LuaConsole";
        case LuaMethodEditor:   return "LuaMethodEditor";
        case ModulatorList:     return "ModulatorList";
        case LayerEditor:       return "LayerEditor";
        case MIDILibrary:       return "MIDILibrary";
        case MIDISettings:      return "MIDISettings";
        default:                return "LuaConsole";
    }
}

std::unique_ptr<TreskChildWindowContent> TreskPanelWindowManager::createDefaultContent (TreskPanel& p, int type)
{
    switch (type)
    {
        case LuaConsole:        return std::make_unique<TreskLuaConsole> (p);
        case LuaMethodEditor:   return std::make_unique<TreskLuaMethodEditor> (p);
        case ModulatorList:     return std::make_unique<TreskPanelModulatorList> (p);
        case LayerEditor:       return std::make_unique<TreskPanelLayerList> (p);
        case MIDISettings:      return std::make_unique<TreskMIDISettingsDialog> (p);
        // MIDILibrary ends here too: it has a name for its entry but no content, so getWindow
        // returns null for it unless another factory supplies one.
        default:                return nullptr;
    }
}

void TreskPanelWindowManager::setContentFactory (ContentFactory factory)
{
    contentFactory = factory ? std::move (factory)
                             : ContentFactory ([this] (int type) { return createDefaultContent (panel, type); });
}

TreskChildWindow* TreskPanelWindowManager::findWindow (int type) const
{
    return findWindowOfType (windows, type);
}

bool TreskPanelWindowManager::isCreated (int type) const
{
    return findWindow (type) != nullptr;
}

TreskChildWindow* TreskPanelWindowManager::createWindow (int type)
{
    if (isCreated (type))
        return nullptr;

    return addWindow (windows, type, contentFactory (type), panel.getProperty (TreskIds::name).toString());
}

// Despite its name this never calls setVisible, and it does nothing when the window already
// exists. toggle and showLuaMethodEditor do the showing.
void TreskPanelWindowManager::show (int type, const juce::String& windowState)
{
    auto* window = createWindow (type);
    if (window == nullptr)
        return;

    auto entry = placeWindow (managerTree, getWindowName (type), *window, windowState);

    // The new content's state is the one saved from now on.
    if (entry.isValid())
    {
        if (auto* content = window->getContent())
        {
            // The old children go only after placeWindow has worked with the entry. The live tree
            // itself is appended below, not a copy, so later changes to the content's state are in
            // managerTree at once.
            entry.removeAllChildren (nullptr);

            auto& contentState = content->getCustomState();
            // A node can have only one parent, so the state leaves any tree it still hangs in
            // before it joins this entry.
            if (contentState.getParent().isValid())
                contentState.getParent().removeChild (contentState, nullptr);

            entry.appendChild (contentState, nullptr);
        }
    }
}

TreskChildWindow* TreskPanelWindowManager::getWindow (int type)
{
    if (! isCreated (type))
        show (type, {});

    return findWindow (type);
}

// A hidden or new window is shown and raised; a visible one is closed, unless force is set, which
// raises it instead. This relies on new windows being invisible: getWindow may have just made this
// one, and if it were visible it would be closed at once.
void TreskPanelWindowManager::toggle (int type, bool force)
{
    auto* window = getWindow (type);
    if (window == nullptr)
        return;

    if (window->isVisible() && ! force)
    {
        // As the close button: a content holding unsaved work may refuse.
        if (auto* content = window->getContent())
            if (! content->canCloseWindow())
                return;

        windows.removeObject (window, true);
        return;
    }

    // Opened from a menu: the windows below show again where the menu lay.
    TreskWindowsRedraw::all();
    window->setVisible (true);
    window->toFront (true);
}

// Makes the editor visible without raising it. The cast gives null when another content factory
// supplied something other than a TreskLuaMethodEditor.
TreskLuaMethodEditor* TreskPanelWindowManager::showLuaMethodEditor()
{
    if (auto* window = getWindow (LuaMethodEditor))
    {
        window->setVisible (true);
        return dynamic_cast<TreskLuaMethodEditor*> (window->getContent());
    }

    return nullptr;
}

// Not a plain lookup: a missing editor window is created here, without being shown. Use isCreated
// to test whether there is one.
TreskLuaMethodEditor* TreskPanelWindowManager::getLuaMethodEditor()
{
    if (auto* window = getWindow (LuaMethodEditor))
        return dynamic_cast<TreskLuaMethodEditor*> (window->getContent());

    return nullptr;
}

bool TreskPanelWindowManager::canCloseScriptEditor()
{
    // This calls findWindow and not getWindow, because asking about closing must not create an
    // editor.
    auto* window = findWindow (LuaMethodEditor);
    if (window == nullptr)
        return true;

    auto* content = window->getContent();
    if (content == nullptr)
        return true;

    // The user sees what is being asked about.
    window->setVisible (true);
    window->toFront (true);
    content->grabKeyboardFocus();

    // The window stays open whatever the answer; closing it is left to the caller.
    return content->canCloseWindow();
}

void TreskPanelWindowManager::restoreState (const juce::ValueTree& savedState)
{
    if (! savedState.isValid())
        return;

    restoreProperties (savedState, managerTree);

    // Copies are appended because the originals still belong to savedState.
    for (const auto& child : savedState)
        managerTree.appendChild (child.createCopy(), nullptr);
}

void TreskPanelWindowManager::deleteAllWindows()
{
    // No content is asked through canCloseWindow here. A caller that wants the user asked about
    // the script editor calls canCloseScriptEditor before this.
    windows.clear (true);
}

void TreskPanelWindowManager::windowChanged (TreskChildWindow* window)
{
    if (window == nullptr || window->getContent() == nullptr)
        return;

    recordWindow (managerTree, getWindowName (window->getType()), *window);
}

void TreskPanelWindowManager::windowClosedButtonPressed (TreskChildWindow* window)
{
    // The record must be made before the removal, which deletes the window and its content.
    windowChanged (window);
    windows.removeObject (window, true);
}
