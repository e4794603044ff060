#pragma once

/** How a panel tells its MIDI processors (its panel processor and its two
    input threads) about changed MIDI option bits and channels. */
class TreskPanelMidiProcessor
{
public:
    virtual ~TreskPanelMidiProcessor() = default;

    /** One option bit was set or cleared. */
    virtual void midiOptionChanged (int optionBit) = 0;

    /** One of the five channels changed: 0 device input, 1 device output,
        2 host input, 3 host output, 4 controller input. */
    virtual void midiChannelChanged (int kind) = 0;
};
