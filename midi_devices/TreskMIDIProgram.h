#pragma once

#include <juce_data_structures/juce_data_structures.h>

class TreskFontManager;
class TreskLog;
class TreskMIDIDeviceManager;

/** What the MIDI windows (monitor, calculator, settings, SysEx editor) take
    from the program around them. The layer that builds the program
    implements it (the manager). */
class TreskMIDIProgram
{
public:
    virtual ~TreskMIDIProgram() = default;

    /** The global settings tree (the log's option bits, the monitor's limits). */
    virtual juce::ValueTree& getManagerTree() = 0;

    virtual TreskFontManager& getFontManager() = 0;
    virtual TreskMIDIDeviceManager& getMidiDeviceManager() = 0;

    /** The program's log; null once it is gone. */
    virtual TreskLog* getLog() const = 0;

    /** The MIDI vendors, one child each with its `id` and `name`. */
    virtual const juce::ValueTree& getMidiVendors() const = 0;
};
