/*
 * Filters audio readers by their channel count, so that a caller gets either a reader within the
 * bounds or null.
 */
#include "foundation/TreskAudioReaders.h"

bool TreskAudioReaders::isSane (const juce::AudioFormatReader& reader) noexcept
{
    return reader.numChannels >= 1 && reader.numChannels <= maxChannels;
}

std::unique_ptr<juce::AudioFormatReader> TreskAudioReaders::checked (std::unique_ptr<juce::AudioFormatReader> reader)
{
    if (reader != nullptr && ! isSane (*reader))
        reader.reset();

    return reader;
}

std::unique_ptr<juce::AudioFormatReader> TreskAudioReaders::readerFor (juce::AudioFormatManager& formats,
                                                                      const juce::File& file)
{
    // The manager hands over ownership of the reader, or null when no format reads the file;
    // checked passes null through.
    return checked (std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file)));
}
