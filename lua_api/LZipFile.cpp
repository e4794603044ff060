#include "lua_api/LZipFile.h"

#include <luabind/luabind.hpp>
#include <luabind/adopt_policy.hpp>
#include <luabind/dependency_policy.hpp>

#include "lua_api/TreskLuaArguments.h"
#include "lua_api/TreskLuaOwnership.h"
#include "lua_api/TreskLuaPopped.h"

const juce::ZipFile::ZipEntry* LZipFile::findEntry (const juce::ZipFile& zip, const juce::String& name)
{
    for (int i = 0; i < zip.getNumEntries(); ++i)
        if (auto* entry = zip.getEntry (i); entry != nullptr && entry->filename == name)
            return entry;

    return nullptr;
}

juce::Result LZipFile::uncompressEntry (juce::ZipFile& zip, int index, const juce::File& folder, bool overwrite)
{
    // The framework reads past its list for any other index.
    if (index < 0 || index >= zip.getNumEntries())
        return juce::Result::fail ("Entry index out of range: " + juce::String (index));

    // A link's target is read whole into memory, with room made first for
    // the size the entry states: no longer than a path.
    if (auto* entry = zip.getEntry (index); entry->isSymbolicLink)
    {
        constexpr int maxTarget = 4096;

        if (entry->uncompressedSize > maxTarget)
            return juce::Result::fail ("Entry " + entry->filename + " is a link to no path");

        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));
        juce::MemoryBlock target;

        if (in != nullptr)
            in->readIntoMemoryBlock (target, maxTarget + 1);

        if (target.getSize() > (size_t) maxTarget)
            return juce::Result::fail ("Entry " + entry->filename + " is a link to no path");
    }

    return zip.uncompressEntry (index, folder,
                                overwrite ? juce::ZipFile::OverwriteFiles::yes : juce::ZipFile::OverwriteFiles::no,
                                juce::ZipFile::FollowSymlinks::no);
}

namespace ZipMembers
{
    using juce::ZipFile;
    using Entry = ZipFile::ZipEntry;

    /** The archive's own entry as a handle that keeps the archive (argument
        1) alive. The archive holds its entries as changeable records and
        hands them out as constant ones only: a script may change them. */
    luabind::object entryOf (lua_State* L, const Entry* entry)
    {
        TreskScriptHandles::pushWatched (L, const_cast<Entry*> (entry), TreskScriptWatch());

        if (entry != nullptr)
            luabind::detail::get_instance (L, -1)->add_dependency (L, 1);

        return TreskLuaBind::popTop (L);
    }

    luabind::object entryAt (ZipFile& zip, lua_State* L, int index)                     { return entryOf (L, zip.getEntry (index)); }
    luabind::object entryNamed (ZipFile& zip, lua_State* L, const juce::String& name)   { return entryOf (L, LZipFile::findEntry (zip, name)); }

    double getUncompressedSize (const Entry& entry)  { return (double) entry.uncompressedSize; }

    /** The archive's stream of the entry says it holds this many bytes, and
        readers make room for them: no more than an archive can state. */
    void setUncompressedSize (Entry& entry, double size)
    {
        entry.uncompressedSize = (juce::int64) TreskLuaArgs::checked (size, 0, LZipFile::maxStatedSize,
                                                                      "ZipEntry:uncompressedSize", "size");
    }

    juce::InputStream* streamAt (ZipFile& zip, int index)            { return zip.createStreamForEntry (index); }
    juce::InputStream* streamOf (ZipFile& zip, const Entry& entry)   { return zip.createStreamForEntry (entry); }

    int getIndexOfFileName (const ZipFile& zip, const juce::String& name, bool ignoreCase)
    {
        return zip.getIndexOfFileName (name, ignoreCase);
    }

    juce::Result uncompressTo (ZipFile& zip, const juce::File& folder, bool overwrite)
    {
        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            auto result = LZipFile::uncompressEntry (zip, i, folder, overwrite);
            if (result.failed())
                return result;
        }

        return juce::Result::ok();
    }

    //==========================================================================
    using Handle = TreskScriptHandle<ZipFile>;
    using Holder = luabind::detail::pointer_holder<Handle>;

    /** Puts a new archive, Lua's, into the object being constructed (argument 1). */
    void make (lua_State* L, std::unique_ptr<ZipFile> zip)
    {
        auto* self = luabind::detail::get_instance (L, 1);
        auto* naked = zip.get();
        void* storage = self->allocate (sizeof (Holder));
        self->set_instance (new (storage) Holder (Handle (Handle::Owning{}, zip.release(), self->crep()->name()),
                                                  luabind::detail::registered_class<ZipFile>::id, naked));
    }

    void fromFile (const luabind::argument& self, const juce::File& file)
    {
        make (self.interpreter(), std::make_unique<ZipFile> (file));
    }

    // The archive reads the stream (argument 2) for as long as it lives:
    // it keeps the stream's Lua object alive, which deletes the stream once
    // both are gone. So the flag to delete it changes nothing here.
    void fromStream (const luabind::argument& self, juce::InputStream* stream, bool)
    {
        auto* L = self.interpreter();

        // Not one another object holds (a reader's): it could go first.
        if (stream != nullptr && TreskLuaOwnership::heldOutright<juce::InputStream> (L, 2) != stream)
            throw TreskLuaArgumentError ("ZipFile:ZipFile: the stream is not the script's own");

        make (L, std::make_unique<ZipFile> (stream, false));

        if (stream != nullptr)
            luabind::detail::get_instance (L, 1)->add_dependency (L, 2);
    }

    void fromStreamReference (const luabind::argument& self, juce::InputStream& stream)
    {
        fromStream (self, &stream, false);
    }

    // Input sources have no script class: nil only, an empty archive.
    void fromSource (const luabind::argument& self, juce::InputSource*)
    {
        make (self.interpreter(), std::make_unique<ZipFile> (static_cast<juce::InputSource*> (nullptr)));
    }
}

void LZipFile::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using namespace ZipMembers;
    using TreskLuaBind::bindable;

    TreskLuaArgs::installErrorHandler();

    module (L)
    [
        class_<Entry> ("ZipEntry")
            .def_readwrite ("filename", &Entry::filename)
            .property ("uncompressedSize", &getUncompressedSize, &setUncompressedSize)
            .def_readwrite ("fileTime", &Entry::fileTime),

        class_<ZipFile> ("ZipFile")
            .def ("__init", &fromFile)
            .def ("__init", &fromStream)
            .def ("__init", &fromStreamReference)
            .def ("__init", &fromSource)
            .def ("getNumEntries", bindable (&ZipFile::getNumEntries))
            .def ("getIndexOfFileName", &getIndexOfFileName)
            .def ("sortEntriesByFilename", &ZipFile::sortEntriesByFilename)
            .def ("getEntry", &entryAt)
            .def ("getEntry", &entryNamed)
            // The streams are Lua's, and keep the archive alive.
            .def ("createStreamForEntry", &streamAt, adopt (result) + dependency (result, _1))
            .def ("createStreamForEntry", &streamOf, adopt (result) + dependency (result, _1))
            .def ("uncompressTo", &uncompressTo)
            .def ("uncompressEntry", &LZipFile::uncompressEntry)
    ];
}
