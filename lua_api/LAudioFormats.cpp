/*
 * Gives Lua four audio file formats as separate classes that share one set of templated members.
 * The involved part is making a reader from a script's stream: the stream must belong to the
 * script alone, the format tries it, and on success its ownership passes from Lua to the reader,
 * which the Lua state's holder keeps. On failure the stream stays with the script at its earlier
 * position. The remaining functions forward to the framework.
 */
#include "lua_api/LAudioFormats.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <luabind/luabind.hpp>

#include "foundation/TreskAudioReaders.h"
#include "lua_api/LAudioFormatReader.h"
#include "lua_api/TreskClampedInt64.h"
#include "lua_api/TreskHeldReaders.h"
#include "lua_api/TreskLuaArguments.h"
#include "lua_api/TreskLuaOwnership.h"
#include "lua_api/TreskLuaPopped.h"
#include "lua_api/TreskScriptClass.h"

namespace FormatMembers
{
    using juce::InputStream;

    // Each class names its own members: none has a registered base.
    template <class F> bool canDoStereo (F& f)                         { return f.canDoStereo(); }
    template <class F> bool canDoMono (F& f)                           { return f.canDoMono(); }
    template <class F> bool canHandleFile (F& f, const juce::File& file) { return f.canHandleFile (file); }
    // This and getQualityOptions are registered only for Ogg Vorbis and FLAC; a template that is
    // not instantiated for a format costs nothing.
    template <class F> bool isCompressed (F& f)                        { return f.isCompressed(); }
    template <class F> juce::StringArray getQualityOptions (F& f)      { return f.getQualityOptions(); }

    /** A reader of the stream (argument 2). The framework's flag to delete the
        stream when no reader is made is not followed: a stream Lua holds stays
        Lua's then, where it was. */
    template <class F>
    luabind::object createReaderFor (F& format, lua_State* L, InputStream* stream, bool)
    {
        // Index 1 is the format the method is called on. The ownership calls work on the Lua value
        // at this index, not on the C++ pointer.
        constexpr int streamIndex = 2;

        // A nil stream gives a nil reader, before the ownership test, which needs a real object.
        if (stream == nullptr)
        {
            lua_pushnil (L);
            return TreskLuaBind::popTop (L);
        }

        // The reader deletes its stream: only one that nothing else holds or
        // reads through (an archive's entry reads its archive).
        if (TreskLuaOwnership::heldOutright<InputStream> (L, streamIndex) != stream
            || TreskLuaOwnership::hasDependencies (L, streamIndex))
            throw TreskLuaArgumentError ((TreskLuaArgs::callSite (L) + ": the stream is not the script's own").toStdString());

        // Taken before the format tries the stream, since reading a header moves the position even
        // when no reader results.
        const auto position = stream->getPosition();
        // False tells the framework to leave the stream alone on failure: Lua still owns it here,
        // and deleting it would leave the script's value pointing to freed memory. The unique_ptr
        // covers the reader until the holder takes it.
        std::unique_ptr<juce::AudioFormatReader> made (format.createReaderFor (stream, false));

        // A reader refused for its channels gives the stream back first.
        if (made != nullptr && ! TreskAudioReaders::isSane (*made))
        {
            // The order matters: a reader's destructor deletes its input, so the pointer is
            // cleared before the reset. The refused reader then goes without the stream.
            made->input = nullptr;
            made.reset();
        }

        // Reached both when the format made no reader and when the one it made was refused, so
        // either way the script can try another format from the same place.
        if (made == nullptr)
        {
            stream->setPosition (position);
            lua_pushnil (L);
            return TreskLuaBind::popTop (L);
        }

        // The holder must have the reader first, because watchOf below looks for the watch of a
        // held reader. The raw pointer stays valid after the move, as the holder now owns the
        // object.
        auto* reader = TreskHeldReaders::ofState (L).add (std::move (made));
        // Ends Lua's ownership of the stream; without it both Lua and the reader would delete it.
        // The script's stream value then follows the reader's watch and ends with the reader.
        TreskLuaOwnership::handOver (L, streamIndex, stream, TreskHeldReaders::watchOf (reader));
        LAudioFormatReader::push (L, reader);
        return TreskLuaBind::popTop (L);
    }

    /** The registration of F with the members every format has. */
    template <class F, class Registration = luabind::class_<F, TreskScriptHandle<F>>>
    Registration& withFormatMembers (Registration&& c)
    {
        // Returns a reference to the registration passed in, so a caller can chain further
        // members. That registration is a temporary, and the chain has to finish within the same
        // module expression.
        return c.def (luabind::constructor<>())
                .def ("canDoStereo", &canDoStereo<F>)
                .def ("canDoMono", &canDoMono<F>)
                .def ("canHandleFile", &canHandleFile<F>)
                .def ("createReaderFor", &createReaderFor<F>);
    }

    //==========================================================================
    using juce::WavAudioFormat;

    bool replaceMetadataInFile (WavAudioFormat& f, const juce::File& file, const juce::StringPairArray& metadata)
    {
        return f.replaceMetadataInFile (file, metadata);
    }

    // Needs no format object, as the framework's function is static; the time reference is
    // converted to a 64-bit integer in the call.
    juce::StringPairArray createBWAVMetadata (const juce::String& description, const juce::String& originator,
                                              const juce::String& originatorRef, const juce::Time& dateAndTime,
                                              TreskClampedInt64 timeReferenceSamples, const juce::String& codingHistory)
    {
        return WavAudioFormat::createBWAVMetadata (description, originator, originatorRef, dateAndTime,
                                                   timeReferenceSamples, codingHistory);
    }

    int estimateOggFileQuality (juce::OggVorbisAudioFormat& f, const juce::File& file)
    {
        return f.estimateOggFileQuality (file);
    }
}

void LAudioFormats::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using namespace FormatMembers;
    using juce::AiffAudioFormat;
    using juce::FlacAudioFormat;
    using juce::OggVorbisAudioFormat;
    using TreskScriptHandles::scriptClass;

    TreskLuaArgs::installErrorHandler();

    // A new format should go through withFormatMembers too, since nothing is inherited on the Lua
    // side and it would otherwise lack even its constructor.
    module (L)
    [
        withFormatMembers<AiffAudioFormat> (scriptClass<AiffAudioFormat> ("AiffAudioFormat")),

        withFormatMembers<WavAudioFormat> (scriptClass<WavAudioFormat> ("WavAudioFormat"))
            .def ("replaceMetadataInFile", &replaceMetadataInFile)
            // A plain function, called with a dot on the class or an object.
            .def ("createBWAVMetadata", &createBWAVMetadata)
            .scope
            [
                def ("createBWAVMetadata", &createBWAVMetadata)
            ],

        withFormatMembers<OggVorbisAudioFormat> (scriptClass<OggVorbisAudioFormat> ("OggVorbisAudioFormat"))
            .def ("isCompressed", &isCompressed<OggVorbisAudioFormat>)
            .def ("getQualityOptions", &getQualityOptions<OggVorbisAudioFormat>)
            .def ("estimateOggFileQuality", &estimateOggFileQuality),

        withFormatMembers<FlacAudioFormat> (scriptClass<FlacAudioFormat> ("FlacAudioFormat"))
            .def ("isCompressed", &isCompressed<FlacAudioFormat>)
            .def ("getQualityOptions", &getQualityOptions<FlacAudioFormat>)
    ];
}
