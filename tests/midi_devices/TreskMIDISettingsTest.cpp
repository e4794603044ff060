/*
 * Checks the two MIDI settings pages, Devices and Routing, and the dialog that holds them on tabs.
 * A page is filled from the panel's properties when it is built, and from then on a change to a
 * control is written to the panel as one undo step. Choosers also send a late notification after
 * being filled, so tests that count writes run the message queue before they look. Most tests use
 * loopback ports with a scripted backend; the last ones open the machine's own ports. The tests
 * act through synchronous notifications, so a write has happened when the helper returns.
 */
#include "../panel/TreskPanelMidiFixture.h"

#include "app/TreskPanelWindowManager.h"
#include "app/TreskChildWindow.h"
#include "app/TreskProgramShell.h"
#include "midi_devices/TreskMIDISettingsDevices.h"
#include "midi_devices/TreskMIDISettingsDialog.h"
#include "midi_devices/TreskMIDISettingsRouting.h"
#include "panel/TreskPanelUndoManager.h"

#include <thread>

namespace
{
    // Joins the items as "id=text", so one comparison covers texts, order and ids, gaps included:
    // "3=Local/UNIX, 5=TCP" shows that no item has id 4.
    juce::String boxItemsOf (const juce::ComboBox& box)
    {
        juce::StringArray items;
        for (int i = 0; i < box.getNumItems(); ++i)
            items.add (juce::String (box.getItemId (i)) + "=" + box.getItemText (i));
        return items.joinIntoString (", ");
    }

    // Picks the first item with this text and notifies before returning, so the panel can be
    // checked on the next line. The return in the loop keeps the failure for a text that is not
    // listed. Choosing what is already selected changes nothing and so notifies nobody.
    void choose (juce::ComboBox& box, const juce::String& text)
    {
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i) == text)
                return box.setSelectedId (box.getItemId (i), juce::sendNotificationSync);

        ADD_FAILURE() << "no item " << text;
    }

    // Flips the state and notifies at once. This works on a disabled button too, which the routing
    // test uses to reach the controller switches.
    void click (juce::Button& button)
    {
        button.setToggleState (! button.getToggleState(), juce::sendNotificationSync);
    }
}

/** A panel on the loopback ports with the settings pages built for it. */
class TreskMIDISettingsTest : public TreskPanelMidiTest
{
protected:
    int undoSteps() const { return panel->getUndoManager()->getUndoDescriptions().size(); }
    // Entry 0 is the newest step. After a write from a page it bears the name of the property
    // written.
    juce::String lastUndoStep() const { return panel->getUndoManager()->getUndoDescriptions()[0]; }

    /** Counts the panel tree's property changes from now on. */
    struct Writes : public juce::ValueTree::Listener
    {
        // The listener is registered on the member, which shares its data with the tree passed in.
        // It has to be taken off again before the member goes. Changes in child trees are reported
        // here as well.
        explicit Writes (juce::ValueTree t) : tree (t) { tree.addListener (this); }
        ~Writes() override { tree.removeListener (this); }
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& p) override { changed.add (p.toString()); }
        juce::ValueTree tree;
        juce::StringArray changed;
    };
};

//==============================================================================
TEST_F (TreskMIDISettingsTest, DevicesPagePlacesItsControlsByFractionsOfItsSize)
{
    TreskMIDISettingsDevices page (*panel);
    ASSERT_EQ (page.getBounds(), juce::Rectangle<int> (0, 0, 400, 500));

    // The bounds are those at the page's starting size of 400 by 500.
    struct Row { const char* what; juce::Component* control; juce::Rectangle<int> bounds; };
    const Row rows[] = {
        { "output chooser", &page.outputDevice, { 32, 184, 240, 30 } },
        { "input channel", &page.inputChannel, { 296, 55, 80, 30 } },
        { "host input channel", &page.hostInputChannel, { 296, 311, 80, 30 } },
        { "output to host", &page.outputToHost, { 32, 248, 240, 30 } },
        { "output label", &page.outputDeviceLabel, { 32, 151, 320, 30 } },
        { "controller chooser", &page.controllerDevice, { 32, 120, 240, 30 } },
    };

    for (auto& row : rows)
        EXPECT_EQ (row.control->getBounds(), row.bounds) << row.what;

    // Shows that bounds are worked out anew from the fraction and not scaled from the old pixels.
    // About 0.369 of the height gives 184 of 500 but 369 of 1000, where doubling 184 would give
    // 368.
    page.setSize (800, 1000);
    EXPECT_EQ (page.outputDevice.getBounds(), juce::Rectangle<int> (64, 369, 480, 60));
}

TEST_F (TreskMIDISettingsTest, DevicesPageOfANewPanelListsEveryPortAfterNone)
{
    TreskMIDISettingsDevices page (*panel);

    for (auto* box : { &page.inputDevice, &page.controllerDevice, &page.outputDevice })
    {
        // Ids start at 1 because 0 is how a combo box says that nothing is selected. The ports
        // follow "-- None" and so begin at 2.
        EXPECT_EQ (boxItemsOf (*box), "1=-- None, 2=Loop A, 3=Loop B, 4=Loop C");
        EXPECT_EQ (box->getSelectedId(), 0) << "\"-- None\" names no device";
        EXPECT_EQ (box->getTextWhenNothingSelected(), "No device selected");
        EXPECT_EQ (box->getTextWhenNoChoicesAvailable(), "No devices available");
        EXPECT_FALSE (box->isTextEditable());
    }

    EXPECT_EQ (boxItemsOf (page.oscProtocol), "1=Default, 2=UDP, 3=Local/UNIX, 5=TCP");
    // "All" takes the first place in an input channel chooser, so its 17 items put channel 1 at id
    // 2. An output chooser has no "All", and there the id equals the channel: 1 for "1", 16 for
    // "16".
    EXPECT_EQ (page.inputChannel.getNumItems(), 17);
    EXPECT_EQ (page.inputChannel.getItemText (0), "All");
    EXPECT_EQ (page.outputChannel.getItemText (0), "1");
    EXPECT_EQ (page.outputChannel.getItemId (15), 16);

    for (auto* box : { &page.inputChannel, &page.controllerChannel, &page.outputChannel })
        EXPECT_EQ (box->getText(), "1");

    EXPECT_EQ (page.inputChannel.getSelectedId(), 2);
    EXPECT_EQ (page.outputChannel.getSelectedId(), 1);
}

TEST_F (TreskMIDISettingsTest, DevicesPageShowsThePanelAndWritesNothingByShowingIt)
{
    // One property is set to one value, a page is built, and the check looks at the control that
    // should show it.
    struct Row
    {
        const char* what;
        const juce::Identifier* property;
        juce::var value;
        std::function<void (TreskMIDISettingsDevices&)> check;
    };

    // Values with no matching item matter most here. A port that is gone leaves its chooser blank,
    // while channel 0 is still shown as the text "0" with no item selected. The stored protocol is
    // the item's place in the list, not its id: 3 is the fourth item, TCP, whose id is 5. The two
    // host switches are checked against each other, so that a mix-up of their properties would be
    // noticed.
    const Row rows[] = {
        { "output on a port", &TreskIds::panelMidiOutputDevice, "Loop C", [] (TreskMIDISettingsDevices& p)
          { EXPECT_EQ (p.outputDevice.getSelectedId(), 4); EXPECT_EQ (p.outputDevice.getText(), "Loop C"); } },
        { "output on a missing port", &TreskIds::panelMidiOutputDevice, "Gone Port", [] (TreskMIDISettingsDevices& p)
          { EXPECT_EQ (p.outputDevice.getSelectedId(), 0); EXPECT_EQ (p.outputDevice.getText(), ""); } },
        { "input on a missing port", &TreskIds::panelMidiInputDevice, "Gone Port", [] (TreskMIDISettingsDevices& p)
          { EXPECT_EQ (p.inputDevice.getSelectedId(), 0); } },
        { "input channel 0", &TreskIds::panelMidiInputChannelDevice, 0, [] (TreskMIDISettingsDevices& p)
          { EXPECT_EQ (p.inputChannel.getText(), "0"); EXPECT_EQ (p.inputChannel.getSelectedId(), 0); } },
        { "host output channel 7", &TreskIds::panelMidiOutputChannelHost, 7, [] (TreskMIDISettingsDevices& p)
          { EXPECT_EQ (p.hostOutputChannel.getSelectedId(), 7); } },
        { "protocol 3", &TreskIds::panelOSCProtocol, 3, [] (TreskMIDISettingsDevices& p)
          { EXPECT_EQ (p.oscProtocol.getText(), "TCP"); EXPECT_EQ (p.oscProtocol.getSelectedId(), 5); } },
        { "protocol 4", &TreskIds::panelOSCProtocol, 4, [] (TreskMIDISettingsDevices& p)
          { EXPECT_EQ (p.oscProtocol.getSelectedId(), 0); EXPECT_EQ (p.oscProtocol.getText(), "");
            EXPECT_EQ (p.oscProtocol.getTextWhenNothingSelected(), "TCP"); } },
        { "protocol 1e300", &TreskIds::panelOSCProtocol, 1e300, [] (TreskMIDISettingsDevices& p)
          { EXPECT_EQ (p.oscProtocol.getSelectedId(), 0); } },
        { "port 9000", &TreskIds::panelOSCPort, 9000, [] (TreskMIDISettingsDevices& p)
          { EXPECT_EQ (p.oscPort.getText(), "9000"); } },
        { "OSC on", &TreskIds::panelOSCEnabled, true, [] (TreskMIDISettingsDevices& p)
          { EXPECT_TRUE (p.oscEnabled.getToggleState()); } },
        { "output to host", &TreskIds::panelMidiOutputToHost, true, [] (TreskMIDISettingsDevices& p)
          { EXPECT_TRUE (p.outputToHost.getToggleState()); EXPECT_FALSE (p.inputFromHost.getToggleState()); } },
        { "input from host", &TreskIds::panelMidiInputFromHost, true, [] (TreskMIDISettingsDevices& p)
          { EXPECT_TRUE (p.inputFromHost.getToggleState()); EXPECT_FALSE (p.outputToHost.getToggleState()); } },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto old = panel->getProperty (*row.property);
        panel->setProperty (*row.property, row.value);
        // Both counts are taken after the property is set, so what moves them later comes from the
        // page.
        const int steps = undoSteps(), changes = panel->getChangeCounter();

        {
            // The listener is there before the page, so a write made while the page is being built
            // is caught too.
            Writes writes (panel->getObjectTree());
            TreskMIDISettingsDevices page (*panel);
            emptyMessageQueue();   // the choosers' fill notifies later
            row.check (page);
            EXPECT_TRUE (writes.changed.isEmpty()) << writes.changed.joinIntoString (", ");
        }

        // Compared after the page is gone, so the page's destructor is covered as well.
        EXPECT_EQ (panel->getProperty (*row.property), row.value);
        EXPECT_EQ (undoSteps(), steps);
        EXPECT_EQ (panel->getChangeCounter(), changes);
        panel->setProperty (*row.property, old);
    }
}

TEST_F (TreskMIDISettingsTest, TheFillsLateNotificationWritesNothingBack)
{
    // The chooser tells of its filled selection only later; a change made
    // meanwhile (by a script, say) must stay.
    panel->setProperty (TreskIds::panelMidiOutputDevice, "Loop C");
    panel->setProperty (TreskIds::panelMidiInputDevice, "Loop C");
    const int steps = undoSteps();
    {
        TreskMIDISettingsDevices page (*panel);
        // The page was filled with "Loop C" and its late notification is still waiting. If that
        // were written back, both properties would return to "Loop C". Setting a property directly
        // adds no undo step, so the count must not move at all.
        panel->setProperty (TreskIds::panelMidiOutputDevice, "Loop A");
        panel->setProperty (TreskIds::panelMidiInputDevice, "-- None");
        emptyMessageQueue();
    }

    EXPECT_EQ (panel->getProperty (TreskIds::panelMidiOutputDevice), "Loop A");
    EXPECT_EQ (panel->getProperty (TreskIds::panelMidiInputDevice), "-- None");
    EXPECT_EQ (undoSteps(), steps);
}

TEST_F (TreskMIDISettingsTest, DevicesPageWritesEachChangeAsOneUndoStep)
{
    // The editor and the recorder are set up first so that the messages about opened ports can be
    // collected.
    editorOf (*panel);
    recordNotices (*panel);
    // These starting values differ from what the rows choose. Without them "-- None" and "Default"
    // might already be selected, and choosing them again would write nothing. The open input also
    // gives the first row a port to close.
    panel->setProperty (TreskIds::panelMidiInputDevice, "Loop A");
    panel->setProperty (TreskIds::panelOSCProtocol, 1);
    ASSERT_TRUE (backend->isInputOpen ("in-a"));
    // Drops the notices from the setup, so that the rows see their own.
    takeNotices();

    using Page = TreskMIDISettingsDevices;
    struct Row
    {
        const char* what;
        std::function<void (Page&)> change;
        const juce::Identifier* property;
        // Compared together with its type: channels are stored as text, the protocol and port as
        // int, and the switches as bool.
        juce::var written;
        // May be empty when the property alone tells enough; the loop tests for that before
        // calling it.
        std::function<void (Page&)> check;
        // The exact notices the change must raise, in order. An empty list means that there must
        // be none.
        std::vector<juce::String> notices;
    };

    // The rows follow a choice beyond the property to what the panel does with it: ports open or
    // close, "All" becomes channel 0, and the host switches set bits 8 and 2 of the MIDI options.
    // "Loop B" refuses to open, yet the choice is kept and shown, and the user is told. Each row
    // is undone before the next, so a row starts from the values set above.
    const Row rows[] = {
        { "input none", [] (Page& p) { choose (p.inputDevice, "-- None"); }, &TreskIds::panelMidiInputDevice, "-- None",
          [this] (Page&) { EXPECT_FALSE (backend->isInputOpen ("in-a")); }, {} },
        { "output A", [] (Page& p) { choose (p.outputDevice, "Loop A"); }, &TreskIds::panelMidiOutputDevice, "Loop A",
          [this] (Page&) { EXPECT_TRUE (backend->isOutputOpen ("out-a")); }, { "Open OK: [Loop A]" } },
        { "output B refusing", [] (Page& p) { choose (p.outputDevice, "Loop B"); }, &TreskIds::panelMidiOutputDevice, "Loop B",
          [] (Page& p) { EXPECT_EQ (p.outputDevice.getText(), "Loop B"); }, { "Open FAILED: [Loop B]" } },
        { "controller C", [] (Page& p) { choose (p.controllerDevice, "Loop C"); }, &TreskIds::panelMidiControllerDevice, "Loop C",
          [this] (Page&) { EXPECT_TRUE (backend->isInputOpen ("in-c")); }, {} },
        { "input channel All", [] (Page& p) { choose (p.inputChannel, "All"); }, &TreskIds::panelMidiInputChannelDevice, "All",
          [this] (Page&) { EXPECT_EQ (panel->getMidiChannel (0), 0); }, {} },
        { "input channel 16", [] (Page& p) { choose (p.inputChannel, "16"); }, &TreskIds::panelMidiInputChannelDevice, "16",
          [this] (Page&) { EXPECT_EQ (panel->getMidiChannel (0), 16); }, {} },
        { "output channel 5", [] (Page& p) { choose (p.outputChannel, "5"); }, &TreskIds::panelMidiOutputChannelDevice, "5",
          [this] (Page&) { EXPECT_EQ (panel->getMidiChannel (1), 5); }, {} },
        { "host input channel 3", [] (Page& p) { choose (p.hostInputChannel, "3"); }, &TreskIds::panelMidiInputChannelHost, "3",
          {}, {} },
        { "protocol TCP", [] (Page& p) { choose (p.oscProtocol, "TCP"); }, &TreskIds::panelOSCProtocol, 3, {}, {} },
        { "protocol Default", [] (Page& p) { choose (p.oscProtocol, "Default"); }, &TreskIds::panelOSCProtocol, 0, {}, {} },
        { "port with letters", [] (Page& p) { p.oscPort.setText ("8000abc", juce::sendNotificationSync); },
          &TreskIds::panelOSCPort, 8000, {}, {} },
        { "port of letters", [] (Page& p) { p.oscPort.setText ("abc", juce::sendNotificationSync); },
          &TreskIds::panelOSCPort, 0, {}, {} },
        { "OSC on", [] (Page& p) { click (p.oscEnabled); }, &TreskIds::panelOSCEnabled, true, {}, {} },
        { "output to host", [] (Page& p) { click (p.outputToHost); }, &TreskIds::panelMidiOutputToHost, true,
          [this] (Page&) { EXPECT_NE (panel->getMidiOptions() & 8, 0); }, {} },
        { "input from host", [] (Page& p) { click (p.inputFromHost); }, &TreskIds::panelMidiInputFromHost, true,
          [this] (Page&) { EXPECT_NE (panel->getMidiOptions() & 2, 0); }, {} },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto old = panel->getProperty (*row.property);
        // A new page for each row shows what the undo before it restored. Its late notification is
        // run off before the undo steps are counted.
        Page page (*panel);
        emptyMessageQueue();
        const int steps = undoSteps();

        row.change (page);
        EXPECT_TRUE (panel->getProperty (*row.property).equalsWithSameType (row.written))
            << panel->getProperty (*row.property).toString();
        EXPECT_EQ (undoSteps(), steps + 1);
        EXPECT_EQ (lastUndoStep(), row.property->toString());
        if (row.check)
            row.check (page);

        std::vector<juce::String> notices;
        for (auto& n : takeNotices())
            notices.push_back (n.text);
        EXPECT_EQ (notices, row.notices);

        // Run again because the change itself may have left a notification waiting, and that one
        // must not become a second step.
        emptyMessageQueue();
        EXPECT_EQ (undoSteps(), steps + 1) << "the chooser's own notification writes nothing more";

        ASSERT_TRUE (panel->getUndoManager()->undo());
        EXPECT_EQ (panel->getProperty (*row.property), old);
        // Undoing a device choice can open a port again and raise a notice, which must not be
        // counted for the next row.
        takeNotices();
    }

    // Quick changes stay apart from each other.
    Page page (*panel);
    const int steps = undoSteps();
    // Two changes with no pause between them. Were they merged into one step, the undo would go
    // back past "2" to the value from before both.
    choose (page.outputChannel, "2");
    choose (page.outputChannel, "3");
    EXPECT_EQ (undoSteps(), steps + 2);
    panel->getUndoManager()->undo();
    EXPECT_EQ (panel->getProperty (TreskIds::panelMidiOutputChannelDevice), "2");
}

TEST_F (TreskMIDISettingsTest, PortTextReadsItsLeadingNumberWithinTheRangeOfInt)
{
    struct Row { const char* text; int port; };
    // Leading blanks and a sign are accepted, and reading stops at the first character that is no
    // digit: "12 34" gives 12. The twenty digit numbers do not fit in 64 bits either, so the limit
    // has to be applied while reading and not by narrowing a finished result.
    const Row rows[] = { { "8000abc", 8000 }, { "abc", 0 }, { "", 0 }, { "  42", 42 }, { "-17x", -17 }, { "+9", 9 },
                         { "12 34", 12 }, { "99999999999999999999", std::numeric_limits<int>::max() },
                         { "-99999999999999999999", std::numeric_limits<int>::min() } };

    for (auto& row : rows)
        EXPECT_EQ (TreskMIDISettingsDevices::readPort (row.text), row.port) << row.text;
}

TEST_F (TreskMIDISettingsTest, ControlsThatActOnNothingAreShownDisabled)
{
    // Both are switched on beforehand so that the disabled controls have something stored to show.
    panel->setProperty (TreskIds::panelOSCEnabled, true);
    panel->setProperty (TreskIds::panelMidiThruC2D, true);
    TreskMIDISettingsDevices devices (*panel);
    TreskMIDISettingsRouting routing (*panel);

    struct Row { const char* what; juce::Component* control; juce::String tooltip; };
    const Row rows[] = {
        { "OSC switch", &devices.oscEnabled, "(not supported)" },
        { "port field", &devices.oscPort, "(not supported) OSC Port" },
        { "protocol chooser", &devices.oscProtocol, "(not supported)" },
        { "controller to output", &routing.controllerToDevice,
          "(not supported) All messages that are received on the MIDI Controller device will be copied to the selected output MIDI Device" },
        { "its channel switch", &routing.controllerToDeviceChannel, "(not supported)" },
    };

    for (auto& row : rows)
    {
        EXPECT_FALSE (row.control->isEnabled()) << row.what;
        // The controls are of different kinds, a button, a label and a chooser among them, so the
        // tooltip is reached through the base they share.
        auto* tip = dynamic_cast<juce::SettableTooltipClient*> (row.control);
        ASSERT_NE (tip, nullptr) << row.what;
        EXPECT_EQ (tip->getTooltip(), row.tooltip) << row.what;
    }

    EXPECT_EQ (devices.oscHeading.getText(), "OSC Server settings (not supported)");
    EXPECT_TRUE (devices.oscEnabled.getToggleState()) << "stored values still show";
    EXPECT_TRUE (routing.controllerToDevice.getToggleState());

    // Some neighbours that do act, to show that the pages are not disabled as a whole.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &devices.inputDevice, &devices.outputChannel,
                                                                        &devices.outputToHost, &routing.deviceToDevice })
        EXPECT_TRUE (c->isEnabled());
}

//==============================================================================
TEST_F (TreskMIDISettingsTest, RoutingPageTextsTooltipsAndBounds)
{
    TreskMIDISettingsRouting page (*panel);

    struct Row { const char* what; juce::Component* control; juce::String text, tooltip; juce::Rectangle<int> bounds; };
    // A row with an empty tooltip leaves the tooltip unchecked, as for the controller switch,
    // whose tooltip is compared in the test of disabled controls.
    const Row rows[] = {
        { "group", &page.group, "THRU", {}, { 20, 10, 360, 478 } },
        { "device to device", &page.deviceToDevice, "IN Device  -> OUT Device",
          "All messages that are received on the MIDI Input device will be copied to the selected output MIDI Device",
          { 40, 110, 240, 50 } },
        { "controller to device", &page.controllerToDevice, "CTRL Device -> OUT Device", {}, { 40, 184, 240, 50 } },
        { "host to device", &page.hostToDevice, "HOST -> OUT Device",
          "All messages received from the plugin HOST, will be copied to the MIDI Output device", { 40, 256, 240, 50 } },
        { "host to host", &page.hostToHost, "HOST -> HOST",
          "All messages received from the plugin HOST, will be copied back to the plugin HOST", { 40, 328, 240, 50 } },
        { "device to host", &page.deviceToHost, "In Device -> Host",
          "All messages that are received on the MIDI Input device will be copied to the plugin HOST", { 40, 400, 240, 50 } },
        { "heading", &page.channelHeading, "Change\nMIDI\nChannel", {}, { 296, 40, 64, 60 } },
        { "device to device channel", &page.deviceToDeviceChannel, "", {}, { 320, 110, 24, 50 } },
        { "host to host channel", &page.hostToHostChannel, "", {}, { 320, 328, 24, 50 } },
        { "device to host channel", &page.deviceToHostChannel, "", {}, { 320, 400, 24, 50 } },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        juce::String text;
        // Buttons, labels and groups keep their text in unrelated methods. The three casts find
        // the one that fits.
        if (auto* b = dynamic_cast<juce::Button*> (row.control))
            text = b->getButtonText();
        else if (auto* l = dynamic_cast<juce::Label*> (row.control))
            text = l->getText();
        else if (auto* g = dynamic_cast<juce::GroupComponent*> (row.control))
            text = g->getText();

        EXPECT_EQ (text, row.text);
        if (row.tooltip.isNotEmpty())
            EXPECT_EQ (dynamic_cast<juce::SettableTooltipClient*> (row.control)->getTooltip(), row.tooltip);
        EXPECT_EQ (row.control->getBounds(), row.bounds);
    }

    EXPECT_EQ (page.group.getName(), "new group");
    EXPECT_EQ (page.channelHeading.getName(), "new label");
    EXPECT_EQ (page.channelHeading.getFont().getHeight(), 12.0f);
    EXPECT_FALSE (page.channelHeading.isEditable());

    // Half the starting size in both directions. Most positions follow the page, but 24 must not
    // become 12, or the small switches would be cut off.
    page.setSize (200, 250);
    EXPECT_EQ (page.hostToDeviceChannel.getWidth(), 24) << "channel switches keep their width";
}

TEST_F (TreskMIDISettingsTest, RoutingPageShowsAndWritesTheThruSwitches)
{
    {
        TreskMIDISettingsRouting page (*panel);
        // Each entry pairs a button with the property it shows and writes. There are five paths,
        // and each has a switch to copy and one to change the channel, which makes 10.
        for (auto& [button, property] : page.getSwitches())
            EXPECT_FALSE (button->getToggleState()) << property->toString();
        EXPECT_EQ (page.getSwitches().size(), 10u);
    }

    // A script's change shows in the next page built.
    ASSERT_TRUE (panel->getLuaManager()->runCode ("panel:setPropertyInt('panelMidiThruD2H', 1)"))
        << panel->getLuaManager()->getLastError();
    ASSERT_TRUE ((bool) panel->getProperty (TreskIds::panelMidiThruD2H)) << panel->getProperty (TreskIds::panelMidiThruD2H).toString();
    {
        TreskMIDISettingsRouting page (*panel);
        EXPECT_TRUE (page.deviceToHost.getToggleState());
        EXPECT_FALSE (page.deviceToDevice.getToggleState());
    }
    panel->setProperty (TreskIds::panelMidiThruD2H, false);

    // The property is back to false before this page is built, as a page takes its values when it
    // is made.
    TreskMIDISettingsRouting page (*panel);
    const int steps = undoSteps();
    // On and off again are two steps. Undoing them goes backwards, so the first undo brings the
    // switch on and the second off.
    click (page.hostToHost);
    EXPECT_TRUE ((bool) panel->getProperty (TreskIds::panelMidiThruH2H));
    // Bit 16 of the MIDI options stands for the host to host path, so the panel acts on the switch
    // besides storing it.
    EXPECT_NE (panel->getMidiOptions() & 16, 0);
    click (page.hostToHost);
    EXPECT_FALSE ((bool) panel->getProperty (TreskIds::panelMidiThruH2H));
    EXPECT_EQ (undoSteps(), steps + 2);
    EXPECT_EQ (lastUndoStep(), "panelMidiThruH2H");

    panel->getUndoManager()->undo();
    EXPECT_TRUE ((bool) panel->getProperty (TreskIds::panelMidiThruH2H));
    panel->getUndoManager()->undo();
    EXPECT_FALSE ((bool) panel->getProperty (TreskIds::panelMidiThruH2H));

    // The controller-to-output path is only stored.
    const int options = panel->getMidiOptions();
    // Both switches are disabled for the user, but a click from code still writes. The options
    // must stay as they were, while the saved panel below holds both properties as 1.
    click (page.controllerToDevice);
    click (page.controllerToDeviceChannel);
    EXPECT_EQ (panel->getMidiOptions(), options);

    const auto file = home.getChildFile ("Routing.panel");
    EXPECT_EQ (TreskPanel::savePanelXml (file, panel, false), "");
    const auto saved = file.loadFileAsString();
    EXPECT_TRUE (saved.contains ("panelMidiThruC2D=\"1\"")) << saved.substring (0, 400);
    EXPECT_TRUE (saved.contains ("panelMidiThruC2DChannelize=\"1\""));
}

TEST_F (TreskMIDISettingsTest, PagesThatOutliveTheirPanelWriteNothing)
{
    auto& other = makePanel ("Other");
    // Keeps the data alive after its panel is deleted. A late write would otherwise go unseen, as
    // there would be no tree left to watch.
    auto tree = other.getObjectTree();
    TreskMIDISettingsDevices devices (other);
    TreskMIDISettingsRouting routing (other);

    // The line after this deletes the last panel in the list. If that were another one, the pages
    // would still have theirs and the test would prove nothing.
    ASSERT_EQ (&*panels.back(), &other);
    panels.pop_back();

    Writes writes (tree);
    choose (devices.outputDevice, "Loop C");
    choose (devices.inputChannel, "5");
    click (devices.outputToHost);
    // Called by hand, so the handler runs even though the text of the port field has not changed.
    devices.labelTextChanged (&devices.oscPort);
    click (routing.hostToHost);
    click (routing.deviceToDeviceChannel);
    EXPECT_EQ (writes.changed.joinIntoString (","), "");
}

TEST_F (TreskMIDISettingsTest, ThruChosenOnThePagesCopiesInputToTheOutputChannel)
{
    TreskMIDISettingsDevices devices (*panel);
    TreskMIDISettingsRouting routing (*panel);
    // The whole setup is made through the pages, with no property set directly, so this covers the
    // way from a control to the MIDI that leaves.
    choose (devices.inputDevice, "Loop A");
    choose (devices.outputDevice, "Loop C");
    choose (devices.outputChannel, "5");
    click (routing.deviceToDevice);
    click (routing.deviceToDeviceChannel);

    auto inject = [this]
    {
        // Cleared first, or the wait in the next helper would end at once on the block from the
        // time before.
        backend->clearSentBlocks();
        std::thread sender ([this] { backend->injectMessage ("in-a", bytes ({ 0xb0, 0x07, 0x40 })); });
        sender.join();
    };

    auto sent = [this]
    {
        EXPECT_TRUE (pumpUntil ([this] { return ! sentOn ("out-c").empty(); }, 5000));
        // A block is text with the bytes in hex after a colon, and the part up to the colon is cut
        // off. Both a timeout with no block and a message sent twice give "?", which matches
        // neither expected value.
        auto blocks = sentOn ("out-c");
        return blocks.size() == 1 ? blocks[0].fromFirstOccurrenceOf (":", false, false) : juce::String ("?");
    };

    inject();
    // The low half of the status byte is the channel less one. Channel 5 turns b0 into b4; the
    // controller 7 and its value 40 stay as they are.
    EXPECT_EQ (sent(), "b40740") << "moved to the output channel";

    // With the channel switch off the copy goes on, but the message keeps channel 1 and arrives as
    // b0.
    click (routing.deviceToDeviceChannel);
    inject();
    EXPECT_EQ (sent(), "b00740");
}

//==============================================================================
TEST_F (TreskMIDISettingsTest, DialogHoldsBothPagesOnTabs)
{
    TreskMIDISettingsDialog dialog (*panel);
    EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (0, 0, 500, 500));
    EXPECT_EQ (dialog.getType(), 5);
    // The same text follows the panel's name in the title of the tool window, "Synth/Unknown".
    EXPECT_EQ (dialog.getContentName(), "Unknown");

    auto& tabs = dialog.getTabs();
    EXPECT_EQ (tabs.getBounds(), dialog.getLocalBounds());
    EXPECT_EQ (tabs.getOrientation(), juce::TabbedButtonBar::TabsAtTop);
    EXPECT_EQ (tabs.getTabBarDepth(), 30);
    EXPECT_EQ (tabs.getTabNames(), juce::StringArray ({ "Devices", "Routing" }));
    EXPECT_EQ (tabs.getCurrentTabIndex(), 0);
    EXPECT_NE (dynamic_cast<TreskMIDISettingsDevices*> (tabs.getTabContentComponent (0)), nullptr);
    EXPECT_NE (dynamic_cast<TreskMIDISettingsRouting*> (tabs.getTabContentComponent (1)), nullptr);
    // The colour is asked of the dialog's own look, so the test holds for whatever theme is in
    // use.
    EXPECT_EQ (tabs.getTabBackgroundColour (1), dialog.getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

TEST_F (TreskMIDISettingsTest, ShowDialogOpensOneModalDialogOnThePanelsEditor)
{
    auto& dialogs = TreskScriptedDialogs::get();
    // The panel must start without an editor for the check below to show that opening the dialog
    // makes one.
    ASSERT_EQ (panel->getEditor (false), nullptr);

    bool pagesShown = false;
    // Runs while the dialog is up. The pages are examined here and the outcome kept in a flag, so
    // that the test need not touch the component after the dialog has closed.
    dialogs.onModal = [&] (const TreskScriptedDialogs::Record& r)
    {
        auto* content = dynamic_cast<TreskMIDISettingsDialog*> (r.component);
        pagesShown = content != nullptr && content->getTabs().getNumTabs() == 2;
    };

    TreskMIDISettingsDialog::showDialog (*panel);
    // The hook refers to a local variable of this test, while the dialogs object is shared. It has
    // to be cleared before the test can end, and before the second dialog below is opened.
    dialogs.onModal = nullptr;

    auto* editor = adoptEditor (*panel);
    ASSERT_NE (editor, nullptr) << "made for the dialog to stand on";
    // The count shows that one call opens one dialog; the button's internal function then brings
    // it to 2.
    ASSERT_EQ (dialogs.count ("component"), 1);
    auto& r = dialogs.records.back();
    EXPECT_EQ (r.title, "MIDI Settings");
    EXPECT_EQ (r.componentSize, juce::Point<int> (500, 500));
    EXPECT_TRUE (r.resizable);
    EXPECT_EQ (r.centreAround, editor);
    EXPECT_EQ (r.background, editor->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    EXPECT_TRUE (pagesShown);

    // A widget whose internal function is 1 shows it too.
    auto& button = add (TreskIds::uiToggleButton);
    button.getComponent()->setProperty (TreskIds::componentInternalFunction, 1);
    panel->performInternalFunction (button.getComponent());
    EXPECT_EQ (dialogs.count ("component"), 2);
    EXPECT_EQ (dialogs.records.back().title, "MIDI Settings");
}

TEST_F (TreskMIDISettingsTest, PanelsToolWindowOfTypeFiveHoldsTheDialog)
{
    // The same content as in the modal dialog, this time held by a window of the panel's window
    // manager and reached without showDialog.
    auto* window = TreskPanelWindowManager::of (*panel).createWindow (TreskPanelWindowManager::MIDISettings);
    ASSERT_NE (window, nullptr);
    auto* content = dynamic_cast<TreskMIDISettingsDialog*> (window->getContent());
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->getTabs().getNumTabs(), 2);
    EXPECT_EQ (window->getName(), "Synth/Unknown");
}

//==============================================================================
/** A panel on the system's own MIDI ports. */
class TreskMIDISettingsRealPortsTest : public TreskModulatorTest
{
protected:
    std::unique_ptr<TreskManager> createManager() override
    {
        // Replaces the scripted ports with those of JUCE, so what these tests find depends on the
        // machine.
        return std::make_unique<TreskManager> (TreskMidiPortBackend::createJuce(), TreskProgramShell::create());
    }

    // The device file of the ALSA sequencer on Linux. Where it is absent, no ports are expected
    // and the tests adapt or are skipped.
    static bool hasSequencer() { return juce::File ("/dev/snd/seq").exists(); }
};

TEST_F (TreskMIDISettingsRealPortsTest, ChoosersListNoneAndThePortsOfThisMachine)
{
    TreskMIDISettingsDevices page (*panel);
    emptyMessageQueue();
    auto& devices = manager->getMidiDeviceManager();

    // The numbers are the device manager's kinds: 0 for outputs, 1 for inputs, 2 for controllers.
    const std::pair<juce::ComboBox*, int> choosers[] = { { &page.inputDevice, 1 }, { &page.controllerDevice, 2 },
                                                         { &page.outputDevice, 0 } };
    for (auto& [box, kind] : choosers)
    {
        juce::StringArray items;
        for (int i = 0; i < box->getNumItems(); ++i)
            items.add (box->getItemText (i));

        // The expected items come from the device manager, since nobody can know the ports in
        // advance. Empty names are left out, and "-- None" goes in front, as the page does it.
        auto expected = devices.getManagedDevices (kind);
        expected.removeEmptyStrings();
        expected.insert (0, "-- None");
        EXPECT_EQ (items, expected) << kind;

        if (! hasSequencer())
            EXPECT_EQ (items, juce::StringArray ("-- None")) << "no sequencer, no ports";
    }

    // Building the page among real ports must not choose one of them.
    EXPECT_EQ (panel->getProperty (TreskIds::panelMidiOutputDevice), "-- None");
}

TEST_F (TreskMIDISettingsRealPortsTest, AVirtualPortCanBeChosenAndReceivesThePanelsMidi)
{
    const char* wanted = std::getenv ("TRESK_TEST_REAL_MIDI");
    // Opening a real port is asked for explicitly, so an ordinary run skips this even where a
    // sequencer exists.
    if (! hasSequencer() || wanted == nullptr || juce::String (wanted) != "1")
        GTEST_SKIP() << "needs /dev/snd/seq and TRESK_TEST_REAL_MIDI=1";

    struct Receiver : public juce::MidiInputCallback
    {
        // Counted on the MIDI thread and read by the test, hence atomic.
        std::atomic<int> controllers { 0 };
        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& m) override
        {
            // Matches the message sent below, so other traffic on the port is not counted.
            if (m.isControllerOfType (7) && m.getControllerValue() == 64)
                ++controllers;
        }
    } receiver;

    const juce::String portName ("Tresk settings page");
    // A virtual input of this program is a place to send to, so it turns up among the outputs. The
    // receiver is declared before it and thus outlives it, and no callback can reach a dead
    // object.
    auto virtualInput = juce::MidiInput::createNewDevice (portName, &receiver);
    ASSERT_NE (virtualInput, nullptr);
    virtualInput->start();

    // The port was created after the manager, which has to look again before a page can list it.
    manager->getMidiDeviceManager().refreshDevices();
    {
        TreskMIDISettingsDevices page (*panel);
        // The page goes at the end of this block. The choice stays with the panel, which sends
        // without it.
        choose (page.outputDevice, portName);
    }
    EXPECT_EQ (panel->getProperty (TreskIds::panelMidiOutputDevice), portName);

    panel->sendMidi (juce::MidiMessage::controllerEvent (1, 7, 64), 0.0);
    EXPECT_TRUE (pumpUntil ([&] { return receiver.controllers.load() > 0; }, 5000));

    // The panel lets go of the port before the port itself is stopped.
    panel->setProperty (TreskIds::panelMidiOutputDevice, "-- None");
    virtualInput->stop();
}
