/*
 * Keeps a panel's resources in step in three places: the owned list, the stored tree and the
 * folder of data files. The folder scan, imports and restored states all end in addResource, which
 * copies the file into place, creates the object, appends its tree and then tells the panel. It
 * refuses to work without a resource directory, so updateResourceDirectory has to run first. Names
 * are the lookup key throughout, and a weak reference to the last hit shortens repeated lookups.
 */
#include "panel/TreskPanelResourceManager.h"

#include "foundation/TreskDialogs.h"
#include "foundation/TreskHostEnvironment.h"
#include "foundation/TreskLog.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskUtilities.h"
#include "manager/TreskManager.h"
#include "panel/TreskPanel.h"

#include <limits>

namespace
{
    juce::String lastPathComponent (const juce::String& path)
    {
        // With no separator both searches give -1, so the substring starts at 0 and the whole text
        // is returned. A path that ends in a separator gives an empty name.
        const int slash = juce::jmax (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\'));
        return path.substring (slash + 1);
    }
}

TreskPanelResourceManager::TreskPanelResourceManager (TreskPanel& o)
    : owner (o), resourcesTree (TreskIds::panelResources)
{
}

TreskPanelResourceManager::~TreskPanelResourceManager()
{
    // Deletes the resources while the rest of the manager still exists, since each one holds a
    // reference to it.
    resources.clear();
}

juce::AudioFormatManager& TreskPanelResourceManager::getAudioFormatManager()
{
    return owner.getOwner().getAudioFormatManager();
}

// Holds the sources that relative texts refer to; the copies that resources work on are in
// resourceDirectory.
juce::File TreskPanelResourceManager::getResourcesFolder() const
{
    return TreskFiles::childOf (owner.getPanelDirectory(), "resources");
}

bool TreskPanelResourceManager::overwriteResources()
{
    // Read at every call, so a changed setting applies to the next add or import.
    return (bool) owner.getOwner().getManagerTree().getProperty (TreskIds::treskOverwriteResources, false);
}

//==============================================================================
void TreskPanelResourceManager::updateResourceDirectory()
{
    resources.clear();
    lastUsed = nullptr;

    const auto uid = owner.getProperty (TreskIds::panelUID).toString();
    // The identifier becomes a folder name under the settings folder, so it is tested before a
    // path is built from it.
    const bool usable = TreskFiles::isSafeName (uid);
    const auto newDirectory = usable ? TreskFiles::childOf (TreskHostEnvironment::get().getSettingsFolder(), uid)
                                     : juce::File();

    if (! usable)
        TreskLog::log ("TreskPanelResourceManager::updateResourceDirectory panelUID \"" + makeSafeString (uid, true)
                           + "\" is not a folder name, the panel has no resource directory",
                       TreskLog::Warn);

    // Runs before resourceDirectory is overwritten, as it needs the old path. On the first call
    // that path is empty and nothing is removed; with an unchanged identifier the folder is only
    // scanned again.
    if (newDirectory.getFullPathName() != resourceDirectory.getFullPathName()
        && resourceDirectory.getFullPathName().isNotEmpty())
        deleteOldDirectory (resourceDirectory);

    resourceDirectory = newDirectory;

    if (! usable)
        return;

    if (resourceDirectory.isDirectory())
    {
        // Files directly in the folder become resources named after their base names. With
        // overwriting off, "kick.wav" and "kick.aif" both mean "kick", so the one found second is
        // left out.
        for (auto& file : resourceDirectory.findChildFiles (juce::File::findFiles, false, "*"))
            addResource (file);
    }
    else if (! resourceDirectory.createDirectory())
    {
        TreskLog::log ("TreskResourceManager::ctor failed to create resources directory", TreskLog::Error);
        // An empty path makes later calls to addResource and importResource fail instead of
        // writing to a folder that isn't there.
        resourceDirectory = juce::File();
    }
}

void TreskPanelResourceManager::deleteOldDirectory (const juce::File& oldDirectory)
{
    // Only a folder of our own: a direct child of the settings folder.
    const auto settings = TreskHostEnvironment::get().getSettingsFolder();
    if (oldDirectory.getParentDirectory() != settings || ! TreskFiles::isSafeName (oldDirectory.getFileName()))
    {
        TreskLog::log ("TreskPanelResourceManager::updateResourceDirectory left \"" + oldDirectory.getFullPathName()
                           + "\" in place, it is not in the settings folder",
                       TreskLog::Warn);
        return;
    }

    if (! oldDirectory.isDirectory())
        return;

    // A folder with no files directly in it goes without a question; answering no leaves the old
    // folder on disk.
    if (oldDirectory.getNumberOfChildFiles (juce::File::findFiles, "*") > 0
        && ! TreskDialogs::get().showYesNoBox (juce::MessageBoxIconType::QuestionIcon, "Are you sure?",
                                               "The resource directory has changed, do you want to delete the old one?"))
        return;

    // False means that symbolic links inside are not followed, so what they point to stays.
    oldDirectory.deleteRecursively (false);
}

//==============================================================================
juce::Result TreskPanelResourceManager::addResource (const juce::File& file, const juce::String& name)
{
    // The clash is looked for under the file's base name, not under the name argument: adding
    // "kick.wav" as "Drum" fails while a resource "kick" exists.
    if (! overwriteResources() && getResourceIndex (file.getFileNameWithoutExtension()) >= 0)
        return juce::Result::fail ("This resource already exists");

    const auto copyFailed = juce::Result::fail ("Can't copy resource to resources directory:"
                                                + resourceDirectory.getFullPathName());
    if (! resourceDirectory.isDirectory())
        return copyFailed;

    const auto target = TreskFiles::childOf (resourceDirectory, file.getFileName());
    // A file already in place, as from the folder scan or importResource, is not copied onto
    // itself. The copy comes before the resource is made, because its constructor reads the data
    // file's size and modification time.
    if (file != target && ! TreskFiles::copyReplacing (file, target))
        return copyFailed;

    auto* resource = resources.add (new TreskPanelResource (*this, target, file, name));
    // A ValueTree is a shared handle, so later property changes on the resource show up in the
    // stored tree too.
    resourcesTree.appendChild (resource->getResourceTree(), nullptr);
    owner.resourcesChanged();
    return juce::Result::ok();
}

juce::Result TreskPanelResourceManager::removeResource (int index)
{
    // An index out of range, including the -1 that the pointer overload passes for an unknown
    // resource, gives null here rather than a bad access.
    auto* resource = resources[index];
    if (resource == nullptr)
        return juce::Result::fail ("Unable to remove result with index:" + juce::String (index));

    // The file goes first: if it can't be deleted, list and tree still hold the resource. A file
    // that is already gone counts as deleted.
    if (! resource->getFile().deleteFile())
        return juce::Result::fail ("Removing resource partialy failed, can't delete resource file:"
                                   + resource->getFile().getFullPathName());

    // Has to come before the list's remove, which deletes the resource and with it the handle used
    // here.
    resourcesTree.removeChild (resource->getResourceTree(), nullptr);
    resources.remove (index);
    owner.resourcesChanged();
    return juce::Result::ok();
}

juce::Result TreskPanelResourceManager::removeResource (TreskPanelResource* resource)
{
    return removeResource (resources.indexOf (resource));
}

//==============================================================================
juce::Result TreskPanelResourceManager::importResource (const juce::ValueTree& entry)
{
    const auto name = entry.getProperty (TreskIds::resourceName).toString();
    const bool overwrite = overwriteResources();

    // A name already taken ends the import before anything is written, in both modes.
    if (getResourceIndex (name) >= 0)
        return overwrite ? juce::Result::ok()
                         : juce::Result::fail ("ImportResource resource: " + name
                                               + "failed, a resource with this name already exists");

    // Only the last part of the stored path is used, so "../../a.png" becomes "a.png" and the data
    // lands directly in the resource directory. A bare ".." survives that step and is refused
    // below.
    const auto fileName = lastPathComponent (entry.getProperty (TreskIds::resourceFile).toString());
    if (fileName.isEmpty() || fileName == "." || fileName == "..")
        return juce::Result::fail ("ImportResource resource: " + name + " failed, invalid file name");

    if (! resourceDirectory.isDirectory())
        return juce::Result::fail ("Import resource failed, the path specified as the resource directory is not one:"
                                   + resourceDirectory.getFullPathName());

    // Without overwriting, the data file of another resource stays untouched.
    const auto target = TreskFiles::childOf (resourceDirectory, fileName);
    // The name test above doesn't cover this: an entry named "Drum" with the file "kick.wav" would
    // otherwise replace the data of the resource "kick".
    if (! overwrite && getResourceIndex (target.getFileNameWithoutExtension()) >= 0)
        return juce::Result::fail ("This resource already exists");

    juce::MemoryBlock bytes;
    if (! decodeBase64 (entry.getProperty (TreskIds::resourceData).toString(), bytes))
        return juce::Result::fail ("ImportResource resource: " + name + " failed to decode base64 encoded data");

    // Empty data leaves no file at all: the target is deleted, which also succeeds when it never
    // existed. addResource then gets the target itself and skips the copy, so the missing file
    // doesn't make it fail.
    const bool written = bytes.isEmpty() ? target.deleteFile()
                                         : TreskFiles::replaceWithData (target, bytes.getData(), bytes.getSize());
    if (! written)
        return juce::Result::fail ("ImportResource can't replace file contents with new data, resource: "
                                   + target.getFullPathName());

    return addResource (target, name);
}

// Entries are handled in order, so a license has to stand before the resources it covers. Refusing
// one stops the rest, but what was imported earlier stays. A resource that fails is only reported
// and the loop goes on, so a failed result means a refused license and nothing else.
juce::Result TreskPanelResourceManager::importExportedResources (const juce::ValueTree& exportList)
{
    for (const auto& entry : exportList)
    {
        if (entry.hasType (TreskIds::resourceLicense))
        {
            const int answer = TreskDialogs::get().showLicenseBox ("License agreement", "You must agree to the below license",
                                                                   entry.getProperty (TreskIds::resourceData).toString());
            if (answer != 1)
                return juce::Result::fail ("User did not agree to embedded license");
        }
        else if (entry.hasType (TreskIds::resource) || entry.hasType (TreskIds::resourceBlob)
                 || entry.hasType (TreskIds::resourceImage))
        {
            const auto result = importResource (entry);
            if (result.failed())
            {
                if ((bool) owner.getProperty (TreskIds::panelShowDialogs))
                    TreskDialogs::get().showModalBox (juce::MessageBoxIconType::WarningIcon, "WARNING",
                                                      result.getErrorMessage(), { "OK" });
                else
                    TreskLog::log ("TreskPanelResourceManager::importExportedResources " + result.getErrorMessage(),
                                   TreskLog::Warn);
            }
        }
    }

    return juce::Result::ok();
}

// Adds the saved resources that the panel doesn't have yet, reading them from its resources
// folder. The saved tree must not be the manager's own resourcesTree, because addResource appends
// to that one while the loop walks through this one.
void TreskPanelResourceManager::restoreState (const juce::ValueTree& savedResources)
{
    const auto folder = getResourcesFolder();

    for (const auto& saved : savedResources)
    {
        if (! saved.hasType (TreskIds::resource))
            continue;

        const auto name = saved.getProperty (TreskIds::resourceName).toString();
        // Resources that the folder scan has already found keep their data file and are not copied
        // again.
        if (getResourceIndex (name) >= 0)
            continue;

        // Sources from a file are read only inside the panel's resources folder.
        const auto text = saved.getProperty (TreskIds::resourceSourceFile).toString();
        if (! TreskPanelResource::isConfinedSourceText (text))
        {
            TreskLog::log ("TreskPanelResourceManager::restoreState refused source \"" + makeSafeString (text, true)
                               + "\" of resource \"" + makeSafeString (name, true) + "\"",
                           TreskLog::Warn);
            continue;
        }

        const auto source = TreskPanelResource::resolveRelativeSource (folder, text);
        // A missing source is passed over without a log entry. That includes an empty text, which
        // resolves to the folder itself, and a panel without a file, which has no resources
        // folder.
        if (source.existsAsFile())
            addResource (source, name);
    }
}

// Puts the saved source texts back after the resources exist, because addResource records the
// place it has just read from. A resource found by the folder scan has its own data file there,
// for instance, and gets back a saved "img\a.png". Entries whose name matches no resource are
// skipped.
void TreskPanelResourceManager::restoreSourceFiles (const juce::ValueTree& savedResources)
{
    for (const auto& saved : savedResources)
    {
        if (! saved.hasType (TreskIds::resource))
            continue;

        if (auto* resource = getResource (saved.getProperty (TreskIds::resourceName).toString()))
            resource->setProperty (TreskIds::resourceSourceFile, saved.getProperty (TreskIds::resourceSourceFile));
    }
}

//==============================================================================
TreskPanelResource* TreskPanelResourceManager::getResource (const juce::String& name)
{
    // The reference is weak, so after a removal it reads as null and the list is searched instead.
    // Among equal names the first in the list wins, here as well, since new resources are appended
    // behind it.
    if (auto* last = lastUsed.get())
        if (last->getName() == name)
            return last;

    for (auto* resource : resources)
    {
        if (resource->getName() == name)
        {
            lastUsed = resource;
            return resource;
        }
    }

    return nullptr;
}

TreskPanelResource* TreskPanelResourceManager::getResource (int index)
{
    return resources[index];
}

// Gives -1 for an unknown name, which the add, import and restore methods use as their test for a
// free name. Unlike getResource it leaves lastUsed alone.
int TreskPanelResourceManager::getResourceIndex (const juce::String& name) const
{
    for (int i = 0; i < resources.size(); ++i)
        if (resources.getUnchecked (i)->getName() == name)
            return i;

    return -1;
}

juce::Image TreskPanelResourceManager::getResourceAsImage (const juce::String& name)
{
    if (auto* resource = getResource (name))
        return resource->asImage();

    return {};
}

juce::Font TreskPanelResourceManager::getResourceAsFont (const juce::String& name)
{
    if (auto* resource = getResource (name))
        return resource->asFont();

    return {};
}

// Callers can loop over the copy while the list changes, but the pointers don't own anything: one
// whose resource has been removed must not be used.
juce::Array<TreskPanelResource*> TreskPanelResourceManager::getResourcesCopy() const
{
    juce::Array<TreskPanelResource*> copy;
    for (auto* resource : resources)
        copy.add (resource);
    return copy;
}

// Goes by the base name only, so "kick.aif" counts as existing when "kick.wav" was added without a
// name of its own. Unlike addResource, it doesn't look at the overwrite setting.
bool TreskPanelResourceManager::resourceExists (const juce::File& file) const
{
    return getResourceIndex (file.getFileNameWithoutExtension()) >= 0;
}

int TreskPanelResourceManager::guessResourceType (const juce::File& file)
{
    return TreskPanelResource::findType (file, getAudioFormatManager());
}
