/*
 * Makes the audio format manager and the thumbnail cache usable from Lua. A script's call lands in
 * a small function that asks the manager for a format or reader, pushes the result as a watched
 * handle and ties it to the manager's Lua value. Formats and readers stay owned on the C++ side:
 * the manager holds both, and scripts only see handles that end with it. Cache calls are
 * forwarded, with the size of an incoming stream checked before anything is read.
 */
#include "lua_api/LAudioFormatManager.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <luabind/luabind.hpp>

#include "foundation/TreskAudioReaders.h"
#include "lua_api/LAudioFormatReader.h"
#include "lua_api/TreskClampedInt64.h"
#include "lua_api/TreskLuaLimits.h"
#include "lua_api/TreskLuaPopped.h"
#include "lua_api/TreskScriptClass.h"

#include <luabind/detail/class_registry.hpp>

LAudioFormatManager::~LAudioFormatManager()
{
    // Must run in the destructor's body: members and bases are destroyed only after it, so the
    // readers and formats still exist while the handles are told.
    releaseScriptHandles();
}

juce::AudioFormatReader* LAudioFormatManager::createReaderFor (const juce::File& file)
{
    // The list owns the reader and the caller gets a plain pointer, which it must not delete.
    return readers.add (TreskAudioReaders::readerFor (*this, file));
}

namespace FormatManagerMembers
{
    using Manager = LAudioFormatManager;
    using juce::AudioFormat;

    /** The result as a handle that keeps the manager (argument 1) alive. */
    luabind::object keepingManager (lua_State* L)
    {
        // Expects the result on top of the stack and the manager at index 1, as in a method call.
        // Nil is no object and can carry no dependency, so it is left alone. The dependency stops
        // Lua from collecting the manager while the script still holds the result.
        if (! lua_isnil (L, -1))
            luabind::detail::get_instance (L, -1)->add_dependency (L, 1);

        return TreskLuaBind::popTop (L);
    }

    /** A format the manager holds, as an "AudioFormat" (the four format
        classes have no base, so their members would not reach it), going
        with the manager. */
    luabind::object formatOf (lua_State* L, Manager& m, AudioFormat* format)
    {
        using namespace luabind::detail;

        // Null is an ordinary answer here: an index outside the known formats, an extension that
        // no format claims, or a manager with nothing registered yet. The script gets nil.
        if (format == nullptr)
        {
            lua_pushnil (L);
            return TreskLuaBind::popTop (L);
        }

        // Looked up by the static type AudioFormat, not by the format's real class, so a WAV
        // format also arrives with the general members. LAudioFormatReader::classes() registers
        // that class.
        auto* cls = class_registry::get_registry (L)->find_class (typeid (AudioFormat));
        // The watch is the manager's, since the format has none of its own and lives exactly as
        // long as its manager. The cast selects the base that carries the watch.
        TreskScriptHandles::detail::pushHolder (L, cls, TreskScriptHandle<AudioFormat> (format, TreskScriptWatch (static_cast<const TreskScriptTarget&> (m)),
                                                                                         cls != nullptr ? cls->name() : nullptr),
                                                { registered_class<AudioFormat>::id, format });
        return keepingManager (L);
    }

    // With two formats registered, indices 0 and 1 give handles, while 2 or -1 gives nil.
    luabind::object getKnownFormat (Manager& m, lua_State* L, int index)  { return formatOf (L, m, m.getKnownFormat (index)); }
    luabind::object getDefaultFormat (Manager& m, lua_State* L)           { return formatOf (L, m, m.getDefaultFormat()); }

    luabind::object findFormatForFileExtension (Manager& m, lua_State* L, const juce::String& extension)
    {
        return formatOf (L, m, m.findFormatForFileExtension (extension));
    }

    luabind::object createReaderFor (Manager& m, lua_State* L, const juce::File& file)
    {
        // The push leaves one value, a handle or nil, on top of the stack, which is where
        // keepingManager looks for it.
        LAudioFormatReader::push (L, m.createReaderFor (file));
        return keepingManager (L);
    }

    int getNumKnownFormats (const Manager& m)          { return m.getNumKnownFormats(); }
    juce::String getWildcardForAllFormats (const Manager& m) { return m.getWildcardForAllFormats(); }
    void registerBasicFormats (Manager& m)             { m.registerBasicFormats(); }

    //==========================================================================
    using Cache = juce::AudioThumbnailCache;

    void removeThumb (Cache& cache, TreskClampedInt64 hashCode)  { cache.removeThumb (hashCode); }

    /** The cache reads each thumbnail whole into memory: a stream that holds
        more than a script may make at once, or does not say, is refused. */
    bool readFromStream (Cache& cache, juce::InputStream& in)
    {
        const auto total = in.getTotalLength();
        // A stream of 1000 bytes at position 200 counts as 800, and a negative position counts as
        // 0. An unknown length becomes infinity, which exceeds any limit.
        const auto left = total < 0 ? std::numeric_limits<double>::infinity()
                                    : (double) (total - juce::jmax ((juce::int64) 0, in.getPosition()));
        // Has to precede the read: once the cache has started, the memory is already being taken.
        TreskLuaLimits::checkBytes (left, "AudtioThumbnailCache:readFromStream", "size", left);
        return cache.readFromStream (in);
    }
}

void LAudioFormatManager::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using namespace FormatManagerMembers;
    using TreskLuaBind::bindable;

    // Set before the registrations are built; classes() below calls it again, so it has to bear
    // repeated calls.
    TreskLuaArgs::installErrorHandler();

    // Thumbnails, output streams and the cache's thread have no script
    // class: loadThumb, storeThumb and writeToStream match no Lua arguments,
    // getTimeSliceThread ends in the binding layer's error.
    module (L)
    [
        LAudioFormatReader::classes(),

        class_<juce::AudioFormatManager> ("JAudioFormatManager"),

        TreskScriptHandles::scriptClass<Manager, bases<juce::AudioFormatManager>> ("AudioFormatManager")
            .def (constructor<>())
            .def ("registerBasicFormats", &FormatManagerMembers::registerBasicFormats)
            .def ("getNumKnownFormats", &FormatManagerMembers::getNumKnownFormats)
            .def ("getKnownFormat", &FormatManagerMembers::getKnownFormat)
            .def ("findFormatForFileExtension", &FormatManagerMembers::findFormatForFileExtension)
            .def ("getDefaultFormat", &FormatManagerMembers::getDefaultFormat)
            .def ("getWildcardForAllFormats", &FormatManagerMembers::getWildcardForAllFormats)
            .def ("createReaderFor", &FormatManagerMembers::createReaderFor),

        TreskScriptHandles::scriptClass<Cache> ("AudtioThumbnailCache")
            .def (constructor<int>())
            .def ("clear", &Cache::clear)
            .def ("loadThumb", &Cache::loadThumb)
            .def ("storeThumb", &Cache::storeThumb)
            .def ("removeThumb", &FormatManagerMembers::removeThumb)
            .def ("readFromStream", &FormatManagerMembers::readFromStream)
            .def ("writeToStream", &Cache::writeToStream)
            .def ("getTimeSliceThread", bindable (&Cache::getTimeSliceThread))
    ];
}
