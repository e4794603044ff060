/*
 * Gives scripts the framework's File class, replacing the members whose framework form does not
 * suit them. Searches run through findChildren, which walks the folders itself and counts each
 * entry against a limit; loading goes through LInputStream, and starting programs or opening
 * documents through TreskLauncher. The functions in FileMembers adapt signatures and number types,
 * and wrapForLua puts them together with the framework's own methods under one script class.
 */
#include "lua_api/LFile.h"

#include <luabind/luabind.hpp>

#include "foundation/TreskLauncher.h"
#include "foundation/TreskLog.h"
#include "lua_api/LInputStream.h"
#include "lua_api/LMemoryBlockData.h"
#include "lua_api/TreskClampedInt64.h"
#include "lua_api/TreskLuaCollector.h"
#include "lua_api/TreskLuaLimits.h"
#include "lua_api/TreskWildcardPattern.h"

#include <functional>
#include <set>

#include <sys/stat.h>

double LFile::getSize (const juce::File& file)
{
    // A double holds whole numbers exactly up to 2^53, far beyond ordinary file sizes.
    return (double) file.getSize();
}

bool LFile::isValid (const juce::File& file)
{
    // Valid means only that there is a path; the file need not exist. A default File, such as
    // getSpecialLocation returns for a place it does not know, is not valid.
    return file.getFullPathName().isNotEmpty();
}

bool LFile::appendData (const juce::File& file, const juce::MemoryBlock& block)
{
    return file.appendData (block.getData(), block.getSize());
}

bool LFile::replaceWithData (const juce::File& file, const juce::MemoryBlock& block)
{
    // The framework deletes the file when the size is zero, so an empty block leaves no file
    // behind rather than an empty one.
    return file.replaceWithData (block.getData(), block.getSize());
}

// Collects the matching entries of a folder, and of its subfolders if asked. When the entry limit
// is reached it logs the fact and returns what it has so far, so a result may be incomplete
// without the caller being told.
juce::Array<juce::File> LFile::findChildren (const juce::File& folder, int whatToLookFor, bool searchRecursively,
                                             const juce::String& wildcard, const char* where)
{
    juce::Array<juce::File> found;
    // Unknown bits are dropped. A script that passes only ignoreHiddenFiles has named no kind of
    // entry to find, so it gets an empty list without any disk access.
    whatToLookFor &= juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles;

    if ((whatToLookFor & juce::File::findFilesAndDirectories) == 0)
        return found;

    // The framework's matcher recurses once per '*' and backtracks: the
    // iterator is asked for every entry and the names are matched here.
    juce::StringArray texts;
    // Semicolons and commas separate patterns, except inside quotes: "*.wav; *.aif" becomes two
    // patterns, and trimming removes the space before the second. An empty wildcard leaves no
    // patterns, so nothing matches, although the walk still takes place.
    texts.addTokens (wildcard, ";,", "\"'");
    texts.trim();
    texts.removeEmptyStrings();

    // The patterns are built once, before the walk, and each entry name is then tested against
    // them.
    std::vector<TreskWildcardPattern> patterns;
    for (auto& text : texts)
        patterns.emplace_back (text, where);

    const bool ignoreCase = ! juce::File::areFileNamesCaseSensitive();
    const bool ignoreHidden = (whatToLookFor & juce::File::ignoreHiddenFiles) != 0;
    const size_t limit = TreskLuaLimits::maxEntriesVisited();
    // Shared by all levels of the recursion through the lambda's reference capture, so the limit
    // covers the whole search and not each folder separately.
    size_t visited = 0;

    // The framework's recursive walk, folder by folder, so that every entry
    // looked at counts (hidden ones too): each folder, then what it holds,
    // before its next sibling; a linked folder only when its target is none
    // of the folders walked so far.
    std::set<juce::File> walked;

    // A std::function, because a lambda has no name by which to call itself. It returns false to
    // stop the whole search: each level passes that up at once, leaving the entries found so far
    // in place.
    const std::function<bool (const juce::File&)> walk = [&] (const juce::File& current)
    {
        // Recorded before its entries are read, so that a link inside the folder pointing back to
        // it is already recognised and not followed in a circle.
        walked.insert (current);

        // The iterator is told not to recurse and to match everything; recursion and filtering are
        // done here, where each entry can be counted.
        for (const auto& entry : juce::RangedDirectoryIterator (current, false, "*", juce::File::findFilesAndDirectories))
        {
            // Counted before any filter. With a limit of 1000, the 1000th entry is still handled
            // and the 1001st ends the search, even if none of them matched.
            if (++visited > limit)
            {
                TreskLog::log (juce::String (where) + ": stopped after " + juce::String (limit) + " entries in "
                                   + folder.getFullPathName(), TreskLog::LuaError);
                return false;
            }

            const auto& file = entry.getFile();
            const bool isFolder = entry.isDirectory();
            // With ignoreHiddenFiles set, a hidden folder is neither listed nor entered, so
            // visible files inside it are left out as well.
            const bool shown = ! (ignoreHidden && entry.isHidden());
            const auto name = file.getFileName();

            // The kind is tested first, which spares the name matching for entries of the wrong
            // kind. One matching pattern is enough, and an entry that fits several is still added
            // once.
            if (shown && (whatToLookFor & (isFolder ? juce::File::findDirectories : juce::File::findFiles)) != 0
                && std::any_of (patterns.begin(), patterns.end(), [&] (auto& p) { return p.matches (name, ignoreCase); }))
            {
                // The check looks at the size the list is about to have, so it runs before the
                // list grows: with 5 files found it asks about 6.
                TreskLuaLimits::checkListSize ((double) found.size() + 1.0, where, "count", (double) found.size() + 1.0);
                found.add (file);
            }

            // The wildcard and the wanted kind play no part here: a search for "*.wav" files also
            // descends into folders that match neither.
            if (isFolder && searchRecursively && shown
                && (! file.isSymbolicLink() || walked.find (file.getLinkedTarget()) == walked.end())
                && ! walk (file))
                return false;
        }

        return true;
    };

    // The return value only stops the recursion; finished or cut short, the same list is returned.
    walk (folder);
    return found;
}

namespace FileMembers
{
    // Stack: the table, the key, the value.
    int storeEntry (lua_State* L)
    {
        // Index 1 is the table because a called C function sees its arguments from 1 upwards. The
        // call pops the key and the value.
        lua_settable (L, 1);
        return 0;
    }
}

void LFile::findChildFiles (const juce::File& folder, const luabind::object& table,
                            int whatToLookFor, bool searchRecursively, const juce::String& wildcard)
{
    // The search is finished before the table is touched, so an error during it leaves the
    // script's table as it was.
    const auto found = findChildren (folder, whatToLookFor, searchRecursively, wildcard, "File:findChildFiles");
    auto* L = table.interpreter();

    // An object that holds no Lua value has no interpreter, and there is nothing to fill.
    if (L == nullptr)
        return;

    // Lua lists count from 1, so found[0] goes to key 1. Entries already in the table beyond the
    // new ones stay: finding 3 files with a table of 5 overwrites 1 to 3 and keeps 4 and 5.
    for (int i = 0; i < found.size(); ++i)
    {
        // A store can run the table's metamethods: in a protected call, so
        // that an error there unwinds this frame as an ordinary error.
        lua_pushcfunction (L, &FileMembers::storeEntry);
        // The three arguments follow the function in the order that storeEntry expects: table,
        // key, value.
        table.push (L);
        lua_pushnumber (L, i + 1);
        luabind::object (L, found.getReference (i)).push (L);

        // Three arguments, no results and no message handler. Success leaves the stack as it was
        // before the pushes; failure leaves just the error value.
        if (lua_pcall (L, 3, 0, 0) != 0)
        {
            // An error value need not be a string, and lua_tostring then gives null, which becomes
            // an empty message. The text is copied before the pop because Lua may collect the
            // string once it is off the stack.
            const juce::String message (juce::CharPointer_UTF8 (lua_tostring (L, -1) != nullptr ? lua_tostring (L, -1) : ""));
            lua_pop (L, 1);
            throw TreskLuaArgumentError (message.toStdString());
        }
    }
}

juce::String LFile::loadFileAsString (const juce::File& file)
{
    // A missing file, a folder and a file that cannot be opened all give an empty string, the same
    // as an empty file does.
    if (! file.existsAsFile())
        return {};

    juce::FileInputStream in (file);
    return in.openedOk() ? LInputStream::readText (in, "File:loadFileAsString") : juce::String();
}

bool LFile::loadFileAsData (const juce::File& file, juce::MemoryBlock& block)
{
    if (! file.existsAsFile())
        return false;

    juce::FileInputStream in (file);
    // Loading counts as successful only if the number of bytes read equals the size of the file:
    // 60 bytes read from a file of 100 gives false. The stream is not read at all unless it
    // opened.
    return in.openedOk() && file.getSize() == (juce::int64) LInputStream::readInto (in, block, -1, "File:loadFileAsData");
}

// Splits at spaces and tabs, with either kind of quote keeping text together. The input a "b c"d
// '' gives three arguments: a, then b cd, because a quoted part joins what touches it, and an
// empty one from the closing pair.
juce::StringArray LFile::splitArguments (const juce::String& parameters)
{
    juce::StringArray arguments;
    juce::String current;
    // Tells an empty quoted argument from no argument at all, which the text collected so far
    // cannot do, being empty in both cases.
    bool inWord = false;
    juce::juce_wchar quote = 0;

    for (auto p = parameters.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (quote != 0)
        {
            // Inside quotes only the same quote character ends the section. Spaces, the other
            // quote and backslashes are kept as they are; there is no escape character.
            if (c == quote)
                quote = 0;
            else
                current += c;
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
            inWord = true;
        }
        else if (c == ' ' || c == '\t')
        {
            // In a run of several spaces only the first ends a word; the others find inWord false
            // and add nothing.
            if (inWord)
                arguments.add (current);

            current.clear();
            inWord = false;
        }
        else
        {
            current += c;
            inWord = true;
        }
    }

    // No space follows the last word, so it is added here. A quote left open ends with the text:
    // "a b without its closing quote gives the single argument a b.
    if (inWord)
        arguments.add (current);

    return arguments;
}

// Runs an executable file with the parameters, and hands anything else that exists to the desktop
// to open. The result is the launcher's, or false for a path that does not exist.
bool LFile::startAsProcess (const juce::File& file, const juce::String& parameters)
{
    if (! file.exists())
        return false;

    struct stat info {};
    // A folder usually has execute bits too, so existsAsFile has to rule it out. Any one of the
    // owner, group and other bits is enough, and stat looks through a symbolic link at its target.
    const bool executable = file.existsAsFile()
                            && ::stat (file.getFullPathName().toRawUTF8(), &info) == 0
                            && (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;

    // Documents and folders take this way, and the parameters are not used for them.
    if (! executable)
        return TreskLauncher::get().openDocument (file);

    auto arguments = splitArguments (parameters);
    // The program's path becomes the first argument after the splitting, so spaces in the path do
    // not break it apart.
    arguments.insert (0, file.getFullPathName());
    return TreskLauncher::get().startProcess (arguments);
}

void LFile::revealToUser (const juce::File& file)
{
    // For anything but a folder the parent is opened. The file itself may be missing, as long as
    // its parent exists; otherwise nothing happens.
    const auto folder = file.isDirectory() ? file : file.getParentDirectory();

    if (folder.isDirectory())
        TreskLauncher::get().openDocument (folder);
}

juce::File LFile::getSpecialLocation (double location)
{
    using F = juce::File;

    // The test comes before the cast because converting NaN or a number outside the int range is
    // undefined. Fractions are cut off afterwards, so 2.7 means the desktop, while -0.5 is
    // refused.
    if (! (location >= 0 && location < 18))
        return {};

    // The script's numbers, by name; the framework's own numbers differ here.
    switch ((int) location)
    {
        case 0:  return F::getSpecialLocation (F::userHomeDirectory);
        case 1:  return F::getSpecialLocation (F::userDocumentsDirectory);
        case 2:  return F::getSpecialLocation (F::userDesktopDirectory);
        case 3:  return F::getSpecialLocation (F::userMusicDirectory);
        case 4:  return F::getSpecialLocation (F::userMoviesDirectory);
        case 5:  return F::getSpecialLocation (F::userPicturesDirectory);
        case 6:  return F::getSpecialLocation (F::userApplicationDataDirectory);
        case 7:  return F::getSpecialLocation (F::commonApplicationDataDirectory);
        case 8:  return F::getSpecialLocation (F::commonDocumentsDirectory);
        case 9:  return F::getSpecialLocation (F::tempDirectory);
        case 10: return F::getSpecialLocation (F::currentExecutableFile);
        case 11: return F::getSpecialLocation (F::currentApplicationFile);
        case 12: return F::getSpecialLocation (F::invokedExecutableFile);
        case 13: return F::getSpecialLocation (F::hostApplicationPath);
        case 15: return F::getSpecialLocation (F::globalApplicationsDirectory);
        default: return {};   // the system folder, the 32-bit programs and local application data exist on Windows only
    }
}

namespace FileMembers
{
    using juce::File;
    using juce::String;

    bool isOnRemovableDrive (const File&)   { return false; }   // the framework's form here is an unimplemented assertion

    bool loadFileAsData (const File& f, lua_State* L, juce::MemoryBlock& block)
    {
        // The collector is told only of the growth: a block going from 100 to 350 bytes reports
        // 250. This is done even when loading fails, as a partial read may have enlarged the
        // block.
        const auto before = block.getSize();
        const bool loaded = LFile::loadFileAsData (f, block);
        TreskLuaCollector::made (L, (double) block.getSize() - (double) before);
        return loaded;
    }

    // These 64-bit values reach Lua as doubles. Beyond 2^53 neighbouring values round to the same
    // number, so two different identifiers or hashes can compare equal in a script.
    double getFileIdentifier (const File& f)     { return (double) f.getFileIdentifier(); }
    double hashCode64 (const File& f)            { return (double) f.hashCode64(); }
    double getBytesFreeOnVolume (const File& f)  { return (double) f.getBytesFreeOnVolume(); }
    double getVolumeTotalSize (const File& f)    { return (double) f.getVolumeTotalSize(); }

    const String descriptionOfSizeInBytes (TreskClampedInt64 bytes)
    {
        return File::descriptionOfSizeInBytes (bytes);
    }

    int getNumberOfChildFiles (const File& f, int whatToLookFor, const String& wildcard)
    {
        // Builds the full list and counts it, so the entry limit and the list check apply, and the
        // count covers only this folder's direct children.
        return LFile::findChildren (f, whatToLookFor, false, wildcard, "File:getNumberOfChildFiles").size();
    }

    bool replaceWithBytes (const File& f, const LMemoryBlockData* data, double numBytes)
    {
        auto* address = LMemoryBlockData::addressFor (data, numBytes, "File:replaceWithData");
        // A null address is always paired with a size of zero, whatever number the script passed.
        return f.replaceWithData (address, address != nullptr ? (size_t) numBytes : 0);
    }

    bool appendText (const File& f, const String& text, bool asUnicode, bool writeHeader, const String& lineEndings)
    {
        // The raw pointer belongs to lineEndings, which lives until the call has returned.
        return f.appendText (text, asUnicode, writeHeader, lineEndings.toRawUTF8());
    }

    bool replaceWithText (const File& f, const String& text, bool asUnicode, bool writeHeader, const String& lineEndings)
    {
        return f.replaceWithText (text, asUnicode, writeHeader, lineEndings.toRawUTF8());
    }

    bool setReadOnly (const File& f, bool readOnly, bool recursive)  { return f.setReadOnly (readOnly, recursive); }
    bool deleteRecursively (const File& f, bool followLinks)         { return f.deleteRecursively (followLinks); }
    bool startAsProcess (const File& f, const String& parameters)    { return LFile::startAsProcess (f, parameters); }

    File getNonexistentChildFile (const File& f, const String& prefix, const String& suffix, bool brackets)
    {
        return f.getNonexistentChildFile (prefix, suffix, brackets);
    }
}

// Inside this member function a bare loadFileAsData or startAsProcess would mean LFile's own, so
// the script forms are named with FileMembers::.
void LFile::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using namespace FileMembers;
    using TreskLuaBind::bindable;

    TreskLuaArgs::installErrorHandler();

    // The SpecialLocationType numbers must stay in step with the switch in getSpecialLocation,
    // whereas the TypesOfFileToFind values are the framework's own bits, as findChildren expects.
    // The name replaceWithData is registered twice, and luabind picks between a memory block and a
    // data pointer with a size by the arguments.
    module (L)
    [
        class_<LFile> ("LFile"),

        class_<File> ("File")
            .def (constructor<const String&>())
            .def (constructor<const File&>())
            .enum_ ("SpecialLocationType")
            [
                value ("userHomeDirectory", 0),
                value ("userDocumentsDirectory", 1),
                value ("userDesktopDirectory", 2),
                value ("userMusicDirectory", 3),
                value ("userMoviesDirectory", 4),
                value ("userPicturesDirectory", 5),
                value ("userApplicationDataDirectory", 6),
                value ("commonApplicationDataDirectory", 7),
                value ("commonDocumentsDirectory", 8),
                value ("tempDirectory", 9),
                value ("currentExecutableFile", 10),
                value ("currentApplicationFile", 11),
                value ("invokedExecutableFile", 12),
                value ("hostApplicationPath", 13),
                value ("windowsSystemDirectory", 14),
                value ("globalApplicationsDirectory", 15),
                value ("globalApplicationDirectoryX86", 16),
                value ("windowsLocalAppData", 17)
            ]
            .enum_ ("TypesOfFileToFind")
            [
                value ("findDirectories", File::findDirectories),
                value ("findFiles", File::findFiles),
                value ("findFilesAndDirectories", File::findFilesAndDirectories),
                value ("ignoreHiddenFiles", File::ignoreHiddenFiles)
            ]
            .scope
            [
                def ("addTrailingSeparator", &File::addTrailingSeparator),
                def ("createFileWithoutCheckingPath", bindable (&File::createFileWithoutCheckingPath)),
                def ("isAbsolutePath", &File::isAbsolutePath),
                def ("areFileNamesCaseSensitive", &File::areFileNamesCaseSensitive),
                def ("createLegalPathName", &File::createLegalPathName),
                def ("createLegalFileName", &File::createLegalFileName),
                def ("getCurrentWorkingDirectory", &File::getCurrentWorkingDirectory),
                def ("createTempFile", &File::createTempFile),
                def ("getSpecialLocation", &LFile::getSpecialLocation),
                def ("findFileSystemRoots", &File::findFileSystemRoots),
                def ("descriptionOfSizeInBytes", &FileMembers::descriptionOfSizeInBytes)
            ]
            .def ("getSize", &LFile::getSize)
            .def ("appendData", &LFile::appendData)
            .def ("replaceWithData", &LFile::replaceWithData)
            .def ("replaceWithData", &replaceWithBytes)
            .def ("findChildFiles", &LFile::findChildFiles)
            .def ("isValid", &LFile::isValid)
            .def ("exists", &File::exists)
            .def ("existsAsFile", &File::existsAsFile)
            .def ("isDirectory", &File::isDirectory)
            .def ("isRoot", &File::isRoot)
            .def ("getFullPathName", bindable (&File::getFullPathName))
            .def ("getFileName", &File::getFileName)
            .def ("getRelativePathFrom", &File::getRelativePathFrom)
            .def ("getFileExtension", &File::getFileExtension)
            .def ("hasFileExtension", &File::hasFileExtension)
            .def ("withFileExtension", &File::withFileExtension)
            .def ("getFileNameWithoutExtension", &File::getFileNameWithoutExtension)
            .def ("hashCode", &File::hashCode)
            .def ("hashCode64", &FileMembers::hashCode64)
            .def ("getChildFile", &File::getChildFile)
            .def ("getSiblingFile", &File::getSiblingFile)
            .def ("getParentDirectory", &File::getParentDirectory)
            .def ("isAChildOf", &File::isAChildOf)
            .def ("getNonexistentChildFile", &FileMembers::getNonexistentChildFile)
            .def ("getNonexistentSibling", &File::getNonexistentSibling)
            .def ("hasWriteAccess", &File::hasWriteAccess)
            .def ("setReadOnly", &FileMembers::setReadOnly)
            .def ("isHidden", &File::isHidden)
            .def ("getFileIdentifier", &FileMembers::getFileIdentifier)
            .def ("getLinkedTarget", &File::getLinkedTarget)
            .def ("getLastModificationTime", &File::getLastModificationTime)
            .def ("getLastAccessTime", &File::getLastAccessTime)
            .def ("getCreationTime", &File::getCreationTime)
            .def ("setLastModificationTime", &File::setLastModificationTime)
            .def ("setLastAccessTime", &File::setLastAccessTime)
            .def ("setCreationTime", &File::setCreationTime)
            .def ("getVersion", &File::getVersion)
            .def ("create", &File::create)
            .def ("createDirectory", &File::createDirectory)
            .def ("deleteFile", &File::deleteFile)
            .def ("deleteRecursively", &FileMembers::deleteRecursively)
            .def ("moveToTrash", &File::moveToTrash)
            .def ("moveFileTo", &File::moveFileTo)
            .def ("copyFileTo", &File::copyFileTo)
            .def ("getNumberOfChildFiles", &FileMembers::getNumberOfChildFiles)
            .def ("containsSubDirectories", &File::containsSubDirectories)
            .def ("loadFileAsString", &LFile::loadFileAsString)
            .def ("appendText", &FileMembers::appendText)
            .def ("replaceWithText", &FileMembers::replaceWithText)
            .def ("hasIdenticalContentTo", &File::hasIdenticalContentTo)
            .def ("getVolumeLabel", &File::getVolumeLabel)
            .def ("getVolumeSerialNumber", &File::getVolumeSerialNumber)
            .def ("getBytesFreeOnVolume", &FileMembers::getBytesFreeOnVolume)
            .def ("getVolumeTotalSize", &FileMembers::getVolumeTotalSize)
            .def ("isOnCDRomDrive", &File::isOnCDRomDrive)
            .def ("isOnHardDisk", &File::isOnHardDisk)
            .def ("isOnRemovableDrive", &FileMembers::isOnRemovableDrive)
            .def ("startAsProcess", &FileMembers::startAsProcess)
            .def ("loadFileAsData", &FileMembers::loadFileAsData)
            .def ("revealToUser", &LFile::revealToUser)
            .def ("setAsCurrentWorkingDirectory", &File::setAsCurrentWorkingDirectory)
    ];
}
