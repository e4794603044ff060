// The modulator as scripts see it: its value setters, range getters,
// widget, messages and names.

#include "modulators/TreskModulator.h"

#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaArguments.h"
#include "midi_devices/TreskMIDIDeviceManager.h"
#include "modulators/TreskModulatorProcessor.h"
#include "widgets/TreskComponent.h"

#include <cmath>

namespace { namespace scriptedModulator
{
    using Processor = TreskModulatorProcessor;

    /** A script's number as the int value it stands for: truncated, clamped
        to the int range, NaN 0. */
    int valueArgument (double value) noexcept { return TreskLuaArgs::toInt (value); }

    // The floor comes before truncate because truncate cuts toward zero: -2.5 becomes -3 here,
    // where truncate alone would give -2. Results outside the int range are clamped, and NaN
    // becomes 0.
    int roundedDown (double value) noexcept { return Processor::truncate (std::floor (value)); }
    // The counterpart toward the larger number: 2.1 becomes 3 and -2.5 becomes -2.
    int roundedUp (double value) noexcept   { return Processor::truncate (std::ceil (value)); }
    // Halves go away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
    int rounded (double value) noexcept     { return Processor::truncate (std::round (value)); }

    // The one road by which the setters below reach the processor. It takes an int, so a script's
    // fraction is gone before setValueGeneric compares the value with the current one.
    void setValueAs (TreskModulator& m, int value, int source, bool force, bool mute)
    {
        m.getProcessor().setValueGeneric ({ (double) value, source }, force, mute);
    }

    //==========================================================================
    void setValue (TreskModulator& m, double value, bool force)
    {
        // With the modulator at 63 and force false, 63.9 is cut to 63, counts as equal and changes
        // nothing.
        setValueAs (m, valueArgument (value), changedByLua, force, false);
    }

    // Scripts reach this as the longer form of setValue and as setValueNonMapped: the number is
    // taken as the value itself and is not looked up in the value map.
    void setValueMuted (TreskModulator& m, double value, bool force, bool mute)
    {
        setValueAs (m, valueArgument (value), changedByLua, force, mute);
    }

    /** The position of the map entry whose number is the value; -1 when none. */
    int mappedPosition (TreskModulator& m, double mappedValue)
    {
        auto& processor = m.getProcessor();
        // Another thread may rebuild the map during the lookup, hence the lock. It ends with this
        // function, so setValueAs runs without it; a script method may run there, and the
        // script-method lock has to be taken before this one.
        const juce::ScopedReadLock sl (processor.getLock());
        return processor.getValueMap().getIndexForValue (valueArgument (mappedValue));
    }

    // Turns a map number into its position and stores the position: when the entry with number 40
    // is at position 2, passing 40 stores 2. A number that no entry has goes on as -1.
    void setValueMappedMuted (TreskModulator& m, double mappedValue, bool force, bool mute)
    {
        setValueAs (m, mappedPosition (m, mappedValue), changedByLua, force, mute);
    }

    void setValueMapped (TreskModulator& m, double mappedValue, bool force)
    {
        setValueMappedMuted (m, mappedValue, force, false);
    }

    // Always forces, so a value equal to the current one is sent and published again, though it
    // then keeps the source stored before. The first flag is accepted but has no effect. The
    // second is the inverse of mute: sendMidi false stores the value without sending it.
    void setModulatorValue (TreskModulator& m, double value, bool, bool sendMidi, bool asProgram)
    {
        setValueAs (m, valueArgument (value), asProgram ? changedByProgram : changedByLua, true, ! sendMidi);
    }

    //==========================================================================
    double getValue (const TreskModulator& m)        { return m.getModulatorValue(); }
    // Rounds to the nearest whole number, unlike the non-mapped variant below, which goes down: a
    // value of 2.7 gives 3 here, while 2.7 gives 2 there.
    int getValueInt (const TreskModulator& m)        { return rounded (m.getModulatorValue()); }
    int getValueNonMappedInt (const TreskModulator& m) { return roundedDown (m.getValueNonMapped()); }

    double getValueMapped (TreskModulator& m)        { return m.getProcessor().getValueMapped(); }
    int getValueMappedInt (TreskModulator& m)        { return roundedDown (getValueMapped (m)); }

    double getMin (const TreskModulator& m)          { return m.getMinModulatorValue(); }
    double getMax (const TreskModulator& m)          { return m.getMaxModulatorValue(); }
    int getMinInt (const TreskModulator& m)          { return roundedDown (m.getMinModulatorValue()); }
    // Two roundings of the same maximum, each bound to its own script name: 126.5 gives 127 for
    // getMaxModulatorValueInt and 126 for getMaxNonMappedInt.
    int getMaxIntUp (const TreskModulator& m)        { return roundedUp (m.getMaxModulatorValue()); }
    int getMaxIntDown (const TreskModulator& m)      { return roundedDown (m.getMaxModulatorValue()); }

    /** The first or last number of the value map's sorted list; 0 when empty. */
    int mappedEnd (TreskModulator& m, bool last)
    {
        auto& processor = m.getProcessor();
        // Held until the return, because numbers is a reference into the map and a rebuild on
        // another thread would change the list while it is read.
        const juce::ScopedReadLock sl (processor.getLock());
        const auto& numbers = processor.getValueMap().getNumericValues();

        if (numbers.isEmpty())
            return 0;

        return last ? numbers.getLast() : numbers.getFirst();
    }

    // The double and the int forms give the same number, since mappedEnd already returns an int.
    double getMinMapped (TreskModulator& m)          { return mappedEnd (m, false); }
    double getMaxMapped (TreskModulator& m)          { return mappedEnd (m, true); }
    int getMinMappedInt (TreskModulator& m)          { return mappedEnd (m, false); }
    int getMaxMappedInt (TreskModulator& m)          { return mappedEnd (m, true); }

    //==========================================================================
    TreskMidiMessage* getMidiMessageOf (TreskModulator& m, double source)
    {
        return m.getMidiMessage (TreskLuaArgs::toInt (source));
    }

    // The form without an argument; scripts that pass a source number get getMidiMessageOf under
    // the same name.
    TreskMidiMessage* getMainMidiMessage (TreskModulator& m)
    {
        return m.getMidiMessage (outputDevice);
    }

    const juce::String getName (const TreskModulator& m) { return m.getName(); }
}}

// Defers a write to the message thread and returns before it has run, so true does not mean that
// the write took place.
bool TreskModulator::postWrite (std::function<void (TreskLuaObject&)> write)
{
    // The message holds selfReference instead of this, because the modulator may be deleted before
    // the message is delivered. The function is moved in, so it lives as long as the message does.
    juce::MessageManager::callAsync ([modulator = selfReference, write = std::move (write)]
    {
        // Looked up on the message thread when the message runs; if the modulator is gone, the
        // write is dropped.
        if (auto* m = modulator.get())
            write (*m);
    });
    return true;
}

// Binds the helpers above to their script names. Several names share one helper, and names bound
// twice, such as setValue and getMidiMessage, are told apart by their arguments. luabind needs the
// base class TreskLuaObject registered before this runs.
void TreskModulator::wrapForLua (lua_State* L)
{
    using namespace luabind;

    // Without a module name the class goes into Lua's global table, and the change sources become
    // constants of the class, as in TreskModulator.changedByHost.
    module (L)
    [
        class_<TreskModulator, TreskLuaObject> ("TreskModulator")
            .enum_ ("TreskModulatorValueChangeSource")
            [
                value ("initialValue", initialValue),
                value ("changedByHost", changedByHost),
                value ("changedByMidiIn", changedByMidiIn),
                value ("changedByMidiController", changedByMidiController),
                value ("changedByGUI", changedByGUI),
                value ("changedByLua", changedByLua),
                value ("changedByProgram", changedByProgram),
                value ("changedByLink", changedByLink),
                value ("changeByUnknown", changeByUnknown)
            ]
            .def ("getValue", &scriptedModulator::getValue)
            .def ("getValueInt", &scriptedModulator::getValueInt)
            .def ("setValue", &scriptedModulator::setValue)
            .def ("setValue", &scriptedModulator::setValueMuted)
            .def ("setValueMapped", &scriptedModulator::setValueMappedMuted)
            .def ("setValueMapped", &scriptedModulator::setValueMapped)
            .def ("setValueNonMapped", &scriptedModulator::setValueMuted)
            .def ("getVstIndex", &TreskModulator::getVstIndex)
            .def ("getValueMapped", &scriptedModulator::getValueMapped)
            .def ("getValueNonMapped", &scriptedModulator::getValue)
            .def ("getModulatorValue", &scriptedModulator::getValue)
            .def ("getMaxModulatorValue", &scriptedModulator::getMax)
            .def ("getMinModulatorValue", &scriptedModulator::getMin)
            .def ("getMaxMapped", &scriptedModulator::getMaxMapped)
            .def ("getMaxNonMapped", &scriptedModulator::getMax)
            .def ("getMinMapped", &scriptedModulator::getMinMapped)
            .def ("getMinNonMapped", &scriptedModulator::getMin)
            .def ("getValueMappedInt", &scriptedModulator::getValueMappedInt)
            .def ("getValueNonMappedInt", &scriptedModulator::getValueNonMappedInt)
            .def ("getModulatorValueInt", &scriptedModulator::getValueInt)
            .def ("getMaxModulatorValueInt", &scriptedModulator::getMaxIntUp)
            .def ("getMinModulatorValueInt", &scriptedModulator::getMinInt)
            .def ("getMaxMappedInt", &scriptedModulator::getMaxMappedInt)
            .def ("getMaxNonMappedInt", &scriptedModulator::getMaxIntDown)
            .def ("getMinMappedInt", &scriptedModulator::getMinMappedInt)
            .def ("getMinNonMappedInt", &scriptedModulator::getMinInt)
            .def ("getComponent", &TreskModulator::getComponent)
            .def ("getRestoreState", &TreskModulator::getRestoreState)
            .def ("isRestoring", &TreskModulator::getRestoreState)
            .def ("setRestoreState", &TreskModulator::setRestoreState)
            .def ("getMidiMessage", &scriptedModulator::getMainMidiMessage)
            .def ("getMidiMessage", &scriptedModulator::getMidiMessageOf)
            .def ("getName", &scriptedModulator::getName)
            .def ("setModulatorValue", &scriptedModulator::setModulatorValue)
            .def ("getLuaName", &scriptedModulator::getName)
            .def ("getModulatorName", &scriptedModulator::getName)
    ];
}
