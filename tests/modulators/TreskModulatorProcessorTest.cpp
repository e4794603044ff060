/*
 * Drives a modulator's processor from its three sides, scripts, incoming MIDI and the host, and
 * checks what comes out: MIDI sent, host notifications, stored values, script calls and dialogs. A
 * change takes effect in two steps. Setting a value stores it, sends MIDI and tells the host at
 * once, while the panel property, widget, global variable, value-change method and links wait for
 * a pending update, which publish runs on the spot. The fixture collects the traffic in sent and
 * in the host's told list, which tests clear before the step they measure.
 */
#include "../panel/TreskModulatorFixture.h"

#include "TreskScriptedDialogs.h"
#include "app/TreskProcessor.h"
#include "midi_devices/TreskMIDIDeviceManager.h"
#include "modulators/TreskMidiMessage.h"
#include "panel/TreskPanelUndoManager.h"

/** A host that records what it is told and, like a real host, hands the
    value straight back to the modulator registered under the index. */
class TreskRecordingHost : public TreskProcessor, private juce::AudioProcessorListener
{
public:
    // The host listens to itself, so parameter changes announced through the base class come back
    // to the callback below. The destructor removes that registration.
    explicit TreskRecordingHost (TreskManager& m) : TreskProcessor (WithoutManager()), manager (m) { addListener (this); }
    ~TreskRecordingHost() override { removeListener (this); }

    int getNumParameters() override { return 64; }

    TreskManager& manager;
    // Parameter index and normalised value, in the order they were reported.
    std::vector<std::pair<int, float>> told;

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        // Recorded before the echo, so a notification without a registered modulator still counts.
        // The echo reaches setValueFromHost inside the original change, so a processor that told
        // the host again from there could loop.
        told.push_back ({ index, value });
        if (auto* modulator = manager.getVstIndexMap().getModulator (index))
            modulator->getProcessor().setValueFromHost (value);
    }

    void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override {}
};

class TreskModulatorProcessorTest : public TreskModulatorTest
{
protected:
    // The base fixture must run first, as it provides the manager and panel used here. The dialog
    // records are shared through a singleton, so they are emptied to keep earlier tests out.
    void SetUp() override
    {
        TreskModulatorTest::SetUp();
        host = std::make_unique<TreskRecordingHost> (*manager);
        manager->setProcessor (host.get());
        panel->sendObserver = [this] (TreskMidiMessage& message, double) { sent.push_back (message.getValue()); };
        TreskScriptedDialogs::get().records.clear();
    }

    // The manager lets go of the host before the base tears down, and the host is destroyed last,
    // so the manager is not left with a dangling pointer.
    void TearDown() override
    {
        manager->setProcessor (nullptr);
        TreskModulatorTest::TearDown();
        host.reset();
    }

    /** A slider modulator whose main message is CC 7 on channel 1. */
    TreskModulator& addCC (const juce::String& name = "M")
    {
        // The range 0 to 127 matches the controller's data byte, so without an expression or value
        // map a whole value goes out unchanged.
        auto& m = add (TreskIds::uiSlider, name);
        m.setProperty (TreskIds::modulatorMin, 0);
        m.setProperty (TreskIds::modulatorMax, 127);
        auto* message = m.getPrimaryMidiMessage();
        message->setProperty (TreskIds::midiMessageType, CC);
        message->setProperty (TreskIds::midiMessageTreskNumber, 7);
        return m;
    }

    // Uses the same controller and channel as addCC and calls the processor directly, without
    // going through a MIDI device.
    static void receive (TreskModulator& m, int value)
    {
        const TreskMidiMessage received (juce::MidiMessage::controllerEvent (1, 7, value));
        m.getProcessor().setValueFromMIDI (received, inputDevice);
    }

    // The source defaults to a script change. Tests pass another one where the origin decides the
    // outcome.
    static void set (TreskModulator& m, double value, bool force = false, int source = changedByLua)
    {
        m.getProcessor().setValueGeneric ({ value, source }, force);
    }

    // Runs the pending update synchronously and does nothing when none is pending, so tests need
    // no message loop for it.
    static void publish (TreskModulator& m) { m.getProcessor().handleUpdateNowIfNeeded(); }

    std::unique_ptr<TreskRecordingHost> host;
    // The value of each message the panel sends, filled by the observer set in SetUp.
    std::vector<int> sent;
};

TEST_F (TreskModulatorProcessorTest, ForwardExpressionsMakeTheMidiValue)
{
    // The log has to exist before the expressions are set, or the parse error looked for at the
    // end would not be captured.
    TreskLog log;
    TreskLogCapture capture (log);

    struct Case
    {
        const char* expression;
        double value;
        int sent;
    };

    // Fractions are cut, not rounded: 42.9 sends 42. An unknown name counts as 1, so foo * 5 gives
    // 5 whatever the value. midiNumber is the controller number, hence 7 for a value of 12.
    const Case cases[] = {
        { "modulatorValue", 42, 42 },
        { "modulatorValue", 42.9, 42 },
        { "", 43.5, 43 },
        { "modulatorValue * 2", 10, 20 },
        { "foo * 5", 11, 5 },
        { "modulatorMax - modulatorValue", 27, 100 },
        { "midiNumber + 0", 12, 7 },
        { "gte(modulatorValue, 64, 127, 0)", 70, 127 },
        { "modulatorValue * (", 33, 33 },    // does not parse: the value passes unchanged
    };

    for (auto& c : cases)
    {
        // A fresh modulator per row keeps an earlier row's value or expression from affecting the
        // result.
        auto& m = addCC();
        m.setProperty (TreskIds::modulatorValueExpression, c.expression);
        sent.clear();
        set (m, c.value);
        EXPECT_EQ (sent, std::vector<int> { c.sent }) << c.expression;
        EXPECT_EQ (m.getPrimaryMidiMessage()->getValue(), c.sent) << c.expression;
    }

    const juce::String prefix ("TreskModulatorProcessor::setForwardExpression parse error: ");
    // Log messages arrive later, so the loop is pumped until one matches. The length check demands
    // that the parser's own text follows the prefix.
    EXPECT_TRUE (pumpUntil ([&]
    {
        for (auto& message : capture.messages)
            if (message.level == TreskLog::Error && message.message.startsWith (prefix)
                && message.message.length() > prefix.length())
                return true;
        return false;
    }));
}

TEST_F (TreskModulatorProcessorTest, ReverseExpressionsMakeTheValue)
{
    TreskLog log;
    TreskLogCapture capture (log);

    struct Case
    {
        const char* expression;
        int received;
        double stored;
    };

    // 41 / 2 is 20.5 and is stored as 20. 1 + 200 = 201 lies above the maximum of 127, so the new
    // modulator keeps its starting value of -1.
    const Case cases[] = {
        { "midiValue", 42, 42 },
        { "midiValue / 2", 41, 20 },
        { "midiValue * (", 40, 40 },   // does not parse
        { "midiValue + 200", 1, -1 },  // outside the range: dropped
    };

    for (auto& c : cases)
    {
        auto& m = addCC();
        m.setProperty (TreskIds::modulatorValueExpressionReverse, c.expression);
        receive (m, c.received);
        EXPECT_EQ (m.getProcessor().getCurrent().value, c.stored) << c.expression;
    }

    EXPECT_TRUE (sent.empty());   // nothing goes back out

    const juce::String prefix ("TreskModulatorProcessor::setReverseExpression parse error: ");
    EXPECT_TRUE (pumpUntil ([&]
    {
        for (auto& message : capture.messages)
            if (message.level == TreskLog::Error && message.message.startsWith (prefix))
                return true;
        return false;
    }));
}

TEST_F (TreskModulatorProcessorTest, ValueMapsMapPositionsBothWays)
{
    auto& m = addCC();
    // A modulator with a map stores the position of an entry, not its number. Two entries
    // therefore set the range to 0 to 1, replacing the 127 from addCC.
    m.getProcessor().setValueMap ("Off=0\nOn=127");
    EXPECT_EQ ((int) m.getProperty (TreskIds::modulatorMax), 1);
    EXPECT_EQ ((int) m.getProperty (TreskIds::modulatorMin), 0);
    EXPECT_EQ (m.getMaxModulatorValue(), 1.0);

    // Position 1 is the entry On=127, so 127 is sent although the stored value is 1.
    set (m, 1);
    EXPECT_EQ (sent, std::vector<int> { 127 });
    EXPECT_EQ (m.getProcessor().getValueMapped(), 127.0);

    // Moving to position 0 first makes the incoming 127 a real change back to position 1.
    set (m, 0);
    receive (m, 127);
    EXPECT_EQ (m.getProcessor().getCurrent().value, 1.0);
    EXPECT_EQ (m.getProcessor().getCurrent().source, (int) changedByMidiIn);

    receive (m, 64);   // no entry has it
    EXPECT_EQ (m.getProcessor().getCurrent().value, 1.0);

    // The range check is on positions: an incoming 20 is the entry at 1.
    auto& tens = addCC ("Tens");
    tens.getProcessor().setValueMap ("A=10\nB=20\nC=30");
    EXPECT_EQ ((int) tens.getProperty (TreskIds::modulatorMax), 2);
    receive (tens, 20);
    EXPECT_EQ (tens.getProcessor().getCurrent().value, 1.0);

    // A forward expression sees the entry's number.
    tens.setProperty (TreskIds::modulatorValueExpression, "modulatorMappedValue + modulatorMappedMax");
    sent.clear();
    set (tens, 2);
    // Position 2 holds 30, which is also the mapped number of the highest position, so 30 + 30 =
    // 60.
    EXPECT_EQ (sent, std::vector<int> { 60 });

    TreskValueMap copy;
    // Entries without a number are accepted too. Four of them give positions 0 to 3, and setting a
    // copied map updates the maximum just as setting text does.
    copy.parseString ("x\ny\nz\nw");
    tens.getProcessor().setValueMapCopy (copy);
    EXPECT_EQ ((int) tens.getProperty (TreskIds::modulatorMax), 3);
}

TEST_F (TreskModulatorProcessorTest, EqualValuesForcingAndMuting)
{
    auto& m = addCC();
    // The first value is published and the records cleared, so no pending update or earlier
    // traffic can blur the checks on the equal value.
    set (m, 5, false, changedByGUI);
    publish (m);
    host->told.clear();
    sent.clear();
    const auto shown = widgetOf (m).shownValues.size();

    // An equal value without force stops early: nothing is sent and no update is queued.
    set (m, 5, false, changedByLua);
    EXPECT_TRUE (sent.empty());
    EXPECT_FALSE (m.getProcessor().isUpdatePending());

    // Forced: sent and published again; the host is not told, the source stays.
    set (m, 5, true, changedByLua);
    EXPECT_EQ (sent, std::vector<int> { 5 });
    EXPECT_TRUE (m.getProcessor().isUpdatePending());
    publish (m);
    // The widget is shown the value once more although the number is the same, which is what
    // forcing is for.
    EXPECT_EQ (widgetOf (m).shownValues.size(), shown + 1);
    EXPECT_TRUE (host->told.empty());
    EXPECT_EQ (m.getProcessor().getCurrent().source, (int) changedByGUI);
    EXPECT_FALSE (panel->getUndoManager()->canUndo());

    // The mute flag of the call and the muted modulator both keep it off the wire.
    m.getProcessor().setValueGeneric ({ 6, changedByLua }, false, true);
    m.setProperty (TreskIds::modulatorMute, true);
    set (m, 9);
    EXPECT_EQ (sent, std::vector<int> { 5 });
    // Muting stops only the sending. The message still takes the value and the update is still
    // queued.
    EXPECT_EQ (m.getPrimaryMidiMessage()->getValue(), 9);
    EXPECT_TRUE (m.getProcessor().isUpdatePending());

    // A restoring modulator prepares the message but sends nothing.
    m.setProperty (TreskIds::modulatorMute, false);
    // Unmuted first, so that the restore state alone accounts for the missing send.
    m.setRestoreState (true);
    set (m, 11);
    m.setRestoreState (false);
    EXPECT_EQ (sent, std::vector<int> { 5 });
    EXPECT_EQ (m.getPrimaryMidiMessage()->getValue(), 11);

    // A message of type None gets no value and sends nothing.
    m.getPrimaryMidiMessage()->setProperty (TreskIds::midiMessageType, None);
    set (m, 12);
    EXPECT_EQ (sent, std::vector<int> { 5 });
}

TEST_F (TreskModulatorProcessorTest, HostValuesAreRoundedOntoTheRange)
{
    struct Case
    {
        double max;
        float normalised;
        double stored;
        float near;   // rounds to the same value
    };

    // Exact halves go to the even neighbour: 9 * 0.5 = 4.5 gives 4, 127 * 0.5 = 63.5 gives 64 and
    // 10 * 0.25 = 2.5 gives 2. The near values hit the same numbers, as 0.45 * 9 = 4.05 also gives
    // 4.
    const Case cases[] = { { 9, 0.5f, 4, 0.45f }, { 127, 0.5f, 64, 0.502f }, { 127, 1.0f, 127, 0.998f }, { 10, 0.25f, 2, 0.22f } };

    for (auto& c : cases)
    {
        auto& m = addCC();
        m.setProperty (TreskIds::modulatorMax, c.max);
        sent.clear();
        m.getProcessor().setValueFromHost (c.normalised);
        EXPECT_EQ (m.getProcessor().getCurrent().value, c.stored) << c.max;
        EXPECT_EQ (m.getProcessor().getCurrent().source, (int) changedByHost);
        EXPECT_EQ (sent, std::vector<int> { (int) c.stored });
        EXPECT_TRUE (m.getProcessor().isUpdatePending());
        // Clears the pending update, so the check after the near value can tell that no new one
        // was queued.
        publish (m);

        // Equality is judged after rounding, so small host movements within one step cause neither
        // MIDI nor an update.
        m.getProcessor().setValueFromHost (c.near);
        EXPECT_EQ (sent.size(), 1u);
        EXPECT_FALSE (m.getProcessor().isUpdatePending());
    }

    // Values that come from the host are not reported back to it, which would otherwise feed the
    // host its own changes.
    EXPECT_TRUE (host->told.empty());
}

TEST_F (TreskModulatorProcessorTest, ChangesTellTheHostTheNormalisedValue)
{
    auto& m = addCC();
    const int index = m.getVstIndex();

    // 127 / 4 = 31.75 is a quarter of the range, which a float holds exactly, so the comparison
    // with 0.25 needs no tolerance.
    set (m, 127.0 / 4);
    receive (m, 127);
    ASSERT_EQ (host->told.size(), 2u);
    EXPECT_EQ (host->told[0], std::make_pair (index, 0.25f));
    EXPECT_EQ (host->told[1], std::make_pair (index, 1.0f));
    EXPECT_EQ (m.getProcessor().getCurrent().source, (int) changedByMidiIn);   // the host's echo changed nothing

    // A modulator that is not exported still takes the value, but the host's list stays at two
    // entries.
    m.setProperty (TreskIds::modulatorVstExported, false);
    set (m, 3);
    EXPECT_EQ (host->told.size(), 2u);
}

TEST_F (TreskModulatorProcessorTest, PublishingRoundsAndReannouncesEqualValues)
{
    auto& m = addCC();
    set (m, 0.123456);
    publish (m);
    // The published property is rounded to four decimals: 0.123456 becomes 0.1235.
    EXPECT_EQ ((double) m.getProperty (TreskIds::modulatorValue), 0.1235);

    set (m, 5);
    publish (m);
    const auto shown = widgetOf (m).shownValues.size();
    // Writing 5 over 5 would normally announce nothing, so the extra shown value proves that a
    // forced publish announces it anyway.
    set (m, 5, true);
    publish (m);
    EXPECT_EQ (widgetOf (m).shownValues.size(), shown + 1);
    EXPECT_EQ ((double) m.getProperty (TreskIds::modulatorValue), 5.0);
    // Publishing is not an edit by the user: it leaves no undo step and does not mark the panel as
    // changed.
    EXPECT_FALSE (panel->getUndoManager()->canUndo());
    EXPECT_FALSE (panel->hasUnsavedChanges());
}

TEST_F (TreskModulatorProcessorTest, BoundGlobalVariableTakesTheTruncatedValue)
{
    auto& m = addCC();
    // The number is the index of the panel's global variable. Setting -1 further down ends the
    // binding, and the variable then keeps its last value.
    m.setProperty (TreskIds::modulatorGlobalVariable, 3);
    set (m, 7.9);
    EXPECT_NE (panel->getGlobalVariable (3), 7);   // only once published
    publish (m);
    EXPECT_EQ (panel->getGlobalVariable (3), 7);
    EXPECT_FALSE (panel->getUndoManager()->canUndo());

    m.setProperty (TreskIds::modulatorGlobalVariable, -1);
    set (m, 9);
    publish (m);
    EXPECT_EQ (panel->getGlobalVariable (3), 7);
}

TEST_F (TreskModulatorProcessorTest, ScriptMethodsOnTheRoads)
{
    auto& m = addCC();
    auto* forward = scriptMethod ("toMidi");
    auto* reverse = scriptMethod ("fromMidi");
    std::vector<juce::Array<juce::var>> forwardCalls, reverseCalls;

    // Takes the place of the scripts: the forward method returns its argument plus 1, the reverse
    // method returns twice the message's value. The method pointer tells the two apart.
    panel->getLuaManager()->getMethodManager().callObserver = [&] (TreskLuaMethod* method, const juce::Array<juce::var>& args)
    {
        if (method == forward)
        {
            forwardCalls.push_back (args);
            return juce::var ((int) args[1] + 1);
        }
        // The script gets the modulator and a copy of the merged message;
        // its value is kept beside them.
        auto* message = (TreskMidiMessage*) (juce::pointer_sized_int) (juce::int64) args[1];
        // The message is a copy made for the call, so its value is read now and appended as
        // element 2. Reading it through the stored pointer later would not be sound.
        auto recorded = args;
        recorded.add (message->getValue());
        reverseCalls.push_back (recorded);
        return juce::var (message->getValue() * 2);
    };

    // A reverse method works without any forward method.
    m.setProperty (TreskIds::luaModulatorGetValueFromMIDI, "fromMidi");
    // The received 30 reaches the method inside the message, and its doubled result, 60, becomes
    // the stored value.
    receive (m, 30);
    ASSERT_EQ (reverseCalls.size(), 1u);
    EXPECT_EQ ((int) reverseCalls[0][2], 30);
    EXPECT_EQ (m.getProcessor().getCurrent().value, 60.0);
    EXPECT_TRUE (forwardCalls.empty());

    m.setProperty (TreskIds::luaModulatorGetValueForMIDI, "toMidi");
    m.setProperty (TreskIds::modulatorValueExpression, "modulatorValue * 2");
    // The expression runs before the method: 10 * 2 = 20, then plus 1 gives 21. The other order
    // would give 22.
    set (m, 10);
    EXPECT_EQ (sent, std::vector<int> { 21 });

    // An invalid method is passed over.
    forward->setValid (false);
    set (m, 11);
    // With the method invalid the expression's result, 11 * 2 = 22, goes out as it is, and the
    // call count stays at 1.
    EXPECT_EQ (sent.back(), 22);
    EXPECT_EQ (forwardCalls.size(), 1u);
}

TEST_F (TreskModulatorProcessorTest, ValueChangeMethodRunsOrIsReported)
{
    struct Case
    {
        bool warnInBootstrap, restoring, bootstrap;
        int source;
        bool valid;
        const char* outcome;   // "call", "box" or "skip"
    };

    // Restoring wins over everything and skips. Otherwise a program change or the bootstrap state
    // also skips, unless warnInBootstrap is set. Where the method would run but is invalid, a box
    // appears in its place.
    const Case cases[] = {
        { false, false, false, changedByLua, true, "call" },
        { false, false, false, changedByLua, false, "box" },
        { false, false, false, changedByProgram, true, "skip" },
        { false, false, true, changedByLua, true, "skip" },
        { false, true, false, changedByLua, true, "skip" },
        { true, false, false, changedByProgram, true, "call" },
        { true, false, true, changedByLua, true, "call" },
        { true, false, true, changedByProgram, false, "box" },
        { true, true, false, changedByLua, true, "skip" },
        { true, true, false, changedByLua, false, "skip" },
    };

    auto& calls = recordScriptCalls();
    auto& dialogs = TreskScriptedDialogs::get();
    auto* method = scriptMethod ("changed");
    double value = 0;

    for (auto& c : cases)
    {
        auto& m = addCC ("Cut");
        m.setProperty (TreskIds::luaModulatorValueChange, "changed");
        manager->getManagerTree().setProperty (TreskIds::treskWarningInBootstrapState, c.warnInBootstrap, nullptr);
        method->setValid (c.valid);
        calls.clear();
        dialogs.records.clear();

        // The states are held just around the change and its publishing, then reset so the next
        // row can build its modulator in the normal state.
        panel->setRestoreState (c.restoring);
        panel->setBootstrapState (c.bootstrap);
        set (m, ++value, false, c.source);
        publish (m);
        panel->setRestoreState (false);
        panel->setBootstrapState (false);

        const juce::String outcome = ! calls.empty() ? "call" : ! dialogs.records.empty() ? "box" : "skip";
        EXPECT_EQ (outcome, c.outcome) << c.warnInBootstrap << c.restoring << c.bootstrap << c.source << c.valid;

        if (outcome == "call")
        {
            // The script receives the new value as argument 1 and the number of its source as
            // argument 2.
            EXPECT_EQ ((double) calls[0].second[1], value);
            EXPECT_EQ ((int) calls[0].second[2], c.source);
        }
        else if (outcome == "box")
        {
            ASSERT_EQ (dialogs.records.size(), 1u);
            EXPECT_EQ (dialogs.records[0].kind, "async");
            EXPECT_EQ (dialogs.records[0].title, "Callback error");
            // The two settings word the message slightly differently: without the warning flag a
            // blank follows the line break.
            EXPECT_EQ (dialogs.records[0].message, m.getName() + (c.warnInBootstrap ? "\n" : "\n ")
                                                       + "LUA script not valid: luaModulatorValueChange");
        }

        // The value is published whatever the method does.
        EXPECT_EQ ((double) m.getProperty (TreskIds::modulatorValue), value);
    }
}

TEST_F (TreskModulatorProcessorTest, ReceivedBytesAreMergedPartByPart)
{
    TreskLog log;
    TreskLogCapture capture (log);

    TreskMidiMessage target (juce::MidiMessage::controllerEvent (1, 7, 0));
    TreskMidiMessage twoParts;
    // Emptied first, so the message holds exactly the two parts added here.
    twoParts.clearParts();
    twoParts.addPart (juce::MidiMessage::controllerEvent (1, 7, 5));
    twoParts.addPart (juce::MidiMessage::controllerEvent (1, 8, 6));

    // The first argument is the source and the second the target. Two parts against one do not
    // fit, so the target keeps its 0 and a warning is logged.
    mergeMidiData (twoParts, target);
    EXPECT_EQ (target.getPart (0).midiMessage.getControllerValue(), 0);
    EXPECT_TRUE (logged (capture, TreskLog::Warn,
                         "mergeMidiData two incompatible midi messages passed in (number of sub messages inside)"));

    // A longer part only fills what the target part holds.
    const juce::uint8 longer[] = { 0xb1, 0x09, 0x33, 0x44, 0x55 };
    TreskMidiMessage received;
    received.clearParts();
    received.addPart (juce::MidiMessage (longer, 5));
    mergeMidiData (received, target);
    const auto& merged = target.getPart (0).midiMessage;
    // The target part keeps its length of 3. The first three bytes are copied, status and channel
    // included, and 44 55 are left out.
    ASSERT_EQ (merged.getRawDataSize(), 3);
    EXPECT_EQ (juce::String::toHexString (merged.getRawData(), 3), "b1 09 33");

    // On the MIDI road an incompatible message leaves the value as it was.
    auto& m = addCC();
    // A valid 40 comes first, so the checks below show that the rejected message changed neither
    // the stored value nor the message.
    receive (m, 40);
    m.getProcessor().setValueFromMIDI (twoParts, inputDevice);
    EXPECT_EQ (m.getProcessor().getCurrent().value, 40.0);
    EXPECT_EQ (m.getPrimaryMidiMessage()->getValue(), 40);
}

TEST_F (TreskModulatorProcessorTest, ModulatorValueLinkGoesThroughTheLinkedProcessor)
{
    auto& a = addCC ("A");
    auto& l = addCC ("L");
    auto& next = addCC ("N");
    a.setProperty (TreskIds::modulatorValueExpression, "modulatorValue * 2");
    a.setProperty (TreskIds::modulatorLinkedToModulatorProperty, "modulatorValue");
    a.setProperty (TreskIds::modulatorLinkedToModulator, "L");
    l.setProperty (TreskIds::modulatorLinkedToModulatorProperty, "modulatorValue");
    l.setProperty (TreskIds::modulatorLinkedToModulator, "N");

    // Setting A already sends its own message, so the lists are cleared to leave only what
    // publishing causes.
    set (a, 10);
    sent.clear();
    host->told.clear();
    publish (a);

    // The link carries the result of A's expression, 10 * 2 = 20, not A's own 10. L takes it as a
    // normal change, so it sends MIDI and tells the host under its own index.
    EXPECT_EQ (l.getProcessor().getCurrent().value, 20.0);
    EXPECT_EQ (l.getProcessor().getCurrent().source, (int) changedByLink);
    EXPECT_EQ (sent, std::vector<int> { 20 });
    ASSERT_EQ (host->told.size(), 1u);
    EXPECT_EQ (host->told[0].first, l.getVstIndex());

    // L's own link waits until L publishes.
    EXPECT_EQ (next.getProcessor().getCurrent().value, -1.0);
    // Links move on one publish at a time, so N gets the 20 only now.
    publish (l);
    EXPECT_EQ (next.getProcessor().getCurrent().value, 20.0);
}
