/*
 * Gives Lua its view of audio readers, writers and formats, and pushes readers as handles that
 * notice when the reader goes. Between a script's numbers and the framework's sample loops stand
 * functions that hold positions and counts to usable ranges, or raise an error where a buffer does
 * not fit. Readers are pushed by the code that creates them, after a holder has taken them. The
 * class registrations are returned as one scope, so that a caller can place them in its own
 * module.
 */
#include "lua_api/LAudioFormatReader.h"

#include <luabind/luabind.hpp>

#include "lua_api/LAudioSampleBuffer.h"
#include "lua_api/TreskClampedInt64.h"
#include "lua_api/TreskHeldReaders.h"
#include "lua_api/TreskLuaArguments.h"
#include "lua_api/TreskLuaNil.h"

void LAudioFormatReader::push (lua_State* L, juce::AudioFormatReader* reader)
{
    // Both paths leave exactly one value on the stack, which callers rely on when they pop the
    // result.
    if (reader == nullptr)
    {
        lua_pushnil (L);
        return;
    }

    TreskScriptHandles::pushWatched (L, reader, TreskHeldReaders::watchOf (reader));
}

namespace ReaderMembers
{
    using juce::int64;
    using Reader = juce::AudioFormatReader;
    using Writer = juce::AudioFormatWriter;
    using Buffer = juce::AudioBuffer<float>;
    using TreskLuaArgs::outOfRange;

    /** A position to read from: one before the start or past the end reads
        silence, so it is held where the framework's sums cannot overflow. */
    int64 readablePosition (const Reader& r, int64 position, int count)
    {
        // With 1000 samples in the file and a count of 64, position -5000 becomes -64 and 9999
        // becomes 1000: both ranges still lie wholly outside the file, so the result is the same
        // silence. Position 500 stays. A negative length is taken as 0.
        return juce::jlimit ((int64) -count, juce::jmax (r.lengthInSamples, (int64) 0), position);
    }

    bool readIntoBuffer (Reader& r, Buffer& buffer, int startInBuffer, int count, TreskClampedInt64 readerStart,
                         bool useLeft, bool useRight)
    {
        constexpr const char* where = "AudioFormatReader:read";
        // The framework writes to the buffer's memory directly, so the range is checked against
        // the buffer before the read.
        LAudioSampleBuffer::checkSamples (buffer, startInBuffer, count, where);

        // The framework takes a pointer to channel 0 when there are samples to read, and a buffer
        // without channels has none. A count of 0 is let through.
        if (count > 0 && buffer.getNumChannels() == 0)
            outOfRange (where, "channel", 0);

        return r.read (&buffer, startInBuffer, count, readablePosition (r, readerStart, count), useLeft, useRight);
    }

    // Channel pointers are nil: there is nothing to read into.
    bool readIntoChannels (Reader&, TreskNilPointer, int channels, TreskClampedInt64, int, bool)
    {
        // Zero channels ask for nothing, so that call succeeds without touching the reader;
        // another number would need pointers that a script cannot supply.
        if (channels != 0)
            outOfRange ("AudioFormatReader:read", "channels", channels);

        return true;
    }

    /** The framework reads the whole range, silence outside the file
        included: held to the file and a few minutes of silence either side. */
    double searchForLevel (Reader& r, TreskClampedInt64 start, TreskClampedInt64 count, double minimum,
                           double maximum, int minimumConsecutive)
    {
        // 16777216 samples, about 350 seconds at 48 kHz.
        constexpr int64 silence = 1 << 24;
        const auto length = juce::jmax (r.lengthInSamples, (int64) 0);
        // The start is settled first, because the limits for the count depend on it.
        const auto from = juce::jlimit (-silence, length + silence, (int64) start);
        // A negative count searches backwards, hence a limit on each side. With 1000 samples and a
        // start of 100, a count of 50000000 becomes 16778116 and ends at length + silence;
        // -50000000 becomes -16777316 and ends at -silence. From the furthest allowed start the
        // upper limit is 0, so a forward search covers nothing.
        const auto searched = juce::jlimit (-(silence + juce::jmax (from, (int64) 0)), length - from + silence, (int64) count);

        // Returned as a double, Lua's usual number, which holds whole numbers exactly up to 2^53.
        return (double) r.searchForLevel (from, searched, minimum, maximum, minimumConsecutive);
    }

    double sampleRate (const Reader& r)                       { return r.sampleRate; }
    double bitsPerSample (const Reader& r)                    { return r.bitsPerSample; }
    double lengthInSamples (const Reader& r)                  { return (double) r.lengthInSamples; }
    double numChannels (const Reader& r)                      { return r.numChannels; }
    bool usesFloatingPointData (const Reader& r)              { return r.usesFloatingPointData; }
    // A copy: what a script changes in it does not reach the reader.
    juce::StringPairArray metadataValues (const Reader& r)    { return r.metadataValues; }

    /** The reader's stream goes with it. */
    TreskScriptHandles::Tied<juce::InputStream> input (const Reader& r)
    {
        // Tied to the reader's watch, because the reader deletes its input in its destructor; a
        // stream handle that outlived it would point to freed memory.
        return { r.input, TreskHeldReaders::watchOf (&r) };
    }

    //==========================================================================
    bool writeFromAudioReader (Writer& w, Reader& r, TreskClampedInt64 start, TreskClampedInt64 count)
    {
        // Start and count are held to the file. With 1000 samples, start 900 and count 500 write
        // 100 samples, and a negative count also means the remaining 100. A start of 5000 becomes
        // 1000, which leaves nothing to write.
        const auto length = juce::jmax (r.lengthInSamples, (int64) 0);
        const auto from = juce::jlimit ((int64) 0, length, (int64) start);
        const auto left = length - from;
        return w.writeFromAudioReader (r, from, count < 0 || count > left ? left : (int64) count);
    }

    bool writeFromAudioSampleBuffer (Writer& w, const Buffer& source, int start, int count)
    {
        constexpr const char* where = "AudioFormatWriter:writeFromAudioSampleBuffer";
        // Checked first, so that the channel test and the write below deal with a range that lies
        // inside the buffer.
        LAudioSampleBuffer::checkSamples (source, start, count, where);

        // The framework divides by the channels and lists at most 255 of them.
        if (count > 0 && (source.getNumChannels() < 1 || source.getNumChannels() > 255))
            outOfRange (where, "channels", source.getNumChannels());

        return w.writeFromAudioSampleBuffer (source, start, count);
    }
}

// Building the scope registers nothing by itself; that happens when the caller puts it in a module
// call. The commas are the library's operator that chains registrations, so their order is the
// order of registration.
luabind::scope LAudioFormatReader::classes()
{
    using namespace luabind;
    using namespace ReaderMembers;
    using juce::AudioFormat;
    using TreskLuaBind::bindable;

    TreskLuaArgs::installErrorHandler();

    // Out references, audio sources and output streams have no script
    // class: readMaxLevels and writeFromAudioSource match no Lua arguments.
    return
        class_<juce::int64> ("int64"),

        class_<Reader> ("AudioFormatReader")
            .def ("getFormatName", bindable (&Reader::getFormatName))
            .def ("read", &readIntoChannels)
            .def ("read", &readIntoBuffer)
            .def ("readMaxLevels", static_cast<void (Reader::*) (int64, int64, float&, float&, float&, float&)> (&Reader::readMaxLevels))
            .def ("searchForLevel", &searchForLevel)
            .property ("sampleRate", &sampleRate)
            .property ("bitsPerSample", &bitsPerSample)
            .property ("lengthInSamples", &lengthInSamples)
            .property ("numChannels", &numChannels)
            .property ("usesFloatingPointData", &usesFloatingPointData)
            .property ("metadataValues", &metadataValues)
            .property ("input", &input),

        class_<Writer> ("AudioFormatWriter")
            .def ("getFormatName", bindable (&Writer::getFormatName))
            .def ("writeFromAudioReader", &writeFromAudioReader)
            .def ("writeFromAudioSource", &Writer::writeFromAudioSource)
            .def ("writeFromAudioSampleBuffer", &writeFromAudioSampleBuffer)
            .def ("getSampleRate", bindable (&Writer::getSampleRate))
            .def ("getNumChannels", bindable (&Writer::getNumChannels))
            .def ("getBitsPerSample", bindable (&Writer::getBitsPerSample))
            .def ("isFloatingPoint", bindable (&Writer::isFloatingPoint)),

        class_<AudioFormat> ("AudioFormat")
            .def ("getFormatName", &AudioFormat::getFormatName)
            .def ("getFileExtensions", &AudioFormat::getFileExtensions)
            .def ("canHandleFile", &AudioFormat::canHandleFile)
            .def ("canDoStereo", &AudioFormat::canDoStereo)
            .def ("canDoMono", &AudioFormat::canDoMono)
            .def ("isCompressed", &AudioFormat::isCompressed)
            .def ("getQualityOptions", &AudioFormat::getQualityOptions);
}
