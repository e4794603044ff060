#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class TreskMidiMessageOwner;
class TreskMidiMessagePart;

/** The kinds of a SysEx formula item. 0 and 3 to 7, 14 and 15 are also the
    value and number kinds of message parts. */
enum TreskSysexTokenType
{
    ByteValue              = 0,
    ChannelByte            = 1,
    ChannelNibble          = 2,
    LSB7bitValue           = 3,
    MSB7bitValue           = 4,
    LSB4bitValue           = 5,
    MSB4bitValue           = 6,
    GlobalVariable         = 7,
    TwosComplementChecksum = 8,
    ValueNibble1           = 9,
    ValueNibble2           = 10,
    ValueNibble3           = 11,
    ValueNibble4           = 12,
    IgnoreOnInput          = 13,
    Formula                = 14,
    LUA                    = 15,
    OnesComplementChecksum = 16,
    SummingChecksum        = 17,
    XorByteChecksum        = 18,
    XorChecksum            = 19,
    ProgramNumber          = 20,
    BankNumber             = 21,
    StaticByte             = 22
};

/** One item of a SysEx formula: it describes the byte at its position. */
struct TreskSysexToken
{
    TreskSysexToken() = default;
    TreskSysexToken (int pos, char first, int kind) : position (pos), type (kind), firstChar (first) {}

    bool operator== (const TreskSysexToken& other) const noexcept
    {
        return position == other.position && argument == other.argument
            && type == other.type && firstChar == other.firstChar;
    }

    int position = 0;
    int argument = 0;
    int type = StaticByte;
    char firstChar = 0;
};

/** Turns SysEx formulas into message parts, writes values into SysEx bytes
    and reads them back. */
class TreskSysexProcessor
{
public:
    virtual ~TreskSysexProcessor() = default;

    /** The one part a formula makes: its bytes and one token per byte. */
    static TreskMidiMessagePart sysexFormulaToParts (const juce::String& formula);

    /** Writes the value (and channel 1..16) into the computed bytes. */
    virtual void setSysExValue (const juce::Array<TreskSysexToken>& tokens, juce::MidiMessage& bytes,
                                int value, int channel);

    /** The value carried by the part's bytes. */
    virtual double getSysExValue (const juce::Array<TreskSysexToken>& tokens, const TreskMidiMessagePart& part);
};

/** The SysEx processor of one owner (a panel). */
class TreskSysexProcessorOwned : public TreskSysexProcessor
{
public:
    explicit TreskSysexProcessorOwned (TreskMidiMessageOwner& o) : owner (o) {}

    TreskMidiMessageOwner& getOwner() { return owner; }

private:
    TreskMidiMessageOwner& owner;
};
