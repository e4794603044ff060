/*
 * Saves, exports and versions the panel, and decides whether it may close. A save clears the dirty
 * mark before writing and sets it again on failure; the panel takes over a new path only after the
 * file is written. Errors travel as text, with an empty text for success, and this result is what
 * lets a close go on after a save. Copies and exports leave the panel's own path alone.
 */
#include "panel/TreskPanel.h"

#include "foundation/TreskDialogs.h"
#include "foundation/TreskHostEnvironment.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskUtilities.h"
#include "lua_api/TreskNative.h"
#include "manager/TreskManager.h"
#include "panel/TreskPanelUndoManager.h"
#include "panel/TreskPanelWindows.h"

namespace
{
    // The levels passed to notify. A cancelled export is reported with the failure level too.
    enum NotifyLevel { notifySuccess = 0, notifyFailure = 1 };

    bool isWritableFile (const juce::File& file)
    {
        return file.existsAsFile() && TreskFiles::hasWriteAccess (file);
    }

    // An empty or relative path gives an empty File, which fails isWritableFile and so leads to
    // the question for a new file.
    juce::File fileOfPath (const juce::String& path)
    {
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }
}

//==============================================================================
void TreskPanel::setDirty (bool dirty)
{
    // Never through the undo history: undoing the edit before it would
    // otherwise clear the mark and the panel would close without asking.
    setProperty (TreskIds::panelIsDirty, dirty, false);
}

bool TreskPanel::isDirty() const
{
    return (bool) getProperty (TreskIds::panelIsDirty);
}

// Either sign is enough: the dirty mark kept as a property, or the changes counted since the last
// save.
bool TreskPanel::hasChangesToSave()
{
    return isDirty() || hasUnsavedChanges();
}

//==============================================================================
juce::String TreskPanel::savePanel()
{
    // The mark is a panel property itself, so it is cleared before the panel is written and
    // remembered here in case the write fails.
    const bool wasDirty = isDirty();
    setDirty (false);

    juce::String error;
    const auto currentPath = getProperty (TreskIds::panelFilePath).toString();
    const auto current = fileOfPath (currentPath);
    juce::File written;

    if (isWritableFile (current))
    {
        written = current;
        error = savePanelByExtension (current, this);
    }
    else
    {
        // The question starts in the folder kept in the manager's settings, whereas savePanelAs
        // starts in the one kept by the panel.
        const auto chosen = askForPanelFile (this, owner.getManagerTree().getProperty (TreskIds::panelLastSaveDir).toString(),
                                             true, false);

        if (chosen.getFullPathName().isEmpty())
        {
            // Choosing no file counts as an error, so canClose keeps the panel open in that case.
            error = "Selected file is invalid";
        }
        else
        {
            written = chosen;
            error = savePanelByExtension (chosen, this);

            // The panel moves to the new file only once it is there.
            if (error.isEmpty())
            {
                setProperty (TreskIds::panelFilePath, chosen.getFullPathName(), true);
                setProperty (TreskIds::panelLastSaveDir, chosen.getParentDirectory().getFullPathName(), true);
            }
        }
    }

    if (error.isNotEmpty())
    {
        notify ("Panel save: [" + error + "]", notifyFailure);

        // Set again only if it was set before: a failed save must not turn an unchanged panel into
        // a changed one.
        if (wasDirty)
            setDirty (true);

        return error;
    }

    notify ("Panel saved: [" + written.getFullPathName() + "]", notifySuccess);
    // The new path was set through the undo history. Clearing it keeps an undo from leading the
    // panel back to its former file.
    undoManager->clearUndoHistory();
    updatePanelWindowTitle();
    owner.addSavedFile (written);
    return {};
}

// Returns the file chosen, even if writing to it failed; the failure is told by notify. The result
// is empty when no file was chosen and for the commands that do not ask for one here.
juce::File TreskPanel::savePanelAs (int commandId)
{
    const auto lastDir = getProperty (TreskIds::panelLastSaveDir).toString();

    // Reports an error if there is one and returns true when there was none, so it can stand as
    // the condition for the steps after a save.
    auto reportError = [this] (const juce::String& error)
    {
        if (error.isNotEmpty())
            notify ("Panel save: [" + error + "]", notifyFailure);
        return error.isEmpty();
    };

    switch (commandId)
    {
        case 0x4001:
        {
            const auto file = askForPanelFile (this, lastDir, true, false);
            if (file.getFullPathName().isEmpty())
                return {};

            // The same order as in savePanel: clear the mark, write, and set it again if that
            // fails.
            const bool wasDirty = isDirty();
            setDirty (false);

            if (reportError (savePanelByExtension (file, this)))
            {
                setProperty (TreskIds::panelFilePath, file.getFullPathName(), true);
                setProperty (TreskIds::panelLastSaveDir, file.getParentDirectory().getFullPathName(), true);
                undoManager->clearUndoHistory();
                updatePanelWindowTitle();
                owner.addSavedFile (file);
            }
            else if (wasDirty)
            {
                setDirty (true);
            }

            return file;
        }

        case 0x4002:
        {
            const auto file = askForPanelFile (this, lastDir, true, true);
            if (file.getFullPathName().isEmpty())
                return {};

            // The panel now names the compressed file; whether it counts as
            // saved stays as it was.
            if (reportError (savePanelByExtension (file, this)))
            {
                setProperty (TreskIds::panelFilePath, file.getFullPathName(), false);
                setProperty (TreskIds::panelLastSaveDir, file.getParentDirectory().getFullPathName(), false);
                owner.addSavedFile (file);
            }

            return file;
        }

        // Both write a copy. The panel keeps its path, dirty mark and undo history, and the file
        // is not added to the saved ones.
        case 0x4003:
        case 0x4004:
        {
            const bool compressed = commandId == 0x4004;
            const auto file = askForPanelFile (this, lastDir, false, compressed);
            if (file.getFullPathName().isNotEmpty())
                reportError (savePanelByExtension (file, this));

            return file;
        }

        // The change reaches the tree listener, which has the resource directory updated for the
        // new identifier.
        case 0x4007:
            setProperty (TreskIds::panelUID, generateUid(), true);
            return {};

        // An error appears in a message box and not through notify as with the saves above.
        case 0x4005:
        {
            const auto error = exportPanel (this, lastDir, {}, nullptr, nullptr, false);
            if (error.isNotEmpty())
                TreskDialogs::get().showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Panel Export", error, "OK");
            return {};
        }

        case 0x4006:
        case 0x4008:
            exportInstance (commandId == 0x4008);
            return {};

        default:
            return {};
    }
}

// Writes a standalone instance with this panel in it, using the owner's native object or, if it
// has none, one made for this call. Without either it returns silently.
void TreskPanel::exportInstance (bool restricted)
{
    // The panel may be deleted while the export runs. After it, this reference is tested before
    // any member is used.
    const juce::WeakReference<TreskPanel> self (this);
    auto* native = owner.getNative();
    std::unique_ptr<TreskNative> own;

    if (native == nullptr)
    {
        // The local pointer owns the object until the method returns. A factory set on the owner
        // takes precedence over the default one.
        own = owner.nativeFactory != nullptr ? owner.nativeFactory (owner) : TreskNative::getNativeObject (owner);
        native = own.get();
    }

    if (native == nullptr)
        return;

    const auto result = native->exportWithDefaultPanel (this, restricted);
    if (self == nullptr)
        return;

    // A successful juce::Result has an empty message and a failed one never does, so the text
    // alone tells them apart.
    const auto text = result.getErrorMessage();

    if (text.isEmpty())
    {
        notify ("Panel instance export: Wrote new panel instance.", notifySuccess);
        TreskDialogs::get().showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Panel export",
                                                 "Wrote new panel instance", "OK");
    }
    else if (text == "User cancelled the export operation.")
    {
        // Cancelling is recognised by the exact text of the message. If the wording differs, the
        // user gets the warning box below instead of this notice.
        notify ("Panel instance export: Cancelled by user.", notifyFailure);
    }
    else
    {
        notify ("Panel instance export: [" + text + "]", notifyFailure);
        TreskDialogs::get().showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Panel export",
                                                 "Failed to export panel as standalone instance.\n" + text, "OK");
    }
}

// Raises the minor version and writes the panel to a file of its own beside the current one. The
// panel's path and dirty mark stay as they are, and only a failure is reported.
void TreskPanel::savePanelVersioned()
{
    const auto current = fileOfPath (getProperty (TreskIds::panelFilePath).toString());

    // With no writable file there is no folder to put the version in, so this becomes an ordinary
    // save.
    if (! isWritableFile (current))
    {
        savePanel();
        return;
    }

    // Raised before the name is built, because the version is part of it: minor version 4 gives a
    // file named for 5.
    setProperty (TreskIds::panelVersionMinor, getVersionNumber (TreskIds::panelVersionMinor) + 1, true);

    const auto& settings = owner.getManagerTree();
    const bool compressed = (bool) settings.getProperty (TreskIds::treskVersionCompressed, false);
    const auto name = getProperty (TreskIds::name).toString()
                    + settings.getProperty (TreskIds::treskVersionSeparator).toString()
                    + getVersionString (true, true)
                    + "." + getPanelFileExtension (true, compressed);

    // Characters not allowed in file names are removed, so a panel called Bass/Lead does not point
    // into a subfolder.
    const auto file = TreskFiles::childOf (current.getParentDirectory(), juce::File::createLegalFileName (name));
    const auto error = savePanelXml (file, this, compressed);

    if (error.isNotEmpty())
        notify ("Panel save: [" + error + "]", notifyFailure);
}

bool TreskPanel::canClose (bool askToSave)
{
    // A script editor that keeps its unsaved code keeps the panel open:
    // no save question, which could otherwise discard the panel anyway.
    if (windowManager != nullptr && ! windowManager->canCloseScriptEditor())
        return false;

    // With askToSave false, unsaved changes do not stop the close and are not asked about.
    if (! askToSave || ! hasChangesToSave())
        return true;

    const auto choice = TreskDialogs::get().showSaveDiscardCancelBox (
        juce::MessageBoxIconType::QuestionIcon,
        "Save panel (" + getProperty (TreskIds::name).toString() + ")",
        "There are unsaved changes in this panel.\nDo you want to save them before closing ?");

    switch (choice)
    {
        // The panel closes only if the save succeeded. A failed write or no file chosen keeps it
        // open with its changes.
        case TreskDialogs::save:     return savePanel().isEmpty();
        case TreskDialogs::discard:  return true;
        case TreskDialogs::cancel:
        default:                     return false;
    }
}
