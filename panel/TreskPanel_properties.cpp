/*
 * Carries changed panel properties over into the parts of the panel that act on them, such as MIDI
 * channels and options, devices, script callbacks, the snapshot and the editor. The tree listener
 * is the entry point: it finds the row for the property, through lookup tables where several
 * properties are treated alike, and reads the new value from the panel. Some rows set a property
 * themselves and so come back through the listener, which ends because an unchanged value raises
 * no new call. The snapshot and the resource manager must exist before such changes arrive.
 */
#include "panel/TreskPanel.h"

#include "foundation/TreskDialogs.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"
#include "manager/TreskManager.h"
#include "midi_devices/TreskMIDIDevice.h"
#include "modulators/TreskPanelMIDIInputThread.h"
#include "modulators/TreskPanelMIDISnapshot.h"
#include "panel/TreskPanelResourceManager.h"
#include "panel_editor/TreskComponentSelection.h"
#include "panel_editor/TreskPanelEditor.h"
#include "panel_editor/TreskPanelProperties.h"

namespace
{
    // The position in this list is the channel kind given to setMidiChannel and also the index
    // into defaultChannels, so the orders must stay in step.
    const juce::Identifier* const channelProperties[] = {
        &TreskIds::panelMidiInputChannelDevice, &TreskIds::panelMidiOutputChannelDevice,
        &TreskIds::panelMidiInputChannelHost, &TreskIds::panelMidiOutputChannelHost,
        &TreskIds::panelMidiControllerChannelDevice
    };

    // The position decides the option's bit, 1 << (position + 1): the first entry is 2 and the
    // last, at position 11, is 4096. Inserting or moving an entry changes the bits of those after
    // it.
    const juce::Identifier* const midiOptionProperties[] = {
        &TreskIds::panelMidiInputFromHost, &TreskIds::panelMidiInputFromHostCompare, &TreskIds::panelMidiOutputToHost,
        &TreskIds::panelMidiThruH2H, &TreskIds::panelMidiThruH2HChannelize, &TreskIds::panelMidiThruH2D,
        &TreskIds::panelMidiThruH2DChannelize, &TreskIds::panelMidiThruD2D, &TreskIds::panelMidiThruD2DChannelize,
        &TreskIds::panelMidiThruD2H, &TreskIds::panelMidiThruD2HChannelize, &TreskIds::panelMidiRealtimeIgnore
    };

    // Order has no meaning here, but a property listed must also have a row in setMethodReference,
    // or its change would set nothing.
    const juce::Identifier* const methodProperties[] = {
        &TreskIds::luaPanelMidiReceived, &TreskIds::luaPanelMidiMultiReceived, &TreskIds::luaPanelMidiChannelChanged,
        &TreskIds::luaPanelMessageHandler, &TreskIds::luaPanelSaved, &TreskIds::luaPanelLoaded,
        &TreskIds::luaPanelGlobalChanged, &TreskIds::luaPanelBeforeLoad, &TreskIds::luaPanelProgramChanged,
        &TreskIds::luaPanelResourcesLoaded, &TreskIds::luaPanelModulatorValueChanged, &TreskIds::luaPanelSaveState,
        &TreskIds::luaPanelRestoreState, &TreskIds::luaPanelMidiSnapshotPost, &TreskIds::luaPanelMidiSnapshotPre
    };

    // Compares the identifiers themselves, not their addresses, and gives the position of the
    // first match or -1. The array length is deduced, so a list can grow without a count to
    // update.
    template <size_t n>
    int indexIn (const juce::Identifier* const (&list)[n], const juce::Identifier& property)
    {
        for (size_t i = 0; i < n; ++i)
            if (*list[i] == property)
                return (int) i;

        return -1;
    }

    /** The channel of each kind when its property holds no channel (0 is all). */
    constexpr int defaultChannels[] = { 1, 1, 0, 1, 1 };

    /** Delays beyond this many milliseconds read as the default. */
    constexpr double maxDelay = 1.0e9;

    // An empty name and the text "-- None" both mean that the device is to be released, not looked
    // up.
    bool namesNoDevice (const juce::String& name)
    {
        return name.isEmpty() || name == "-- None";
    }
}

// Modulator trees are turned away first, so a modulator's property that shares a name with a panel
// property, such as its name, does not reach the rows below.
void TreskPanel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree.hasType (TreskIds::modulator))
        return;

    // Read only by the rows that use it: most changes below the panel tree
    // (its widgets' properties) match no row.
    const auto value = [this, &property]() -> const juce::var& { return getProperty (property); };

    if (property == TreskIds::panelMidiInputDevice || property == TreskIds::panelMidiControllerDevice
        || property == TreskIds::panelMidiOutputDevice)
    {
        midiDeviceChanged (property);
    }
    else if (const int kind = indexIn (channelProperties, property); kind >= 0)
    {
        // The fallback depends on the kind: at index 2, the host input, it is 0 for all channels,
        // elsewhere it is channel 1.
        setMidiChannel (kind, TreskNumbers::toInt (value(), defaultChannels[kind]));
    }
    else if (const int option = indexIn (midiOptionProperties, property); option >= 0)
    {
        // For example panelMidiThruH2H is at position 3 and switches bit 1 << 4, which is 16.
        setMidiOption (1 << (option + 1), (bool) value());
    }
    else if (property == TreskIds::panelMidiPauseOut)
    {
        midiPauseOut.store ((bool) value());
    }
    else if (property == TreskIds::panelMidiPauseIn)
    {
        midiPauseIn.store ((bool) value());
    }
    else if (property == TreskIds::panelMidiGlobalDelay)
    {
        globalMidiDelay.store (TreskNumbers::toDouble (value(), 0.0, 0.0, maxDelay));
    }
    else if (property == TreskIds::name)
    {
        if (auto* ed = editor.get())
            ed->setProperty (TreskIds::name, value(), false);
    }
    else if (property == TreskIds::panelVersionMajor || property == TreskIds::panelVersionMinor)
    {
        // Comes back here once with an integer.
        if (value().isDouble())
            panelTree.setProperty (property, getVersionNumber (property), nullptr);
    }
    else if (property == TreskIds::panelCertificateMacSelectId)
    {
        // The property works like a push button. A restored panel that has it set must not open
        // the choice of an identity.
        if (getRestoreState())
            return;

        if ((bool) value())
        {
            const auto identity = selectMacSigningIdentity();
            if (identity.isNotEmpty())
                setProperty (TreskIds::panelCertificateMacId, identity, true);
        }

        // Released again, so that the next press is a change and is reported. This comes back here
        // once with false, and setting false over false then raises no further call.
        setProperty (TreskIds::panelCertificateMacSelectId, false, true);
    }
    else if (property == TreskIds::panelCertificateMacId || property == TreskIds::panelPropertyDisplayIDs)
    {
        if (auto* ed = editor.get())
        {
            ed->getPanelProperties().refreshAll();
            ed->getSelection().sendChangeMessage();
        }
    }
    else if (indexIn (methodProperties, property) >= 0)
    {
        setMethodReference (property);
    }
    else if (property == TreskIds::panelGlobalVariables)
    {
        // Only the panel tree's own text is installed. While the panel writes the text itself the
        // flag is up, as the globals would otherwise be installed again from their own output.
        if (tree == panelTree && ! writingGlobalsText)
            installGlobalVariables (value().toString());
    }
    else if (property == TreskIds::panelMidiSnapshotDelay)
    {
        // Falls back to 10 milliseconds. The upper limit of 1.0e9 fits in an int, so the cast
        // loses nothing.
        snapshot->setDelay (TreskNumbers::toInt (value(), 10, 0, (int) maxDelay));
    }
    else if (property == TreskIds::panelMidiProgram || property == TreskIds::panelMidiBankLsb
             || property == TreskIds::panelMidiBankMsb)
    {
        // A change of any one of the three sends both bank messages and the program change, since
        // a receiver needs the bank and program together.
        sendProgramChange();
    }
    else if (property == TreskIds::panelUID)
    {
        resourceManager->updateResourceDirectory();
    }
}

// Opens or releases the device named by the property. The output is looked up in the device
// manager and handed to the panel, while inputs are opened by their own input thread. Releasing a
// device gives no notice, and neither does opening the controller device.
void TreskPanel::midiDeviceChanged (const juce::Identifier& property)
{
    const auto name = getProperty (property).toString();
    bool open = false;

    if (property == TreskIds::panelMidiOutputDevice)
    {
        if (namesNoDevice (name))
        {
            setMidiOutputDevice (nullptr);
            return;
        }

        auto* device = owner.getMidiDeviceManager().getDeviceByName (name, outputDevice, true);
        setMidiOutputDevice (device);
        // An unknown name and a device that is not open both count as a failure in the notice
        // below.
        open = device != nullptr && device->getState();
    }
    else
    {
        // True picks the thread of the controller device, false that of the ordinary input.
        auto& thread = getInputThread (property == TreskIds::panelMidiControllerDevice);

        if (namesNoDevice (name))
        {
            thread.closeInputDevice();
            return;
        }

        open = thread.openInputDevice (name);

        if (property == TreskIds::panelMidiControllerDevice)
            return;
    }

    if (open)
        notify ("Open OK: [" + name + "]", 0);
    else
        notify ("Open FAILED: [" + name + "]", 1);
}

// Looks up the method the property names and puts it in the matching callback reference. Without a
// Lua manager the reference becomes null, and the places that call it test for that.
void TreskPanel::setMethodReference (const juce::Identifier& property)
{
    const auto name = getProperty (property).toString();

    // An empty text leaves the method in place.
    if (name.isEmpty())
        return;

    TreskLuaMethod* method = luaManager != nullptr ? luaManager->getMethodManager().getMethod (name) : nullptr;

    // Built on each call because it holds the addresses of this panel's own members. The last two
    // rows point into the snapshot object, which runs those methods itself.
    const std::pair<const juce::Identifier*, juce::WeakReference<TreskLuaMethod>*> references[] = {
        { &TreskIds::luaPanelMidiReceived, &luaPanelMidiReceivedCbk },
        { &TreskIds::luaPanelMidiMultiReceived, &luaPanelMidiMultiReceivedCbk },
        { &TreskIds::luaPanelMidiChannelChanged, &luaPanelMidiChannelChangedCbk },
        { &TreskIds::luaPanelMessageHandler, &luaPanelMessageHandlerCbk },
        { &TreskIds::luaPanelSaved, &luaPanelSavedCbk },
        { &TreskIds::luaPanelLoaded, &luaPanelLoadedCbk },
        { &TreskIds::luaPanelGlobalChanged, &luaPanelGlobalChangedCbk },
        { &TreskIds::luaPanelBeforeLoad, &luaPanelBeforeLoadCbk },
        { &TreskIds::luaPanelProgramChanged, &luaPanelProgramChangedCbk },
        { &TreskIds::luaPanelResourcesLoaded, &luaPanelResourcesLoadedCbk },
        { &TreskIds::luaPanelModulatorValueChanged, &luaPanelModulatorValueChangedCbk },
        { &TreskIds::luaPanelSaveState, &luaPanelSaveStateCbk },
        { &TreskIds::luaPanelRestoreState, &luaPanelRestoreStateCbk },
        { &TreskIds::luaPanelMidiSnapshotPost, &snapshot->snapshotPostMethod },
        { &TreskIds::luaPanelMidiSnapshotPre, &snapshot->snapshotPreMethod },
    };

    for (auto& [id, reference] : references)
        if (*id == property)
            *reference = method;
}

//==============================================================================
juce::String TreskPanel::selectMacSigningIdentity()
{
    // The query tool and its identities exist only on the system the
    // identities are made for; say so rather than pretend nothing was chosen.
    TreskDialogs::get().showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error",
                                             "Code-signing identities are not available on this system.");
    // The listener stores an identity only when it is not empty, so this leaves the one already
    // set unchanged.
    return {};
}

// Takes the quoted name out of each line of the query tool's output. A line such as 1) AB12
// "Example Name" gives Example Name; the summary line and lines without a quote after a space are
// dropped.
juce::StringArray TreskPanel::parseSigningIdentities (const juce::String& output)
{
    juce::StringArray identities;

    for (auto& line : juce::StringArray::fromLines (output))
    {
        if (! line.contains (" \"") || line.contains (" valid identities found"))
            continue;

        const int first = line.indexOfChar ('"');
        // Searching from the end keeps quotes inside the name. With a single quote in the line
        // both positions are equal, and the test below drops it.
        const int last = line.lastIndexOfChar ('"');
        const auto identity = line.substring (first + 1, last);

        if (last > first && identity.isNotEmpty())
            identities.add (identity);
    }

    return identities;
}
