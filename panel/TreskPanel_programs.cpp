/*
 * Captures the modulators' values as a program tree, plays such a tree back into the panel, keeps
 * the scripts' custom data for saving and sends the MIDI program change. A program is matched to
 * modulators by name, not by position. While one is applied the panel stays in the program state,
 * and the snapshot and the script callback come after the last value is set. The last custom data
 * seen is remembered, so a save can still write some when the script cannot run.
 */
#include "panel/TreskPanel.h"

#include "foundation/TreskIds.h"
#include "foundation/TreskLog.h"
#include "foundation/TreskNumbers.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethod.h"
#include "lua/TreskLuaMethodManager.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"
#include "modulators/TreskPanelMIDISnapshot.h"
#include "widgets/TreskComponent.h"

namespace
{
    // The reference is weak, so a method deleted meanwhile reads as null and must be tested before
    // isValid is asked.
    bool isCallable (const juce::WeakReference<TreskLuaMethod>& method)
    {
        return method.get() != nullptr && method->isValid();
    }
}

juce::ValueTree TreskPanel::getProgram()
{
    juce::ValueTree program (TreskIds::panelState);
    program.setProperty (TreskIds::panelVersionMajor, getProperty (TreskIds::panelVersionMajor), nullptr);
    program.setProperty (TreskIds::panelVersionMinor, getProperty (TreskIds::panelVersionMinor), nullptr);
    program.setProperty (TreskIds::time, juce::Time::currentTimeMillis(), nullptr);

    for (int i = 0; i < getNumModulators(); ++i)
    {
        auto* modulator = getModulatorByIndex (i);

        // A static modulator gets no child here, so applying this program later leaves it alone.
        if (modulator->isStatic())
            continue;

        juce::ValueTree child (TreskIds::value);
        child.setProperty (TreskIds::name, modulator->getName(), nullptr);
        // The last stored value, without the modulator's lock: a host's save
        // may come while a script on the value's road waits in the debugger.
        child.setProperty (TreskIds::value, modulator->getProcessor().getValueSnapshot(), nullptr);
        program.appendChild (child, nullptr);
    }

    return program;
}

// Takes a program tree itself or a parent that holds one. With neither, the program state is just
// raised and lowered again, and no callback runs.
void TreskPanel::setProgram (const juce::ValueTree& tree)
{
    const auto program = tree.hasType (TreskIds::panelState) ? tree : tree.getChildWithName (TreskIds::panelState);

    setProgramState (true);

    if (program.isValid())
    {
        // The children there at the start, by index: what a script appends
        // meanwhile is not part of this program, as with a copy of the tree.
        const int numChildren = program.getNumChildren();

        // Both bounds count, since a script may change the tree during the loop. With 5 children
        // at the start, 2 appended ones are not reached, and after 2 removals the loop ends at
        // index 3.
        for (int i = 0; i < numChildren && i < program.getNumChildren(); ++i)
        {
            const auto child = program.getChild (i);

            if (child.hasType (TreskIds::value))
            {
                auto* modulator = getModulatorByName (child.getProperty (TreskIds::name).toString());

                if (modulator == nullptr)
                    continue;

                const auto value = TreskNumbers::toDouble (child.getProperty (TreskIds::value), 0.0,
                                                           -TreskNumbers::maxValue, TreskNumbers::maxValue);
                auto& processor = modulator->getProcessor();

                // Restoring would hold back the MIDI a program must send, so
                // the modulator is marked only while its widget is set.
                processor.setValueGeneric ({ value, changedByProgram }, true, false);

                if (auto* component = modulator->getComponent())
                {
                    modulator->setRestoreState (true);
                    component->setComponentValue (value, false);
                    modulator->setRestoreState (false);
                }

                // A pending update is delivered while the program state still holds, not later
                // when it has been cleared.
                processor.handleUpdateNowIfNeeded();
            }
            else if (child.hasType (TreskIds::panelCustomData))
            {
                // Copied before the script gets the child, so that its edits do not reach the
                // remembered data. The copy is kept even when no restore script can be called.
                lastCustomData = child.createCopy();

                if (isCallable (luaPanelRestoreStateCbk) && luaManager != nullptr)
                    luaManager->getMethodManager().call (luaPanelRestoreStateCbk.get(), child);
            }
        }

        if ((bool) getProperty (TreskIds::panelMidiSnapshotAfterProgramChange))
            triggerSnapshot();

        if (isCallable (luaPanelProgramChangedCbk) && luaManager != nullptr)
            luaManager->getMethodManager().call (luaPanelProgramChangedCbk.get());
    }

    setProgramState (false);
}

// Takes over just the properties whose names begin with panelMidi; the children and other
// properties of the state are ignored.
void TreskPanel::upgradePanelState (const juce::ValueTree& state)
{
    if (! state.hasType (TreskIds::panelState))
        return;

    for (int i = 0; i < state.getNumProperties(); ++i)
    {
        const auto name = state.getPropertyName (i);

        if (name.toString().startsWith ("panelMidi"))
            setProperty (name, state.getProperty (name), true);
    }
}

juce::ValueTree TreskPanel::getCustomData()
{
    juce::ValueTree data (TreskIds::panelCustomData);

    if (isCallable (luaPanelSaveStateCbk) && luaManager != nullptr)
    {
        auto& methods = luaManager->getMethodManager();

        if (! methods.canCallNow())
        {
            TreskLog::log ("TreskPanel::getCustomData the save-state script cannot run now (it waits in the "
                           "debugger or a modal box), the last custom data is saved",
                           TreskLog::Warn);

            // What a program or the save script last delivered goes first, then the child in the
            // panel tree, then an empty tree. A copy is returned because a ValueTree can have one
            // parent only, and the caller appends the result.
            const auto last = lastCustomData.isValid() ? lastCustomData
                                                       : panelTree.getChildWithName (TreskIds::panelCustomData);
            return last.isValid() ? last.createCopy() : data;
        }

        methods.call (luaPanelSaveStateCbk.get(), data);
        lastCustomData = data.createCopy();
    }

    return data;
}

// Removing the old child first keeps a single custom-data child in the tree. Neither step goes
// through an undo manager.
void TreskPanel::restoreCustomData()
{
    auto previous = panelTree.getChildWithName (TreskIds::panelCustomData);

    if (previous.isValid())
        panelTree.removeChild (previous, nullptr);

    panelTree.appendChild (getCustomData(), nullptr);
}

void TreskPanel::sendProgramChange()
{
    // While a panel is restored its program and bank properties change one by one, and none of
    // these changes may send MIDI.
    if (getRestoreState())
        return;

    const auto number = [this] (const juce::Identifier& id) { return TreskNumbers::toInt (getProperty (id), 0); };
    // The property counts channels from 1, the status byte from 0: 10 becomes 9 and 16 becomes 15.
    // The value 0 would give -1 and is raised to 0, the first channel.
    const int channel = juce::jlimit (0, 15, TreskNumbers::toInt (getProperty (TreskIds::panelMidiOutputChannelDevice), 1, 0) - 1);
    const int program = number (TreskIds::panelMidiProgram);
    const int bankLsb = number (TreskIds::panelMidiBankLsb);
    const int bankMsb = number (TreskIds::panelMidiBankMsb);

    // Bank select, controllers 0 and 32, must precede the program change, as a receiver applies
    // the bank when that arrives. Channel 10 gives the status bytes 0xB9 and 0xC9. The mask keeps
    // data bytes to 7 bits, so 200 is sent as 72.
    const juce::MidiMessage messages[] = {
        juce::MidiMessage ((0xB0 + channel), 0, bankMsb & 0x7f, 0.0),
        juce::MidiMessage ((0xB0 + channel), 32, bankLsb & 0x7f, 0.0),
        juce::MidiMessage ((0xC0 + channel), program & 0x7f, 0.0),
    };

    for (auto& message : messages)
        sendMidi (message, 0.0);

    // The script gets the numbers as stored, without the 7-bit mask, and the low bank byte before
    // the high one.
    if (isCallable (luaPanelProgramChangedCbk) && luaManager != nullptr)
        luaManager->getMethodManager().call (luaPanelProgramChangedCbk.get(), program, bankLsb, bankMsb);
}

void TreskPanel::triggerSnapshot()
{
    snapshot->trigger();
}
