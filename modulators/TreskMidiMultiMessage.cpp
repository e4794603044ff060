#include "modulators/TreskMidiMessage.h"

#include "app/TreskLog.h"

#include <algorithm>
#include <vector>

void mergeMidiData (const TreskMidiMessage& source, TreskMidiMessage& target)
{
    const auto& from = source.getParts();
    auto& to = target.getParts();

    if (from.size() != to.size())
    {
        TreskLog::log ("mergeMidiData two incompatible midi messages passed in (number of sub messages inside)", TreskLog::Warn);
        return;
    }

    for (int i = 0; i < to.size(); ++i)
    {
        const auto& in = from.getReference (i).midiMessage;
        auto& out = to.getReference (i).midiMessage;
        const int size = out.getRawDataSize();

        if (size <= 0)
            continue;

        std::vector<juce::uint8> bytes (out.getRawData(), out.getRawData() + size);
        std::copy_n (in.getRawData(), std::min (size, in.getRawDataSize()), bytes.begin());
        out = juce::MidiMessage (bytes.data(), size, out.getTimeStamp());
    }
}
