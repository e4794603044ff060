#include "modulators/TreskMidiInputComparator.h"

#include "modulators/TreskMidiMessage.h"

juce::MemoryBlock createInputPattern (const TreskMidiMessagePart& part, const juce::Array<TreskSysexToken>& tokens,
                                      juce::Array<int, juce::CriticalSection>& globalVariables)
{
    const auto& bytes = part.midiMessage;
    juce::MemoryBlock pattern (bytes.getRawData(), (size_t) bytes.getRawDataSize());
    const int size = (int) pattern.getSize();
    const int status = part.byteAt (0);

    auto mark = [&] (int index)
    {
        if (index < size)
            pattern[index] = (char) 0xff;
    };

    switch (status & 0xf0)
    {
        case 0x80: case 0x90: case 0xa0: case 0xb0:
            mark (2);
            return pattern;
        case 0xc0: case 0xd0:
            mark (1);
            return pattern;
        default:
            break;
    }

    if (status != 0xf0)
        return {};

    for (const auto& token : tokens)
    {
        if (! juce::isPositiveAndBelow (token.position, size) || token.type == StaticByte)
            continue;

        if (token.type == GlobalVariable)
        {
            const int value = globalVariables[token.argument];

            if (value >= 0)
                pattern[token.position] = (char) (value & 0xff);
        }
        else
        {
            mark (token.position);
        }
    }

    return pattern;
}
