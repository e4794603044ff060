/*
 * Checks the processor from the host's side: parameter numbers, names and values, bus layouts,
 * MIDI through blocks, the play head, saved state, and parameter changes made on other threads.
 * Most tests build panels on the processor's manager, export modulators under a host index, then
 * call the processor as a host would. FakeHost runs single blocks and returns the resulting events
 * as position and hex bytes, so expectations read as plain lists. Changes made off the message
 * thread take effect only when the test pumps the message loop, which is why those tests pump
 * before they compare. Panels are destroyed before the processor they were built on.
 */
#include "TreskProcessorFixture.h"

#include "foundation/TreskUtilities.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelProcessor.h"

#include <mutex>
#include <thread>
#include <unistd.h>

// JUCE marks the index-based parameter calls used throughout these tests as deprecated; the
// warning is silenced up to the matching end macro.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
    using Events = std::vector<std::pair<int, juce::String>>;   // position, bytes

    // toHexString puts a space between bytes by default, so a note-on for note 60 with velocity
    // 100 on channel 1 reads "90 3c 64".
    juce::String hexOfMessage (const juce::MidiMessage& m)
    {
        return juce::String::toHexString (m.getRawData(), m.getRawDataSize());
    }

    /** Drives a processor the way a host does: one block after another. */
    struct FakeHost
    {
        TreskProcessor& processor;
        // Kept as a member, so a test can still read the samples after block() has returned.
        juce::AudioBuffer<float> audio { 2, 512 };

        Events block (const juce::MidiBuffer& input = {})
        {
            // processBlock turns its MIDI buffer from input into output, so it works on a copy and
            // the caller's input can be used for several blocks.
            juce::MidiBuffer midi (input);
            // A non-zero sample goes in before each block; reading 0 afterwards proves that the
            // processor cleared it and did not merely receive silence.
            audio.setSample (0, 0, 0.5f);
            processor.processBlock (audio, midi);

            Events out;
            for (const auto m : midi)
                out.push_back ({ m.samplePosition, hexOfMessage (m.getMessage()) });
            return out;
        }
    };

    // MidiBuffer sorts by sample position while adding, and events at the same position keep the
    // order they were added in. The list may therefore be given out of order.
    juce::MidiBuffer bufferOf (std::initializer_list<std::pair<int, juce::MidiMessage>> events)
    {
        juce::MidiBuffer b;
        for (auto& e : events)
            b.addEvent (e.second, e.first);
        return b;
    }
}

class TreskProcessorHostTest : public TreskProcessorTestBase
{
protected:
    void SetUp() override
    {
        TreskProcessorTestBase::SetUp();
        processor = makeProcessor();
    }

    void TearDown() override
    {
        // The panels were constructed with the processor's manager, so they have to go before the
        // processor does.
        panels.clear();
        processor.reset();
        TreskProcessorTestBase::TearDown();
    }

    // The vector holds pointers, so a returned reference stays valid when more panels are added,
    // until that panel is erased.
    TreskPanel& makePanel (const juce::String& name = "Drums")
    {
        panels.push_back (std::make_unique<TreskPanel> (*processor->getManager(), name));
        return *panels.back();
    }

    /** A slider modulator from 0 to 100, exported under the index. */
    TreskModulator& exported (TreskPanel& panel, int index, const juce::String& name = "Cutoff")
    {
        auto* m = panel.createNewModulator (TreskIds::uiSlider);
        m->setProperty (TreskIds::name, name);
        m->setProperty (TreskIds::modulatorMin, 0);
        // With a range of 0 to 100 the host's 0 to 1 scale is easy to follow: 0.25 from the host
        // is 25 in the modulator.
        m->setProperty (TreskIds::modulatorMax, 100);
        m->setProperty (TreskIds::modulatorVstExported, true);
        // This is the number the host uses for the parameter, and the key under which the
        // manager's index map finds the modulator.
        m->setProperty (TreskIds::vstIndex, index);
        return *m;
    }

    // Declared before the panels, so that even plain member destruction removes the panels first.
    std::unique_ptr<TreskProcessor> processor;
    std::vector<std::unique_ptr<TreskPanel>> panels;
};

TEST_F (TreskProcessorHostTest, ParameterCountFollowsTheMapAndTheOverrides)
{
    // With nothing exported the count is 64. An index beyond that raises it to the index plus one,
    // so index 100 gives 101.
    EXPECT_EQ (processor->getNumParameters(), 64);

    auto& panel = makePanel();
    exported (panel, 100);
    EXPECT_EQ (processor->getNumParameters(), 101);

    // Without a manager there is no map to ask, so the count is a fixed 128.
    TreskProcessor bare { TreskProcessor::WithoutManager() };
    EXPECT_EQ (bare.getNumParameters(), 128);
    EXPECT_EQ (bare.getName(), "TreskX");

    // Changing to this instance mode keeps the count at 101; the restricted mode in the next test
    // counts differently.
    processor->getManager()->setInstanceMode (TreskManager::InstanceSingle);
    EXPECT_EQ (processor->getNumParameters(), 101);
}

TEST_F (TreskProcessorHostTest, SingleModesCountOnlyTheUsedRange)
{
    processor->getManager()->setInstanceMode (TreskManager::InstanceSingleRestriced);
    // No floor of 64 applies in this mode, but an empty map still yields one parameter, not zero.
    EXPECT_EQ (processor->getNumParameters(), 1);

    auto& panel = makePanel();
    exported (panel, 3);
    // The highest used index is 3, so indices 0 to 3 make four parameters, although only one of
    // them has a modulator.
    EXPECT_EQ (processor->getNumParameters(), 4);
}

TEST_F (TreskProcessorHostTest, UnmappedIndicesHaveMadeUpNames)
{
    // A host may ask about any index below the count, mapped or not, so the answers are built from
    // the index itself.
    EXPECT_EQ (processor->getParameterName (5), "undefined_5");
    EXPECT_EQ (processor->getParameterID (5), "undefined_ID_5");
    EXPECT_EQ (processor->getParameterText (5), "value_5");
    EXPECT_EQ (processor->getParameter (5), 0.0f);
    processor->setParameter (5, 0.5f);   // nothing to reach
}

TEST_F (TreskProcessorHostTest, MappedIndicesReachTheirModulator)
{
    auto& panel = makePanel();
    auto& m = exported (panel, 7, "Cutoff");
    // The %n in the format is replaced by the modulator's name, which gives "Cutoff (host)" below.
    m.setProperty (TreskIds::modulatorVstNameFormat, "%n (host)");
    m.getProcessor().setValueGeneric ({ 25.0, changedByGUI });

    EXPECT_EQ (processor->getParameterID (7), "TreskMod_7");
    EXPECT_EQ (processor->getParameterName (7), "Cutoff (host)");
    // The value is scaled by the modulator's range: (25 - 0) / (100 - 0) = 0.25. The text shows
    // the unscaled 25.
    EXPECT_FLOAT_EQ (processor->getParameter (7), 0.25f);
    EXPECT_EQ (processor->getParameterText (7), "25");

    processor->setParameter (7, 0.6f);
    // 0.6 of the range 0 to 100 is 60. No pumping is needed: the call comes from the message
    // thread and no earlier change is waiting.
    EXPECT_DOUBLE_EQ (m.getProcessor().getValue(), 60.0);
    EXPECT_FLOAT_EQ (processor->getParameter (7), 0.6f);
    // The source recorded with the value tells a host change from the changedByGUI one made above.
    EXPECT_EQ (m.getProcessor().getCurrent().source, changedByHost);
}

TEST_F (TreskProcessorHostTest, AnEmptyRangeReadsAsZero)
{
    auto& panel = makePanel();
    auto& m = exported (panel, 2);
    // Minimum and maximum are now both 0, so scaling would divide by a range of zero; the answer
    // has to be 0 and not NaN.
    m.setProperty (TreskIds::modulatorMax, 0);
    EXPECT_EQ (processor->getParameter (2), 0.0f);
}

TEST_F (TreskProcessorHostTest, IdentityAndCapabilities)
{
    EXPECT_EQ (processor->getName(), "TreskX");
    EXPECT_EQ (processor->getProgramName (0), "Default TRESK program");
    // There is one program, yet an index past it still gets the same name.
    EXPECT_EQ (processor->getProgramName (9), "Default TRESK program");
    EXPECT_EQ (processor->getNumPrograms(), 1);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_TRUE (processor->hasEditor());
    EXPECT_FALSE (processor->needsFloatingEditor());

    host().standalone = false;
    host().moduleFile = home.getChildFile ("Tresk.dll");
    EXPECT_FALSE (processor->needsFloatingEditor());   // only Windows hosts need it

    EXPECT_EQ (processor->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor->getMainBusNumOutputChannels(), 2);
}

TEST_F (TreskProcessorHostTest, AaxIdsByMainBusLayout)
{
    using Set = juce::AudioChannelSet;
    const auto jcaa = 0x6a636161, jyaa = 0x6a796161;

    struct Case { Set in, out; bool audioSuite; int expected; };
    // Stereo to stereo adds 0, mono to stereo adds 1, and the other pairs tried here add 2,
    // including a 5.1 output and a disabled input. The AudioSuite flag changes only the base
    // number.
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), false, jcaa + 0 },
        { Set::mono(), Set::stereo(), false, jcaa + 1 },
        { Set::mono(), Set::mono(), false, jcaa + 2 },
        { Set::stereo(), Set::create5point1(), false, jcaa + 2 },
        { Set::stereo(), Set::stereo(), true, jyaa + 0 },
        { Set::mono(), Set::stereo(), true, jyaa + 1 },
        { Set::disabled(), Set::mono(), true, jyaa + 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.in.getDescription() + " -> " + c.out.getDescription() + (c.audioSuite ? " AudioSuite" : ""));
        EXPECT_EQ (processor->getAAXPluginIDForMainBusConfig (c.in, c.out, c.audioSuite), c.expected);
    }
}

TEST_F (TreskProcessorHostTest, BusLayoutsNeedEqualMonoOrStereoMainBuses)
{
    using Set = juce::AudioChannelSet;

    struct Case { Set in, out; bool supported; };
    // Both conditions have to hold: equal input and output, and mono or stereo. The 5.1 pair is
    // equal but still refused, and mono to stereo fails although each side alone would do.
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::disabled(), Set::stereo(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.in.getDescription() + " -> " + c.out.getDescription());
        juce::AudioProcessor::BusesLayout layout;
        // The first bus added on each side is the main one, which is what the check looks at.
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor->isBusesLayoutSupported (layout), c.supported);
    }
}

//==============================================================================
TEST_F (TreskProcessorHostTest, QueuedMessagesLeaveAtTheStartOfTheNextBlockInOrder)
{
    FakeHost host { *processor };
    EXPECT_TRUE (host.block().empty());

    // The buffer sorts these, so note 62 at position 0 comes before note 60 at position 300
    // although it is listed second.
    processor->addMidiToOutputQueue (bufferOf ({ { 300, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) },
                                                 { 0, juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100) } }));
    processor->addMidiToOutputQueue (juce::MidiMessage::controllerEvent (2, 7, 99));

    // The queue keeps the order but not the positions: the note from 300 leaves at 0 like the
    // others. 3e is note 62, 3c is note 60, and b1 07 63 is controller 7 on channel 2 with value
    // 99.
    const Events expected { { 0, "90 3e 64" }, { 0, "90 3c 64" }, { 0, "b1 07 63" } };
    EXPECT_EQ (host.block(), expected);
    EXPECT_TRUE (host.block().empty());

    // Nothing is lost however long the host played without output.
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE (host.block().empty());

    processor->addMidiToOutputQueue (juce::MidiMessage::noteOff (1, 60));
    processor->addMidiToOutputQueue (juce::MidiMessage::noteOff (1, 62));
    EXPECT_EQ (host.block(), (Events { { 0, "80 3c 00" }, { 0, "80 3e 00" } }));

    // FakeHost wrote 0.5 into this sample before the block, so 0 shows that the block silenced it.
    EXPECT_EQ (host.audio.getSample (0, 0), 0.0f);   // audio passes nothing
}

TEST_F (TreskProcessorHostTest, TheQueueKeepsTheNewestAndWarnsOnce)
{
    // The capture has to exist before the queue overflows, or the warning would be missed.
    TreskLogCapture capture (*TreskLog::getInstance());

    // Ten more than the queue holds. The controller value counts upwards, so the first survivor
    // tells how many were dropped.
    for (int i = 0; i < TreskProcessor::maxHostOutputEvents + 10; ++i)
        processor->addMidiToOutputQueue (juce::MidiMessage::controllerEvent (1, 1, i % 128));

    EXPECT_EQ (processor->getNumQueuedForHost(), TreskProcessor::maxHostOutputEvents);
    // The warning may reach the capture only through the message loop, so the loop is pumped
    // before counting.
    pumpUntil ([&] { return ! capture.messages.empty(); }, 2000);

    int warnings = 0;
    for (auto& m : capture.messages)
        warnings += m.level == TreskLog::Warn ? 1 : 0;
    // Ten messages were dropped, but a warning for each would flood the log, so exactly one is
    // expected.
    EXPECT_EQ (warnings, 1);

    FakeHost host { *processor };
    const auto out = host.block();
    // Stops the test on a wrong size, because front() on an empty vector is undefined.
    ASSERT_EQ ((int) out.size(), TreskProcessor::maxHostOutputEvents);
    // Values 0 to 9 were pushed out, which leaves 10, or 0a, as the oldest.
    EXPECT_EQ (out.front().second, "b0 01 0a");   // the first ten went
}

TEST_F (TreskProcessorHostTest, HostMidiReachesTheOutputOnlyThroughThru)
{
    auto& panel = makePanel();
    FakeHost host { *processor };
    const auto input = bufferOf ({ { 10, juce::MidiMessage::noteOn (3, 64, (juce::uint8) 90) } });

    // No panel processor listens: the host's input goes nowhere.
    EXPECT_TRUE (host.block (input).empty());
    EXPECT_TRUE (host.block().empty());

    panel.setProperty (TreskIds::panelMidiThruH2H, true);
    // Switching thru on registers the panel's processor with the host side; before that the block
    // had no listener.
    EXPECT_EQ (processor->getNumPanelProcessors(), 1);
    EXPECT_EQ (host.block (input), (Events { { 10, "92 40 5a" } }));
    EXPECT_TRUE (host.block().empty());   // once, not again from a queue

    panel.setProperty (TreskIds::panelMidiThruH2H, false);
    panel.setProperty (TreskIds::panelMidiInputFromHost, true);   // still listening, no thru
    // The input property alone keeps the panel processor registered, so the empty block that
    // follows is due to thru being off and not to a missing listener.
    EXPECT_EQ (processor->getNumPanelProcessors(), 1);
    EXPECT_TRUE (host.block (input).empty());
    EXPECT_TRUE (host.block().empty());
}

TEST_F (TreskProcessorHostTest, ThruMessagesAndQueuedMessagesShareTheBlock)
{
    auto& panel = makePanel();
    panel.setProperty (TreskIds::panelMidiThruH2H, true);
    FakeHost host { *processor };

    processor->addMidiToOutputQueue (juce::MidiMessage::controllerEvent (1, 7, 1));
    const auto out = host.block (bufferOf ({ { 20, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1) } }));

    // The queued controller goes out at position 0, while the thru note keeps its own position of
    // 20; neither replaces the other.
    EXPECT_EQ (out, (Events { { 0, "b0 07 01" }, { 20, "90 3c 01" } }));
}

TEST_F (TreskProcessorHostTest, ABlockWithoutEventsReachesNoPanelProcessor)
{
    auto& panel = makePanel();
    panel.setProperty (TreskIds::panelMidiThruH2H, true);
    FakeHost host { *processor };

    host.block();
    host.block();
    // A panel processor is registered here, so the zero comes from the blocks being empty: they
    // are skipped before any panel is visited.
    EXPECT_EQ (processor->getNumPanelPasses(), 0);

    host.block (bufferOf ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1) } }));
    EXPECT_EQ (processor->getNumPanelPasses(), 1);
}

TEST_F (TreskProcessorHostTest, PrepareToPlayKeepsWhatIsQueued)
{
    processor->addMidiToOutputQueue (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1));
    // A host may prepare again at any time, for instance after changing its block size, and
    // messages still waiting must survive that.
    processor->prepareToPlay (48000.0, 256);
    EXPECT_EQ (processor->getNumQueuedForHost(), 1);
}

TEST_F (TreskProcessorHostTest, ThePlayHeadsWholePositionReachesThePanelProcessors)
{
    struct PlayHead : juce::AudioPlayHead
    {
        // Hands out the info filled in below, so every field a panel processor reports can be
        // traced back to one set here.
        juce::Optional<PositionInfo> getPosition() const override { return info; }
        PositionInfo info;
    } playHead;

    playHead.info.setBpm (132.0);
    playHead.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 7, 8 });
    playHead.info.setPpqPositionOfLastBarStart (12.0);
    playHead.info.setPpqPosition (13.5);
    playHead.info.setTimeInSamples (96000);
    playHead.info.setIsPlaying (true);

    auto& first = makePanel ("First");
    auto& second = makePanel ("Second");
    // The two panels listen for different reasons, one for input and one for thru, and both must
    // be given the position.
    first.setProperty (TreskIds::panelMidiInputFromHost, true);
    second.setProperty (TreskIds::panelMidiThruH2H, true);

    processor->setPlayHead (&playHead);
    FakeHost host { *processor };
    // The block needs an event: one without events reaches no panel processor, and no position
    // would be passed on.
    host.block (bufferOf ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1) } }));
    // Taken away before the second block, which tests the case without a play head; it also leaves
    // the processor with no pointer to this local object.
    processor->setPlayHead (nullptr);

    for (auto* panel : { &first, &second })
    {
        SCOPED_TRACE (panel->getProperty (TreskIds::name).toString());
        const auto& got = panel->getPanelProcessor().getLastPosition();
        // Comparing optionals checks presence as well as value, so a field that was dropped on the
        // way fails too.
        EXPECT_EQ (got.getBpm(), juce::Optional<double> (132.0));
        EXPECT_EQ (got.getTimeSignature(), juce::makeOptional (juce::AudioPlayHead::TimeSignature { 7, 8 }));
        EXPECT_EQ (got.getPpqPositionOfLastBarStart(), juce::Optional<double> (12.0));
        EXPECT_EQ (got.getPpqPosition(), juce::Optional<double> (13.5));
        EXPECT_EQ (got.getTimeInSamples(), juce::Optional<juce::int64> (96000));
        EXPECT_TRUE (got.getIsPlaying());
    }

    // Without a play head the position is the empty one, not the last host's.
    host.block (bufferOf ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1) } }));
    // The block before this one reported 132 BPM and playing, so a position that was merely left
    // standing would show up here.
    EXPECT_FALSE (first.getPanelProcessor().getLastPosition().getBpm().hasValue());
    EXPECT_FALSE (first.getPanelProcessor().getLastPosition().getIsPlaying());
}

TEST_F (TreskProcessorHostTest, TheProcessorDeclaresMidiBothWays)
{
    // Plug-in wrappers give it MIDI ports from these answers.
    EXPECT_TRUE (processor->acceptsMidi());
    EXPECT_TRUE (processor->producesMidi());
    EXPECT_FALSE (processor->isMidiEffect());   // it keeps its audio buses
    EXPECT_EQ (processor->getTailLengthSeconds(), 0.0);
}

TEST_F (TreskProcessorHostTest, ASavedPanelInTheStateBlockAnswersTheHost)
{
    // The same saved panel the plug-in host test hands the built plug-ins.
    auto panelXml = TreskXmlLimits::parse (juce::File (TRESK_SOURCE_DIR "/tests/plugin/data/HostSliders.panel").loadFileAsString());
    // The next steps hand the pointer on, so a file that is absent or does not parse has to end
    // the test here.
    ASSERT_NE (panelXml, nullptr);
    juce::XmlElement state ("manager");
    // The parent element takes ownership of the child, hence release().
    state.addChildElement (panelXml.release());
    const auto text = state.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());

    juce::MemoryOutputStream block;
    // The block is a number, the length of the text in bytes, the text itself and two zero bytes.
    // The length leaves out the zeros.
    block.writeInt (0x00001040);
    block.writeInt ((int) text.getNumBytesAsUTF8());
    block << text;
    block.writeByte (0);
    block.writeByte (0);
    processor->setStateInformation (block.getData(), (int) block.getDataSize());

    ASSERT_GE (processor->getNumParameters(), 2);
    EXPECT_EQ (processor->getParameterID (0), "TreskMod_0");
    EXPECT_EQ (processor->getParameterName (0), "Volume");
    EXPECT_EQ (processor->getParameterID (1), "TreskMod_1");

    FakeHost host { *processor };
    processor->prepareToPlay (48000.0, 256);
    host.block (bufferOf ({ { 0, juce::MidiMessage::controllerEvent (1, 7, 64) } }));
    // The controller is received inside the block, but the modulator's value follows through the
    // message loop. Value 64 of 0 to 127 reads as 64/127 for the host.
    EXPECT_TRUE (pumpUntil ([&] { return processor->getParameter (0) == 64.0f / 127.0f; }, 5000))
        << processor->getParameter (0);
    EXPECT_EQ (processor->getParameterText (0), "64");

    processor->setParameter (1, 1.0f);
    // The top of the host's scale becomes 127, or 7f, and is sent as controller 10 on channel 1.
    // The message was queued, so it leaves at position 0 of the next block.
    EXPECT_EQ (host.block(), (Events { { 0, "b0 0a 7f" } }));
}

namespace
{
    /** What the processor tells its listeners (a plug-in wrapper: the host). */
    struct HostListener : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            // Every call is kept in order, repeats included, so a value told twice would make a
            // comparison fail.
            told.push_back ({ index, value });
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        std::vector<std::pair<int, float>> told;
    };

    /** The values a panel sends, from any thread. */
    struct SentValues
    {
        explicit SentValues (TreskPanel& panel)
        {
            panel.sendObserver = [this] (TreskMidiMessage& message, double)
            {
                const std::lock_guard<std::mutex> l (lock);
                values.push_back (message.getValue());
            };
        }

        std::vector<int> take()
        {
            const std::lock_guard<std::mutex> l (lock);
            // Taking the list also empties it, so each check sees only what was sent since the one
            // before.
            return std::exchange (values, {});
        }

        std::mutex lock;
        std::vector<int> values;
    };
}

// Host changes made on other threads are applied on the message thread in
// the order they came; one that came before a value set by the program (the
// user, a script) does not replace that newer value.
TEST_F (TreskProcessorHostTest, HostChangesApplyInOrderAndNeverOverANewerValue)
{
    auto& panel = makePanel();
    auto& m = exported (panel, 7);
    m.getPrimaryMidiMessage()->setProperty (TreskIds::midiMessageType, CC);
    SentValues sent (panel);

    // The thread is joined before this returns, so all its changes have been handed over in order.
    // The message thread was blocked meanwhile and has applied none of them yet.
    const auto fromHostThread = [&] (std::initializer_list<float> values)
    {
        std::thread host ([&] { for (auto v : values) processor->setParameter (7, v); });
        host.join();
    };

    fromHostThread ({ 0.1f, 0.2f, 0.3f });
    processor->setParameter (7, 0.4f);   // the message thread's own waits behind them
    EXPECT_TRUE (pumpUntil ([&] { return m.getProcessor().getValue() == 40.0; }));
    // Each value is sent, not just the last one: a flood of changes may not be merged, and 0.4 set
    // on this thread may not overtake the three before it.
    EXPECT_EQ (sent.take(), (std::vector<int> { 10, 20, 30, 40 }));
    EXPECT_EQ (m.getProcessor().getCurrent().source, changedByHost);

    // Set by the user after they came, before the message thread got to them.
    fromHostThread ({ 0.5f, 0.6f });
    // Takes effect straight away on this thread, while 0.5 and 0.6 are still waiting, which makes
    // it the newer value.
    m.getProcessor().setValueGeneric ({ 90.0, changedByGUI });
    // Shared with the callback, so the flag still exists if the callback runs after the pumping
    // has given up.
    auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    EXPECT_TRUE (pumpUntil ([&] { return *delivered; }));
    // Waiting for both the posted callback and the pending update gives the stale changes their
    // chance to be applied; without that the check for 90 would prove nothing.
    EXPECT_TRUE (pumpUntil ([&] { return ! m.getProcessor().isUpdatePending(); }));
    EXPECT_EQ (m.getProcessor().getValue(), 90.0);
    EXPECT_EQ (m.getProcessor().getCurrent().source, changedByGUI);
    // Neither 50 nor 60 was sent: outdated changes are dropped, not applied and then overwritten.
    EXPECT_EQ (sent.take(), (std::vector<int> { 90 }));

    // One that comes after it is applied.
    fromHostThread ({ 0.7f });
    EXPECT_TRUE (pumpUntil ([&] { return m.getProcessor().getValue() == 70.0; }));
    EXPECT_EQ (sent.take(), (std::vector<int> { 70 }));
}

// The host's parameter is the modulator the map finds under the number: a
// second copy of the panel, whose modulator has the same number, does not
// tell the host, and what one copy tells the host never moves the other.
TEST_F (TreskProcessorHostTest, ASecondCopysModulatorIsNotTheHostsParameter)
{
    auto& first = makePanel ("Drums");
    auto& second = makePanel ("Drums");
    auto& a = exported (first, 7);
    auto& b = exported (second, 7);
    // Both modulators claim number 7, and the map answers with the one from the panel made first.
    ASSERT_EQ (processor->getManager()->getVstIndexMap().getModulator (7), &a);

    HostListener host;
    processor->addListener (&host);

    // Read here rather than assumed, since the test only cares that the value does not move.
    const double untouched = a.getProcessor().getValue();
    b.getProcessor().setValueGeneric ({ 30.0, changedByGUI });
    EXPECT_TRUE (host.told.empty());
    EXPECT_EQ (a.getProcessor().getValue(), untouched);

    a.getProcessor().setValueGeneric ({ 20.0, changedByGUI });
    // 20 of 100 is told to the host as 0.2, once, under the parameter number.
    EXPECT_EQ (host.told, (std::vector<std::pair<int, float>> { { 7, 0.2f } }));
    EXPECT_EQ (b.getProcessor().getValue(), 30.0);
    // If the host notification were fed back as a parameter change, the source would now be
    // changedByHost.
    EXPECT_EQ (a.getProcessor().getCurrent().source, changedByGUI);   // its own word did not come back

    // The host's change reaches the first copy only.
    processor->setParameter (7, 0.5f);
    EXPECT_EQ (a.getProcessor().getValue(), 50.0);
    EXPECT_EQ (b.getProcessor().getValue(), 30.0);

    // Once the first copy is gone the second one is the host's parameter.
    panels.erase (panels.begin());
    // The first panel and its modulator no longer exist, so only the second pair may be used from
    // here on.
    ASSERT_EQ (processor->getManager()->getVstIndexMap().getModulator (7), &b);
    // Drops what the first copy told, so that the next comparison covers the second copy alone.
    host.told.clear();
    b.getProcessor().setValueGeneric ({ 40.0, changedByGUI });
    EXPECT_EQ (host.told, (std::vector<std::pair<int, float>> { { 7, 0.4f } }));
    EXPECT_EQ (b.getProcessor().getCurrent().source, changedByGUI);

    // The listener is a local object and the processor lives on until TearDown, so it is removed
    // here.
    processor->removeListener (&host);
}

// A host thread that keeps changing a parameter faster than the message
// thread applies the changes: the message loop still turns to its other
// work (here a pipe, as the quit signals use) while the changes keep coming.
TEST_F (TreskProcessorHostTest, AFloodOfHostChangesLeavesTheMessageLoopItsOtherWork)
{
    auto& panel = makePanel();
    auto& m = exported (panel, 7);
    m.getPrimaryMidiMessage()->setProperty (TreskIds::midiMessageType, CC);

    int pipeEnds[2];
    ASSERT_EQ (::pipe (pipeEnds), 0);
    // These are shared between the two threads. pipeRead ends the host's loop, hostStopped says
    // that the loop has ended, and hostStillChanging keeps what was true when the pipe was read.
    std::atomic<bool> pipeRead { false }, hostStillChanging { false }, hostStopped { false };
    std::atomic<int> changes { 0 };

    std::thread host ([&]
    {
        // Changing until the pipe was read, or for a long time at most.
        const auto end = juce::Time::getMillisecondCounter() + 60000;
        for (int i = 0; ! pipeRead.load() && juce::Time::getMillisecondCounter() < end; ++i)
        {
            // Alternating between two values makes each call a real change, not a repeat of the
            // current value.
            processor->setParameter (7, (i % 2) != 0 ? 0.25f : 0.75f);
            ++changes;
        }
        hostStopped = true;
    });

    // The message thread is busy with the changes before the pipe has data.
    EXPECT_TRUE (pumpUntil ([&] { return m.getProcessor().getCurrent().source == changedByHost; }, 20000));

    juce::LinuxEventLoop::registerFdCallback (pipeEnds[0], [&] (int fd)
    {
        char byte;
        juce::ignoreUnused (::read (fd, &byte, 1));
        // Noted before pipeRead is set. The other way round, the host thread could stop in
        // between, and a loop that did keep turning would look starved.
        hostStillChanging = ! hostStopped.load();
        pipeRead = true;
    });
    ASSERT_EQ (::write (pipeEnds[1], "q", 1), 1);

    // Longer than the host thread's own 60000 ms limit, so a starved loop can still read the pipe
    // once the flood is over and the last check then gives the reason.
    EXPECT_TRUE (pumpUntil ([&] { return pipeRead.load(); }, 90000));
    // Also ends the host thread when the pumping gave up, so that the join does not wait for the
    // thread's time limit.
    pipeRead = true;
    host.join();
    // The callback is removed before its descriptor is closed and before the locals it refers to
    // go out of scope.
    juce::LinuxEventLoop::unregisterFdCallback (pipeEnds[0]);
    ::close (pipeEnds[0]);
    ::close (pipeEnds[1]);

    // Reading the pipe is not enough: it has to happen while changes were still coming, not after
    // the host had stopped.
    EXPECT_TRUE (hostStillChanging.load()) << changes.load() << " changes";
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
