// MIDI messages as scripts see them: made from hex text, byte tables,
// framework messages and memory blocks, or handed out by modulators.

#include "modulators/TreskMidiMessage.h"

#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaArguments.h"
#include "lua_api/TreskLuaObjectWrapper.h"
#include "lua_api/TreskLuaValues.h"

#include <optional>

namespace { namespace scriptedMessage
{
    /** Runs a change under the lock of the message's owner (a modulator's
        processor), which a script takes after the script-method lock. */
    template <typename Change>
    void change (TreskMidiMessage& message, Change&& body)
    {
        // Stays empty when the message has no owner lock, so such a message is changed without
        // locking. The guard is declared at function scope, not inside the if, so that it is still
        // held while the body runs.
        std::optional<juce::ScopedWriteLock> locked;
        if (auto* lock = message.getOwnerLock())
            locked.emplace (*lock);

        body();
    }

    // The reading counterpart of change(): several readers may hold the lock together, while a
    // writer waits for them. The plain auto return type gives back a value and not a reference, so
    // the result is complete before the guard is released and stays usable afterwards.
    template <typename Read>
    auto read (TreskMidiMessage& message, Read&& body)
    {
        std::optional<juce::ScopedReadLock> locked;
        if (auto* lock = message.getOwnerLock())
            locked.emplace (*lock);

        return body();
    }

    // The setters below take a double from the script and turn it into an int here, so the
    // conversion rule for numbers that don't fit an int lives in one place.
    int intArgument (double value) noexcept { return TreskLuaArgs::toInt (value); }

    // The setters that follow share one shape: convert the script's number, then call the
    // message's own setter inside change(), so a reader going through read() never meets a
    // half-made change.
    void setChannel (TreskMidiMessage& m, double channel)
    {
        change (m, [&] { m.setChannel (intArgument (channel)); });
    }

    void setNumber (TreskMidiMessage& m, double number)
    {
        change (m, [&] { m.setNumber (intArgument (number)); });
    }

    void setValue (TreskMidiMessage& m, double value)
    {
        change (m, [&] { m.setValue (intArgument (value)); });
    }

    void setType (TreskMidiMessage& m, double type)
    {
        change (m, [&] { m.setMidiMessageType (intArgument (type)); });
    }

    /** The message's own handler changes the parts under its owner's lock;
        the other listeners of the tree run without it. */
    void setProperty (TreskMidiMessage& m, const juce::Identifier& name, const juce::var& value, bool undoable)
    {
        // Checked before the tree is touched. There is no change() around the next call because
        // its write lock would then also be held while the tree's other listeners run.
        TreskLuaArgs::storable (value, "TreskMidiMessage:setProperty");
        m.setProperty (name, value, undoable);
    }

    int getChannel (TreskMidiMessage& m) { return read (m, [&] { return m.getChannel(); }); }
    int getNumber (TreskMidiMessage& m)  { return read (m, [&] { return m.getNumber(); }); }
    int getValue (TreskMidiMessage& m)   { return read (m, [&] { return m.getValue(); }); }
    int getSize (TreskMidiMessage& m)    { return read (m, [&] { return m.getSize(); }); }
    int getType (TreskMidiMessage& m)    { return read (m, [&] { return m.getMidiMessageType(); }); }

    // The bytes are copied under the read lock. The conversion for the script runs after read()
    // has returned, so the lock isn't held while the script's object is made.
    LMemoryBlock getData (TreskMidiMessage& m)
    {
        return TreskLuaValues::forLua (read (m, [&] { return m.getData(); }));
    }

    const juce::String toString (TreskMidiMessage& m)
    {
        return read (m, [&] { return m.toString(); });
    }

    // Returns the var by value: the script keeps its own copy, whatever happens to the message's
    // property once the lock is gone.
    juce::var getProperty (TreskMidiMessage& m, const juce::Identifier& name)
    {
        return read (m, [&] { return m.getProperty (name); });
    }
}}

// Registers the class with a script state. Most entries point to the free functions above, which
// luabind calls with the message as first argument, and this is how a script call comes to take
// the owner's lock. getInitializationResult is bound straight to the member and takes no lock
// here. getLuaData, getMidiMessageType and setMidiMessageType are second names for getData,
// getType and setType, so a change to one of those functions shows under both names.
void TreskMidiMessage::wrapForLua (lua_State* L)
{
    using namespace luabind;
    TreskLuaArgs::installErrorHandler();

    // The constructors differ in argument type alone, and luabind picks one by what the script
    // passes. A new overload must stay distinguishable from these, above all from the one taking a
    // plain luabind object.
    module (L)
    [
        class_<TreskMidiMessage> ("TreskMidiMessage")
            .def (constructor<const juce::String&>())
            .def (constructor<const TreskLuaObjectWrapper&>())
            .def (constructor<const juce::MidiMessage&>())
            .def (constructor<const juce::MemoryBlock&>())
            .def (constructor<const luabind::object&>())
            .enum_ ("TreskMidiMessageType")
            [
                value ("CC", CC),
                value ("Aftertouch", Aftertouch),
                value ("ChannelPressure", ChannelPressure),
                value ("NoteOn", NoteOn),
                value ("NoteOff", NoteOff),
                value ("SysEx", SysEx),
                value ("Multi", Multi),
                value ("ProgramChange", ProgramChange),
                value ("PitchWheel", PitchWheel),
                value ("None", None),
                value ("MidiClock", MidiClock),
                value ("MidiClockContinue", MidiClockContinue),
                value ("MidiClockStop", MidiClockStop),
                value ("MidiClockStart", MidiClockStart)
            ]
            .def ("setChannel", &scriptedMessage::setChannel)
            .def ("getChannel", &scriptedMessage::getChannel)
            .def ("setNumber", &scriptedMessage::setNumber)
            .def ("getNumber", &scriptedMessage::getNumber)
            .def ("setValue", &scriptedMessage::setValue)
            .def ("getValue", &scriptedMessage::getValue)
            .def ("getSize", &scriptedMessage::getSize)
            .def ("getData", &scriptedMessage::getData)
            .def ("getLuaData", &scriptedMessage::getData)
            .def ("getType", &scriptedMessage::getType)
            .def ("setType", &scriptedMessage::setType)
            .def ("getMidiMessageType", &scriptedMessage::getType)
            .def ("setMidiMessageType", &scriptedMessage::setType)
            .def ("toString", &scriptedMessage::toString)
            .def ("getInitializationResult", &TreskMidiMessage::getInitializationResult)
            .def ("getProperty", &scriptedMessage::getProperty)
            .def ("setProperty", &scriptedMessage::setProperty)
    ];
}
