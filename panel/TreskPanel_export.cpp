/*
 * Packs a panel for distribution: a cleaned copy of its tree, its resources, an optional license
 * text and a PNG picture, stored as compressed binary trees. exportPanel runs the steps in order
 * and ends either by filling two memory blocks or by writing one file that holds everything. The
 * dialogs on the way can outlast the panel, so a weak reference is tested again after them. The
 * clean-up works on a copy and leaves the open panel's tree as it is.
 */
#include "panel/TreskPanel.h"

#include "foundation/TreskDialogs.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskUtilities.h"
#include "foundation/TreskZlib.h"
#include "panel/TreskLicenseForm.h"
#include "panel/TreskPanelResource.h"
#include "panel/TreskPanelResourceManager.h"
#include "panel_editor/TreskPanelCanvas.h"

namespace
{
    constexpr int snapshotSize = 400;
    constexpr int blockCompressionLevel = -1;   // zlib's default

    const char* const cantWrite = "Can't export panel, I can't write to the specified file";

    // Takes the same two steps as savePanelBin for a compressed panel: the whole tree is
    // serialised first and then compressed as one piece, so a reader must inflate it before
    // parsing.
    juce::MemoryBlock packTree (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        return TreskZlib::compress (out.getData(), out.getDataSize(), blockCompressionLevel);
    }
}

juce::ValueTree TreskPanel::getPanelTreeForExport()
{
    // createCopy() copies the children too, so the removals below do not reach the open panel and
    // need no undo manager.
    auto copy = panelTree.createCopy();

    for (const auto& id : { TreskIds::panelMidiOutputDevice, TreskIds::panelMidiInputDevice,
                            TreskIds::panelMidiControllerDevice, TreskIds::panelIsDirty,
                            TreskIds::panelCertificateWinPassCode })
        copy.removeProperty (id, nullptr);

    // getChildWithName returns just the first match, so the search is repeated after each removal
    // until no direct child of that type is left.
    for (auto custom = copy.getChildWithName (TreskIds::panelCustomData); custom.isValid();
         custom = copy.getChildWithName (TreskIds::panelCustomData))
        copy.removeChild (custom, nullptr);

    auto editorTree = copy.getChildWithName (TreskIds::uiPanelEditor);
    // editorTree refers to the node inside the copy, so the copy itself changes. A hide flag of
    // true gives visible = false; a missing flag reads as false and leaves the menu bar visible.
    if (editorTree.isValid())
        editorTree.setProperty (TreskIds::uiPanelMenuBarVisible,
                                ! (bool) editorTree.getProperty (TreskIds::uiPanelMenuBarHideOnExport), nullptr);

    loadLuaMethodsFromFiles (getLuaDirectory(), copy);
    return copy;
}

juce::Image TreskPanel::createExportSnapshot()
{
    // The last argument clears the image, so the early returns below hand back a fully transparent
    // 400 x 400 picture and never a null one.
    juce::Image picture (juce::Image::ARGB, snapshotSize, snapshotSize, true);

    auto* canvas = getCanvas();
    if (canvas == nullptr || canvas->getWidth() <= 0 || canvas->getHeight() <= 0)
        return picture;

    const auto shot = canvas->createComponentSnapshot (canvas->getLocalBounds(), true, 1.0f);
    // The divisions below need a width and height above zero, so the shot is checked as well as
    // the canvas.
    const auto width = shot.getWidth(), height = shot.getHeight();
    if (width <= 0 || height <= 0)
        return picture;

    // The limit of 1.0 means the shot is shrunk but never enlarged. An 800 x 600 canvas gets scale
    // 0.5, becomes 400 x 300 and is drawn at (0, 50). A 4000 x 3 canvas gets 0.1, and its height
    // of 0.3 rounds to 0, which jmax lifts to 1.
    const auto scale = juce::jmin (1.0, (double) snapshotSize / width, (double) snapshotSize / height);
    const auto w = juce::jmax (1, juce::roundToInt (width * scale));
    const auto h = juce::jmax (1, juce::roundToInt (height * scale));

    juce::Graphics g (picture);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (shot, (snapshotSize - w) / 2, (snapshotSize - h) / 2, w, h, 0, 0, width, height);
    return picture;
}

// Returns an empty string on success and a message otherwise. A target is needed and checked even
// when the two blocks are given and no file is written.
juce::String TreskPanel::exportPanel (TreskPanel* panel, const juce::String& initialFolder, const juce::String& targetPath,
                                      juce::MemoryBlock* panelBlock, juce::MemoryBlock* resourceBlock, bool restricted)
{
    if (panel == nullptr)
        return "Undefined panel passeed to exporter";

    const juce::WeakReference<TreskPanel> alive (panel);
    auto gone = [&alive] { return alive == nullptr; };

    juce::File target;
    // A relative path becomes an empty File, which the check below refuses.
    if (targetPath.isNotEmpty())
        target = juce::File::isAbsolutePath (targetPath) ? juce::File (targetPath) : juce::File();
    else
        target = askForPanelFile (panel, initialFolder, false, true);

    if (gone())
        return "Undefined panel passeed to exporter";

    // A file that does not exist yet passes; only an empty path or a folder is turned down.
    if (target.getFullPathName().isEmpty() || target.isDirectory())
        return "Destination file does not exist or is invalid";

    // One block alone is no export: nothing is filled.
    if ((panelBlock == nullptr) != (resourceBlock == nullptr))
        return cantWrite;

    // Runs before the picture and the tree copy are taken, so whatever it changes in the panel is
    // part of both.
    panel->prepareForSave (PanelFileExport, target);
    if (gone())
        return "Undefined panel passeed to exporter";

    const auto snapshot = panel->createExportSnapshot();

    juce::ValueTree resources (TreskIds::resourceExportList);
    auto& resourceManager = panel->getResourceManager();
    const int numResources = resourceManager.getNumResources();

    for (int i = 0; i < numResources; ++i)
        if (auto* resource = resourceManager.getResource (i))
            if (auto tree = resource->getExportTree(); tree.isValid())
                resources.appendChild (tree, nullptr);

    if (numResources > 0
        && TreskDialogs::get().showYesNoBox (juce::MessageBoxIconType::QuestionIcon, "License question",
                                             "Would you like to attach a license to this panel?"))
    {
        if (gone())
            return "Undefined panel passeed to exporter";

        // The form lives on the stack and its text is read after the modal call, so the dialog
        // must not delete it.
        TreskLicenseForm form;
        const int result = TreskDialogs::get().showModalComponent ("License content", &form, false, nullptr);

        if (gone())
            return "Undefined panel passeed to exporter";

        // Any other result carries on with the export, just without a license.
        if (result == 1)
        {
            juce::ValueTree license (TreskIds::resourceLicense);
            license.setProperty (TreskIds::resourceData, form.getText(), nullptr);
            resources.appendChild (license, nullptr);
        }
    }

    // Covers the answer "no", where the question box has run but the checks inside the branch have
    // not.
    if (gone())
        return "Undefined panel passeed to exporter";

    auto exported = panel->getPanelTreeForExport();
    if (restricted)
    {
        exported.setProperty (TreskIds::restricted, 2, nullptr);
        exported.getChildWithName (TreskIds::uiPanelEditor).setProperty (TreskIds::uiPanelEditMode, false, nullptr);
    }

    juce::MemoryOutputStream png;
    // If encoding fails, the export goes on without a picture. The stored size counts the PNG
    // bytes, not the longer text, which is in the framework's own Base64 form and needs its
    // matching decoder.
    if (juce::PNGImageFormat().writeImageToStream (snapshot, png) && png.getDataSize() > 0)
    {
        juce::ValueTree picture (TreskIds::resourcePanelSnapshot);
        picture.setProperty (TreskIds::resourceSize, (int) png.getDataSize(), nullptr);
        picture.setProperty (TreskIds::resourceData, png.getMemoryBlock().toBase64Encoding(), nullptr);
        resources.appendChild (picture, nullptr);
    }

    // Here the resources stay a tree of their own. Testing one pointer is enough, as the earlier
    // check refused a call with just one block.
    if (panelBlock != nullptr)
    {
        *panelBlock = packTree (exported);
        *resourceBlock = packTree (resources);
        return {};
    }

    if (target.existsAsFile() && ! TreskFiles::hasWriteAccess (target))
        return cantWrite;

    // In a file the resources travel as the last child of the panel tree, so this must come before
    // packing.
    exported.appendChild (resources, nullptr);
    const auto bytes = packTree (exported);

    // A folder the chooser offered need not exist yet.
    if (! target.getParentDirectory().exists())
        target.getParentDirectory().createDirectory();

    if (! TreskFiles::replaceWithData (target, bytes.getData(), bytes.getSize()))
        return cantWrite;

    return {};
}
