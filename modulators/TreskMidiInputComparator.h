#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "modulators/TreskSysexProcessor.h"

class TreskMidiMessagePart;

/** The input pattern of one part: its bytes with every byte that carries a
    value, or is ignored on input, set to FF. Parts other than channel
    messages with a number or value and SysEx give an empty block. */
juce::MemoryBlock createInputPattern (const TreskMidiMessagePart& part, const juce::Array<TreskSysexToken>& tokens,
                                      juce::Array<int, juce::CriticalSection>& globalVariables);
