/*
 * Keeps the open panels, the state tree they hang in and the services they share, and carries that
 * state to and from XML. A panel file or a kept state becomes a panel through addPanel, which
 * restores it and passes it to showPanel to be put in the tree and given a tab; saveState goes the
 * other way. Without a shell there are no windows and no documents, so both are checked for null
 * before use. Modulators are only listed here, by plain pointer, and must be taken off the lists
 * before their panel is deleted.
 */
#include "manager/TreskManager.h"

#include "foundation/TreskDialogs.h"
#include "foundation/TreskHostEnvironment.h"
#include "foundation/TreskLog.h"
#include "foundation/TreskBounds.h"
#include "foundation/TreskFontManager.h"
#include "foundation/TreskIds.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"
#include "lua_api/TreskNative.h"
#include "manager/TreskManagerDocuments.h"
#include "manager/TreskManagerEditor.h"
#include "manager/TreskManagerShell.h"
#include "manager/TreskManagerWindows.h"
#include "manager/TreskSettingsStore.h"
#include "midi_devices/TreskMIDIDeviceManager.h"
#include "midi_devices/TreskMidiPortBackend.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelWindows.h"
#include "panel_editor/TreskPanelEditor.h"
#include "properties/TreskIdDescriptions.h"
#include "foundation/TreskNumbers.h"
#include "foundation/TreskUtilities.h"

#include <algorithm>

TreskManager::TreskManager (std::unique_ptr<TreskManagerShell> s)
    : TreskManager (TreskMidiPortBackend::createDefault(), std::move (s))
{
}

// The constructor delegated to has already run construct() when these two are stored, so anything
// called from there still sees the members' initial values.
TreskManager::TreskManager (TreskPanelProcessorHost* p, TreskLog* l, std::unique_ptr<TreskManagerShell> s)
    : TreskManager (TreskMidiPortBackend::createDefault(), std::move (s))
{
    processor.store (p);
    log = l;
}

TreskManager::TreskManager (std::unique_ptr<TreskMidiPortBackend> backend, std::unique_ptr<TreskManagerShell> s)
    : managerTree (TreskIds::manager),
      shell (std::move (s)),
      midiBackend (std::move (backend))
{
    construct();
}

// The order matters: the device manager needs the MIDI backend, and the placeholder modulator is
// built on the fallback panel. The shell is attached last, when every service it could ask for
// exists.
void TreskManager::construct()
{
    nativeFactory = [] (TreskManager& m) { return TreskNative::getNativeObject (m); };

    commandManager.getKeyMappings();
    if (shell != nullptr)
        windows = shell->createWindows (*this);
    midiDeviceManager = std::make_unique<TreskMIDIDeviceManager> (*midiBackend);
    idDescriptions = std::make_unique<TreskIdDescriptions>();   // after the thumbnail cache
    commandManager.addListener (this);
    audioFormatManager.registerBasicFormats();
    if (shell != nullptr)
        documents = shell->createDocuments (*this);
    fallbackPanel = std::make_unique<TreskPanel> (*this);
    placeholderModulator = std::make_unique<TreskModulator> (*fallbackPanel);
    // The panel is looked up at each call and not captured, so the fonts follow the active panel;
    // null means that there is none.
    fontManager = std::make_unique<TreskFontManager> ([this]() -> TreskFontManager::ResourceSource* { return getActivePanel(); });

    if (shell != nullptr)
        shell->attach (*this);
}

std::unique_ptr<TreskPanelWindows> TreskManager::createPanelWindows (TreskPanel& panel)
{
    return shell != nullptr ? shell->createPanelWindows (panel) : nullptr;
}

TreskManager::~TreskManager()
{
    // Listeners and the timer go first, so that the changes made during teardown no longer call
    // back into this half-dismantled object.
    commandManager.removeListener (this);
    managerTree.removeListener (this);
    stopTimer (autoSaveTimerId);

    // Global tool-window contents reach the device manager, the log and the
    // fonts: their windows go first. The state tree stays in the manager tree.
    if (windows != nullptr)
        windows->deleteAllWindows();

    // The document panel deletes the editors; the panels go after them.
    if (documents != nullptr)
        documents->closeAllPanelEditors();
    while (! panels.isEmpty())
        deletePanel (panels.getLast());
    managerTree.removeAllChildren (nullptr);

    // The modulator was built on the fallback panel and has to go before it.
    placeholderModulator.reset();
    fallbackPanel.reset();
    instanceTree = {};
    instanceResourceList = {};
    fontManager.reset();
    native.reset();
    settingsStore.reset();
    editor = nullptr;
    midiDeviceManager.reset();
    windows.reset();
    documents.reset();
    // From here on weak references to the manager read null, which the delayed call posted by
    // restoreState relies on.
    masterReference.clear();
}

TreskLog* TreskManager::getLog() const
{
    return log != nullptr ? log : TreskLog::getInstance();
}

const juce::ValueTree& TreskManager::getMidiVendors() const
{
    return idDescriptions->getVendorTree();
}

juce::String TreskManager::getInstanceName() const
{
    if (isSingleInstance())
        return instanceTree.getProperty (TreskIds::name).toString();

    return "TreskX";
}

//==============================================================================
TreskPanel* TreskManager::getActivePanel() const
{
    // An editor set through setActivePanelEditor wins over the active tab. Setting null there
    // hands the choice back to the documents.
    if (activeEditor != nullptr)
        return &activeEditor->getPanel();

    if (documents != nullptr)
        if (auto* panelEditor = documents->getActivePanelEditor())
            return &panelEditor->getPanel();

    return nullptr;
}

void TreskManager::setActivePanelEditor (TreskPanelEditor* newEditor)
{
    activeEditor = newEditor;
}

// The null check keeps a null argument from matching the first panel that has no editor.
TreskPanel* TreskManager::getPanelForEditor (TreskPanelEditor* panelEditor) const
{
    for (auto* panel : panels)
        if (panelEditor != nullptr && panel->getEditor (false) == panelEditor)
            return panel;

    return nullptr;
}

// A free name is returned as it is. Otherwise a number is added, starting at one more than the
// count of panels: with three open and "Tresk Panel" taken, "Tresk Panel4" is tried, then "Tresk
// Panel5". The comparison is exact, including case.
juce::String TreskManager::getUniquePanelName (const juce::String& name) const
{
    auto isTaken = [this] (const juce::String& candidate)
    {
        for (auto* panel : panels)
            if (panel->getProperty (TreskIds::name).toString() == candidate)
                return true;

        return false;
    };

    auto candidate = name;

    for (int n = panels.size() + 1; isTaken (candidate); ++n)
        candidate = name + juce::String (n);

    return candidate;
}

// The panel must already be in the panels list, which deletes its members on removal. The
// release() below therefore leaves that list as the sole owner; without it the panel would be
// deleted here and again later.
TreskPanel* TreskManager::showPanel (std::unique_ptr<TreskPanel> owned)
{
    auto* panel = owned.get();

    if (panel->getObjectTree().getParent() != managerTree)
        managerTree.appendChild (panel->getObjectTree(), nullptr);

    if (documents != nullptr)
        if (auto* panelEditor = panel->getEditor (true))
            documents->addPanelEditor (*panelEditor);

    owned.release();
    renumberPanels();
    return panel;
}

// The new panel gets the count of open ones as its index, which puts it last: with three open it
// gets 3. It joins the list before the restore, so code that walks the panels meanwhile finds it.
// The name is chosen earlier, so the panel never collides with itself.
TreskPanel* TreskManager::addPanel (const juce::ValueTree& savedPanel)
{
    auto panel = std::make_unique<TreskPanel> (*this, getUniquePanelName ("Tresk Panel"));
    panel->getObjectTree().setProperty (TreskIds::panelIndex, panels.size(), nullptr);
    panels.add (panel.get());

    // A failed restore is logged by the panel; the panel is shown all the same.
    panel->restoreState (savedPanel);

    return showPanel (std::move (panel));
}

// The modulators are taken off the manager's lists while the panel still exists, since those lists
// hold plain pointers. An editor that belongs to no panel changes nothing except for the
// renumbering.
void TreskManager::removePanel (TreskPanelEditor* panelEditor)
{
    if (auto* panel = getPanelForEditor (panelEditor))
    {
        // Last first: each one is then found at the end of the manager's list.
        for (int i = panel->getNumModulators(); --i >= 0;)
            removeModulator (panel->getModulatorByIndex (i));   // read under the panel's list lock

        if (documents != nullptr && panelEditor != nullptr)
            documents->closePanelEditor (*panelEditor, true);

        panels.removeObject (panel, true);

        // Closing a tab that is not the active one changes no active document.
        if (documents != nullptr)
            documents->updateTabs();
    }

    renumberPanels();
}

// An editor shown by the documents is closed through them; one they do not know is deleted
// directly. Tabs and panel indexes are left to the caller, so closing many panels updates the tabs
// once.
void TreskManager::deletePanel (TreskPanel* panel)
{
    for (int m = panel->getNumModulators(); --m >= 0;)
        removeModulator (panel->getModulatorByIndex (m));

    // The editor goes first: it refers to its panel.
    if (auto* panelEditor = panel->getEditor (false))
    {
        if (documents != nullptr && documents->containsPanelEditor (panelEditor))
            documents->closePanelEditor (*panelEditor, false);
        else
            delete panelEditor;
    }

    panels.removeObject (panel, true);
}

void TreskManager::closeAllPanels()
{
    while (! panels.isEmpty())
        deletePanel (panels.getLast());

    if (documents != nullptr)
        documents->updateTabs();
}

// Sorts by the stored index, then closes the gaps: 0, 2, 5 become 0, 1, 2. The sort is stable, so
// panels with equal indexes keep their order in the list.
void TreskManager::renumberPanels()
{
    if (panels.size() >= 2)
    {
        std::stable_sort (panels.begin(), panels.end(), [] (TreskPanel* a, TreskPanel* b)
        {
            return (int) a->getProperty (TreskIds::panelIndex) < (int) b->getProperty (TreskIds::panelIndex);
        });
    }

    for (int i = 0; i < panels.size(); ++i)
        panels.getUnchecked (i)->setProperty (TreskIds::panelIndex, i);
}

bool TreskManager::canCloseWindow()
{
    for (auto* panel : panels)
        if (auto* panelWindows = panel->getPanelWindows())
            if (! panelWindows->canCloseScriptEditor())
                return false;

    return true;
}

//==============================================================================
void TreskManager::addManagerListener (Listener* listener)
{
    managerListeners.add (listener);
}

void TreskManager::removeManagerListener (Listener* listener)
{
    managerListeners.remove (listener);
}

void TreskManager::notifyManagerListeners (int code)
{
    managerListeners.call ([code] (Listener& l) { l.managerChanged (code); });
}

//==============================================================================
void TreskManager::addModulator (TreskModulator* modulator)
{
    vstIndexMap.addModulator (modulator, -1);

    // The set decides whether the list gets the modulator, so adding it twice leaves one entry.
    // removeModulator depends on that: it stops at the first match.
    if (modulatorSet.insert (modulator).second)
        modulators.add (modulator);
}

void TreskManager::removeModulator (TreskModulator* modulator)
{
    vstIndexMap.removeModulator (modulator);

    if (modulatorSet.erase (modulator) > 0)
    {
        // Panels let go of their modulators last first: search from the end.
        for (int i = modulators.size(); --i >= 0;)
        {
            if (modulators.getUnchecked (i) == modulator)
            {
                modulators.remove (i);
                break;
            }
        }
    }
}

// The new windows' tree takes the place of the old one among the children, so the index is read
// before the old object goes. If the old tree was not attached, the new one is not attached here
// either; restoreState does that.
void TreskManager::setWindows (std::unique_ptr<TreskManagerWindows> newWindows)
{
    const int index = windows != nullptr ? managerTree.indexOf (windows->getManagerTree()) : -1;
    if (index >= 0)
        managerTree.removeChild (index, nullptr);

    windows = std::move (newWindows);

    if (index >= 0 && windows != nullptr)
        managerTree.addChild (windows->getManagerTree(), index, nullptr);
}

//==============================================================================
void TreskManager::showMidiMonitor()
{
    if (windows != nullptr)
        windows->showMidiMonitor();
}

void TreskManager::updateEditorLookAndFeel()
{
    if (auto* mainEditor = getEditor())
        mainEditor->updateLookAndFeel();
}

void TreskManager::performEditorCommand (int commandId, juce::Component* originatingComponent)
{
    if (auto* mainEditor = getEditor())
        mainEditor->invokeCommand (commandId, originatingComponent);
}

void TreskManager::setEditor (TreskManagerEditor* newEditor)
{
    editor = newEditor;
    applyNativeAlerts();
    restoreEditorSize();
}

// Acts only for a single instance without stored editor bounds, so a size the user left behind is
// not overwritten. The canvas of the active panel gives the size, and 800 by 600 is used when no
// panel editor is active.
void TreskManager::restoreEditorSize()
{
    auto* ed = editor.get();

    if (ed == nullptr || managerTree.getProperty (TreskIds::treskEditorBounds).toString().isNotEmpty()
         || ! isSingleInstance())
        return;

    int width = 800, height = 600;

    if (auto* panelEditor = documents != nullptr ? documents->getActivePanelEditor() : nullptr)
    {
        const auto rect = TreskBounds::fromText (panelEditor->getProperty (TreskIds::uiPanelCanvasRectangle).toString());
        width = rect.getWidth();
        height = rect.getHeight();
    }

    ed->setEditorSize (width, height);
}

void TreskManager::applyNativeAlerts()
{
    auto* ed = editor.get();
    // A setting that was never stored must leave the editor's own default alone; reading the
    // missing property would give false and switch native alerts off.
    if (ed == nullptr || ! managerTree.hasProperty (TreskIds::treskNativeAlerts))
        return;

    ed->setUsingNativeAlertWindows ((bool) managerTree.getProperty (TreskIds::treskNativeAlerts));
}

//==============================================================================
std::unique_ptr<juce::XmlElement> TreskManager::saveState()
{
    juce::ValueTree state;

    if (instanceMode == InstanceMulti)
    {
        for (auto* panel : panels)
        {
            panel->restoreCustomData();

            // Marks panels changed since their last save before the tree is copied, so the copy
            // carries the mark that restoreState looks for.
            if (panel->getChangeCounter() != panel->getSavedChangeCount())
                panel->setDirty (true);
        }

        state = managerTree.createCopy();
    }
    else
    {
        auto* panelEditor = documents != nullptr ? documents->getActivePanelEditor() : nullptr;
        // Callers have to expect null: a single instance without an active panel editor has no
        // state to give.
        if (panelEditor == nullptr)
            return nullptr;

        auto* panel = &panelEditor->getPanel();

        state = panel->getProgram();

        // An empty prefix copies every property. Later copies overwrite earlier ones of the same
        // name, so the panel's own panelMidi and panelCustomData values win over those of the
        // manager.
        auto copyProperties = [&state] (const juce::ValueTree& source, const juce::String& prefix)
        {
            for (int i = source.getNumProperties(); --i >= 0;)
            {
                const auto id = source.getPropertyName (i);
                if (prefix.isEmpty() || id.toString().startsWith (prefix))
                    state.setProperty (id, source.getProperty (id), nullptr);
            }
        };

        copyProperties (managerTree, {});
        copyProperties (panel->getObjectTree(), "panelMidi");
        copyProperties (panel->getObjectTree(), "panelCustomData");
        state.appendChild (panel->getCustomData(), nullptr);
    }

    // The certificate's pass code stays in its panel: the state goes to the
    // settings file and to plug-in hosts.
    std::function<void (juce::ValueTree)> removePassCode = [&removePassCode] (juce::ValueTree tree)
    {
        tree.removeProperty (TreskIds::panelCertificateWinPassCode, nullptr);
        for (auto child : tree)
            removePassCode (child);
    };
    // A ValueTree passed by value still refers to the same data, so the recursion changes state
    // itself, at every depth. It has to run before the XML is made. In the multi mode state is a
    // copy, and the open panels keep their pass code.
    removePassCode (state);

    return state.createXml();
}

void TreskManager::restoreState (const juce::ValueTree& savedState)
{
    if (! savedState.isValid())
        return;

    // Set until the function returns by whichever path. The call posted at the end runs later,
    // with the flag already back to its old value.
    const juce::ScopedValueSetter<bool> flag (restoring, true);

    for (int i = savedState.getNumProperties(); --i >= 0;)
    {
        const auto id = savedState.getPropertyName (i);
        managerTree.setProperty (id, savedState.getProperty (id), nullptr);
    }

    // Applied after the saved properties, so an override wins over a saved value of the same name.
    for (int i = 0; i < overridesTree.getNumProperties(); ++i)
    {
        const auto id = overridesTree.getPropertyName (i);
        managerTree.setProperty (id, overridesTree.getProperty (id), nullptr);
    }

    // A panelState tree given to a single instance is a program for the active panel. Anything
    // else is taken as a manager state, whose panel children are opened as panels.
    const bool asProgram = isSingleInstance() && savedState.hasType (TreskIds::panelState);

    // A kept panel is restored from its trees alone (the file it names is
    // never read): an entry without any holds nothing but a blank panel,
    // which would then be kept for good. Every panel keeps at least its
    // script and resource trees.
    juce::Array<juce::ValueTree> keptPanels;
    if (! asProgram)
    {
        for (const auto& child : savedState)
        {
            if (! child.hasType (TreskIds::panel))
                continue;

            if (child.getNumChildren() > 0)
            {
                keptPanels.add (child);
                continue;
            }

            const auto name = child.getProperty (TreskIds::name).toString();
            const auto path = child.getProperty (TreskIds::panelFilePath).toString();
            TreskLog::log ("TreskManager::restoreState skipped a kept panel with nothing to restore"
                               + (name.isNotEmpty() ? " \"" + makeSafeString (name, true) + "\"" : juce::String())
                               + (path.isNotEmpty() ? " (file " + makeSafeString (path, true) + ")" : juce::String()),
                           TreskLog::Warn);
        }
    }

    const bool bringsPanels = ! keptPanels.isEmpty();

    // A restored set of panels replaces the open ones.
    if (bringsPanels)
        closeAllPanels();

    // The children are rebuilt from the live objects and not from the saved tree, so the manager
    // tree keeps referring to the trees those objects really use. Kept panels are not added here:
    // addPanel appends their trees further down. The old panels must be closed by now, or the loop
    // below would bring them back.
    managerTree.removeAllChildren (nullptr);
    managerTree.appendChild (midiDeviceManager->getTree(), nullptr);
    if (windows != nullptr)
        managerTree.appendChild (windows->getManagerTree(), nullptr);

    // Panels that stay open stay in the tree.
    for (auto* panel : panels)
        managerTree.appendChild (panel->getObjectTree(), nullptr);

    const auto savedWindows = savedState.getChildWithName (TreskIds::uiWindowManager);
    if (savedWindows.isValid() && windows != nullptr)
        windows->restoreState (savedWindows);

    if (asProgram)
    {
        if (editor != nullptr)
            restoreEditorSize();

        if (auto* panel = getActivePanel())
        {
            panel->upgradePanelState (savedState);
            panel->setProgram (savedState);
        }
    }
    else
    {
        // A panel that had unsaved changes when the state was kept still has
        // them: its restore clears the mark, and without it a panel never
        // written to a file would close without asking.
        for (const auto& child : keptPanels)
            if (auto* panel = addPanel (child); panel != nullptr && (bool) child.getProperty (TreskIds::panelIsDirty))
                panel->setDirty (true);

        // The manager may be gone by the time the message is handled; the weak reference then
        // reads null and the call does nothing.
        juce::MessageManager::callAsync ([self = juce::WeakReference<TreskManager> (this)]
        {
            if (self != nullptr && self->editor != nullptr)
                self->restoreEditorSize();
        });
    }
}

void TreskManager::saveStateToDisk()
{
    // Only the standalone program saves by itself; anywhere else an expired auto-save timer has no
    // effect.
    if (TreskHostEnvironment::get().isStandalone())
        sendActionMessage ("save");
}

void TreskManager::timerCallback (int timerId)
{
    if (timerId == autoSaveTimerId)
        saveStateToDisk();
}

//==============================================================================
void TreskManager::applyAutoSave()
{
    // Stopped first in every case, so switching auto-save off or setting the interval to 0 ends a
    // running timer, and a new interval starts afresh.
    stopTimer (autoSaveTimerId);

    if ((bool) managerTree.getProperty (TreskIds::treskAutoSave))
    {
        // Within the range the timer takes in milliseconds.
        const int seconds = TreskNumbers::toInt (managerTree.getProperty (TreskIds::treskAutoSaveInterval), 0, 0,
                                                 std::numeric_limits<int>::max() / 1000);
        // The upper limit is 2147483 seconds, and 2147483 * 1000 = 2147483000 still fits an int.
        // An interval of 30 gives 30000 ms.
        if (seconds > 0)
            startTimer (autoSaveTimerId, seconds * 1000);
    }
}

void TreskManager::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A ValueTree listener also hears about changes in child trees, and the panels' trees are
    // children here. Without this check a panel property could be taken for a manager setting.
    if (tree != managerTree)
        return;

    const auto& value = tree.getProperty (property);

    if (property == TreskIds::treskAutoSave || property == TreskIds::treskAutoSaveInterval)
    {
        applyAutoSave();
    }
    else if (property == TreskIds::treskLogToFile)
    {
        if (auto* l = getLog())
            l->setLogToFile ((bool) value);
    }
    else if (property == TreskIds::treskLuaDebug)
    {
        for (auto* panel : panels)
            if (auto* lua = panel->getLuaManager())
                lua->getMethodManager().setTraceCalls ((bool) value);
    }
    else if (property == TreskIds::treskLogOptions)
    {
        if (auto* l = getLog())
            l->setOptions (TreskNumbers::toInt (value, 6014));
    }
    else if (property == TreskIds::treskNativeAlerts)
    {
        applyNativeAlerts();
    }
}

//==============================================================================
TreskPanel* TreskManager::openPanelFromFile (const juce::File& file)
{
    managerTree.setProperty (TreskIds::panelLastSaveDir, file.getParentDirectory().getFullPathName(), nullptr);

    // Extensions that start with ".b", such as .bpanel and .bpanelz, are read as binary; .panel,
    // .panelz and everything else as XML.
    auto tree = file.getFileExtension().startsWithIgnoreCase (".b") ? TreskPanel::openBinPanel (file)
                                                                    : TreskPanel::openXmlPanel (file);

    if (! tree.isValid() || ! tree.hasType (TreskIds::panel))
    {
        // The readers have reported a file they refused; a tree of another
        // kind is reported here.
        TreskLog::log ("TreskManager::openPanelFromFile can't open " + file.getFullPathName(),
                       tree.isValid() ? TreskLog::Error : TreskLog::Warn);
        return nullptr;
    }

    // Set before addPanel, so the path is already in the tree when the panel restores itself from
    // it.
    tree.setProperty (TreskIds::panelFilePath, file.getFullPathName(), nullptr);
    return addPanel (tree);
}

void TreskManager::openPanel()
{
    // The framework's chooser started on a file picks that file whatever
    // name is typed: it starts in a folder. Older settings hold a file.
    const auto last = managerTree.getProperty (TreskIds::treskLastBrowsedFileDirectory).toString();
    juce::File start;
    // A stored file is replaced by its folder. A relative or empty setting leaves start empty.
    if (juce::File::isAbsolutePath (last))
        start = juce::File (last).existsAsFile() ? juce::File (last).getParentDirectory() : juce::File (last);

    const auto chosen = TreskDialogs::get().browseForFileToOpen ("Open panel", start,
                                                                 "*.panel;*.panelz;*.bpanel;*.bpanelz;*.*",
                                                                 (bool) managerTree.getProperty (TreskIds::treskNativeFileDialogs));
    if (chosen == juce::File())
        return;

    if (openPanelFromFile (chosen) != nullptr)
        addRecentFile (chosen.getFullPathName());
}

// The list is one property, joined with semicolons, newest first. The path goes to the front and
// everything from index 10 on is cut: ten old entries plus the new one make eleven, and the oldest
// drops out. The folder is stored as well, for the next openPanel.
void TreskManager::addRecentFile (const juce::String& path)
{
    juce::StringArray files;
    files.addTokens (managerTree.getProperty (TreskIds::treskRecenetOpenedPanelFiles).toString(), ";", "\"'");

    files.insert (0, path);
    files.removeRange (10, files.size());

    managerTree.setProperty (TreskIds::treskRecenetOpenedPanelFiles, files.joinIntoString (";"), nullptr);

    if (juce::File::isAbsolutePath (path))
        managerTree.setProperty (TreskIds::treskLastBrowsedFileDirectory,
                                 juce::File (path).getParentDirectory().getFullPathName(), nullptr);
}

void TreskManager::addSavedFile (const juce::File& file)
{
    const auto path = file.getFullPathName();

    juce::StringArray files;
    // With an empty list files[0] is an empty string, so a first save goes through addRecentFile.
    // If the file is already at the front, only the folder is updated.
    files.addTokens (managerTree.getProperty (TreskIds::treskRecenetOpenedPanelFiles).toString(), ";", "\"'");

    // Saving again and again keeps one entry, not a list of the same file.
    if (files[0] == path)
        managerTree.setProperty (TreskIds::treskLastBrowsedFileDirectory, file.getParentDirectory().getFullPathName(), nullptr);
    else
        addRecentFile (path);
}
