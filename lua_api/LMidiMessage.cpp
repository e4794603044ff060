/*
 * Exposes MIDI messages to Lua: the registration at the end ties script names either to the
 * framework's own members or to small wrappers defined above it. A wrapper stands in where an
 * argument needs work first: a number held to a range, a double narrowed to float, a data handle
 * turned into an address, or a velocity sorted into its byte or float form. Range types in the
 * signatures carry the limits, so many wrapper bodies only forward. The velocity overloads also
 * rely on the two converters in namespace luabind, which must stand before the registration.
 */
#include "lua_api/LMidiMessage.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <luabind/luabind.hpp>

#include "lua_api/LMemoryBlockData.h"
#include "lua_api/TreskLuaArguments.h"
#include "lua_api/TreskLuaNumbers.h"
#include "lua_api/TreskLuaOwnership.h"

#include <cfloat>
#include <cmath>

namespace MidiMessageMembers
{
    using juce::MidiMessage;
    using juce::uint8;
    using namespace TreskLuaArgs;

    namespace MidiNames
    {
        // Named arrays, because a string literal cannot be a template argument and Ranged takes
        // its name as one.
        inline constexpr char note[] = "note";
        inline constexpr char octave[] = "octave";
        inline constexpr char denominator[] = "denominator";
    }

    // The framework subtracts one from the channel before it clamps it.
    using Channel = Ranged<Names::channel, 1, 16>;

    // Numbers the framework subtracts from: kept where that cannot overflow.
    using Note = Ranged<MidiNames::note, -halfRange, halfRange>;
    using Octave = Ranged<MidiNames::octave, -halfRange, halfRange>;

    // The framework doubles a power of two until it reaches the denominator.
    using Denominator = Ranged<MidiNames::denominator, std::numeric_limits<int>::min(), 1 << 30>;

    /** A script's number as a float: clamped to the float range (NaN passes). */
    float toFloat (double value) noexcept
    {
        // Casting a double beyond the float range is undefined in C++, so 1e300 is first cut to
        // FLT_MAX, and infinity likewise. Within this namespace the function hides the one of the
        // same name in TreskLuaArgs.
        return value != value ? (float) value : (float) juce::jlimit ((double) -FLT_MAX, (double) FLT_MAX, value);
    }

    //==========================================================================
    // Data from a script's block: at least one byte, none past its end.
    void fromData (const luabind::argument& self, const LMemoryBlockData* data, double size, double timeStamp)
    {
        constexpr const char* where = "MidiMessage:MidiMessage";

        // Written as a negated test so that NaN, for which size >= 1.0 is false, is refused along
        // with 0, 0.5 and negative sizes.
        if (! (size >= 1.0))
            outOfRange (where, "size", size);

        // A nil handle cannot come through as a null address here: it has 0 bytes available and
        // the size is at least 1, which raises the range error. The constructor below therefore
        // gets real bytes.
        auto* bytes = LMemoryBlockData::addressFor (data, size, where);
        // The framework copies the bytes into the message, so the result does not depend on the
        // block afterwards. The unique_ptr hands the new message over to construct.
        TreskLuaOwnership::construct (self.interpreter(), std::make_unique<MidiMessage> (bytes, (int) size, timeStamp));
    }

    // The bytes-used counter is the framework's out reference: not the script's.
    void fromStream (const luabind::argument& self, const LMemoryBlockData* data, double maxBytes, double,
                     uint8 lastStatusByte, double timeStamp)
    {
        // Reads one message from the front of a byte stream. lastStatusByte serves running status:
        // with 0x90 given and data starting 0x3C 0x40, the result is a note-on for note 60 with
        // velocity 64.
        constexpr const char* where = "MidiMessage:MidiMessage";

        if (! (maxBytes >= 1.0))
            outOfRange (where, "size", maxBytes);

        // All of maxBytes must lie inside the block, even when the message found is shorter: 10
        // bytes asked of a 3-byte block is an error, although a note-on would fit.
        auto* bytes = LMemoryBlockData::addressFor (data, maxBytes, where);
        int used = 0;
        TreskLuaOwnership::construct (self.interpreter(),
                                      std::make_unique<MidiMessage> (bytes, (int) maxBytes, used, lastStatusByte, timeStamp));
    }

    // The framework adds the F0 and F7 around the data, so a size of 0 gives the two-byte message
    // F0 F7. Unlike in fromData, a nil handle is accepted here when the size is 0.
    MidiMessage createSysExMessage (const LMemoryBlockData* data, double size)
    {
        // addressFor gives null for no bytes, but the framework copies from the pointer it gets.
        // This byte gives it a valid address, and with a size of 0 it is not read.
        static const uint8 none = 0;
        auto* bytes = LMemoryBlockData::addressFor (data, size, "MidiMessage:createSysExMessage");
        return MidiMessage::createSysExMessage (bytes != nullptr ? bytes : &none, (int) size);
    }

    //==========================================================================
    MidiMessage controllerEvent (Channel channel, int controller, int value)   { return MidiMessage::controllerEvent (channel, controller, value); }
    // Only the channel has a limit of its own; the program is passed on as an int, and the
    // framework keeps its low seven bits, so 128 becomes 0.
    MidiMessage programChange (Channel channel, int program)                   { return MidiMessage::programChange (channel, program); }
    // The position is a 14-bit value with 8192 as its centre, sent low seven bits first: 8192 goes
    // out as the bytes 0 and 64.
    MidiMessage pitchWheel (Channel channel, int position)                     { return MidiMessage::pitchWheel (channel, position); }
    MidiMessage channelPressureChange (Channel channel, int pressure)          { return MidiMessage::channelPressureChange (channel, pressure); }
    MidiMessage aftertouchChange (Channel channel, int note, int amount)       { return MidiMessage::aftertouchChange (channel, note, amount); }
    // This and the next two build controller messages with fixed numbers: 121 here, 120 for all
    // sound off, 123 for all notes off. isController is therefore true for their results.
    MidiMessage allControllersOff (Channel channel)                            { return MidiMessage::allControllersOff (channel); }
    MidiMessage allSoundOff (Channel channel)                                  { return MidiMessage::allSoundOff (channel); }
    MidiMessage allNotesOff (Channel channel)                                  { return MidiMessage::allNotesOff (channel); }
    // The event stores the channel counted from zero: 1 is written as 0, and 16 as 15.
    MidiMessage midiChannelMetaEvent (Channel channel)                         { return MidiMessage::midiChannelMetaEvent (channel); }

    /** The framework's two velocities: a whole number is the 8-bit one (0 to
        255), any other number the float one (0 to 1). Each converter takes
        only its own numbers, so a call never ties between the two. */
    struct ByteVelocity
    {
        uint8 value = 0;
    };

    // A type of its own rather than a plain float, because luabind picks converters by type and
    // only a distinct type can carry the stricter match.
    struct FloatVelocity
    {
        float value = 0.0f;
    };

    // Chooses between the velocity forms by value, not by spelling: 64 is whole and 0.5 is not,
    // but 1.0 is as whole as 1 and so means byte velocity 1, not full velocity.
    bool isWholeNumber (lua_State* L, int index)
    {
        // lua_isnumber would also accept strings that read as numbers; with lua_type a script's
        // "64" matches neither velocity.
        if (lua_type (L, index) != LUA_TNUMBER)
            return false;

        const auto value = (double) lua_tonumber (L, index);
        // NaN equals nothing, so it counts as not whole and takes the float form. Infinity equals
        // its own truncation and counts as whole.
        return std::trunc (value) == value;
    }

    // The framework holds a byte velocity to 127 at most, so 200 gives the same message as 127.
    MidiMessage noteOnByte (Channel channel, int note, ByteVelocity velocity)    { return MidiMessage::noteOn (channel, note, velocity.value); }
    // The framework scales the fraction by 127 and rounds: 0.25 gives 31.75, which becomes 32.
    MidiMessage noteOnFloat (Channel channel, int note, FloatVelocity velocity)  { return MidiMessage::noteOn (channel, note, velocity.value); }
    // Both note-off forms take a velocity, so a script has to pass one; a plain 0 is whole and
    // lands here.
    MidiMessage noteOffByte (Channel channel, int note, ByteVelocity velocity)   { return MidiMessage::noteOff (channel, note, velocity.value); }
    MidiMessage noteOffFloat (Channel channel, int note, FloatVelocity velocity) { return MidiMessage::noteOff (channel, note, velocity.value); }

    // The event stores the denominator as a power of two, found by doubling 1 until it is no
    // longer smaller: 4 gives 2, 8 gives 3, and 6 also ends at 3. Zero and negative values stop at
    // power 0 at once, so only the upper limit of Denominator matters: above 1 << 30 the next
    // doubling would overflow an int.
    MidiMessage timeSignatureMetaEvent (int numerator, Denominator denominator)
    {
        return MidiMessage::timeSignatureMetaEvent (numerator, denominator);
    }

    // The framework turns the volume into a 14-bit number inside a SysEx message: 0.5 becomes
    // 8192, and 1.0 is held at 16383.
    MidiMessage masterVolume (double volume)  { return MidiMessage::masterVolume (toFloat (volume)); }

    // Equal temperament around note 69: frequencyOfA times 2 to the power of (note - 69) / 12.
    // With 440, note 69 gives 440 and note 81 gives 880.
    double getMidiNoteInHertz (Note note, double frequencyOfA)  { return MidiMessage::getMidiNoteInHertz (note, frequencyOfA); }

    // The octave shown is note / 12 + octaveForMiddleC - 5, so note 60 is "C3" with 3 and "C4"
    // with 4. Notes outside 0 to 127 can pass the limits of Note, but the framework answers them
    // with an empty string.
    juce::String getMidiNoteName (Note note, bool useSharps, bool includeOctave, Octave octaveForMiddleC)
    {
        return MidiMessage::getMidiNoteName (note, useSharps, includeOctave, octaveForMiddleC);
    }

    //==========================================================================
    bool isForChannel (const MidiMessage& m, Channel channel)  { return m.isForChannel (channel); }

    // Refused rather than masked: the framework ORs the channel in unmasked
    // (0 would turn a controller into a reset).
    void setChannel (MidiMessage& m, Channel channel)          { m.setChannel (channel); }

    // Uses the 0 to 1 scale for whole numbers too, unlike noteOn: 1 means 127 here and 1 there.
    // The framework leaves messages other than note-on and note-off unchanged.
    void setVelocity (MidiMessage& m, double velocity)         { m.setVelocity (toFloat (velocity)); }
    // The product is rounded and held to 0 to 127: velocity 100 becomes 50 with a factor of 0.5,
    // and 127 with a factor of 2.
    void multiplyVelocity (MidiMessage& m, double factor)      { m.multiplyVelocity (toFloat (factor)); }

    /** The text of a text meta event, read from a copy whose end no
        character's bytes can run past. */
    juce::String getTextFromTextMetaEvent (const MidiMessage& m)
    {
        // Length and data have a meaning only in the meta layout, so other messages give an empty
        // string. The event's type is not tested: the bytes of a tempo event would be read as text
        // as well.
        if (! m.isMetaEvent())
            return {};

        const auto length = m.getMetaEventLength();
        // A UTF-8 character takes at most four bytes, so one that starts on the last data byte can
        // claim three more. The zeros behind the text absorb that: 5 bytes of text sit in a block
        // of 9, with bytes 5 to 8 zero. An event without data still gets a valid address this way.
        juce::MemoryBlock text ((size_t) length + 4, true);
        text.copyFrom (m.getMetaEventData(), 0, (size_t) length);
        auto* start = static_cast<const char*> (text.getData());
        // The end comes from the event's length, which keeps the padding out of the string.
        return juce::String (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (start + length));
    }
}

TRESK_LUA_TYPE_NAME (MidiMessageMembers::ByteVelocity, "whole number")
TRESK_LUA_TYPE_NAME (MidiMessageMembers::FloatVelocity, "number with a fraction")

namespace luabind
{
    // Has to be declared before wrapForLua binds noteOn and noteOff, because binding them
    // instantiates the converters of their parameter types. To luabind a score of 0 is an exact
    // match, and a negative one rules the overload out.
    template <>
    struct default_converter<MidiMessageMembers::ByteVelocity> : native_converter_base<MidiMessageMembers::ByteVelocity>
    {
        static int compute_score (lua_State* L, int index)  { return MidiMessageMembers::isWholeNumber (L, index) ? 0 : -1; }
        // The score looks at wholeness alone, so 300 also selects the byte overload, and its range
        // is left to integerAt.
        MidiMessageMembers::ByteVelocity from (lua_State* L, int index)  { return { TreskLuaArgs::integerAt<juce::uint8> (L, index) }; }
        void to (lua_State* L, MidiMessageMembers::ByteVelocity v)      { lua_pushnumber (L, v.value); }
    };

    template <>
    struct default_converter<MidiMessageMembers::FloatVelocity> : native_converter_base<MidiMessageMembers::FloatVelocity>
    {
        static int compute_score (lua_State* L, int index)
        {
            // The type test is needed beside the other one: isWholeNumber is false for strings,
            // nil and tables too, and they would otherwise score 0 here.
            return lua_type (L, index) == LUA_TNUMBER && ! MidiMessageMembers::isWholeNumber (L, index) ? 0 : -1;
        }

        MidiMessageMembers::FloatVelocity from (lua_State* L, int index)
        {
            return { TreskLuaArgs::toFloat ((double) lua_tonumber (L, index)) };
        }

        void to (lua_State* L, MidiMessageMembers::FloatVelocity v)  { lua_pushnumber (L, v.value); }
    };
}

// Default arguments are not part of a C++ function's type, so binding by address loses them and a
// script passes each one: getMidiNoteName takes all four.
void LMidiMessage::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using namespace MidiMessageMembers;
    using TreskLuaBind::bindable;

    TreskLuaArgs::installErrorHandler();

    // Its out reference matches no Lua value; bound as the framework has it.
   #pragma GCC diagnostic push
   #pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const auto readVariableLengthVal = bindable (&MidiMessage::readVariableLengthVal);
   #pragma GCC diagnostic pop

    // Entries with the same name are told apart by argument count and type. For the constructor,
    // five arguments mean fromStream, and three mean fromData if the first is a handle or nil.
    // Three numbers make a two-byte message whose last argument is the time stamp, so a three-byte
    // message needs a fourth number. Entries inside scope are called on the class, as in
    // MidiMessage.noteOn (...), and the later ones on an object. Names bound to a wrapper must
    // stay so, or its checks and conversions are lost.
    module (L)
    [
        class_<MidiMessage::SmpteTimecodeType> ("SmpteTimecodeType"),

        class_<MidiMessage> ("MidiMessage")
            .enum_ ("MidiMachineControlCommand")
            [
                value ("mmc_stop", MidiMessage::mmc_stop),
                value ("mmc_play", MidiMessage::mmc_play),
                value ("mmc_deferredplay", MidiMessage::mmc_deferredplay),
                value ("mmc_fastforward", MidiMessage::mmc_fastforward),
                value ("mmc_rewind", MidiMessage::mmc_rewind),
                value ("mmc_recordStart", MidiMessage::mmc_recordStart),
                value ("mmc_recordStop", MidiMessage::mmc_recordStop),
                value ("mmc_pause", MidiMessage::mmc_pause)
            ]
            .enum_ ("SmpteTimecodeType")
            [
                value ("fps24", MidiMessage::fps24),
                value ("fps25", MidiMessage::fps25),
                value ("fps30drop", MidiMessage::fps30drop),
                value ("fps30", MidiMessage::fps30)
            ]
            .def (constructor<>())
            .def (constructor<const MidiMessage&>())
            .def (constructor<const MidiMessage&, double>())
            .def (constructor<int, int, int, double>())
            .def (constructor<int, int, double>())
            .def (constructor<int, double>())
            .def ("__init", &fromData)
            .def ("__init", &fromStream)
            .scope
            [
                def ("getControllerName", &MidiMessage::getControllerName),
                def ("getRhythmInstrumentName", &MidiMessage::getRhythmInstrumentName),
                def ("getGMInstrumentBankName", &MidiMessage::getGMInstrumentBankName),
                def ("getGMInstrumentName", &MidiMessage::getGMInstrumentName),
                def ("getMidiNoteInHertz", &getMidiNoteInHertz),
                def ("getMidiNoteName", &getMidiNoteName),
                def ("getMessageLengthFromFirstByte", bindable (&MidiMessage::getMessageLengthFromFirstByte)),
                def ("readVariableLengthVal", readVariableLengthVal),
                def ("createSysExMessage", &createSysExMessage),
                def ("masterVolume", &masterVolume),
                def ("midiClock", bindable (&MidiMessage::midiClock)),
                def ("midiStop", bindable (&MidiMessage::midiStop)),
                def ("midiContinue", bindable (&MidiMessage::midiContinue)),
                def ("midiStart", bindable (&MidiMessage::midiStart)),
                def ("midiChannelMetaEvent", &midiChannelMetaEvent),
                def ("timeSignatureMetaEvent", &timeSignatureMetaEvent),
                def ("tempoMetaEvent", bindable (&MidiMessage::tempoMetaEvent)),
                def ("endOfTrack", bindable (&MidiMessage::endOfTrack)),
                def ("allControllersOff", &allControllersOff),
                def ("allSoundOff", &allSoundOff),
                def ("allNotesOff", &allNotesOff),
                def ("controllerEvent", &controllerEvent),
                def ("channelPressureChange", &channelPressureChange),
                def ("aftertouchChange", &aftertouchChange),
                def ("pitchWheel", &pitchWheel),
                def ("programChange", &programChange),
                def ("noteOff", &noteOffByte),
                def ("noteOff", &noteOffFloat),
                def ("noteOn", &noteOnByte),
                def ("noteOn", &noteOnFloat)
            ]
            .def ("getRawData", bindable (&MidiMessage::getRawData))
            .def ("getRawDataSize", bindable (&MidiMessage::getRawDataSize))
            .def ("getTimeStamp", bindable (&MidiMessage::getTimeStamp))
            .def ("setTimeStamp", bindable (&MidiMessage::setTimeStamp))
            .def ("addToTimeStamp", bindable (&MidiMessage::addToTimeStamp))
            .def ("getChannel", bindable (&MidiMessage::getChannel))
            .def ("isForChannel", &isForChannel)
            .def ("setChannel", &setChannel)
            .def ("isSysEx", bindable (&MidiMessage::isSysEx))
            .def ("getSysExData", bindable (&MidiMessage::getSysExData))
            .def ("getSysExDataSize", bindable (&MidiMessage::getSysExDataSize))
            .def ("isNoteOn", bindable (&MidiMessage::isNoteOn))
            .def ("isNoteOff", bindable (&MidiMessage::isNoteOff))
            .def ("isNoteOnOrOff", bindable (&MidiMessage::isNoteOnOrOff))
            .def ("getNoteNumber", bindable (&MidiMessage::getNoteNumber))
            .def ("setNoteNumber", bindable (&MidiMessage::setNoteNumber))
            .def ("getVelocity", bindable (&MidiMessage::getVelocity))
            .def ("getFloatVelocity", bindable (&MidiMessage::getFloatVelocity))
            .def ("setVelocity", &setVelocity)
            .def ("multiplyVelocity", &multiplyVelocity)
            .def ("isSustainPedalOn", bindable (&MidiMessage::isSustainPedalOn))
            .def ("isSustainPedalOff", bindable (&MidiMessage::isSustainPedalOff))
            .def ("isSostenutoPedalOn", bindable (&MidiMessage::isSostenutoPedalOn))
            .def ("isSostenutoPedalOff", bindable (&MidiMessage::isSostenutoPedalOff))
            .def ("isSoftPedalOn", bindable (&MidiMessage::isSoftPedalOn))
            .def ("isSoftPedalOff", bindable (&MidiMessage::isSoftPedalOff))
            .def ("isProgramChange", bindable (&MidiMessage::isProgramChange))
            .def ("getProgramChangeNumber", bindable (&MidiMessage::getProgramChangeNumber))
            .def ("isPitchWheel", bindable (&MidiMessage::isPitchWheel))
            .def ("getPitchWheelValue", bindable (&MidiMessage::getPitchWheelValue))
            .def ("isAftertouch", bindable (&MidiMessage::isAftertouch))
            .def ("getAfterTouchValue", bindable (&MidiMessage::getAfterTouchValue))
            .def ("isChannelPressure", bindable (&MidiMessage::isChannelPressure))
            .def ("getChannelPressureValue", bindable (&MidiMessage::getChannelPressureValue))
            .def ("isController", bindable (&MidiMessage::isController))
            .def ("getControllerNumber", bindable (&MidiMessage::getControllerNumber))
            .def ("getControllerValue", bindable (&MidiMessage::getControllerValue))
            .def ("isControllerOfType", bindable (&MidiMessage::isControllerOfType))
            .def ("isAllNotesOff", bindable (&MidiMessage::isAllNotesOff))
            .def ("isAllSoundOff", bindable (&MidiMessage::isAllSoundOff))
            .def ("isMetaEvent", bindable (&MidiMessage::isMetaEvent))
            .def ("getMetaEventType", bindable (&MidiMessage::getMetaEventType))
            .def ("getMetaEventData", bindable (&MidiMessage::getMetaEventData))
            .def ("getMetaEventLength", bindable (&MidiMessage::getMetaEventLength))
            .def ("isTrackMetaEvent", bindable (&MidiMessage::isTrackMetaEvent))
            .def ("isEndOfTrackMetaEvent", bindable (&MidiMessage::isEndOfTrackMetaEvent))
            .def ("isTrackNameEvent", bindable (&MidiMessage::isTrackNameEvent))
            .def ("isTextMetaEvent", bindable (&MidiMessage::isTextMetaEvent))
            .def ("getTextFromTextMetaEvent", &getTextFromTextMetaEvent)
            .def ("isTempoMetaEvent", bindable (&MidiMessage::isTempoMetaEvent))
            .def ("getTempoMetaEventTickLength", bindable (&MidiMessage::getTempoMetaEventTickLength))
            .def ("getTempoSecondsPerQuarterNote", bindable (&MidiMessage::getTempoSecondsPerQuarterNote))
            .def ("isTimeSignatureMetaEvent", bindable (&MidiMessage::isTimeSignatureMetaEvent))
            .def ("getTimeSignatureInfo", bindable (&MidiMessage::getTimeSignatureInfo))
            .def ("isKeySignatureMetaEvent", bindable (&MidiMessage::isKeySignatureMetaEvent))
            .def ("getKeySignatureNumberOfSharpsOrFlats", bindable (&MidiMessage::getKeySignatureNumberOfSharpsOrFlats))
            .def ("isMidiChannelMetaEvent", bindable (&MidiMessage::isMidiChannelMetaEvent))
            .def ("getMidiChannelMetaEventChannel", bindable (&MidiMessage::getMidiChannelMetaEventChannel))
            .def ("isActiveSense", bindable (&MidiMessage::isActiveSense))
            .def ("isMidiStart", bindable (&MidiMessage::isMidiStart))
            .def ("isMidiContinue", bindable (&MidiMessage::isMidiContinue))
            .def ("isMidiStop", bindable (&MidiMessage::isMidiStop))
            .def ("isMidiClock", bindable (&MidiMessage::isMidiClock))
            .def ("isSongPositionPointer", bindable (&MidiMessage::isSongPositionPointer))
            .def ("getSongPositionPointerMidiBeat", bindable (&MidiMessage::getSongPositionPointerMidiBeat))
    ];
}
