#include "TreskEditorCommandFixture.h"

#include "app/TreskApplication.h"
#include "midi_devices/TreskMIDIDevice.h"
#include "midi_devices/TreskMIDIDeviceManager.h"

/** Menus walked as built: items by text, "-" for a separator, "#" before a
    section header and ">" before a sub-menu. */
class TreskEditorMenusTest : public TreskEditorCommandTest
{
protected:
    static juce::StringArray describe (const juce::PopupMenu& menu)
    {
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)            texts.add ("-");
            else if (item.isSectionHeader)   texts.add ("#" + item.text);
            else if (item.subMenu != nullptr) texts.add (">" + item.text);
            else                             texts.add (item.text);
        }
        return texts;
    }

    /** The first item with that text; throws the test when missing. */
    static const juce::PopupMenu::Item* find (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == text)
                return &it.getItem();
        return nullptr;
    }

    juce::PopupMenu menuNamed (const juce::String& name)
    {
        const auto names = mainEditor().getMenuBarNames();
        EXPECT_TRUE (names.contains (name)) << name;
        return mainEditor().getMenuForIndex (names.indexOf (name), name);
    }

    /** The restricted mode with the active panel's hide flags, read by the editor. */
    TreskPanel& restrictedPanel (bool hidePrograms, bool hideChannels)
    {
        manager().setInstanceMode (TreskManager::InstanceSingleRestriced);
        auto& panel = addPanel();
        auto& tree = panel.getEditor (false)->getObjectTree();
        tree.setProperty (TreskIds::uiPanelProgramsMenuHideOnExport, hidePrograms, nullptr);
        tree.setProperty (TreskIds::uiPanelMidiChannelMenuHideOnExport, hideChannels, nullptr);
        return panel;
    }

    LoopbackMidiPortBackend& ports()
    {
        return dynamic_cast<LoopbackMidiPortBackend&> (manager().getMidiDeviceManager().getBackend());
    }
};

//==============================================================================
TEST_F (TreskEditorMenusTest, MenuNamesFollowTheMode)
{
    struct Case
    {
        const char* name;
        bool restricted, hidePrograms;
        juce::StringArray names;
    };

    const Case cases[] = {
        { "normal", false, false, { "File", "Edit", "View", "Panel", "MIDI", "Programs", "Tools", "Help" } },
        { "restricted", true, false, { "File", "Edit", "View", "MIDI", "Programs", "Tools", "Help" } },
        { "restricted without programs", true, true, { "File", "Edit", "View", "MIDI", "Tools", "Help" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (c.restricted)
            restrictedPanel (c.hidePrograms, false);

        EXPECT_EQ (mainEditor().getMenuBarNames(), c.names);

        // Each index builds the menu of its name.
        for (int i = 0; i < c.names.size(); ++i)
            EXPECT_EQ (describe (mainEditor().getMenuForIndex (i, {})), describe (menuNamed (c.names[i]))) << i;
        EXPECT_EQ (mainEditor().getMenuForIndex (c.names.size(), {}).getNumItems(), 0);

        editor.reset();
        while (manager().getNumPanels() > 0)
            manager().removePanel (manager().getPanel (0)->getEditor (false));
        manager().setInstanceMode (TreskManager::InstanceMulti);
    }
}

TEST_F (TreskEditorMenusTest, MenusHoldTheirCommands)
{
    addPanel();

    struct Case
    {
        const char* menu;
        juce::StringArray items;
    };

    const Case cases[] = {
        { "File", { "New Panel", "-", "Open Panel", ">Open recent", "-", "Save", "Save As", "Save versioned", ">Export",
                    "Close", "-", "Save TRESK state", "-", "Quit" } },
        { "Edit", { "Copy", "Cut", "Paste", "-", "Undo", "Redo", "-", "Keyboard mapping", "Preferences" } },
        { "View", { "Zoom In", "Zoom Out", "-", "Refresh property lists", "Property IDs/Names" } },
        { "Panel", { "Panel mode", "Panel lock", "Disable combos on edit", "-", "Modulator list", "-", "Layer editor",
                     "LUA Editor", "LUA Console" } },
        { "Programs", { "#Snapshots", "Program snapshot", "Send Snapshot", "Snapshot on load", "Snapshot on program change" } },
        { "Tools", { "MIDI Monitor", "MIDI Calculator", "Log viewer", "Comparator tables", "Register file extensions" } },
        { "Help", { "About", "-" } },
        { "MIDI", { "Settings", "Refresh devices", "-", "#Input (-- None / CH:1)", ">Device", ">Channel",
                    "#Controller (-- None / CH:1)", ">Device", ">Channel", "#Output  (-- None / CH:1)", ">Device",
                    ">Channel", "-", ">MIDI Thru" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.menu);
        EXPECT_EQ (describe (menuNamed (c.menu)), c.items);
    }

    auto file = menuNamed ("File");
    EXPECT_EQ (describe (*find (file, "Export")->subMenu),
               juce::StringArray ({ "Export XML", "Export compressed XML", "Export binary", "Export compressed binary",
                                    "Export compressed binary + resources", "Export instance",
                                    "Export restricted instance", "-", info (0x4007).shortName.toRawUTF8() }));
    EXPECT_EQ (describe (*find (menuNamed ("MIDI"), "MIDI Thru")->subMenu),
               juce::StringArray ({ "Input device -> Output device", "Change channel: Input device -> Output device",
                                    "Input device -> Plugin host", "Change channel: Input device -> Plugin host",
                                    "Plugin host -> Output device", "Change channel: Plugin host -> Output device",
                                    "Plugin host -> Plugin host", "Change channel: Plugin host -> Plugin host" }));

    // Command items carry their keys and state.
    auto* save = find (file, "Save");
    ASSERT_NE (save, nullptr);
    EXPECT_EQ (save->itemID, 0x3006);
    EXPECT_TRUE (save->isEnabled);
    EXPECT_EQ (save->commandManager, &commands());
    EXPECT_FALSE (commands().getKeyMappings()->getKeyPressesAssignedToCommand (0x3006).isEmpty());
}

TEST_F (TreskEditorMenusTest, TheRestrictedModeLeavesOutEditingItems)
{
    restrictedPanel (false, false);

    EXPECT_EQ (describe (menuNamed ("File")), juce::StringArray ({ "Quit" }));
    EXPECT_EQ (describe (menuNamed ("Edit")), juce::StringArray ({ "Copy", "Cut", "Paste", "-", "Undo", "Redo" }));
    EXPECT_EQ (describe (menuNamed ("View")), juce::StringArray ({ "Zoom In", "Zoom Out", "-" }));
    EXPECT_EQ (describe (menuNamed ("Tools")), juce::StringArray ({ "MIDI Monitor", "MIDI Calculator", "Log viewer",
                                                                    "Comparator tables" }));
    EXPECT_FALSE (describe (menuNamed ("MIDI")).contains ("Settings"));
}

TEST_F (TreskEditorMenusTest, MidiHeadersSummariseTheDevicesAndChannels)
{
    auto& panel = addPanel();
    panel.setProperty (TreskIds::panelMidiInputDevice, "");
    panel.setProperty (TreskIds::panelMidiOutputDevice, "");
    panel.setProperty (TreskIds::panelMidiOutputChannelDevice, 3);

    auto midi = describe (menuNamed ("MIDI"));
    EXPECT_TRUE (midi.contains ("#Input (No device / CH:1)"));
    EXPECT_TRUE (midi.contains ("#Output  (No device / CH:3)"));

    // Restricted, channels hidden: no channel menus and no channel in the headers.
    editor.reset();
    while (manager().getNumPanels() > 0)
        manager().removePanel (manager().getPanel (0)->getEditor (false));
    auto& restricted = restrictedPanel (false, true);
    restricted.setProperty (TreskIds::panelMidiInputDevice, "");
    restricted.setProperty (TreskIds::panelMidiOutputDevice, "");

    midi = describe (menuNamed ("MIDI"));
    EXPECT_TRUE (midi.contains ("#Input (No device)"));
    EXPECT_TRUE (midi.contains ("#Output  (No device)"));
    EXPECT_FALSE (midi.contains (">Channel"));
}

TEST_F (TreskEditorMenusTest, WithoutAPanelTheMidiMenusAreDisabledAndBare)
{
    const auto midi = menuNamed ("MIDI");
    EXPECT_TRUE (describe (midi).contains ("#Input"));
    for (juce::PopupMenu::MenuItemIterator it (midi); it.next();)
        if (it.getItem().text == "Device" || it.getItem().text == "Channel")
            EXPECT_FALSE (it.getItem().isEnabled) << it.getItem().text;
}

TEST_F (TreskEditorMenusTest, PluginOptionsOnlyInsideAHost)
{
    addPanel();
    EXPECT_FALSE (describe (menuNamed ("MIDI")).contains ("#Plugin options"));

    host().standalone = false;
    const auto midi = describe (menuNamed ("MIDI"));
    const int at = midi.indexOf ("#Plugin options");
    ASSERT_GE (at, 0);
    EXPECT_EQ (juce::StringArray (midi.begin() + at, midi.size() - at),
               juce::StringArray ({ "#Plugin options", "Input from plugin host", "Input from host to comparator",
                                    "Output to plugin host", ">Input channel", ">Output channel" }));
}

TEST_F (TreskEditorMenusTest, ChannelMenusOfferAllChannelsOnlyForInputs)
{
    auto& panel = addPanel();
    panel.setProperty (TreskIds::panelMidiInputChannelDevice, 0);
    panel.setProperty (TreskIds::panelMidiOutputChannelHost, 5);

    struct Case
    {
        int kind, base;
        bool all;
        int tickedId;
    };

    const Case cases[] = {
        { 0, 0x6200, false, 0x6201 },   // output device, channel 1 by default
        { 1, 0x6100, true, 0x6100 },
        { 2, 0x6300, true, 0x6301 },
        { 3, 0x6400, true, -1 },
        { 4, 0x6500, false, 0x6505 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        const auto menu = mainEditor().getMidiChannelMenu (c.kind);
        juce::Array<int> ids, ticked;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            ids.add (it.getItem().itemID);
            if (it.getItem().isTicked)
                ticked.add (it.getItem().itemID);
        }

        EXPECT_EQ (ids.size(), c.all ? 17 : 16);
        EXPECT_EQ (ids.getFirst(), c.all ? c.base : c.base + 1);
        EXPECT_EQ (ids.getLast(), c.base + 16);
        EXPECT_EQ (find (menu, "All channels") != nullptr, c.all);
        EXPECT_NE (find (menu, "Channel: 16"), nullptr);
        if (c.tickedId >= 0)
            EXPECT_EQ (ticked, juce::Array<int> { c.tickedId });
    }
}

TEST_F (TreskEditorMenusTest, DeviceItemsTickTheOpenCurrentDevice)
{
    ports().setOutputPorts ({ { "Loop A" }, { "" }, { "Loop C" } });
    manager().getMidiDeviceManager().refreshDevices();
    auto& panel = addPanel();
    panel.setProperty (TreskIds::panelMidiOutputDevice, "Loop A");
    auto* device = manager().getMidiDeviceManager().getDeviceByName ("Loop A", 0, true);
    ASSERT_NE (device, nullptr);
    ASSERT_TRUE (device->getState());

    auto menu = mainEditor().getMidiDeviceMenu (0);
    juce::Array<int> ids;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        ids.add (it.getItem().itemID);
    // A port without a name gets no item; the others keep their positions.
    EXPECT_EQ (ids, juce::Array<int> ({ 0x72001, 0x72002, 0x72004 }));
    EXPECT_TRUE (find (menu, "Loop A")->isTicked);
    EXPECT_FALSE (find (menu, "-- None")->isTicked);
    EXPECT_FALSE (find (menu, "Loop C")->isTicked);

    device->closeDevice();
    menu = mainEditor().getMidiDeviceMenu (0);
    EXPECT_FALSE (find (menu, "Loop A")->isTicked);
}

TEST_F (TreskEditorMenusTest, RecentFilesAreItemsOfTheFileMenu)
{
    addPanel();
    auto recent = [this] { return *find (menuNamed ("File"), "Open recent"); };
    EXPECT_FALSE (recent().isEnabled);

    settings().setProperty (TreskIds::treskRecenetOpenedPanelFiles, "/a/One.panel;'/b/T;wo.panel'", nullptr);
    const auto item = recent();
    EXPECT_TRUE (item.isEnabled);
    ASSERT_NE (item.subMenu, nullptr);

    juce::Array<int> ids;
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (*item.subMenu); it.next();)
    {
        ids.add (it.getItem().itemID);
        texts.add (it.getItem().text);
    }
    EXPECT_EQ (ids, juce::Array<int> ({ 0x9000, 0x9001 }));
    EXPECT_EQ (texts[0], "/a/One.panel");
    EXPECT_TRUE (texts[1].contains ("T;wo.panel"));
}

TEST_F (TreskEditorMenusTest, APanelNamedOnTheCommandLineIsARecentFileFromTheFirstStart)
{
    auto recent = [this] { return *find (menuNamed ("File"), "Open recent"); };
    ASSERT_FALSE (recent().isEnabled);

    const auto example = home.getChildFile ("Example.panel");
    ASSERT_TRUE (example.replaceWithText ("<panel name=\"Example\"/>"));
    const auto missing = home.getChildFile ("Missing.panel");

    ASSERT_TRUE (TreskApplication::panelFileOpener() != nullptr);
    TreskApplication::panelFileOpener() (example);
    TreskApplication::panelFileOpener() (missing);
    ASSERT_EQ (manager().getNumPanels(), 1);

    const auto item = recent();
    EXPECT_TRUE (item.isEnabled);
    ASSERT_NE (item.subMenu, nullptr);
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (*item.subMenu); it.next();)
        texts.add (it.getItem().text);
    EXPECT_EQ (texts.joinIntoString (";"), example.getFullPathName()) << "a file that did not open is no recent file";
}

//==============================================================================
TEST_F (TreskEditorMenusTest, ChoicesWriteThePanel)
{
    ports().setInputPorts ({ { "In A" } });
    ports().setOutputPorts ({ { "Out A" } });
    manager().getMidiDeviceManager().refreshDevices();
    auto& panel = addPanel();
    panel.setProperty (TreskIds::panelMidiInputDevice, "In A");

    struct Case
    {
        const char* name;
        int id, topLevel;
        juce::Identifier property;
        juce::var expected;
    };

    const Case cases[] = {
        { "input none", 0x71001, 4, TreskIds::panelMidiInputDevice, "-- None" },
        { "input device 0", 0x71002, 4, TreskIds::panelMidiInputDevice, "In A" },
        { "input past the list", 0x71009, 4, TreskIds::panelMidiInputDevice, "-- None" },
        { "output device 0", 0x72002, 4, TreskIds::panelMidiOutputDevice, "Out A" },
        { "controller device 0", 0x73002, 4, TreskIds::panelMidiControllerDevice, "In A" },
        { "input all channels", 0x6100, 4, TreskIds::panelMidiInputChannelDevice, 0 },
        { "output channel 7", 0x6207, 4, TreskIds::panelMidiOutputChannelDevice, 7 },
        { "controller channel 2", 0x6302, 4, TreskIds::panelMidiControllerChannelDevice, 2 },
        { "host input channel 9", 0x6409, 4, TreskIds::panelMidiInputChannelHost, 9 },
        { "host output channel 16", 0x6510, 4, TreskIds::panelMidiOutputChannelHost, 16 },
        { "from index 3", 0x6203, 3, TreskIds::panelMidiOutputChannelDevice, 3 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        mainEditor().menuItemSelected (c.id, c.topLevel);
        EXPECT_EQ (panel.getProperty (c.property), c.expected);
    }

    // Device and channel items reach nothing from other menus.
    mainEditor().menuItemSelected (0x6205, 0);
    EXPECT_EQ ((int) panel.getProperty (TreskIds::panelMidiOutputChannelDevice), 3);
    mainEditor().menuItemSelected (0x72001, 2);
    EXPECT_EQ (panel.getProperty (TreskIds::panelMidiOutputDevice).toString(), "Out A");

    // The device choice is one undo step.
    EXPECT_TRUE (panel.getUndoManager()->canUndo());
}

TEST_F (TreskEditorMenusTest, TheRestrictedModeTakesDeviceChoicesAtIndexFour)
{
    ports().setOutputPorts ({ { "Out A" } });
    manager().getMidiDeviceManager().refreshDevices();
    auto& panel = restrictedPanel (false, false);
    ASSERT_EQ (mainEditor().getMenuBarNames()[4], "Programs");

    mainEditor().menuItemSelected (0x72002, 4);
    EXPECT_EQ (panel.getProperty (TreskIds::panelMidiOutputDevice).toString(), "Out A");
}

TEST_F (TreskEditorMenusTest, ChoicesWithoutAPanelChangeNothing)
{
    mainEditor();
    const auto before = manager().getManagerTree().toXmlString();

    for (int id : { 0x71001, 0x72001, 0x6100, 0x6510 })
        mainEditor().menuItemSelected (id, 4);

    EXPECT_EQ (manager().getManagerTree().toXmlString(), before);
    EXPECT_EQ (manager().getNumPanels(), 0);
}

TEST_F (TreskEditorMenusTest, RecentFilesOpenOnlyPanels)
{
    const auto good = home.getChildFile ("Good.panel");
    juce::ValueTree tree (TreskIds::panel);
    tree.setProperty (TreskIds::name, "Good", nullptr);
    ASSERT_TRUE (good.replaceWithText (tree.toXmlString()));

    const auto broken = home.getChildFile ("Broken.panel");
    ASSERT_TRUE (broken.replaceWithText ("<notAPanel/>"));
    const auto folder = home.getChildFile ("Folder.panel");
    ASSERT_TRUE (folder.createDirectory());
    const auto missing = home.getChildFile ("Missing.panel");

    settings().setProperty (TreskIds::treskRecenetOpenedPanelFiles,
                            missing.getFullPathName() + ";" + folder.getFullPathName() + ";" + broken.getFullPathName()
                                + ";;" + good.getFullPathName(), nullptr);

    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        mainEditor().menuItemSelected (0x9000 + i, 0);
        EXPECT_EQ (manager().getNumPanels(), 0);
    }

    mainEditor().menuItemSelected (0x9009, 0);   // no such entry
    mainEditor().menuItemSelected (0x9004, 1);   // not from the File menu
    EXPECT_EQ (manager().getNumPanels(), 0);

    mainEditor().menuItemSelected (0x9004, 0);
    ASSERT_EQ (manager().getNumPanels(), 1);
    EXPECT_EQ (manager().getPanel (0)->getProperty (TreskIds::name).toString(), "Good");
}
