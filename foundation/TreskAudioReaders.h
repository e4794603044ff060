#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/** Audio readers made from files and streams from outside. A header may
    announce any channel count (a WAV file's 65535 reads as 4294967295), and
    the framework's reading then indexes its channel arrays with it. */
namespace TreskAudioReaders
{
    /** The most channels a reader may have. */
    constexpr unsigned int maxChannels = 64;

    /** Whether the reader's channel count lies within 1 to maxChannels. */
    bool isSane (const juce::AudioFormatReader& reader) noexcept;

    /** The reader when it is sane, else null (the reader deleted, and with
        it its stream). */
    std::unique_ptr<juce::AudioFormatReader> checked (std::unique_ptr<juce::AudioFormatReader> reader);

    /** The manager's reader of the file, when one is made and is sane. */
    std::unique_ptr<juce::AudioFormatReader> readerFor (juce::AudioFormatManager& formats, const juce::File& file);
}
