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
    int argument = 0;      // variable index, checksum byte count or channel nibble
    int type = StaticByte;
    char firstChar = 0;
};

/** Turns SysEx formulas into message parts, writes values into SysEx bytes
    and reads them back.

    The caller serialises use of the bytes it passes in (a modulator holds its
    processor's lock); the processor itself only locks its variable list, for
    the read of one variable. */
class TreskSysexProcessor
{
public:
    virtual ~TreskSysexProcessor() = default;

    /** Checksums, in position order, over the bytes before each one. Does
        nothing when the byte count differs from the token count. */
    virtual void applyChecksums (const juce::Array<TreskSysexToken>& tokens, juce::MidiMessage& bytes);

    /** Program and bank bytes; nothing here, an owner's processor writes them. */
    virtual void applyProgramTokens (const juce::Array<TreskSysexToken>& tokens, juce::MidiMessage& bytes);

    /** Writes the value (and channel 1..16) into the computed bytes, then the
        program bytes and checksums. Nothing changes when the byte count
        differs from the token count. */
    virtual void setSysExValue (const juce::Array<TreskSysexToken>& tokens, juce::MidiMessage& bytes,
                                int value, int channel);

    /** The variables that GlobalVariable items read. */
    virtual juce::Array<int, juce::CriticalSection>& getGlobalVariables();

    /** Computes one byte from its token (checksums excepted). */
    virtual void setTokenByte (TreskSysexToken token, juce::uint8& byte, int value, int channel);

    /** The value carried by the part's bytes. */
    virtual double getSysExValue (const juce::Array<TreskSysexToken>& tokens, const TreskMidiMessagePart& part);

    /** The kind of one formula item. */
    static int tokenTypeFromText (const juce::String& item);

    /** One token per item: items split at blank, colon and semicolon, double
        and single quotes keeping separators inside them. */
    static juce::Array<TreskSysexToken> sysexFormulaToTokens (const juce::String& formula);

    /** The one part a formula makes: its bytes (only double quotes keep
        separators) and its tokens. */
    static TreskMidiMessagePart sysexFormulaToParts (const juce::String& formula);

    /** The byte an item stands for before anything is computed: its
        hexadecimal digits, FF above 255. */
    static juce::uint8 itemByte (const juce::String& item);

private:
    juce::Array<int, juce::CriticalSection> variables;
};

/** The SysEx processor of one owner (a panel): it reads the owner's global
    variables and writes program and bank bytes. */
class TreskSysexProcessorOwned : public TreskSysexProcessor
{
public:
    explicit TreskSysexProcessorOwned (TreskMidiMessageOwner& o) : owner (o) {}

    void applyProgramTokens (const juce::Array<TreskSysexToken>& tokens, juce::MidiMessage& bytes) override;
    juce::Array<int, juce::CriticalSection>& getGlobalVariables() override;

    TreskMidiMessageOwner& getOwner() { return owner; }

private:
    TreskMidiMessageOwner& owner;
};
