/*
 * Checks how the device manager turns a backend's ports into device objects, a tree of records,
 * lookups by index or name, and chooser items. Tests that need other ports set them on the backend
 * and call refreshDevices, which makes the manager rebuild its lists; only then do they ask it
 * anything. Device indices count from 0 within a kind, while a chooser id is the index plus 2,
 * because id 1 is "-- None". A pointer fetched before a refresh stays with the old device, so the
 * current one has to be looked up again.
 */
#include "TreskMidiTestSupport.h"

#include "TreskScriptedHostEnvironment.h"

#include "app/TreskProgramShell.h"
#include "foundation/TreskIds.h"
#include "manager/TreskManager.h"
#include "panel/TreskPanel.h"
#include "panel_editor/TreskPanelEditor.h"

#include <cstdlib>

namespace
{
    class TreskMIDIDeviceManagerTest : public TreskMidiFixture
    {
    protected:
        /** Items of a chooser as "id:text". */
        static juce::StringArray itemsOf (juce::ComboBox& box)
        {
            juce::StringArray items;
            for (int i = 0; i < box.getNumItems(); ++i)
                items.add (juce::String (box.getItemId (i)) + ":" + box.getItemText (i));
            return items;
        }

        // Asks the manager for its output count from inside the callback, which shows whether the
        // new lists are already in place when listeners are told. The initial -1 cannot be
        // mistaken for a count, so it marks a callback that never came.
        struct RefreshCounter : public TreskMIDIDeviceManager::RefreshListener
        {
            int count = 0;
            int devicesSeen = -1;
            void midiDevicesRefreshed (TreskMIDIDeviceManager& m) override
            {
                ++count;
                devicesSeen = m.getNumDevices (outputDevice);
            }
        };
    };
}

TEST_F (TreskMIDIDeviceManagerTest, TreeHasOneDeviceChildPerPortInputsFirst)
{
    auto tree = manager->getTree();
    EXPECT_EQ (tree.getType(), TreskIds::midiDeviceManager);
    ASSERT_EQ (tree.getNumChildren(), 6);

    // The order of the properties is checked as well as their names, so adding one in the middle
    // fails here.
    const juce::Identifier order[] = { TreskIds::midiDevState, TreskIds::name, TreskIds::midiDevId,
                                       TreskIds::midiDevIndex, TreskIds::midiDevType };
    const char* ids[] = { "in-a", "in-b", "in-c", "out-a", "out-b", "out-c" };
    const char* names[] = { "Loop A", "Loop B", "Loop C" };

    // Inputs are children 0 to 2 and outputs 3 to 5, so i % 3 is the index within the kind and i <
    // 3 the input flag. Child 4, for example, is out-b with the name Loop B, index 1 and type
    // false.
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE (i);
        auto child = tree.getChild (i);
        EXPECT_EQ (child.getType(), TreskIds::midiDev);
        ASSERT_EQ (child.getNumProperties(), 5);
        for (int p = 0; p < 5; ++p)
            EXPECT_EQ (child.getPropertyName (p), order[p]);

        EXPECT_FALSE ((bool) child[TreskIds::midiDevState]);
        EXPECT_EQ (child[TreskIds::name].toString(), names[i % 3]);
        EXPECT_EQ (child[TreskIds::midiDevId].toString(), ids[i]);
        EXPECT_EQ ((int) child[TreskIds::midiDevIndex], i % 3);
        EXPECT_EQ ((bool) child[TreskIds::midiDevType], i < 3);
    }

    // The tree is a record: setting the state by hand opens nothing.
    tree.getChild (3).setProperty (TreskIds::midiDevState, true, nullptr);
    EXPECT_FALSE (backend.isOutputOpen ("out-a"));
}

TEST_F (TreskMIDIDeviceManagerTest, QuestionsAboutListsAndKinds)
{
    // An index outside the list and a kind without a list give the same text, so a caller can show
    // the result without checking the index first.
    EXPECT_EQ (manager->getDeviceName (5, inputDevice), "-- None");
    EXPECT_EQ (manager->getDeviceName (-1, outputDevice), "-- None");
    EXPECT_EQ (manager->getDeviceName (2, outputDevice), "Loop C");
    EXPECT_EQ (manager->getDeviceName (0, serialDevice), "-- None");

    EXPECT_EQ (manager->getDeviceByIndex (-1, outputDevice), nullptr);
    EXPECT_EQ (manager->getDeviceByIndex (3, outputDevice), nullptr);
    EXPECT_EQ (manager->getDeviceByIndex (0, hostInputDevice), nullptr);
    ASSERT_NE (manager->getDeviceByIndex (1, controllerDevice), nullptr);
    // controllerDevice has no devices of its own: it resolves to the very same input objects, so
    // opening one through either kind opens it for both.
    EXPECT_EQ (manager->getDeviceByIndex (1, controllerDevice), manager->getDeviceByIndex (1, inputDevice));
    EXPECT_TRUE (manager->getDeviceByIndex (0, inputDevice)->getType());
    EXPECT_FALSE (manager->getDeviceByIndex (0, outputDevice)->getType());

    EXPECT_EQ (manager->getNumDevices (controllerDevice), manager->getNumDevices (inputDevice));
    EXPECT_EQ (manager->getNumDevices (inputDevice), 3);
    EXPECT_EQ (manager->getNumDevices (serialDevice), 0);
    EXPECT_EQ (manager->getNumDevices (-1), 0);

    EXPECT_EQ (manager->getManagedDevices (outputDevice), juce::StringArray ({ "Loop A", "Loop B", "Loop C" }));
    EXPECT_TRUE (manager->getManagedDevices (oscOutputDevice).isEmpty());

    // Only the first input is open: every kind but outputDevice reads the input list.
    ASSERT_TRUE (manager->getDeviceByIndex (0, inputDevice)->openDevice());
    for (int kind = outputDevice; kind <= serialDevice; ++kind)
    {
        SCOPED_TRACE (kind);
        // A kind without a list still answers for the inputs here. For serialDevice and index 0
        // this is true, although getNumDevices gives 0 for that kind.
        EXPECT_EQ (manager->isDeviceOpened (0, kind), kind != outputDevice);
        EXPECT_FALSE (manager->isDeviceOpened (3, kind));
        EXPECT_FALSE (manager->isDeviceOpened (-1, kind));
    }

    // Exact, case-sensitive names; kinds without a list find nothing.
    EXPECT_EQ (manager->getDeviceByName ("loop a", outputDevice, false), nullptr);
    EXPECT_EQ (manager->getDeviceByName ("Loop A ", outputDevice, false), nullptr);
    for (int kind = hostInputDevice; kind <= serialDevice; ++kind)
        EXPECT_EQ (manager->getDeviceByName ("Loop A", kind, true), nullptr) << kind;
    EXPECT_EQ (manager->getDeviceByName ("Loop C", controllerDevice, false), manager->getDeviceByIndex (2, inputDevice));
}

TEST_F (TreskMIDIDeviceManagerTest, GetDeviceByNameWarnsWhenTheDeviceFailsToOpen)
{
    TreskLogCapture capture (*log);

    struct Case { int kind; const char* text; };
    const Case cases[] =
    {
        { outputDevice,     "TreskMidiDeviceManager::getDeviceByName OUT \"Loop B\" failed to open" },
        { inputDevice,      "TreskMidiDeviceManager::getDeviceByName IN \"Loop B\" failed to open" },
        { controllerDevice, "TreskMidiDeviceManager::getDeviceByName CONTROL \"Loop B\" failed to open" },
    };

    // The controller case asks for the same input that the case before it failed to open, so both
    // log lines must come again on a repeated failure.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        // The device is returned even when it could not be opened. A pointer that is not null
        // therefore says nothing about the state, and the caller has to ask getState.
        auto* device = manager->getDeviceByName ("Loop B", c.kind, true);
        ASSERT_NE (device, nullptr);
        EXPECT_EQ (device, manager->getDeviceByIndex (1, c.kind));
        EXPECT_FALSE (device->getState());

        const auto logged = logUpToNow (capture);
        // One failure gives two lines: the Error comes from openDevice and the Warn from the
        // lookup that called it. The order follows from that nesting.
        ASSERT_EQ (logged.size(), 2u);
        EXPECT_EQ (logged[0].level, TreskLog::Error);
        EXPECT_EQ (logged[1].level, TreskLog::Warn);
        EXPECT_EQ (logged[1].message, c.text);
    }

    // An open that works, or no opening at all, logs nothing.
    EXPECT_TRUE (manager->getDeviceByName ("Loop A", outputDevice, true)->getState());
    EXPECT_FALSE (manager->getDeviceByName ("Loop C", outputDevice, false)->getState());
    EXPECT_TRUE (logUpToNow (capture).empty());
}

TEST_F (TreskMIDIDeviceManagerTest, DuplicateNamesAndChooserIds)
{
    backend.setInputPorts ({ { "In", "i" } });
    backend.setOutputPorts ({ { "Twin", "t1" }, { "Other", "o" }, { "Twin", "t2" } });
    manager->refreshDevices();

    // Of two devices with the same name the lookup takes the first, t1, whereas the chooser below
    // selects the last, id 4 for index 2. The two can therefore stand for different ports.
    auto* first = manager->getDeviceByName ("Twin", outputDevice, false);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getTree()[TreskIds::midiDevId].toString(), "t1");

    juce::ComboBox box;
    manager->fillDeviceComboBox (box, 0, "Twin");
    EXPECT_EQ (itemsOf (box), juce::StringArray ({ "1:-- None", "2:Twin", "3:Other", "4:Twin" }));
    EXPECT_EQ (box.getSelectedId(), 4);

    // Inputs for kinds 1 and 2; nothing selected for a name no device has.
    for (int kind : { 1, 2 })
    {
        // The box still holds the items and the selection of the previous fill, so the fill itself
        // has to clear both.
        manager->fillDeviceComboBox (box, kind, "-- None");
        EXPECT_EQ (itemsOf (box), juce::StringArray ({ "1:-- None", "2:In" })) << kind;
        EXPECT_EQ (box.getSelectedId(), 0) << kind;
    }

    // Other kinds give only "-- None".
    manager->fillDeviceComboBox (box, 3, "In");
    EXPECT_EQ (itemsOf (box), juce::StringArray ({ "1:-- None" }));
    EXPECT_EQ (box.getSelectedId(), 0);
}

TEST_F (TreskMIDIDeviceManagerTest, ChooserSelectsTheDeviceThePanelNames)
{
    backend.setInputPorts ({ { "Keys", "k" }, { "Pads", "p" } });
    backend.setOutputPorts ({ { "Twin", "t1" }, { "Other", "o" }, { "Twin", "t2" } });
    manager->refreshDevices();

    // The environment is reached through a global accessor, so what is set on it is not tied to
    // the life of this test's objects.
    auto& host = dynamic_cast<TreskScriptedHostEnvironment&> (TreskHostEnvironment::get());
    host.standalone = true;
    host.moduleFile = juce::File ("/opt/t/TreskX");

    {
        // Locals are destroyed in reverse order: the editor goes first, then the panel, and last
        // this manager, which the panel was built on.
        TreskManager owner { TreskProgramShell::create() };
        TreskPanel panel (owner, "Synth");
        panel.setProperty (TreskIds::panelMidiOutputDevice, "Twin", false);
        panel.setProperty (TreskIds::panelMidiControllerDevice, "Pads", false);

        struct Case { int kind; TreskPanel* panel; int selected; };
        // Kind 0 looks up the panel's output name and kind 2 its controller name: Pads is input 1,
        // so its id is 3. A null panel or a kind without a chooser list leaves nothing selected.
        const Case cases[] =
        {
            { 0, &panel,  4 },   // the last of the two alike
            { 1, &panel,  0 },   // "-- None" names no device
            { 2, &panel,  3 },
            { 0, nullptr, 0 },
            { 5, &panel,  0 },
        };

        juce::ComboBox box;
        for (auto& c : cases)
        {
            manager->fillDeviceComboBox (box, c.kind, c.panel);
            EXPECT_EQ (box.getSelectedId(), c.selected) << c.kind;
        }

        // The editor the panel made for its device notice goes before it.
        std::unique_ptr<TreskPanelEditor> editor (panel.getEditor (false));
    }

    host.moduleFile = juce::File();
}

TEST_F (TreskMIDIDeviceManagerTest, ChooserSkipsUnnamedPortsWithoutMovingIds)
{
    // The port in the middle has no name and gets no item, but C at index 2 keeps id 4.
    // Subtracting 2 from an id thus still gives the right device index; numbering only the visible
    // items would turn C into 3.
    backend.setOutputPorts ({ { "A", "a" }, { "", "unnamed" }, { "C", "c" } });
    manager->refreshDevices();

    juce::ComboBox box;
    manager->fillDeviceComboBox (box, 0, "C");
    EXPECT_EQ (itemsOf (box), juce::StringArray ({ "1:-- None", "2:A", "4:C" }));
    EXPECT_EQ (box.getSelectedId(), 4);

    // An empty name selects no item that does not exist.
    manager->fillDeviceComboBox (box, 0, "");
    // The unnamed port would have had id 3, which the box does not contain.
    EXPECT_EQ (box.getSelectedId(), 0);

    // With no ports the chooser holds only "-- None".
    backend.setOutputPorts ({});
    manager->refreshDevices();
    manager->fillDeviceComboBox (box, 0, "A");
    EXPECT_EQ (itemsOf (box), juce::StringArray ({ "1:-- None" }));
}

TEST_F (TreskMIDIDeviceManagerTest, DevicesKeptFromBeforeARefreshAreClosedAndHarmless)
{
    RefreshCounter counter;
    manager->addRefreshListener (&counter);

    std::vector<RecordingListener::Call> calls;
    std::mutex callsLock;
    RecordingListener listener (0, 0, calls, callsLock);

    auto* oldOut = manager->getDeviceByName ("Loop A", outputDevice, true);
    auto* oldIn = manager->getDeviceByName ("Loop A", inputDevice, true);
    // Both devices have to be open at this point, or finding them closed after the refresh would
    // prove nothing.
    ASSERT_TRUE (oldOut != nullptr && oldIn != nullptr && oldOut->getState() && oldIn->getState());
    oldIn->addListener (&listener);

    manager->refreshDevices();

    EXPECT_EQ (counter.count, 1);
    EXPECT_EQ (counter.devicesSeen, 3);   // told after the new lists stand

    // The old objects: closed, their ports released, out of the tree.
    EXPECT_FALSE (oldOut->getState());
    EXPECT_FALSE (oldIn->getState());
    EXPECT_FALSE (backend.isOutputOpen ("out-a"));
    EXPECT_FALSE (backend.isInputOpen ("in-a"));
    EXPECT_FALSE (oldOut->getTree().getParent().isValid());
    EXPECT_EQ (manager->getTree().getNumChildren(), 6);

    // Sending, removing a listener and opening through the old pointers do nothing.
    const int attempts = backend.getOpenAttempts ("out-a");
    oldOut->sendMidiMessage (juce::MidiMessage::midiClock(), 0);
    oldIn->removeListener (&listener);
    EXPECT_FALSE (oldOut->openDevice());
    EXPECT_FALSE (oldIn->openDevice());
    EXPECT_EQ (backend.getOpenAttempts ("out-a"), attempts);
    // Sent once more after the attempted open, so that a device revived by that attempt would show
    // up as a sent block.
    oldOut->sendMidiMessage (juce::MidiMessage::midiClock(), 0);
    EXPECT_TRUE (backend.getSentBlocks().empty());

    // The new devices start closed and are other objects.
    for (int kind : { inputDevice, outputDevice })
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE (manager->isDeviceOpened (i, kind));

    // The same name and port as before, but the new object does open and send, so the silence
    // above was due to the old object and not to the port.
    auto* newOut = manager->getDeviceByName ("Loop A", outputDevice, false);
    EXPECT_NE (newOut, oldOut);
    ASSERT_TRUE (newOut->openDevice());
    newOut->sendMidiMessage (juce::MidiMessage::midiClock(), 0);
    EXPECT_EQ (backend.getSentBlocks().size(), 1u);

    // The counter is a local and the manager keeps its address, so it has to be taken off before
    // it goes out of scope. The refresh that follows leaves the count at 1, which shows that it is
    // no longer told.
    manager->removeRefreshListener (&counter);
    manager->refreshDevices();
    EXPECT_EQ (counter.count, 1);
}

#if TRESK_TEST_HOOKS
TEST_F (TreskMIDIDeviceManagerTest, TheProgramCanUseNamedLoopbackPorts)
{
    const auto logFile = home.getChildFile ("sent.txt");
    setenv ("TRESK_MIDI_BACKEND", "loopback", 1);
    setenv ("TRESK_MIDI_LOOPBACK_PORTS", "Loop A;Loop B", 1);
    setenv ("TRESK_MIDI_LOOPBACK_LOG", logFile.getFullPathName().toRawUTF8(), 1);

    auto programBackend = TreskMidiPortBackend::createDefault();

    // The variables belong to the whole process and createDefault has read them by now. They are
    // cleared before the first check that can end the test early, so that later tests do not get
    // this backend.
    unsetenv ("TRESK_MIDI_BACKEND");
    unsetenv ("TRESK_MIDI_LOOPBACK_PORTS");
    unsetenv ("TRESK_MIDI_LOOPBACK_LOG");

    {
        // The manager holds a reference to programBackend, which is declared outside this block
        // and so outlives it. The log is read only after the manager is gone.
        TreskMIDIDeviceManager programManager (*programBackend);
        EXPECT_EQ (programManager.getManagedDevices (inputDevice), juce::StringArray ({ "Loop A", "Loop B" }));
        EXPECT_EQ (programManager.getManagedDevices (outputDevice), juce::StringArray ({ "Loop A", "Loop B" }));

        auto* out = programManager.getDeviceByName ("Loop B", outputDevice, true);
        ASSERT_TRUE (out != nullptr && out->getState());

        juce::MidiBuffer buffer;
        buffer.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
        // At 44100 samples a second, position 441 lies 10 ms after position 0, which is the
        // distance expected between the last two log lines.
        buffer.addEvent (juce::MidiMessage::noteOff (1, 60, (juce::uint8) 0), 441);
        out->sendMidiMessage (juce::MidiMessage::controllerEvent (2, 7, 100), 0);
        out->sendMidiBuffer (buffer, 0);
    }

    juce::StringArray lines;
    lines.addLines (logFile.loadFileAsString());
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), 3);

    // The first byte holds the message type and the channel counted from 0, so controller 7 with
    // value 100 on channel 2 is b1 07 64. Note 60 is 3c.
    const char* bytes[] = { "b1 07 64", "90 3c 7f", "80 3c 00" };
    for (int i = 0; i < 3; ++i)
    {
        // A line is a time in milliseconds, a space and the bytes in hex. Splitting at the first
        // space keeps the spaces between the bytes.
        EXPECT_EQ (lines[i].fromFirstOccurrenceOf (" ", false, false), bytes[i]) << lines[i];
        EXPECT_GT (lines[i].upToFirstOccurrenceOf (" ", false, false).getDoubleValue(), 0.0) << lines[i];
    }

    // The buffer's second event is due 10 ms after its first.
    EXPECT_NEAR (lines[2].getDoubleValue() - lines[1].getDoubleValue(), 10.0, 0.001);
}
#endif

TEST (TreskDefaultMidiBackend, IsTheFrameworkWithoutTheSwitch)
{
    // Cleared here too, since the variable may be set in the environment the tests were started
    // from.
    unsetenv ("TRESK_MIDI_BACKEND");
    auto backend = TreskMidiPortBackend::createDefault();
    EXPECT_EQ (dynamic_cast<LoopbackMidiPortBackend*> (backend.get()), nullptr);
}
