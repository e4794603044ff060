#pragma once

#include <juce_core/juce_core.h>

class TreskModulator;

/** Expands a label format for a modulator, replacing, in this order: "%n"
    its name; "%N" its widget's visible name and "%s" its widget's text (both
    kept when it has no widget); "%v" its value as a default-formatted
    stream writes a double; "%h" the value's integer part in lowercase hex;
    "%x" its primary MIDI message as hex text; "%g" its custom name group.
    Each step works on the result of the one before. A null modulator gives
    an empty text. */
juce::String formatModulatorText (const juce::String& format, TreskModulator* modulator);
