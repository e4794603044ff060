#pragma once

#include <cstddef>
#include <cstdint>
#include <juce_gui_basics/juce_gui_basics.h>

class TreskManager;
class TreskPanel;
class TreskModulator;

/** What every fuzz target shares: the program's services set up for a run
    without a user (scripted dialogs, folders in a fresh temporary home), one
    manager, and one panel whose modulators take texts through their
    properties. Everything is made on first use and lives until the process
    ends. */
namespace TreskFuzz
{
    TreskManager& manager();

    /** A panel with the modulators "CC", "SysEx", "Multi" and "Mapped". */
    TreskPanel& panel();
    TreskModulator& modulator (const char* name);

    /** A modulator with one widget of that type at 10 10 60 60 and a MIDI
        message of that type. */
    juce::ValueTree modulatorTree (const juce::String& name, const juce::Identifier& uiType, int messageType);

    /** The bytes as a text that holds them as they are (ill-formed UTF-8
        included), up to the first zero byte: what a property may carry. */
    juce::String rawText (const uint8_t* data, size_t size);

    /** A file in the temporary home holding the bytes. */
    juce::File scratchFile (const uint8_t* data, size_t size, const juce::String& extension);

    /** Opens the file as a user opens it and closes the panel again. */
    void openAndClose (const juce::File& file);

    /** Delivers what is pending on the message thread. */
    void pump();
}
