/*
 * Holds the editor's commands in one table and carries them out. The command manager learns from
 * getAllCommands and getCommandInfo which commands exist, their default keys and whether each is
 * enabled or ticked at the moment. An invocation enters at perform, which drops quick repeats and
 * postpones menu choices, then performInvocation sends ids 1 to 18 to the Lua script editor and
 * the others to performCommand. A new command therefore needs a table row and a case in the
 * matching dispatcher, plus one in isCommandTicked if it shows a tick.
 */
#include "app/TreskEditor.h"

#include "app/TreskAbout.h"
#include "app/TreskChildWindow.h"
#include "foundation/TreskDialogs.h"
#include "foundation/TreskHostEnvironment.h"
#include "app/TreskManagerWindowManager.h"
#include "app/TreskPanelWindowManager.h"
#include "app/TreskSettings.h"
#include "foundation/TreskFontManager.h"
#include "foundation/TreskIds.h"
#include "lua_api/TreskNative.h"
#include "lua/TreskLuaMethod.h"
#include "lua_editor/TreskLuaMethodCodeEditor.h"
#include "lua_editor/TreskLuaMethodCodeEditorSettings.h"
#include "lua_editor/TreskLuaMethodEditor.h"
#include "manager/TreskManager.h"
#include "midi_devices/TreskMIDIDeviceManager.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelUndoManager.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "panel_editor/TreskPanelEditor.h"
#include "panel_editor/TreskPanelProperties.h"

#include <csignal>

namespace
{
    // When a command may run.
    enum Rule { always, panel, panelEditable, standalone, plugin, panelPlugin };

    // JUCE maps its command modifier to Ctrl on Windows and Linux and to Cmd on macOS, so one
    // table row serves both kinds of keyboard.
    constexpr int ctrl = juce::ModifierKeys::commandModifier;
    constexpr int shift = juce::ModifierKeys::shiftModifier;
    constexpr int alt = juce::ModifierKeys::altModifier;

    // One default shortcut. A command can have several, as Save and Compile does with Ctrl+Shift+S
    // and F7.
    struct Key
    {
        // Either a plain character such as 'S' or one of the juce::KeyPress constants such as
        // F7Key.
        int code;
        // The flags above or-ed together, or 0 for a key pressed alone.
        int modifiers;
        bool unrestrictedOnly;   // given only outside the restricted mode
    };

    // One row of the table. The fields are filled by position in commandTable, so changing their
    // order here means changing each row there.
    struct Command
    {
        // Doubles as the case label in the dispatchers. For the MIDI options the low part also
        // carries the option flag: 0x10400 minus 0x10000 is flag 0x400.
        juce::CommandID id;
        const char* name;
        const char* description;
        const char* category;
        // May be empty, which leaves the command without a default shortcut until the user assigns
        // one in the keyboard mapping dialog.
        std::vector<Key> keys;
        // Evaluated by isCommandActive each time the command's info is requested, so the enabled
        // state follows the active panel.
        Rule rule;
    };

    // The mapping dialog groups commands under these names, which also tells apart rows with equal
    // names, such as the two called Preferences (0x2003 and 18).
    const char* const global = "Global";
    const char* const panelCategory = "Panel";
    const char* const luaEditor = "Lua Editor";

    /** Every command, in the order they are registered: where two share a
        default key, the earlier one gets it. */
    const std::vector<Command>& commandTable()
    {
        // Built once, on first use, and constant from then on, so the pointers findCommand hands
        // out stay valid for the rest of the run.
        static const std::vector<Command> table {
            { 0x2000, "Save TRESK state", "Saves the TRESK state to disk", global, { { 'S', ctrl | alt, true } }, always },
            { 0x2001, "Open Panel", "Open a panel from a file", global, { { 'O', ctrl, true } }, always },
            { 0x2002, "New Panel", "Create a new empty panel", global, { { 'N', ctrl, true } }, always },
            { 0x2003, "Preferences", "Show global TRESK preferences", global, { { 'P', ctrl, true } }, always },
            { 0x2005, "MIDI Monitor", "A small MIDI monitor that will display received and sent data", global, { { 'M', ctrl, false } }, always },
            { 0x2006, "Log viewer", "You can view diagnostic messages here, useful when debugging problems", global, { { 'L', ctrl, false } }, always },
            { 0x2007, "MIDI Calculator", "A useful tool to translate Heximal, Binary, Decimal values", global, { { 'J', ctrl, false } }, always },
            { 0x2008, "About", "About TRESK", global, { { 'A', ctrl, false } }, always },
            { 0x200a, "Keyboard mapping", "Change default keyboard mappings", global, { { 'K', ctrl, true } }, always },
            { 0x3020, "Property IDs/Names", "View property names or property IDs", panelCategory, {}, panel },
            { 0x3001, "Zoom In", "Zoom in the panel", panelCategory, { { '+', ctrl, false } }, panel },
            { 0x3002, "Zoom Out", "Zoom out the panel", panelCategory, { { '-', ctrl, false } }, panel },
            { 0x3003, "Copy", "Copy selected components to clipboard", panelCategory, { { 'C', ctrl, false } }, panelEditable },
            { 0x3004, "Cut", "Cut selected components to clipboard", panelCategory, { { 'X', ctrl, false } }, panelEditable },
            { 0x3005, "Paste", "Paste components from clipboard", panelCategory, { { 'V', ctrl, false } }, panelEditable },
            { 0x3024, "Undo", "Undo last transaction", panelCategory, { { 'Z', ctrl, false } }, panelEditable },
            { 0x3025, "Redo", "Redo last transaction", panelCategory, { { 'Y', ctrl, false } }, panelEditable },
            { 0x3006, "Save", "Save panel to a file", panelCategory, { { 'S', ctrl, true } }, panelEditable },
            { 0x3015, "Close", "Close the current panel", panelCategory, {}, panelEditable },
            { 0x3007, "Save As", "Save panel as a new file", panelCategory, { { 'S', ctrl | shift, true } }, panelEditable },
            { 0x3008, "Save versioned", "Save panel to a new versioned file", panelCategory, { { 'S', shift | alt, true } }, panelEditable },
            { 0x300a, "Panel mode", "Switches panel from and to EDIT mode", panelCategory, { { 'E', ctrl, true } }, panelEditable },
            { 0x300b, "Panel lock", "Locks components in edit mode", panelCategory, { { 'L', ctrl, true } }, panelEditable },
            { 0x3027, "Disable combos on edit", "Combo boxes will not open when editing panel", panelCategory, {}, panelEditable },
            { 0x300c, "Send Snapshot", "Send all values from the panel as their defines MIDI messages", panelCategory, {}, panel },
            { 0x200b, "Refresh devices", "Refresh the list of devices available in the OS", panelCategory, {}, always },
            { 0x3011, "LUA Editor", "Show/hide the LUA editor window", panelCategory, {}, panelEditable },
            { 0x3017, "LUA Console", "Show/hide the LUA console", panelCategory, {}, panelEditable },
            { 0x3018, "Comparator tables", "Show/hide the dump for the comparator tables", panelCategory, {}, panel },
            { 0x3013, "Modulator list", "Show/hide the modulator list window", panelCategory, {}, panelEditable },
            { 0x3028, "Buffer Editor", "Show/hide the buffer editor", panelCategory, { { 'B', ctrl, true } }, panelEditable },
            { 0x3016, "Layer editor", "Show/hide the layer editor", panelCategory, {}, panelEditable },
            { 0x3019, "Refresh property lists", "Refreshes all dynamic lists that occur in the property pane", panelCategory, {}, panel },
            { 0x4001, "Export XML", "Export panel to a XML file with no compression, might be very large", panelCategory, {}, panelEditable },
            { 0x4002, "Export compressed XML", "Export panel to a zlib compressed XML file", panelCategory, {}, panelEditable },
            { 0x4003, "Export binary", "Export panel to a binary file, unlike XML is unreadable but loads faster", panelCategory, {}, panelEditable },
            { 0x4004, "Export compressed binary", "Export panel to a zlib compressed binary file", panelCategory, {}, panelEditable },
            { 0x4005, "Export compressed binary + resources", "Export panel to a zlib compressed binary file with resources included", panelCategory, {}, panelEditable },
            { 0x4006, "Export instance", "Exports the panel as a standalone instance (executable/loadable file)", panelCategory, {}, panelEditable },
            { 0x4008, "Export restricted instance", "Exports the panel as a standalone restricted instance (executable/loadable file). It won't be editable.", panelCategory, {}, panelEditable },
            { 0x4007, "Re-generate UID", "Each panel has a Unique ID that can be re-generated", panelCategory, {}, panelEditable },
            { 0x4018, "Search for property", "Search for any property in the current panel or selected component", panelCategory, { { 'F', ctrl, true } }, panelEditable },
            { 0x3010, "Settings", "Show a more user friendly MIDI settings dialog", panelCategory, {}, panelEditable },
            { 0x10002, "Input from plugin host", "Accept MIDI events from host and process them", panelCategory, {}, plugin },
            { 0x10004, "Input from host to comparator", "This option tells Tresk to route all incomming MIDI events from the MIDI host to the Comparator engine, messages that will match modulators in the panel will be treated as comming from a MIDI device", panelCategory, {}, plugin },
            { 0x10008, "Output to plugin host", "All MIDI output goes to the MIDI host (if supported by the plugin format and the host)", panelCategory, {}, plugin },
            { 0x6003, "Snapshot on load", "After the panel is loaded a Snapshot will be sent", panelCategory, {}, panel },
            { 0x6004, "Snapshot on program change", "After each program change event on the panel a Snapshot will be sent", panelCategory, {}, panel },
            { 0x10100, "Input device -> Output device", "Send all MIDI messages comming from the MIDI input device via the MIDI output device", panelCategory, {}, panel },
            { 0x10400, "Input device -> Plugin host", "Send all MIDI messages from the MIDI input device to the plugin host (if supported by the plugin format and the host)", panelCategory, {}, panelPlugin },
            { 0x10040, "Plugin host -> Output device", "Send all MIDI messages comming from the plugin host the MIDI output device", panelCategory, {}, panelPlugin },
            { 0x10010, "Plugin host -> Plugin host", "Send all MIDI messages comming from the plugin host back to it (if supported by the plugin format and the host)", panelCategory, {}, panelPlugin },
            { 0x10020, "Change channel: Plugin host -> Plugin host", "Change the channel of MIDI messages comming in from the plugin host to the MIDI channel set for the output to plugin host", panelCategory, {}, panelPlugin },
            { 0x10080, "Change channel: Plugin host -> Output device", "Change the channel of MIDI messages comming in from the plugin host to the MIDI channel set for the output device", panelCategory, {}, panelPlugin },
            { 0x10200, "Change channel: Input device -> Output device", "Change the channel of MIDI messages comming in on the MIDI input device to the MIDI channel set for the output device", panelCategory, {}, panelPlugin },
            { 0x10800, "Change channel: Input device -> Plugin host", "Change the channel of MIDI messages comming in on the MIDI input device to the MIDI channel set for the output to plugin host", panelCategory, {}, panelPlugin },
            { 0x4009, "Program snapshot", "Save the current panel state as a snapshot", panelCategory, {}, panel },
            { 0x20, "Crash Tresk", "Simulate Tresk crashing to see what happens", global, {}, always },
            { 0x21, "Dump Memory Info", "Dump information stored in memory in some readable format", global, {}, always },
            { 0x22, "Register file extensions", "Register Tresk to hanle .panel file extension", global, {}, always },
            { 0x24, "Program wizard", "Wizard to generate program requests", global, {}, always },
            { 0xfffffe, "Quit", "Quit Tresk", global, { { 'Q', ctrl, false } }, standalone },
            { 2, "Save", "Saves the current Lua method", luaEditor, { { 'S', ctrl, false } }, panel },
            { 3, "Save and Compile", "Saves and compiles the current Lua method", luaEditor,
              { { 'S', ctrl | shift, false }, { juce::KeyPress::F7Key, 0, false } }, panel },
            { 4, "Save and Compile All", "Saves and compiles all Lua methods", luaEditor, { { juce::KeyPress::F8Key, 0, false } }, panel },
            { 5, "Close Current Tab", "Closes the current Lua method tab", luaEditor, { { 'W', ctrl, false } }, panel },
            { 6, "Close All Tabs", "Closes all Lua method tabs", luaEditor, {}, panel },
            { 7, "Export Methods to Files", "Converts all methods to individual files", luaEditor, {}, panel },
            { 1, "Close Lua Editor", "Closes the Lua editor window", luaEditor, {}, panel },
            { 15, "Search", "Finds text in the editor", luaEditor, { { 'F', ctrl, false } }, panel },
            { 16, "Find and Replace", "Finds and replaces text in the editor", luaEditor, { { 'H', ctrl, false } }, panel },
            { 9, "Show Debugger", "Shows the debugger panel", luaEditor, {}, panel },
            { 8, "Show Console", "Shows the console panel", luaEditor, {}, panel },
            { 17, "Clear Output", "Clears the output window", luaEditor, {}, panel },
            { 18, "Preferences", "Opens the editor preferences", luaEditor, {}, panel },
            { 10, "Toggle single line comment", "Toggles single line comment", luaEditor, { { '/', ctrl, false } }, panel },
            { 11, "Toggle Multi-Line Comment", "Toggles multi-line comments on the selection", luaEditor, { { '/', ctrl | shift, false } }, panel },
            { 12, "Duplicate Line", "Duplicates the current line or selection", luaEditor, { { 'D', ctrl, false } }, panel },
            { 13, "Go to Line", "Jumps to a specific line number", luaEditor, { { 'G', ctrl, false } }, panel },
        };

        return table;
    }

    // Searches the table from the top and returns the first row with this id, or nullptr for an id
    // that has no row; callers have to test for that.
    const Command* findCommand (juce::CommandID id)
    {
        for (auto& c : commandTable())
            if (c.id == id)
                return &c;

        return nullptr;
    }

    // A property that was never set reads as a void var, which converts to false, so the first
    // toggle of a missing property turns it on.
    bool toggle (const juce::var& value)
    {
        return ! (bool) value;
    }
}

//==============================================================================
void TreskEditor::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    for (auto& c : commandTable())
        commands.add (c.id);
}

// Takes a Rule, passed as int because the enum is local to this source file. It hides the base
// class's isCommandActive, which takes a command id of the same int type, so inside this class a
// command id passed here would compile and be read as a rule.
bool TreskEditor::isCommandActive (int rule)
{
    const bool isStandalone = TreskHostEnvironment::get().isStandalone();

    switch (rule)
    {
        case always:        return true;
        case panel:         return isPanelActive (false);
        // The true makes isPanelActive check for the restricted mode too, which is what separates
        // the editing commands from those that only need a panel.
        case panelEditable: return isPanelActive (true);
        case standalone:    return isStandalone;
        case plugin:        return ! isStandalone;
        // Both conditions must hold: routing to or from the plugin host needs a panel to store the
        // option and a host to exchange MIDI with.
        case panelPlugin:   return isPanelActive (false) && ! isStandalone;
        default:            return false;
    }
}

// Reads the tick from the stored property on each call instead of keeping a copy, so a value
// changed elsewhere shows up at the next query. Commands without a tick state end in the final
// return false.
bool TreskEditor::isCommandTicked (juce::CommandID id)
{
    auto* activePanel = isPanelActive (false) ? getActivePanel() : nullptr;
    if (activePanel == nullptr)
        return false;

    switch (id)
    {
        case 0x300b:
            // The restriction-aware check comes first and short-circuits, so the lock property is
            // read only when editing commands are available.
            return isPanelActive (true) && (bool) getActivePanelEditor()->getObjectTree().getProperty (TreskIds::uiPanelLock);
        case 0x3027:
            return (bool) getActivePanelEditor()->getObjectTree().getProperty (TreskIds::uiPanelDisableCombosOnEdit);
        case 0x3020:
            return (bool) activePanel->getProperty (TreskIds::panelPropertyDisplayIDs);
        case 0x6003:
            return (bool) activePanel->getProperty (TreskIds::panelMidiSnapshotAfterLoad);
        case 0x6004:
            return (bool) activePanel->getProperty (TreskIds::panelMidiSnapshotAfterProgramChange);
        default:
            break;
    }

    // The MIDI option ids are the option flag plus 0x10000. For 0x10100, input device to output
    // device, the panel is asked about flag 0x100.
    if (id >= 0x10002 && id <= 0x10800)
        return activePanel->isMidiOptionSet (id - 0x10000);

    return false;
}

void TreskEditor::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& result)
{
    const auto* command = findCommand (id);
    // An unknown id leaves result as the caller passed it in.
    if (command == nullptr)
        return;

    juce::String name (command->name);

    // This name is put together at each query so that it shows the active panel's current UID;
    // without a panel the brackets stay empty.
    if (id == 0x4007)
    {
        auto* activePanel = getActivePanel();
        name = "Re-generate UID [" + (activePanel != nullptr ? activePanel->getProperty (TreskIds::panelUID).toString()
                                                             : juce::String()) + "]";
    }

    // setInfo overwrites the flags with the 0 given here, so setActive and setTicked have to come
    // after it or their effect would be lost.
    result.setInfo (name, command->description, command->category, 0);

    const bool restricted = isRestrictedInstance();
    // Leaving out a key can free it for a later row. Ctrl+S belongs to both panel Save (0x3006)
    // and Lua Save (2); in a restricted instance the first is skipped and only the Lua command
    // asks for it.
    for (auto& key : command->keys)
        if (! (key.unrestrictedOnly && restricted))
            result.addDefaultKeypress (key.code, juce::ModifierKeys (key.modifiers));

    result.setActive (isCommandActive (command->rule));
    result.setTicked (isCommandTicked (id));
}

// Names the target to try after this editor. That is the active panel's script editor while the
// keyboard focus is in it, and otherwise the nearest command target among the parent components.
juce::ApplicationCommandTarget* TreskEditor::getNextCommandTarget()
{
    if (auto* activePanel = getActivePanel())
    {
        // Only an open script editor: asking must not make one.
        auto& windows = TreskPanelWindowManager::of (*activePanel);
        // isCreated has to be tested before getWindow, so that a mere query about commands leaves
        // the set of windows unchanged.
        auto* window = windows.isCreated (TreskPanelWindowManager::LuaMethodEditor)
                         ? windows.getWindow (TreskPanelWindowManager::LuaMethodEditor) : nullptr;
        auto* content = window != nullptr ? window->getContent() : nullptr;

        // The cast also covers a missing window: a null content gives a null target, and the
        // search goes on to the parents.
        if (auto* target = dynamic_cast<juce::ApplicationCommandTarget*> (content))
        {
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            // isParentOf does not count a component as its own parent, so focus on the content
            // itself needs the separate comparison.
            if (focused != nullptr && (focused == content || content->isParentOf (focused)))
                return target;
        }
    }

    return findFirstTargetParentComponent();
}

//==============================================================================
bool TreskEditor::perform (const InvocationInfo& info)
{
    // The clock is a replaceable function and is called without a test, so it must hold a callable
    // whenever a command arrives.
    const auto now = clock();

    // A burst of invocations of one command performs it once. Another
    // command right behind it is a key of its own (a save after a paste),
    // and is performed.
    if (info.commandID == lastCommand && now - lastCommandTime < 20)
        return true;

    // Only performed invocations set the time, so a held key is thinned out and not blocked. With
    // repeats at 0, 10 and 20 ms, the one at 10 is dropped and the one at 20 runs, since 20 - 0 is
    // no longer below 20. The dropped one still returns true, which stops the command from being
    // offered to another target.
    lastCommandTime = now;
    lastCommand = info.commandID;

    // A command chosen from a menu runs once the menu's own callback has
    // ended: a modal dialog started inside it leaves the menu drawn behind
    // the dialog and the menu bar deaf to its next click.
    if (info.invocationMethod == InvocationInfo::fromMenu)
    {
        // The lambda holds its own copy of info, because the caller's reference ends with this
        // call, and a SafePointer, because the editor can be deleted before the message is
        // delivered.
        juce::MessageManager::callAsync ([editor = juce::Component::SafePointer<TreskEditor> (this), info]
        {
            if (editor != nullptr)
                editor->performInvocation (info);
        });
        // Reports the command as handled although it has only been queued; the result of the later
        // run does not reach the caller.
        return true;
    }

    performInvocation (info);
    return true;
}

// Lua editor commands get the whole info, since the component that sent them decides which script
// editor is meant. The others need just the id.
void TreskEditor::performInvocation (const InvocationInfo& info)
{
    if (info.commandID >= 1 && info.commandID <= 18)
        performLuaEditorCommand (info);
    else
        performCommand (info.commandID);
}

// Works in two stages: the first switch holds commands that need no panel or test for one
// themselves, the second those that use the active panel directly. Each handled case returns, so
// the id ranges at the end see only what neither switch has taken. The enabled state is not
// checked again here, and a menu choice arrives late, which is why the panel and the canvas are
// tested for null.
void TreskEditor::performCommand (juce::CommandID id)
{
    auto* activePanel = getActivePanel();
    auto* canvas = activePanel != nullptr ? activePanel->getCanvas() : nullptr;

    switch (id)
    {
        case 0x2000: owner.saveStateToDisk(); return;
        case 0x2001: owner.openPanel(); return;
        case 0x2002: owner.addPanel (juce::ValueTree()); return;

        case 0x2003:
        {
            // The dialog's content lives on the stack, so showModalDialog has to run until the
            // dialog is closed; returning earlier would leave the window with a destroyed
            // component.
            TreskSettings settings (owner);
            TreskManagerWindowManager::showModalDialog ("TreskX/Settings", &settings, true, this);
            return;
        }

        case 0x2005: TreskManagerWindowManager::of (owner).show (TreskManagerWindowManager::MidiMonWindow, true); return;
        case 0x2006: TreskManagerWindowManager::of (owner).show (TreskManagerWindowManager::LogViewer, true); return;
        case 0x2007: TreskManagerWindowManager::of (owner).show (TreskManagerWindowManager::MIDICalculator, true); return;

        case 0x2008:
        {
            TreskAbout about (owner);
            TreskManagerWindowManager::showModalDialog ("TreskX/About", &about, false, this);
            return;
        }

        case 0x200a: editKeyboardMapping(); return;
        case 0x200b: owner.getMidiDeviceManager().refreshDevices(); return;

        // Handled like an unhandled fault: the crash handler takes over.
        case 0x20: std::raise (SIGSEGV); return;

        case 0x21: case 0x24: case 0x4009: case 0x3028: return;

        case 0x22: registerFileHandler(); return;
        case 0x3001: zoom (0.1); return;
        case 0x3002: zoom (-0.1); return;

        case 0x3003:
            if (canvas != nullptr)
                canvas->copySelectionToClipboard();
            return;

        case 0x3004:
            if (canvas != nullptr)
            {
                // The copy must come first, because after deleteSelected there is no selection
                // left to put on the clipboard.
                canvas->copySelectionToClipboard();
                canvas->deleteSelected();
            }
            return;

        case 0x3005:
            if (canvas != nullptr)
                canvas->pasteFromClipboard();
            return;

        case 0x300a: togglePanelEditorProperty (TreskIds::uiPanelEditMode); return;
        case 0x300b: togglePanelEditorProperty (TreskIds::uiPanelLock); return;
        case 0x3027: togglePanelEditorProperty (TreskIds::uiPanelDisableCombosOnEdit); return;
        case 0x3020: togglePanelProperty (TreskIds::panelPropertyDisplayIDs); return;
        case 0x3024: undoOrRedo (true); return;
        case 0x3025: undoOrRedo (false); return;
        case 0x6003: case 0x6004: toggleSnapshotOption (id); return;
        case 0x10002: case 0x10004: case 0x10008: toggleHostMidiOption (id); return;
        case 0xfffffe:
            // canCloseWindow is asked first and can stop the quit. requestQuit is tested as well,
            // since calling an empty std::function throws.
            if (owner.canCloseWindow() && requestQuit)
                requestQuit();
            return;
        default:
            break;
    }

    // Everything below dereferences the panel, beginning with the lookup of its window manager.
    if (activePanel == nullptr)
        return;

    auto& windows = TreskPanelWindowManager::of (*activePanel);

    switch (id)
    {
        case 0x3006: activePanel->savePanel(); return;
        // Passes the id of Export XML, so Save As and that export make the same savePanelAs call.
        case 0x3007: activePanel->savePanelAs (0x4001); return;
        case 0x3008: activePanel->savePanelVersioned(); return;
        case 0x300c: activePanel->triggerSnapshot(); return;
        case 0x3010: windows.toggle (TreskPanelWindowManager::MIDISettings, true); return;
        case 0x3011: windows.toggle (TreskPanelWindowManager::LuaMethodEditor, true); return;
        case 0x3013: windows.toggle (TreskPanelWindowManager::ModulatorList, true); return;
        case 0x3016: windows.toggle (TreskPanelWindowManager::LayerEditor, true); return;
        case 0x3017: windows.toggle (TreskPanelWindowManager::LuaConsole, true); return;

        case 0x3015:
            // The panel is asked before it is removed, and a refusal leaves it open. The return
            // that follows keeps activePanel from being used after the removal.
            if (activePanel->canClose (true))
                owner.removePanel (activePanel->getEditor (false));
            return;

        case 0x3018: activePanel->dumpMidiInputMaps(); return;

        case 0x3019:
            // Only an existing sidebar: asking for the editor would build one.
            if (auto* panelEditor = activePanel->getEditor (false))
                if (auto* sidebar = panelEditor->findPanelProperties())
                    sidebar->refreshAll();
            return;

        case 0x4018: getActivePanelEditor(); return;
        default: break;
    }

    // The command id itself is the argument that tells savePanelAs what to write, so renumbering
    // these rows also affects that method.
    if (id >= 0x4001 && id <= 0x4008)
    {
        activePanel->savePanelAs (id);
        return;
    }

    // Starts at 0x10010 because the three host options below it were handled in the first switch.
    // As an example, 0x10040 looks up the property for flag 0x40 and flips it.
    if (id >= 0x10010 && id <= 0x10800)
    {
        const auto property = TreskPanel::getMidiOptionPropertyId (id - 0x10000);
        // An identifier spelled "null" stands for a flag without a property; toggling it would
        // create a stray property of that name on the panel.
        if (property != juce::Identifier ("null"))
            togglePanelProperty (property);
    }
}

//==============================================================================
void TreskEditor::zoom (double step)
{
    auto* panelEditor = isPanelActive() ? getActivePanelEditor() : nullptr;
    if (panelEditor == nullptr)
        return;

    // A panel editor that has never been zoomed counts as 1.0, so its first Zoom In stores 1.1.
    const double zoomed = (double) panelEditor->getObjectTree().getProperty (TreskIds::uiPanelZoom, 1.0) + step;

    // A result outside 0.01 to 10.0 is dropped and not clamped, so the zoom keeps its last value.
    // Zooming out from 0.1 would give about 0 and therefore changes nothing.
    if (zoomed >= 0.01 && zoomed <= 10.0)
        panelEditor->setProperty (TreskIds::uiPanelZoom, zoomed, false);
}

// For switches kept on the panel's editor, such as edit mode and lock. Does nothing when no panel
// is active.
void TreskEditor::togglePanelEditorProperty (const juce::Identifier& property)
{
    if (auto* panelEditor = isPanelActive() ? getActivePanelEditor() : nullptr)
        panelEditor->setProperty (property, toggle (panelEditor->getObjectTree().getProperty (property)), false);
}

// For switches kept on the panel itself, such as the snapshot and MIDI options. Does nothing
// without an active panel.
void TreskEditor::togglePanelProperty (const juce::Identifier& property)
{
    if (auto* activePanel = getActivePanel())
        activePanel->setProperty (property, toggle (activePanel->getProperty (property)), true);
}

// Expects 0x6003 or 0x6004 only: any id other than the first is taken as the program change
// option.
void TreskEditor::toggleSnapshotOption (juce::CommandID id)
{
    togglePanelProperty (id == 0x6003 ? TreskIds::panelMidiSnapshotAfterLoad
                                      : TreskIds::panelMidiSnapshotAfterProgramChange);
}

// Expects one of the three host ids; the last branch stands for 0x10008 and would also catch any
// other id, so a new option needs a branch of its own.
void TreskEditor::toggleHostMidiOption (juce::CommandID id)
{
    togglePanelProperty (id == 0x10002 ? TreskIds::panelMidiInputFromHost
                       : id == 0x10004 ? TreskIds::panelMidiInputFromHostCompare
                                       : TreskIds::panelMidiOutputToHost);
}

void TreskEditor::undoOrRedo (bool undo)
{
    // The undo manager keeps the change counter and the title in step itself.
    if (auto* activePanel = getActivePanel())
        if (auto* undoManager = activePanel->getUndoManager())
            undo ? undoManager->undo() : undoManager->redo();
}

// Registers through the manager's native object, or through a temporary one when the manager has
// none, and reports the outcome in a message box. The detailed error text is kept in
// lastFileHandlerResult, as the box shows only a general message.
void TreskEditor::registerFileHandler()
{
    auto* native = owner.getNative();
    // Declared outside the block below so that a temporary object lives until registerFileHandler
    // has been called on it; native merely points into it.
    std::unique_ptr<TreskNative> own;

    if (native == nullptr)
    {
        own = TreskNative::getNativeObject (owner);
        native = own.get();
    }

    lastFileHandlerResult = native != nullptr ? native->registerFileHandler().getErrorMessage()
                                              : juce::String ("No native layer");

    // An empty text means success: juce::Result returns an empty message for ok and substitutes a
    // text of its own for a failure given without one.
    if (lastFileHandlerResult.isEmpty())
        TreskDialogs::get().showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Register file handler",
                                                 "Registration successful", "OK");
    else
        TreskDialogs::get().showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "WARNING",
                                                 "Registration failed", "OK");
}

// Lets the user edit the live key mappings and then stores them in the manager's tree. The dialog
// works directly on the mapping set, so changes count at once, and the mapping is stored however
// the dialog was closed.
void TreskEditor::editKeyboardMapping()
{
    auto& commands = owner.getCommandManager();
    auto* mappings = commands.getKeyMappings();

    {
        // The inner scope destroys the mapping component before the mappings are written out. The
        // true gives it a button that resets to the default keys.
        juce::KeyMappingEditorComponent mappingEditor (*mappings, true);

        // A dialog around a component without a size would have nothing to show, so 400 by 500 is
        // the fallback.
        if (mappingEditor.getWidth() == 0 || mappingEditor.getHeight() == 0)
            mappingEditor.setSize (400, 500);

        TreskManagerWindowManager::showModalDialog ("Keyboard mapping", &mappingEditor, true, this);
    }

    // With false the XML holds the complete mapping and not just the differences from the default
    // keys in the table.
    if (auto xml = mappings->createXml (false))
    {
        juce::XmlElement::TextFormat format;
        format.customEncoding = "UTF-8";
        format.lineWrapLength = 60;
        owner.getManagerTree().setProperty (TreskIds::treskKeyboardMapping, xml->toString (format), nullptr);
    }
}

//==============================================================================
TreskLuaMethodEditor* TreskEditor::findScriptEditor (const InvocationInfo& info)
{
    auto scriptEditorOf = [] (juce::Component* c) -> TreskLuaMethodEditor*
    {
        if (c == nullptr)
            return nullptr;

        // The component itself is tested first, because findParentComponentOfClass looks only at
        // its parents.
        if (auto* scriptEditor = dynamic_cast<TreskLuaMethodEditor*> (c))
            return scriptEditor;

        return c->findParentComponentOfClass<TreskLuaMethodEditor>();
    };

    // The script editor whose keys or menu sent the command, whichever
    // panel it belongs to; else the active panel's, when it is open.
    if (auto* scriptEditor = scriptEditorOf (info.originatingComponent))
        return scriptEditor;

    // Helps when the originating component is missing or lies outside a script editor, while the
    // focus is still in one.
    if (auto* scriptEditor = scriptEditorOf (juce::Component::getCurrentlyFocusedComponent()))
        return scriptEditor;

    if (auto* activePanel = getActivePanel())
    {
        auto& windows = TreskPanelWindowManager::of (*activePanel);
        // The test keeps the lookup to a window that exists already; with none open the result is
        // nullptr.
        if (windows.isCreated (TreskPanelWindowManager::LuaMethodEditor))
            return windows.getLuaMethodEditor();
    }

    return nullptr;
}

// Runs a Lua editor command in two stages: first those that concern the script editor as a whole,
// then those that act on the method open in its current tab.
void TreskEditor::performLuaEditorCommand (const InvocationInfo& info)
{
    auto* scriptEditor = findScriptEditor (info);
    if (scriptEditor == nullptr)
    {
        // Close Lua Editor with none open shows the active panel's.
        if (info.commandID == 1)
            if (auto* activePanel = getActivePanel())
                TreskPanelWindowManager::of (*activePanel).toggle (TreskPanelWindowManager::LuaMethodEditor, false);

        return;
    }

    // Taken from the script editor's own panel and not from the active one, so that command 1
    // closes the window the command came from.
    auto& windows = TreskPanelWindowManager::of (scriptEditor->getOwner());
    const auto id = info.commandID;

    switch (id)
    {
        case 1:  windows.toggle (TreskPanelWindowManager::LuaMethodEditor, false); return;
        case 4:  scriptEditor->saveAndCompileAll(); return;
        case 5:  scriptEditor->closeTab (scriptEditor->getSelectedTabIndex()); return;
        case 6:  scriptEditor->closeAllTabs(); return;
        case 7:  scriptEditor->convertToFiles(); return;
        // The tab numbers here and in the next case are fixed, so they have to change along with
        // the order of the script editor's lower tabs.
        case 8:  scriptEditor->selectLowerTab (3); return;
        case 9:  scriptEditor->selectLowerTab (2); return;
        case 17: scriptEditor->clearOutput(); return;
        case 18: editCodeEditorPreferences (*scriptEditor); return;
        default: break;
    }

    auto* codeEditor = scriptEditor->getCurrentEditor();
    // With no method open there is no code editor, and the remaining commands do nothing.
    if (codeEditor == nullptr)
        return;

    switch (id)
    {
        case 2:  codeEditor->saveDocument(); return;
        case 3:  codeEditor->saveAndCompileDocument(); return;
        case 10: codeEditor->toggleSingleLineComment(); return;
        case 11: codeEditor->toggleMultiLineComment(); return;
        case 12: codeEditor->duplicateLine(); return;
        case 13: codeEditor->showGoToPanel(); return;
        case 15: codeEditor->showFindPanel (false); return;
        case 16: codeEditor->showFindPanel (true); return;
        default: return;
    }
}

// Shows the preferences dialog and copies its font and colours into the script editor's state. How
// the dialog was closed is not looked at, so the values are stored in either case.
void TreskEditor::editCodeEditorPreferences (TreskLuaMethodEditor& scriptEditor)
{
    TreskLuaMethodCodeEditorSettings settings (scriptEditor);
    // The reference parameter cannot tell whether its object still exists; the SafePointer turns
    // null when the editor is deleted.
    juce::Component::SafePointer<TreskLuaMethodEditor> stillOpen (&scriptEditor);
    TreskManagerWindowManager::showModalDialog ("Code editor preferences", &settings, false, &scriptEditor);

    // The editor's panel may have closed while the dialog ran.
    if (stillOpen == nullptr)
        return;

    // Writes the colour as hexadecimal ARGB without padding: opaque black becomes "ff000000",
    // while an alpha below 0x10 gives fewer than eight digits.
    auto hex = [] (juce::Colour c) { return juce::String::toHexString ((juce::int64) c.getARGB()); };

    auto& state = scriptEditor.getCustomState();
    state.setProperty (TreskIds::luaMethodEditorFont, owner.getFontManager().getStringFromFont (settings.getFont()), nullptr);
    state.setProperty (TreskIds::luaMethodEditorBgColour, hex (settings.getBackgroundColour()), nullptr);
    state.setProperty (TreskIds::luaMethodEditorLineNumbersBgColour, hex (settings.getLineNumbersBackgroundColour()), nullptr);
    state.setProperty (TreskIds::luaMethodEditorLineNumbersColour, hex (settings.getLineNumbersColour()), nullptr);

    // Comes after all four properties are written, so a tab refreshed from the state finds the new
    // font and colours together.
    scriptEditor.updateTabs();
}
