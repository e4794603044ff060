#include "modulators/TreskSysexProcessor.h"

#include "modulators/TreskMidiMessage.h"

// Stand-ins until formulas are parsed: a formula gives the empty placeholder
// part, values are neither written into SysEx bytes nor read from them.

TreskMidiMessagePart TreskSysexProcessor::sysexFormulaToParts (const juce::String&)
{
    return {};
}

void TreskSysexProcessor::setSysExValue (const juce::Array<TreskSysexToken>&, juce::MidiMessage&, int, int)
{
}

double TreskSysexProcessor::getSysExValue (const juce::Array<TreskSysexToken>&, const TreskMidiMessagePart&)
{
    return 0.0;
}
