/*
 * Sets panel properties and checks what their change handlers do. The device tests follow a port
 * name to the opened port, the listening input thread and the notice shown, and check that a port
 * closes with its last user. The rest cover stored version numbers, references to script methods,
 * the signing identity dialog, the editor's name, and refreshes and delays. Setting an unchanged
 * value triggers no handler, so several tests move a property away first.
 */
#include "TreskPanelMidiFixture.h"

#include "modulators/TreskPanelMIDISnapshot.h"
#include "panel_editor/TreskComponentSelection.h"
#include "panel_editor/TreskPanelProperties.h"

//==============================================================================
// Devices

TEST_F (TreskPanelMidiTest, ChoosingADeviceGivesAnHonestNotice)
{
    // One choice of a port and the notices it must give, as text and level: 0 for success, 1 for
    // failure.
    struct Row
    {
        const juce::Identifier* property;
        juce::String name;
        std::vector<Notice> notices;
    };

    // Loop B gives the same failure notice as Nope, a name no port has. The controller input says
    // nothing in any of the three cases.
    const Row rows[] = {
        { &TreskIds::panelMidiOutputDevice, "Loop A", { { "Open OK: [Loop A]", 0 } } },
        { &TreskIds::panelMidiInputDevice, "Loop A", { { "Open OK: [Loop A]", 0 } } },
        { &TreskIds::panelMidiOutputDevice, "Nope", { { "Open FAILED: [Nope]", 1 } } },
        { &TreskIds::panelMidiInputDevice, "Nope", { { "Open FAILED: [Nope]", 1 } } },
        { &TreskIds::panelMidiOutputDevice, "Loop B", { { "Open FAILED: [Loop B]", 1 } } },
        { &TreskIds::panelMidiInputDevice, "Loop B", { { "Open FAILED: [Loop B]", 1 } } },
        { &TreskIds::panelMidiControllerDevice, "Loop A", {} },
        { &TreskIds::panelMidiControllerDevice, "Nope", {} },
        { &TreskIds::panelMidiControllerDevice, "Loop B", {} },
    };

    // The editor is made first, so the notices have one to go to and need not create it.
    editorOf (*panel);
    recordNotices (*panel);

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.property->toString() + " " + row.name);
        // Puts the property on another value, so that choosing row.name is a real change; its own
        // notices are dropped before the choice.
        panel->setProperty (*row.property, "-- None");
        takeNotices();

        panel->setProperty (*row.property, row.name);
        EXPECT_EQ (takeNotices(), row.notices);
    }
}

TEST_F (TreskPanelMidiTest, APanelWithoutAnEditorGetsOneForAFailure)
{
    ASSERT_EQ (panel->getEditor (false), nullptr);
    panel->setProperty (TreskIds::panelMidiInputDevice, "Nope");

    // The failure notice made the editor, so it can be adopted only after the property is set.
    auto* editor = adoptEditor (*panel);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getNotifier().getLabel().getText(), "Open FAILED: [Nope]");
    EXPECT_EQ (editor->getNotifier().getBackgroundColour(), TreskPanelNotifier::getColourForLevel (1));
}

TEST_F (TreskPanelMidiTest, NoDeviceReleasesThePortSilently)
{
    editorOf (*panel);
    recordNotices (*panel);

    for (auto* none : { "", "-- None" })
    {
        SCOPED_TRACE (none);
        // Opened again on each pass, so each release starts from open ports. The controller input
        // uses Loop C, which keeps the two input threads on separate ports.
        panel->setProperty (TreskIds::panelMidiOutputDevice, "Loop A");
        panel->setProperty (TreskIds::panelMidiInputDevice, "Loop A");
        panel->setProperty (TreskIds::panelMidiControllerDevice, "Loop C");
        // Without this, the checks for closed ports below would also pass if the ports had never
        // opened.
        ASSERT_TRUE (backend->isOutputOpen ("out-a") && backend->isInputOpen ("in-a") && backend->isInputOpen ("in-c"));
        takeNotices();

        panel->setProperty (TreskIds::panelMidiOutputDevice, none);
        panel->setProperty (TreskIds::panelMidiInputDevice, none);
        panel->setProperty (TreskIds::panelMidiControllerDevice, none);

        EXPECT_TRUE (takeNotices().empty());
        EXPECT_EQ (panel->getMidiOutputDevice(), nullptr);
        EXPECT_EQ (panel->getInputThread (false).getInputDevice(), nullptr);
        EXPECT_EQ (panel->getInputThread (true).getInputDevice(), nullptr);
        EXPECT_FALSE (backend->isOutputOpen ("out-a"));
        EXPECT_FALSE (backend->isInputOpen ("in-a"));
        EXPECT_FALSE (backend->isInputOpen ("in-c"));

        // Nothing goes out once the output is released.
        backend->clearSentBlocks();
        panel->sendMidi (juce::MidiMessage::controllerEvent (1, 7, 1), 0);
        EXPECT_TRUE (backend->getSentBlocks().empty());
    }
}

TEST_F (TreskPanelMidiTest, APortStaysWithThePanelsThatStillUseIt)
{
    auto& second = makePanel ("Second");
    // A panel from makePanel is still in its restore state; this makes it act as a live one.
    second.setRestoreState (false);
    auto* portA = device ("Loop A", inputDevice);

    panel->setProperty (TreskIds::panelMidiInputDevice, "Loop A");
    second.setProperty (TreskIds::panelMidiInputDevice, "Loop A");
    panel->setProperty (TreskIds::panelMidiOutputDevice, "Loop A");
    second.setProperty (TreskIds::panelMidiOutputDevice, "Loop A");
    // Opening the ports gave notices, and those made an editor for each panel.
    adoptEditor (*panel);
    adoptEditor (second);

    // The first panel lets go of both ports while the second still holds them, so they must stay
    // open.
    panel->setProperty (TreskIds::panelMidiInputDevice, "-- None");
    panel->setProperty (TreskIds::panelMidiOutputDevice, "-- None");

    // The other panel still hears the port and still sends through it.
    EXPECT_TRUE (portA->getState());
    EXPECT_FALSE (portA->hasListener (&panel->getInputThread (false)));
    EXPECT_TRUE (portA->hasListener (&second.getInputThread (false)));
    // The backend delivers a message to an open port, so success here shows that the input was not
    // closed along with the first panel.
    EXPECT_TRUE (backend->injectMessage ("in-a", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1)));

    backend->clearSentBlocks();
    second.sendMidi (juce::MidiMessage::controllerEvent (1, 7, 1), 0);
    EXPECT_EQ (sentOn ("out-a").size(), 1u);

    // The last user closes it.
    second.setProperty (TreskIds::panelMidiInputDevice, "-- None");
    second.setProperty (TreskIds::panelMidiOutputDevice, "-- None");
    EXPECT_FALSE (backend->isInputOpen ("in-a"));
    EXPECT_FALSE (backend->isOutputOpen ("out-a"));
}

TEST_F (TreskPanelMidiTest, SwitchingPortsMovesTheThreadAndReleasesTheOldPort)
{
    // The same steps for the main input thread and then the controller thread, each with its own
    // property.
    for (bool controller : { false, true })
    {
        SCOPED_TRACE (controller);
        const auto& property = controller ? TreskIds::panelMidiControllerDevice : TreskIds::panelMidiInputDevice;
        auto& thread = panel->getInputThread (controller);
        // These pointers hold because nothing here refreshes the device list; a refresh replaces
        // the device objects.
        auto* portA = device ("Loop A", inputDevice);
        auto* portC = device ("Loop C", inputDevice);

        panel->setProperty (property, "Loop A");
        EXPECT_TRUE (portA->hasListener (&thread));

        panel->setProperty (property, "Loop C");
        EXPECT_EQ (thread.getInputDevice(), portC);
        EXPECT_FALSE (portA->hasListener (&thread));
        EXPECT_TRUE (portC->hasListener (&thread));
        // No other panel uses Loop A, so moving the thread away must also close the port.
        EXPECT_FALSE (backend->isInputOpen ("in-a"));
        EXPECT_TRUE (backend->isInputOpen ("in-c"));

        // A name no port bears leaves the thread with none.
        panel->setProperty (property, "Nope");
        EXPECT_EQ (thread.getInputDevice(), nullptr);
        EXPECT_FALSE (portC->hasListener (&thread));
        EXPECT_FALSE (backend->isInputOpen ("in-c"));
    }

    // The main input's failed choice of Nope gave a notice, which made an editor for this panel.
    adoptEditor (*panel);
}

TEST_F (TreskPanelMidiTest, ARefreshLooksTheDevicesUpAgainWithoutNotices)
{
    editorOf (*panel);
    panel->setProperty (TreskIds::panelMidiOutputDevice, "Loop A");
    panel->setProperty (TreskIds::panelMidiInputDevice, "Loop A");
    panel->setProperty (TreskIds::panelMidiControllerDevice, "Loop C");
    // Kept for comparison alone: after the refresh the old object is no longer the one in use, so
    // it must not be followed.
    auto* oldOutput = panel->getMidiOutputDevice();
    recordNotices (*panel);

    // Makes new device objects. The panel has to find them by the names in its properties, open
    // them and register its threads again, without telling the user anything.
    devices().refreshDevices();

    auto* newOutput = device ("Loop A", outputDevice);
    ASSERT_NE (newOutput, oldOutput);
    EXPECT_EQ (panel->getMidiOutputDevice(), newOutput);
    EXPECT_TRUE (newOutput->getState());

    auto* newInput = device ("Loop A", inputDevice);
    EXPECT_EQ (panel->getInputThread (false).getInputDevice(), newInput);
    EXPECT_TRUE (newInput->hasListener (&panel->getInputThread (false)));
    EXPECT_TRUE (device ("Loop C", inputDevice)->hasListener (&panel->getInputThread (true)));
    EXPECT_TRUE (takeNotices().empty());

    backend->clearSentBlocks();
    panel->sendMidi (juce::MidiMessage::controllerEvent (1, 7, 1), 0);
    // Sending shows that the new output is really open and not just assigned: b0 07 01 is
    // controller 7 with value 1 on channel 1.
    EXPECT_EQ (sentOn ("out-a"), std::vector<juce::String> ({ "1:b00701" }));
}

//==============================================================================
// Other rows

TEST_F (TreskPanelMidiTest, VersionNumbersStoredAsFractionsBecomeIntegers)
{
    struct Row
    {
        juce::var given, stored;
    };

    // A fraction is cut towards zero: 2.9 gives 2, and -1.5 gives -1, where rounding down would
    // give -2. Text and whole numbers stay as they are.
    const Row rows[] = { { 2.9, 2 }, { "3", "3" }, { 4, 4 }, { -1.5, -1 } };

    for (auto* property : { &TreskIds::panelVersionMajor, &TreskIds::panelVersionMinor })
    {
        for (auto& row : rows)
        {
            panel->setProperty (*property, row.given);
            const auto& stored = panel->getProperty (*property);
            // Compares the type as well, since a plain comparison would accept the text "3" for
            // the number 3.
            EXPECT_TRUE (stored.equalsWithSameType (row.stored)) << property->toString() << " " << row.given.toString();
        }
    }
}

TEST_F (TreskPanelMidiTest, ScriptMethodPropertiesSetTheirReferences)
{
    auto& snapshot = panel->getMidiSnapshot();
    // Each property with the address of the reference it sets, so the loop sees the current target
    // after every change. The last two references belong to the MIDI snapshot, not to the panel.
    const std::pair<const juce::Identifier*, juce::WeakReference<TreskLuaMethod>*> rows[] = {
        { &TreskIds::luaPanelMidiReceived, &panel->luaPanelMidiReceivedCbk },
        { &TreskIds::luaPanelMidiMultiReceived, &panel->luaPanelMidiMultiReceivedCbk },
        { &TreskIds::luaPanelMidiChannelChanged, &panel->luaPanelMidiChannelChangedCbk },
        { &TreskIds::luaPanelMessageHandler, &panel->luaPanelMessageHandlerCbk },
        { &TreskIds::luaPanelSaved, &panel->luaPanelSavedCbk },
        { &TreskIds::luaPanelLoaded, &panel->luaPanelLoadedCbk },
        { &TreskIds::luaPanelGlobalChanged, &panel->luaPanelGlobalChangedCbk },
        { &TreskIds::luaPanelBeforeLoad, &panel->luaPanelBeforeLoadCbk },
        { &TreskIds::luaPanelProgramChanged, &panel->luaPanelProgramChangedCbk },
        { &TreskIds::luaPanelResourcesLoaded, &panel->luaPanelResourcesLoadedCbk },
        { &TreskIds::luaPanelModulatorValueChanged, &panel->luaPanelModulatorValueChangedCbk },
        { &TreskIds::luaPanelSaveState, &panel->luaPanelSaveStateCbk },
        { &TreskIds::luaPanelRestoreState, &panel->luaPanelRestoreStateCbk },
        { &TreskIds::luaPanelMidiSnapshotPost, &snapshot.snapshotPostMethod },
        { &TreskIds::luaPanelMidiSnapshotPre, &snapshot.snapshotPreMethod },
    };

    // Both methods have to exist before a property names them, because an unknown name gives a
    // null reference.
    auto* first = scriptMethod ("first");
    auto* second = scriptMethod ("second");

    for (auto& [property, reference] : rows)
    {
        SCOPED_TRACE (property->toString());
        panel->setProperty (*property, "first");
        EXPECT_EQ (reference->get(), first);

        panel->setProperty (*property, "");
        EXPECT_EQ (reference->get(), first);

        panel->setProperty (*property, "second");
        EXPECT_EQ (reference->get(), second);

        // A name that matches no method clears the reference; it does not keep the old one.
        panel->setProperty (*property, "missing");
        EXPECT_EQ (reference->get(), nullptr);

        // Sets the reference again first, as the missing name has just cleared it and "-- None"
        // would otherwise have nothing to clear.
        panel->setProperty (*property, "first");
        panel->setProperty (*property, "-- None");
        EXPECT_EQ (reference->get(), nullptr);
    }
}

TEST_F (TreskPanelMidiTest, SigningIdentitySelectionIsRefusedHonestlyOnALivePanelOnly)
{
    auto& dialogs = TreskScriptedDialogs::get();

    // Still restoring, so the flag is simply stored and no dialog appears: loading a panel must
    // not start a selection.
    auto& restoring = makePanel ("Loading");
    restoring.setProperty (TreskIds::panelCertificateMacSelectId, true);
    EXPECT_TRUE ((bool) restoring.getProperty (TreskIds::panelCertificateMacSelectId));
    EXPECT_TRUE (dialogs.records.empty());

    panel->setProperty (TreskIds::panelCertificateMacId, "kept");
    // On a live panel the flag works like a button: setting it starts the selection, and the
    // handler puts it back to false. As the selection is refused, the identity chosen before
    // stays.
    panel->setProperty (TreskIds::panelCertificateMacSelectId, true);

    EXPECT_FALSE ((bool) panel->getProperty (TreskIds::panelCertificateMacSelectId));
    EXPECT_EQ (panel->getProperty (TreskIds::panelCertificateMacId).toString(), "kept");
    // An assertion, because the next lines index the first record.
    ASSERT_EQ (dialogs.records.size(), 1u);
    EXPECT_EQ (dialogs.records[0].kind, "async");
    EXPECT_EQ (dialogs.records[0].title, "Error");
    EXPECT_TRUE (dialogs.records[0].message.contains ("not available on this system"));
    EXPECT_EQ (panel->selectMacSigningIdentity(), "");
}

TEST_F (TreskPanelMidiTest, SigningIdentitiesAreReadFromTheToolsLines)
{
    struct Row
    {
        const char* output;
        juce::StringArray identities;
    };

    // An identity is the text from the first quote of a line to its last, so quotes inside a name
    // survive: "B "quoted"" gives B "quoted". An empty name gives nothing, nor does a line that
    // begins with a quote. The closing count line is left out even when it holds a quoted part.
    const Row rows[] = {
        { "     2 valid identities found", {} },
        { "  1) 0123ABCD \"Developer ID Application: Some One (XYZ)\"", { "Developer ID Application: Some One (XYZ)" } },
        { "  1) 0123ABCD \"\"", {} },
        { "  1) 0123 \"A\"\n  2) 4567 \"B \"quoted\"\"\n     2 valid identities found \"x\"",
          { "A", "B \"quoted\"" } },
        { "no quotes at all", {} },
        { "\"starts with a quote\"", {} },
    };

    for (auto& row : rows)
        EXPECT_EQ (TreskPanel::parseSigningIdentities (row.output), row.identities) << row.output;
}

TEST_F (TreskPanelMidiTest, TheEditorFollowsThePanelNameAndModulatorTreesAreSkipped)
{
    auto& editor = editorOf (*panel);
    auto& slider = add (TreskIds::uiSlider, "volume");

    // A name set in the editor's tree goes back to the panel's.
    editor.getObjectTree().setProperty (TreskIds::name, "Other", nullptr);
    EXPECT_EQ (editor.getProperty (TreskIds::name).toString(), "Synth");

    panel->setProperty (TreskIds::name, "Renamed");
    EXPECT_EQ (editor.getProperty (TreskIds::name).toString(), "Renamed");

    // The modulator has a name property of the same kind, and a change to it must not be taken for
    // the panel's.
    slider.setProperty (TreskIds::name, "level");
    EXPECT_EQ (editor.getProperty (TreskIds::name).toString(), "Renamed");

    // A change in a modulator's own tree reaches no row; one in the trees
    // below it does. The row reads the panel's own value.
    auto& dialogs = TreskScriptedDialogs::get();
    // Set during restore, the flag stays true without a dialog. It is then still waiting when the
    // two changes below arrive, and the dialog shows which of them reached the row.
    panel->setRestoreState (true);
    panel->setProperty (TreskIds::panelCertificateMacSelectId, true);
    panel->setRestoreState (false);

    slider.getObjectTree().setProperty (TreskIds::panelCertificateMacSelectId, true, nullptr);
    EXPECT_TRUE (dialogs.records.empty());

    EXPECT_TRUE ((bool) panel->getProperty (TreskIds::panelCertificateMacSelectId));

    // The component's tree lies below the modulator's. Its change runs the row for the panel,
    // which finds the waiting flag, refuses the selection and resets the flag.
    slider.getComponent()->getObjectTree().setProperty (TreskIds::panelCertificateMacSelectId, true, nullptr);
    EXPECT_EQ (dialogs.records.size(), 1u);
    EXPECT_FALSE ((bool) panel->getProperty (TreskIds::panelCertificateMacSelectId));
}

TEST_F (TreskPanelMidiTest, DisplayPropertiesRefreshTheSidebarAndTheSelection)
{
    auto& editor = editorOf (*panel);

    // Counts the change messages of the selection.
    struct SelectionCounter : public juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
        int changes = 0;
    } counter;
    editor.getSelection().addChangeListener (&counter);

    // The sidebar refreshes at once, one time for each of the two properties, so the count can be
    // compared without running the message loop.
    const int before = editor.getPanelProperties().getNumRefreshes();
    panel->setProperty (TreskIds::panelPropertyDisplayIDs, true);
    panel->setProperty (TreskIds::panelCertificateMacId, "id");

    EXPECT_EQ (editor.getPanelProperties().getNumRefreshes(), before + 2);
    // A ChangeBroadcaster delivers later and may merge several changes into one call, so the test
    // waits for at least one and does not expect two.
    EXPECT_TRUE (pumpUntil ([&] { return counter.changes > 0; }));
    // The counter is a local and the editor lives longer, so it has to be removed before the test
    // ends.
    editor.getSelection().removeChangeListener (&counter);
}

TEST_F (TreskPanelMidiTest, DelaysTakeTheirValues)
{
    // The global delay keeps its fraction, while the snapshot delay is tried with a whole number.
    panel->setProperty (TreskIds::panelMidiGlobalDelay, 12.5);
    EXPECT_EQ (panel->getGlobalMidiDelay(), 12.5);

    panel->setProperty (TreskIds::panelMidiSnapshotDelay, 40);
    EXPECT_EQ (panel->getMidiSnapshot().getDelay(), 40);
}
