/*
 * Rebuilds a panel from its saved state and brings it into working order afterwards. Loading runs
 * under the restore state, which keeps property changes from sending MIDI or marking the panel as
 * changed; scripts, properties, resources, fonts, widgets and windows follow in that order, as
 * later ones use earlier ones. The start-up step refuses to run until that state is cleared. It
 * then sets the initial values, lays the stored program over them and calls the loaded script.
 */
#include "panel/TreskPanel.h"

#include "foundation/TreskDialogs.h"
#include "foundation/TreskHostEnvironment.h"
#include "foundation/TreskLog.h"
#include "foundation/TreskFontManager.h"
#include "foundation/TreskIds.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"
#include "manager/TreskManager.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"
#include "panel/TreskPanelResourceManager.h"
#include "panel/TreskPanelWindows.h"
#include "panel_editor/TreskPanelEditor.h"

// Also tests the Lua manager, so a caller that gets a method back may use luaManager without a
// test of its own.
TreskLuaMethod* TreskPanel::getValidPanelMethod (const juce::WeakReference<TreskLuaMethod>& reference) const
{
    auto* method = reference.get();
    return luaManager != nullptr && method != nullptr && method->isValid() ? method : nullptr;
}

// Only finds a free name and creates no file; when the plain name is taken, a number in brackets
// is added.
juce::File TreskPanel::getNewPanelFile()
{
    return TreskHostEnvironment::get().getDocumentsFolder().getNonexistentChildFile ("TreskPanel", ".panel", true);
}

// Gives an empty text on success, or the import error after showing it. On an error the panel
// keeps what was restored up to then, and no panel script has been called from here.
juce::String TreskPanel::restoreState (const juce::ValueTree& savedState)
{
    setRestoreState (true);

    panelTree.removeProperty (TreskIds::panelScheme, nullptr);

    // The path is set ahead of scripts and resources because getPanelDirectory derives the panel's
    // folder from it.
    const auto filePath = savedState.hasProperty (TreskIds::panelFilePath)
                            ? savedState.getProperty (TreskIds::panelFilePath).toString()
                            : getNewPanelFile().getFullPathName();
    panelTree.setProperty (TreskIds::panelFilePath, filePath, nullptr);

    // The methods must be there before the properties below are set: those that name a callback
    // are looked up in the manager as they arrive.
    if (luaManager != nullptr)
        luaManager->restoreState (savedState.getChildWithName (TreskIds::luaManager));

    // The tree tells its listeners only of values that differ.
    for (int i = 0; i < savedState.getNumProperties(); ++i)
    {
        const auto id = savedState.getPropertyName (i);
        panelTree.setProperty (id, savedState.getProperty (id), nullptr);
    }

    const auto savedResources = savedState.getChildWithName (TreskIds::panelResources);
    const auto exportList = savedState.getChildWithName (TreskIds::resourceExportList);
    const auto& instanceResources = owner.getInstanceResourceList();

    juce::Result imported = juce::Result::ok();

    // The first list found wins: the one in the saved state, then the one of the running instance,
    // then the plain saved resources. Only the first two can report a failure.
    if (exportList.isValid())
        imported = resourceManager->importExportedResources (exportList);
    else if (instanceResources.isValid())
        imported = resourceManager->importExportedResources (instanceResources);
    else if (savedResources.isValid())
        resourceManager->restoreState (savedResources);

    if (imported.failed())
    {
        const auto error = imported.getErrorMessage();
        TreskDialogs::get().showModalBox (juce::MessageBoxIconType::WarningIcon, "WARNING",
                                          "Failed to load panel: " + error, { "OK" });
        // This exit must clear the restore state too, or later edits and program changes would be
        // ignored.
        setRestoreState (false);
        return error;
    }

    callPanelMethod (luaPanelBeforeLoadCbk);

    if (savedResources.isValid())
        resourceManager->restoreSourceFiles (savedResources);

    // Fonts come before the resources-loaded script and the widgets, which may use them.
    reloadImportedFonts();

    callPanelMethod (luaPanelResourcesLoadedCbk);

    // Changes counted up to here were made by loading and are taken as saved.
    setSavedChangeCount (getChangeCounter());

    // Widgets need an editor even when the file carries none: its defaults hold.
    if (savedState.getChildWithName (TreskIds::uiPanelEditor).isValid()
         || savedState.getChildWithName (TreskIds::modulator).isValid())
        if (auto* ed = getEditor (true))
            ed->restoreState (savedState);

    const auto savedWindows = savedState.getChildWithName (TreskIds::uiWindowManager);
    if (savedWindows.isValid() && windowManager != nullptr)
        windowManager->restoreState (savedWindows);

    // The script gets its data last, when the widgets and windows it may touch are in place.
    const auto customData = savedState.getChildWithName (TreskIds::panelCustomData);
    if (customData.isValid())
        if (auto* method = getValidPanelMethod (luaPanelRestoreStateCbk))
            luaManager->getMethodManager().call (method, customData);

    // Must come before initAfterLoad, which returns at once while the restore state is set.
    setRestoreState (false);

    if (owner.getInstanceMode() == TreskManager::InstanceMulti)
        initAfterLoad (true);

    return {};
}

void TreskPanel::callPanelMethod (const juce::WeakReference<TreskLuaMethod>& reference)
{
    if (auto* method = getValidPanelMethod (reference))
        luaManager->getMethodManager().call (method);
}

void TreskPanel::reloadImportedFonts()
{
    owner.getFontManager().reloadImportedFonts (this);
}

juce::Array<juce::Font> TreskPanel::getFontResources()
{
    juce::Array<juce::Font> fonts;

    for (int i = 0; i < resourceManager->getNumResources(); ++i)
        if (auto* resource = resourceManager->getResource (i))
            if (resource->getType() == TreskPanelResource::Font)
                fonts.add (resource->asFont());

    return fonts;
}

// Runs the start-up steps once loading is over. The bootstrap state covers all of them, including
// the final delivery of pending values.
void TreskPanel::initAfterLoad (bool applyStoredProgram)
{
    if (getRestoreState())
        return;

    setBootstrapState (true);

    {
        // The initial values wait in the panel's queue instead of a message
        // each; the program below, or the delivery at the end, publishes them.
        const TreskModulatorProcessor::PanelQueueScope queued (*this);

        for (int i = 0; i < getNumModulators(); ++i)
            getModulatorByIndex (i)->restoreInitialValue();
    }

    // Applied after the initial values, so that a stored value replaces the initial one of the
    // same modulator.
    if (applyStoredProgram)
        applyStoredProgramState();

    if (auto* method = getValidPanelMethod (luaPanelLoadedCbk))
        luaManager->getMethodManager().call (method, (double) owner.getInstanceMode());

    // Sent ahead of the snapshot below, so that the device has been told its program before the
    // snapshot is triggered.
    if ((bool) getProperty (TreskIds::panelMidiSendProgramChangeOnLoad))
        sendProgramChangeOnLoad();

    // The edit mode is the editor's setting; the panel's own tree holds one
    // only when the panel has no editor.
    const auto editorTree = panelTree.getChildWithName (TreskIds::uiPanelEditor);
    // Where the property is missing the value is void and reads as false, which leaves edit mode
    // off.
    setEditMode ((bool) (editorTree.isValid() ? editorTree : panelTree).getProperty (TreskIds::uiPanelEditMode));

    if ((bool) getProperty (TreskIds::panelMidiSnapshotAfterLoad))
    {
        TreskLog::log ("Snapshot on load selected, sending now", TreskLog::Info);
        triggerSnapshotOnLoad();
    }

    for (int i = 0; i < getNumModulators(); ++i)
        getModulatorByIndex (i)->getProcessor().handleUpdateNowIfNeeded();

    setBootstrapState (false);
}

void TreskPanel::applyStoredProgramState()
{
    // Only appends ever change the program-state tree (a widget set up from a
    // script), and the program applies the children it had at its start:
    // applying the tree itself is applying a copy of it.
    setProgram (programState);
}

void TreskPanel::sendProgramChangeOnLoad()
{
    sendProgramChange();
}

void TreskPanel::triggerSnapshotOnLoad()
{
    triggerSnapshot();
}

// The script runs first because it may still change values. Delivering the pending updates after
// it lets the save see those changes.
void TreskPanel::prepareForSave (TreskPanelFileType kind, const juce::File& target)
{
    if (auto* method = getValidPanelMethod (luaPanelSavedCbk))
        luaManager->getMethodManager().call (method, (double) kind, target);

    for (int i = 0; i < getNumModulators(); ++i)
        getModulatorByIndex (i)->getProcessor().handleUpdateNowIfNeeded();
}
