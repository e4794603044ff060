#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

/** Writes the samples (one list per channel, all as long as the first) to a
    new WAV file with the framework's WavAudioFormat, 16 bits unless told. */
inline juce::File writeWavFile (const juce::File& file, std::initializer_list<std::vector<float>> channels,
                                double sampleRate = 44100.0, int bits = 16)
{
    const int numChannels = (int) channels.size();
    const int numSamples = numChannels > 0 ? (int) channels.begin()->size() : 0;
    juce::AudioBuffer<float> samples (numChannels, numSamples);

    int c = 0;
    for (auto& channel : channels)
    {
        for (int i = 0; i < numSamples; ++i)
            samples.setSample (c, i, channel[(size_t) i]);
        ++c;
    }

    EXPECT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    file.deleteFile();
    auto out = std::make_unique<juce::FileOutputStream> (file);
    EXPECT_TRUE (out->openedOk());

    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
        out.get(), sampleRate, (unsigned int) numChannels, bits, {}, 0));
    EXPECT_NE (writer, nullptr);

    if (writer != nullptr)
    {
        out.release();
        EXPECT_TRUE (writer->writeFromAudioSampleBuffer (samples, 0, numSamples));
    }

    return file;
}

/** A ramp of n samples from `from` by `step`. */
inline std::vector<float> rampOf (int n, float from, float step)
{
    std::vector<float> ramp ((size_t) n);
    for (int i = 0; i < n; ++i)
        ramp[(size_t) i] = from + step * (float) i;
    return ramp;
}

/** A mono WAV file of a few samples whose format chunk then announces the
    channel count given (65535 reads as 4294967295 in the framework). */
inline juce::File writeWavFileAnnouncingChannels (const juce::File& file, int channels)
{
    writeWavFile (file, { std::vector<float> (16, 0.5f) });

    juce::MemoryBlock bytes;
    EXPECT_TRUE (file.loadFileAsData (bytes));
    auto* b = static_cast<juce::uint8*> (bytes.getData());

    // The channels follow the chunk's name, size and format tag.
    size_t at = 12;
    while (at + 8 <= bytes.getSize() && std::memcmp (b + at, "fmt ", 4) != 0)
        at += 8 + (size_t) juce::ByteOrder::littleEndianInt (b + at + 4);

    EXPECT_LE (at + 12, bytes.getSize());
    if (at + 12 <= bytes.getSize())
    {
        b[at + 10] = (juce::uint8) channels;
        b[at + 11] = (juce::uint8) (channels >> 8);
    }

    EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    return file;
}
