#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The bracketed name of a raw message, with a leading blank. */
juce::String getMidiMessageTypeName (const juce::MidiMessage& message);

/** One line describing a raw message. A negative time writes the message's
    own time stamp. */
juce::String dumpMidiMessage (const juce::MidiMessage& message, double time,
                              bool showTypeName, bool showChannel, bool showNumber, bool showValue,
                              bool showTime, bool showRaw, bool rawInDecimal, bool showSize);
