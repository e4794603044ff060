/*
 * Moves the code of Lua methods between the panel tree and files on disk. Going out, the method
 * tree is walked with groups as folders, and each method that still holds its code is written to a
 * .lua file and then keeps just a path to it. Going back, file-based methods in a given tree get
 * their code embedded again and lose the path. A method's source property tells the two states
 * apart: 1 means its code is in a file. The saving functions return an error text, empty on
 * success.
 */
#include "panel/TreskPanel.h"

#include "foundation/TreskDialogs.h"
#include "foundation/TreskBinaryTreeReader.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "foundation/TreskText.h"
#include "foundation/TreskUtilities.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"
#include "panel/TreskPanelResource.h"

namespace
{
    /** Every line end as CR LF; an existing CR LF stays one. */
    juce::String withCrLf (const juce::String& code)
    {
        // Going through LF first keeps an existing CR LF from becoming CR CR LF: "a\r\nb\nc" ends
        // as "a\r\nb\r\nc".
        return code.replace ("\r\n", "\n").replace ("\n", "\r\n");
    }

    void warn (const juce::String& title, const juce::String& message)
    {
        TreskDialogs::get().showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "OK");
    }

    juce::String readBounded (const juce::File& file)
    {
        // The size is tested before loading, so an oversized file is not read into memory. It
        // gives an empty text, as a missing file does.
        if (! file.existsAsFile() || (juce::uint64) file.getSize() > TreskFileLimits::maxFileSize)
            return {};

        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return TreskText::fromUtf8 (bytes.getData(), bytes.getSize());
    }
}

//==============================================================================
juce::String TreskPanel::convertLuaMethodsToFiles (const juce::String& folderPath)
{
    // JUCE also counts a path starting with "~" as absolute, hence the second test. A refused path
    // becomes an empty File, which is reported below.
    const auto folder = juce::File::isAbsolutePath (folderPath) && folderPath.startsWithChar ('/') ? juce::File (folderPath)
                                                                                                    : juce::File();

    if (folder.existsAsFile())
        return "Convert to files can't create directory (a file with that name already exists): " + folderPath;

    if (folder.getFullPathName().isEmpty())
        return "Convert to files can't create directory: " + folderPath;

    if (! folder.exists())
    {
        const auto created = folder.createDirectory();
        if (created.failed())
            return created.getErrorMessage();
    }

    if (! TreskFiles::hasWriteAccess (folder))
        return "Convert to XML can't write in panel directory: " + folderPath;

    return saveLuaCode (folder);
}

juce::String TreskPanel::saveLuaCode (const juce::File& folder)
{
    const auto manager = panelTree.getChildWithName (TreskIds::luaManager);
    if (! manager.isValid())
        return "saveLuaCode failed due to missing luaManager";

    return saveLuaMethodChildren (folder, manager.getChildWithName (TreskIds::luaManagerMethods));
}

juce::String TreskPanel::saveLuaMethodChildren (const juce::File& folder, juce::ValueTree parent)
{
    if (! parent.isValid())
        return "Parent element is missing";

    // Methods whose source is already 1 are passed over. The first error ends the walk, but
    // methods written before it stay converted, so a second run goes on with the remaining ones.
    for (auto child : parent)
    {
        juce::String error;

        if (child.hasType (TreskIds::luaMethod))
        {
            if (TreskNumbers::toInt (child.getProperty (TreskIds::luaMethodSource), 0) != 1)
                error = saveLuaMethod (folder, child);
        }
        else if (child.hasType (TreskIds::luaMethodGroup))
        {
            error = saveLuaMethodGroup (folder, child);
        }

        if (error.isNotEmpty())
            return error;
    }

    return {};
}

juce::String TreskPanel::saveLuaMethodGroup (const juce::File& folder, juce::ValueTree group)
{
    if (! group.isValid())
        return "Method group is missing";

    const auto name = group.getProperty (TreskIds::name).toString();
    if (name.isEmpty())
        return "Method group is empty";

    if (! TreskFiles::isSafeName (name))
        return "Method group name is not a valid folder name";

    const auto groupFolder = TreskFiles::childOf (folder, name);
    // Succeeds when the folder already exists, so groups of the same name share one folder.
    const auto created = groupFolder.createDirectory();

    if (created.failed())
    {
        warn ("Could not save lua method group", created.getErrorMessage());
        return created.getErrorMessage();
    }

    return saveLuaMethodChildren (groupFolder, group);
}

juce::String TreskPanel::saveLuaMethod (const juce::File& folder, juce::ValueTree method)
{
    if (! method.isValid())
        return "Method name is missing";

    const auto name = method.getProperty (TreskIds::luaMethodName).toString();
    if (name.isEmpty())
        return "Method name is empty";

    if (! TreskFiles::isSafeName (name) || ! TreskFiles::isSafeName (name + ".lua"))
        return "Method name is not a valid file name";

    // Does not overwrite: if init.lua exists, the method goes to init2.lua, and its name in the
    // tree is changed to init2 below.
    const auto target = folder.getNonexistentChildFile (name, ".lua", false);
    const auto code = withCrLf (method.getProperty (TreskIds::luaMethodCode).toString());

    // The tree is changed only after the file was written. On failure the method keeps its code
    // and its source value.
    if (! TreskFiles::replaceWithData (target, code.toRawUTF8(), code.getNumBytesAsUTF8()))
    {
        const juce::String error ("saveLuaMethod: could not save lua method.");
        warn ("Could not save lua method", error);
        return error;
    }

    method.setProperty (TreskIds::luaMethodName, target.getFileNameWithoutExtension(), nullptr);
    // Stored relative to the Lua directory and with backslashes, for example "group\init.lua".
    method.setProperty (TreskIds::luaMethodSourcePath,
                        target.getRelativePathFrom (getLuaDirectory()).replaceCharacter ('/', '\\'), nullptr);
    method.setProperty (TreskIds::luaMethodSource, 1, nullptr);
    method.removeProperty (TreskIds::luaMethodCode, nullptr);
    return {};
}

juce::File TreskPanel::getLuaMethodGroupDirectory (const juce::ValueTree& tree) const
{
    juce::StringArray names;

    // Climbs from the inner group outwards and inserts each name in front, so group B inside A
    // gives A/B. Unnamed groups add no level, and a tree that is not a group gives the Lua
    // directory itself.
    for (auto t = tree; t.isValid() && t.hasType (TreskIds::luaMethodGroup); t = t.getParent())
    {
        const auto name = t.getProperty (TreskIds::name).toString();
        if (name.isEmpty())
            continue;

        // A group name from a panel file never leads out of the folder.
        if (! TreskFiles::isSafeName (name))
            return {};

        names.insert (0, name);
    }

    auto folder = getLuaDirectory();
    for (auto& name : names)
        folder = TreskFiles::childOf (folder, name);

    return folder;
}

// Changes the tree it is given. A ValueTree is a handle to shared data, so the caller must pass a
// real copy to keep the live panel's methods file-based.
void TreskPanel::loadLuaMethodsFromFiles (const juce::File& folder, juce::ValueTree copy)
{
    const auto methods = copy.getChildWithName (TreskIds::luaManager).getChildWithName (TreskIds::luaManagerMethods);
    if (! methods.isValid())
        return;

    // An absolute path is followed only for a method the user gave one in
    // this session; one that came with a panel file was refused on loading.
    auto userGavePath = [this] (const juce::ValueTree& method, const juce::String& path)
    {
        const auto uuidText = method.getProperty (TreskIds::uuid).toString();
        if (uuidText.isEmpty() || luaManager == nullptr)
            return false;

        auto& manager = luaManager->getMethodManager();
        auto* live = manager.getMethodByUuid (juce::Uuid (uuidText));
        if (live == nullptr)
            return false;

        const auto& liveTree = live->getMethodTree();
        // The path must equal the live method's current one, so a uuid match alone is not enough.
        return liveTree.getProperty (TreskIds::luaMethodSourcePath).toString() == path && ! manager.isSourceRefused (liveTree);
    };

    // A std::function, so that the lambda can call itself for nested groups.
    std::function<void (juce::ValueTree)> walk = [&] (juce::ValueTree parent)
    {
        for (auto child : parent)
        {
            if (child.hasType (TreskIds::luaMethodGroup))
            {
                walk (child);
                continue;
            }

            if (! child.hasType (TreskIds::luaMethod) || TreskNumbers::toInt (child.getProperty (TreskIds::luaMethodSource), 0) != 1)
                continue;

            const auto name = child.getProperty (TreskIds::luaMethodName).toString();
            const auto path = child.getProperty (TreskIds::luaMethodSourcePath).toString();
            if (name.isEmpty() || path.isEmpty())
                continue;

            juce::File file;
            if (path.startsWithChar ('/'))
                file = userGavePath (child, path) ? juce::File (path) : juce::File();
            else
                file = TreskPanelResource::resolveRelativeSource (folder, path);

            // A method whose path gives no file keeps its path and its source value of 1.
            if (file.getFullPathName().isEmpty())
                continue;

            // Path, source and code change together: source 0 marks the code as held in the tree,
            // where no path is needed.
            child.removeProperty (TreskIds::luaMethodSourcePath, nullptr);
            child.setProperty (TreskIds::luaMethodSource, 0, nullptr);
            child.setProperty (TreskIds::luaMethodCode, readBounded (file), nullptr);
        }
    };

    walk (methods);
}
