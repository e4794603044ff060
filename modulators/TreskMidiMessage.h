#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include "lua_api/TreskScriptTarget.h"
#include "modulators/TreskSysexProcessor.h"

#include <atomic>
#include <limits>

#include <luabind/object_fwd.hpp>

class TreskLuaObjectWrapper;
struct lua_State;
class TreskMidiMessageOwner;
class TreskModulator;

/** The type of a MIDI message. 14 is what active sense (FE) classifies as;
    it has no script name. */
enum TreskMidiMessageType
{
    CC = 0,
    Aftertouch,
    ChannelPressure,
    NoteOn,
    NoteOff,
    SysEx,
    Multi,
    ProgramChange,
    PitchWheel,
    None,
    MidiClock,
    MidiClockContinue,
    MidiClockStop,
    MidiClockStart,
    ActiveSense
};

/** Replaces a message's bytes. The framework's move assignment of MIDI
    messages loses the storage of messages longer than eight bytes, so every
    replacement goes through its copy assignment. */
inline void assignMidi (juce::MidiMessage& target, const juce::MidiMessage& source)
{
    target = source;
}

/** One part of a message: one complete MIDI message with the kinds and fixed
    values that place the message's value and number in it. */
class TreskMidiMessagePart
{
public:
    /** The placeholder part: F0 F7. */
    TreskMidiMessagePart() = default;

    // Copies only: a move would use the framework's leaking move assignment.
    TreskMidiMessagePart (const TreskMidiMessagePart&) = default;
    TreskMidiMessagePart& operator= (const TreskMidiMessagePart&) = default;

    /** A part with these bytes, carrying the whole value and number. */
    explicit TreskMidiMessagePart (const juce::MidiMessage& bytes) : midiMessage (bytes) {}

    TreskMidiMessagePart (int valueKind, int numberKind, int fixedValue, int fixedNumber,
                          const juce::MidiMessage& bytes, const juce::Array<TreskSysexToken>& tokens = {});

    /** The bits of value or number that a kind selects. */
    static int kindBits (int kind, int x) noexcept;

    int numberToWrite (int number) const noexcept;
    int valueToWrite (int value) const noexcept;

    void setNumber (int number);
    void setValue (int value);
    int getNumber() const noexcept;
    int getValue() const noexcept;
    void setChannel (int channel);

    /** Byte i of the part, 0 past its end. */
    int byteAt (int index) const noexcept;

    /** The bits of a value that this part's bytes carry, through its value
        kind; 0 for system parts. The fixed value is not consulted. */
    juce::BigInteger getValueBits() const;

    int valueKind = ByteValue;
    int numberKind = ByteValue;
    int fixedValue = -1;      // -2: a number part
    int fixedNumber = -1;
    juce::MidiMessage midiMessage;
    juce::Array<TreskSysexToken> tokens;
};

/** One MIDI message, defined by its property tree and compiled into parts. */
class TreskMidiMessage : public juce::ValueTree::Listener,
                         public TreskScriptTarget
{
public:
    TreskMidiMessage();
    explicit TreskMidiMessage (const juce::Identifier& treeType);
    TreskMidiMessage (const TreskMidiMessage& other);
    explicit TreskMidiMessage (const TreskLuaObjectWrapper& luaData);

    /** The bytes of a plain Lua table, as the wrapper form takes them. */
    explicit TreskMidiMessage (const luabind::adl::object& luaTable);
    explicit TreskMidiMessage (const juce::MemoryBlock& data);
    explicit TreskMidiMessage (const juce::MidiMessage& message);
    explicit TreskMidiMessage (const juce::String& hexData);
    ~TreskMidiMessage() override;

    TreskMidiMessage& operator= (const TreskMidiMessage& other);

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}

    virtual void setNumber (int number);
    virtual void setChannel (int channel);
    virtual int getChannel();
    virtual void setMidiMessageType (int type);
    virtual void rebuildInputPattern();
    virtual juce::Array<int, juce::CriticalSection>& getGlobalVariables();
    virtual TreskSysexProcessor* getSysexProcessor();

    /** The lock that a change of this message takes; none for a message
        that nothing else shares. */
    virtual juce::ReadWriteLock* getOwnerLock() { return nullptr; }

    int getMidiMessageType() const noexcept { return messageType; }
    int getNumber() const;
    void setValue (int value);
    int getValue();
    void setPartValue (int index, int value);

    void setNumberOfAllParts (int number);
    void setPartNumber (int index, int number);
    void setValueOfAllParts (int value);

    juce::MemoryBlock getData() const;
    int getSize() const;
    juce::String toString() const;

    juce::var getProperty (const juce::Identifier& name) const;
    void setProperty (const juce::Identifier& name, const juce::var& value, bool unused = false);
    juce::ValueTree& getMidiMessageTree() noexcept { return messageTree; }

    juce::Result getInitializationResult() const;

    const juce::MemoryBlock& getInputPattern() const noexcept { return inputPattern; }
    juce::Array<TreskMidiMessagePart>& getParts() noexcept { return parts; }
    const juce::Array<TreskMidiMessagePart>& getParts() const noexcept { return parts; }
    TreskMidiMessagePart& getPart (int index) { return parts.getReference (index); }
    void clearParts();
    void addPart (const juce::MidiMessage& bytes);

    /** The parts in a fresh buffer, part i at sample position i + 1. */
    juce::MidiBuffer getMidiBuffer();

    /** The scratch buffer the send path fills. */
    juce::MidiBuffer& getMidiBufferRef() noexcept { return midiBuffer; }

    void restoreState (const juce::ValueTree& savedState);

    /** The type that a message made from these bytes gets. Unlike
        classifyMidiMessage, unknown status bytes give None. */
    static int typeFromMidiData (const juce::MidiMessage& bytes);

    /** Registers "TreskMidiMessage". */
    static void wrapForLua (lua_State* L);

private:
    void writeDefaults();
    juce::String initFromMidiData (const juce::MidiMessage& bytes);
    void initFromBytes (const juce::MidiMessage& bytes);

    /** Rebuilds the parts from a multi list; a blank list keeps them. */
    void buildMultiParts (const juce::String& multiList);

    /** The value bits of every part that is not a number part, bits 0-13. */
    int getMultiValue() const;

    juce::ValueTree messageTree;
    juce::Array<TreskMidiMessagePart> parts;
    juce::String initializationResult;
    juce::Array<int, juce::CriticalSection> ownGlobalVariables;
    int messageType = None;
    int messageNumber = 1;
    juce::MidiBuffer midiBuffer;
    juce::MemoryBlock inputPattern;
    bool restoring = false;      // in restoreState: the pattern is built at its end
    bool patternStale = false;

    JUCE_LEAK_DETECTOR (TreskMidiMessage)
};

/** A message of a modulator: its channel, SysEx processor and global
    variables come from its owner. */
class TreskOwnedMidiMessage : public TreskMidiMessage
{
public:
    explicit TreskOwnedMidiMessage (TreskMidiMessageOwner& owner);
    TreskOwnedMidiMessage (TreskMidiMessageOwner& owner, const juce::Identifier& treeType);

    void setChannel (int channel) override;
    int getChannel() override;
    juce::Array<int, juce::CriticalSection>& getGlobalVariables() override;
    TreskSysexProcessor* getSysexProcessor() override;
    juce::ReadWriteLock* getOwnerLock() override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    static constexpr juce::int64 followsOwner = std::numeric_limits<juce::int64>::min();

    /** The channel of an override (unlimited), kept from the tree for other
        threads; followsOwner while the owner's channel is used. */
    juce::int64 getOverrideChannel() const noexcept { return overrideChannel.load (std::memory_order_relaxed); }

    /** Counts changes of any message's override channel, so that a reader
        that keeps copies of them knows when to read them again: a reader
        that loads a count sees every change counted up to it. */
    static juce::uint32 getOverrideChannelChanges() noexcept { return overrideChannelChanges.load (std::memory_order_acquire); }

private:
    int getOverriddenChannel() const;
    void updateChannelMirror();

    TreskMidiMessageOwner& owner;
    std::atomic<juce::int64> overrideChannel { followsOwner };
    static std::atomic<juce::uint32> overrideChannelChanges;

    JUCE_DECLARE_NON_COPYABLE (TreskOwnedMidiMessage)
};

/** Appends every part of the message at sample position 1. */
void addToMidiBuffer (juce::MidiBuffer& buffer, const TreskMidiMessage& message);

/** The bytes of a Lua table of numbers, in traversal order, each number
    truncated, clamped to the int range (NaN 0) and cut to its low 8 bits. A
    non-number raises luabind's conversion error. Anything but a table gives
    no bytes. */
juce::MemoryBlock memoryBlockFromLuaTable (const luabind::object& luaData);

/** The same bytes appended to the block; those read before a non-number
    stay in it when the error is raised. */
void appendLuaTableBytes (juce::MemoryBlock& destination, const luabind::object& luaData);

/** The type of the modulator's controller message (device type 2) or main
    message; None when there is none. */
int getModulatorMidiMessageType (TreskModulator* modulator, int deviceType);

/** The number of that message's single part; -1 when there is none. */
int getModulatorMidiMessageNumber (TreskModulator* modulator, int deviceType);

/** Byte 1 for CC, Aftertouch, NoteOn and NoteOff, else -1. */
int getMidiMessageNumber (const juce::MidiMessage& message);

/** The kind number of a multi-line kind name; unknown names give ByteValue. */
int tokenTypeFromName (const juce::String& name);

/** The bits of a value or number that a kind selects. */
int valueToTokenBits (int value, int kind);

/** What a received byte of this kind contributes to a value. */
int getTokenValue (int byte, int kind);

/** The same contribution as a big integer. */
juce::BigInteger getTokenBits (int byte, int kind);

/** The part one multi-list line makes for that channel, number and value;
    lines of fewer than five fields give the placeholder F0 F7. */
TreskMidiMessagePart midiMessageFromMultiLine (const juce::String& line, int channel, int number, int value);

/** Copies the bytes of every source part over the target part of the same
    index, never more bytes than the target part holds. Messages with
    different part counts are left alone (logged). */
void mergeMidiData (const TreskMidiMessage& source, TreskMidiMessage& target);

/** The multi list of a compiled-in template ("RPN", "NRPN", "NRPN Korg"),
    empty for an unknown name. */
juce::String getMultiMessageTemplate (const juce::String& name);

/** Sets or clears the mask's bits in the value. */
void setBits (int& value, int mask, bool set) noexcept;
