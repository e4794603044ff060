/*
 * Builds the editor's menu bar and acts on the items that are not commands: recent files, MIDI
 * devices and MIDI channels. Each request puts the menu together anew from the settings, the
 * active panel's properties and the device manager, so names and ticks show the state at that
 * moment. Items that are not commands carry a base number plus an offset; menuItemSelected sorts
 * them by range, and the open and select methods turn the offset back into a file, device or
 * channel. Building and selecting must therefore agree on bases and offsets. Without an active
 * panel the device and channel submenus are disabled and the select methods do nothing.
 */
#include "app/TreskEditor.h"

#include "foundation/TreskHostEnvironment.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "manager/TreskManager.h"
#include "midi_devices/TreskMIDIDeviceManager.h"
#include "panel/TreskPanel.h"

namespace
{
    // The device manager receives these numbers as its kind argument, so they cannot be renumbered
    // here alone.
    enum DeviceKind { outputKind = 0, inputKind = 1, controllerKind = 2 };
    // Each value is an index into the table in channelMenu, so a new or moved entry has to change
    // in both places. The two host kinds have no matching DeviceKind.
    enum ChannelKind { outputChannel = 0, inputChannel = 1, controllerChannel = 2, hostInputChannel = 3, hostOutputChannel = 4 };

    // Splits the setting at semicolons, except inside single or double quotes. Positions in the
    // result matter: getRecentFilesMenu numbers its items by them and openRecentFile looks them up
    // again. An empty setting gives an empty list.
    juce::StringArray recentFiles (const juce::ValueTree& settings)
    {
        juce::StringArray entries;
        entries.addTokens (settings.getProperty (TreskIds::treskRecenetOpenedPanelFiles).toString(), ";", "\"'");
        return entries;
    }

    // A kind that is neither input nor controller is treated as output, here and in deviceBase, so
    // property and base stay paired.
    const juce::Identifier& deviceProperty (int kind)
    {
        return kind == inputKind        ? TreskIds::panelMidiInputDevice
             : kind == controllerKind   ? TreskIds::panelMidiControllerDevice
                                        : TreskIds::panelMidiOutputDevice;
    }

    // Item ids count from this base: base + 1 is "-- None" and base + 2 + i is the device at index
    // i.
    int deviceBase (int kind)
    {
        return kind == inputKind        ? TreskEditor::inputDeviceBase
             : kind == controllerKind   ? TreskEditor::controllerDeviceBase
                                        : TreskEditor::outputDeviceBase;
    }

    // The property is held by reference, so the identifier must outlive the static table in
    // channelMenu.
    struct ChannelMenu
    {
        int base;
        const juce::Identifier& property;
    };

    // By channel-menu kind.
    const ChannelMenu& channelMenu (int kind)
    {
        static const ChannelMenu menus[] = {
            { TreskEditor::outputChannelBase, TreskIds::panelMidiOutputChannelDevice },
            { TreskEditor::inputChannelBase, TreskIds::panelMidiInputChannelDevice },
            { TreskEditor::controllerChannelBase, TreskIds::panelMidiControllerChannelDevice },
            { TreskEditor::hostInputChannelBase, TreskIds::panelMidiInputChannelHost },
            { TreskEditor::hostOutputChannelBase, TreskIds::panelMidiOutputChannelHost },
        };
        // Clamping keeps the index within the five rows: -1 gives the output row and 7 the host
        // output row.
        return menus[juce::jlimit (0, 4, kind)];
    }
}

//==============================================================================
juce::StringArray TreskEditor::getMenuBarNames()
{
    // The order matters to menuItemSelected. It expects File at 0 and MIDI at 4 in this list, or
    // at 3 in the restricted ones, which have no Panel menu. hideProgramsMenu takes effect only in
    // a restricted instance.
    if (! isRestrictedInstance())
        return { "File", "Edit", "View", "Panel", "MIDI", "Programs", "Tools", "Help" };

    if (hideProgramsMenu)
        return { "File", "Edit", "View", "MIDI", "Tools", "Help" };

    return { "File", "Edit", "View", "MIDI", "Programs", "Tools", "Help" };
}

// Chooses the branch by name because an index is ambiguous: 3 is Panel in the full list and MIDI
// in the restricted ones. A name added to getMenuBarNames without a branch here would give an
// empty menu.
juce::PopupMenu TreskEditor::getMenuForIndex (int topLevelMenuIndex, const juce::String&)
{
    juce::PopupMenu menu;
    const auto names = getMenuBarNames();

    if (! juce::isPositiveAndBelow (topLevelMenuIndex, names.size()))
        return menu;

    auto* commands = &owner.getCommandManager();
    const auto name = names[topLevelMenuIndex];
    const bool restricted = isRestrictedInstance();
    const bool panelActive = isPanelActive();

    if (name == "File")
    {
        if (! restricted)
        {
            menu.addCommandItem (commands, 0x2002);
            menu.addSeparator();
            menu.addCommandItem (commands, 0x2001);
            const auto recent = getRecentFilesMenu();
            // The submenu stays visible but disabled while the setting lists no files.
            menu.addSubMenu ("Open recent", recent, recent.getNumItems() > 0);
            menu.addSeparator();
            menu.addCommandItem (commands, 0x3006);
            menu.addCommandItem (commands, 0x3007);
            menu.addCommandItem (commands, 0x3008);

            juce::PopupMenu exportMenu;
            for (int id : { 0x4001, 0x4002, 0x4003, 0x4004, 0x4005, 0x4006, 0x4008 })
                exportMenu.addCommandItem (commands, id);
            exportMenu.addSeparator();
            exportMenu.addCommandItem (commands, 0x4007);
            menu.addSubMenu ("Export", exportMenu);

            menu.addCommandItem (commands, 0x3015);
            menu.addSeparator();
            menu.addCommandItem (commands, 0x2000);
        }

        // PopupMenu ignores a separator added to an empty menu, so in a restricted instance the
        // File menu starts directly with the item below.
        menu.addSeparator();
        menu.addCommandItem (commands, 0xfffffe);
    }
    else if (name == "Edit")
    {
        menu.addCommandItem (commands, 0x3003);
        menu.addCommandItem (commands, 0x3004);
        menu.addCommandItem (commands, 0x3005);
        menu.addSeparator();
        menu.addCommandItem (commands, 0x3024);
        menu.addCommandItem (commands, 0x3025);

        if (! restricted)
        {
            menu.addSeparator();
            menu.addCommandItem (commands, 0x200a);
            menu.addCommandItem (commands, 0x2003);
        }
    }
    else if (name == "View")
    {
        menu.addCommandItem (commands, 0x3001);
        menu.addCommandItem (commands, 0x3002);
        menu.addSeparator();

        if (! restricted)
        {
            menu.addCommandItem (commands, 0x3019);
            menu.addCommandItem (commands, 0x3020);
        }
    }
    else if (name == "Panel")
    {
        menu.addCommandItem (commands, 0x300a);
        menu.addCommandItem (commands, 0x300b);
        menu.addCommandItem (commands, 0x3027);
        menu.addSeparator();
        menu.addCommandItem (commands, 0x3013);
        menu.addSeparator();
        menu.addCommandItem (commands, 0x3016);
        menu.addCommandItem (commands, 0x3011);
        menu.addCommandItem (commands, 0x3017);
    }
    else if (name == "MIDI")
    {
        if (! restricted)
            menu.addCommandItem (commands, 0x3010);

        menu.addCommandItem (commands, 0x200b);
        menu.addSeparator();

        // Adds a heading and its submenus. Device kind and channel kind are passed separately
        // because they select from different tables. hideMidiChannelMenu removes the channel
        // twice: the submenu here and the number in the heading, through getMidiSummaryText.
        auto addDevice = [&] (const juce::String& header, int deviceKind, int channelKind)
        {
            menu.addSectionHeader (header + getMidiSummaryText (deviceKind));
            menu.addSubMenu ("Device", getMidiDeviceMenu (deviceKind), panelActive);

            if (! hideMidiChannelMenu)
                menu.addSubMenu ("Channel", getMidiChannelMenu (channelKind), panelActive);
        };

        addDevice ("Input", inputKind, inputChannel);

        if (! hideMidiControllerMenu)
            addDevice ("Controller", controllerKind, controllerChannel);

        addDevice ("Output ", outputKind, outputChannel);
        menu.addSeparator();

        if (! hideMidiThruMenu)
        {
            juce::PopupMenu thru;
            for (int id : { 0x10100, 0x10200, 0x10400, 0x10800, 0x10040, 0x10080, 0x10010, 0x10020 })
                thru.addCommandItem (commands, id);
            menu.addSubMenu ("MIDI Thru", thru);
        }

        // The host channels are stored in properties of their own, apart from the device channels
        // above, and can be chosen only while running inside a host.
        if (! TreskHostEnvironment::get().isStandalone())
        {
            menu.addSectionHeader ("Plugin options");
            menu.addCommandItem (commands, 0x10002);
            menu.addCommandItem (commands, 0x10004);
            menu.addCommandItem (commands, 0x10008);
            menu.addSubMenu ("Input channel", getMidiChannelMenu (hostInputChannel), panelActive);
            menu.addSubMenu ("Output channel", getMidiChannelMenu (hostOutputChannel), panelActive);
        }
    }
    else if (name == "Programs")
    {
        menu.addSectionHeader ("Snapshots");
        menu.addCommandItem (commands, 0x4009);
        menu.addCommandItem (commands, 0x300c);
        menu.addCommandItem (commands, 0x6003);
        menu.addCommandItem (commands, 0x6004);
    }
    else if (name == "Tools")
    {
        menu.addCommandItem (commands, 0x2005);
        menu.addCommandItem (commands, 0x2007);
        menu.addCommandItem (commands, 0x2006);
        menu.addCommandItem (commands, 0x3018);

        if (! restricted)
            menu.addCommandItem (commands, 0x22);
    }
    else if (name == "Help")
    {
        menu.addCommandItem (commands, 0x2008);
        menu.addSeparator();
    }

    return menu;
}

// The menu index alone does not settle what was chosen: 3 and 4 can also be Panel, Programs or
// Tools, depending on the list in use. The id range decides.
void TreskEditor::menuItemSelected (int itemId, int topLevelMenuIndex)
{
    if (topLevelMenuIndex == 3 || topLevelMenuIndex == 4)
    {
        // The channel test covers one span, from the input base to the last host output channel,
        // so it relies on those two bases being the lowest and the highest of the five. Ids in
        // gaps between the blocks are dropped later by selectMidiChannel.
        if (itemId >= 0x71000 && itemId <= 0x77fff)
            selectMidiDevice (itemId);
        else if (itemId >= inputChannelBase && itemId <= hostOutputChannelBase + 16)
            selectMidiChannel (itemId);
    }
    else if (topLevelMenuIndex == 0 && itemId >= recentFileBase && itemId <= recentFileBase + 0xff)
    {
        openRecentFile (itemId);
    }
}

//==============================================================================
juce::PopupMenu TreskEditor::getRecentFilesMenu()
{
    // Files are listed as stored, without checking that they exist; openRecentFile does that for
    // the one chosen. The id holds only the position, so the third entry is recentFileBase + 2.
    juce::PopupMenu menu;
    const auto entries = recentFiles (owner.getManagerTree());

    for (int i = 0; i < entries.size(); ++i)
        menu.addItem (recentFileBase + i, entries[i], true, false);

    return menu;
}

// Returns text such as " (Synth / CH:3)" to append to a heading, or nothing without an active
// panel. "No device" stands for an empty property; a deliberate choice of none is stored, and
// shown, as "-- None".
juce::String TreskEditor::getMidiSummaryText (int kind)
{
    auto* activePanel = isPanelActive() ? getActivePanel() : nullptr;
    if (activePanel == nullptr)
        return {};

    auto device = activePanel->getProperty (deviceProperty (kind)).toString();
    if (device.isEmpty())
        device = "No device";

    auto text = " (" + device;

    if (! hideMidiChannelMenu)
    {
        // The panel numbers its channels 0 input, 1 output, 4 controller.
        const int channel = activePanel->getMidiChannel (kind == inputKind ? 0 : kind == controllerKind ? 4 : 1);
        text << " / CH:" << channel;
    }

    return text + ")";
}

juce::PopupMenu TreskEditor::getMidiDeviceMenu (int kind)
{
    juce::PopupMenu menu;
    auto* activePanel = isPanelActive() ? getActivePanel() : nullptr;
    const auto current = activePanel != nullptr ? activePanel->getProperty (deviceProperty (kind)).toString() : juce::String();
    const int base = deviceBase (kind);
    auto& devices = owner.getMidiDeviceManager();

    // Ticked only when the property holds exactly this text, which selectMidiDevice writes, so the
    // spelling must match there. An empty property ticks nothing.
    menu.addItem (base + 1, "-- None", true, current == "-- None");

    const auto names = devices.getManagedDevices (kind);
    for (int i = 0; i < names.size(); ++i)
    {
        // A port without a name cannot be chosen by name.
        if (names[i].isEmpty())
            continue;

        // The panel stores a name, not an index. Of two ports with the same name, one that is not
        // open stays unticked.
        const bool ticked = activePanel != nullptr && names[i] == current && devices.isDeviceOpened (i, kind);
        // The id keeps the port's own index even after a skipped one. If port 1 has no name, port
        // 2 still gets base + 4, from which selectMidiDevice works out index 2.
        menu.addItem (base + 2 + i, names[i], true, ticked);
    }

    return menu;
}

juce::PopupMenu TreskEditor::getMidiChannelMenu (int kind)
{
    juce::PopupMenu menu;
    auto* activePanel = isPanelActive() ? getActivePanel() : nullptr;
    const auto& channels = channelMenu (kind);
    // Without a panel this is 0 too, the same value as "All channels", which is why the ticks
    // below also test the panel.
    const int current = activePanel != nullptr ? TreskNumbers::toInt (activePanel->getProperty (channels.property), 0) : 0;
    // The two output kinds get no "All channels" item, so a stored 0 leaves their menu without a
    // tick.
    const bool hasAll = kind == inputChannel || kind == controllerChannel || kind == hostInputChannel;

    if (hasAll)
        menu.addItem (channels.base, "All channels", true, activePanel != nullptr && current == 0);

    for (int c = 1; c <= 16; ++c)
        menu.addItem (channels.base + c, "Channel: " + juce::String (c), true, activePanel != nullptr && current == c);

    return menu;
}

//==============================================================================
void TreskEditor::openRecentFile (int itemId)
{
    // The setting is read again, so the id picks whatever now stands at that position. StringArray
    // gives an empty string for an index out of range, which the next test turns away.
    const auto entries = recentFiles (owner.getManagerTree());
    const auto entry = entries[itemId - recentFileBase];

    // juce::File expects an absolute path, so any other text is dropped before one is constructed.
    if (entry.isEmpty() || ! juce::File::isAbsolutePath (entry))
        return;

    const juce::File file (entry);
    if (! file.existsAsFile())
        return;

    // Only a file that reads as a panel opens: anything else would become an
    // empty panel.
    const auto tree = TreskPanel::openPanel (file);
    if (tree.isValid() && tree.hasType (TreskIds::panel))
        owner.addPanel (tree);
}

void TreskEditor::selectMidiDevice (int itemId)
{
    auto* activePanel = isPanelActive() ? getActivePanel() : nullptr;
    if (activePanel == nullptr)
        return;

    int kind;
    // These ranges have to match the bases from deviceBase, since the index is counted from there.
    if (itemId >= 0x71001 && itemId <= 0x71fff)       kind = inputKind;
    else if (itemId >= 0x72001 && itemId <= 0x72fff)  kind = outputKind;
    else if (itemId >= 0x73001 && itemId <= 0x73fff)  kind = controllerKind;
    else return;

    // Reverses the numbering of getMidiDeviceMenu: base + 5 gives device 3, and the "-- None"
    // item, base + 1, gives -1.
    const int index = itemId - deviceBase (kind) - 2;
    auto name = owner.getMidiDeviceManager().getDeviceName (index, kind);

    if (name.isEmpty())
        name = "-- None";

    activePanel->setProperty (deviceProperty (kind), name, true);
}

void TreskEditor::selectMidiChannel (int itemId)
{
    auto* activePanel = isPanelActive() ? getActivePanel() : nullptr;
    if (activePanel == nullptr)
        return;

    // Each kind owns 17 ids from its base: 0 for all channels, then 1 to 16. An id of base + 10
    // stores channel 10. The first match wins, so the bases must lie at least 17 apart.
    for (int kind : { inputChannel, outputChannel, controllerChannel, hostInputChannel, hostOutputChannel })
    {
        const auto& channels = channelMenu (kind);
        const int channel = itemId - channels.base;

        if (channel >= 0 && channel <= 16)
        {
            activePanel->setProperty (channels.property, channel, true);
            return;
        }
    }
}
