/*
 * Checks how received MIDI messages find the modulators they belong to. Plain pattern tests cover
 * the wildcard fit and the sort order of SysEx patterns. The fixture tests then add modulators to
 * a panel, rebuild the comparator's maps and feed messages through match(), which returns the
 * names the observer saw. Modulators must be added before rebuild(), since the maps and patterns
 * are made there. The last two tests look at state that outlives a single message: the cache of
 * recent numbers and the collection of NRPN controllers.
 */
#include <gtest/gtest.h>

#include "../panel/TreskModulatorFixture.h"

#include "midi_devices/TreskMIDIDeviceManager.h"
#include "modulators/TreskMidiInputComparator.h"
#include "modulators/TreskMidiInputComparatorMulti.h"
#include "modulators/TreskModulatorProcessor.h"

namespace
{
    // Takes ints and casts each one to a byte, so callers can write values such as 0xff without a
    // narrowing error. An empty list gives an empty block.
    juce::MemoryBlock bytesBlock (std::initializer_list<int> list)
    {
        juce::MemoryBlock b;
        for (int x : list)
        {
            const auto c = (juce::uint8) x;
            b.append (&c, 1);
        }
        return b;
    }
}

/** A panel whose modulators a comparator of its own matches; the comparator
    reports the modulators it sets. */
class TreskMidiInputComparatorTest : public TreskModulatorTest
{
protected:
    void SetUp() override
    {
        // The base fixture runs first because the comparator is built on its panel. The observer
        // appends to set, so the order of the names is the order in which modulators were
        // reported.
        TreskModulatorTest::SetUp();
        comparator = std::make_unique<TreskMidiInputComparator> (*panel, inputDevice);
        comparator->setMatchObserver ([this] (TreskModulator& m) { set.push_back (m.getName()); });
    }

    void TearDown() override
    {
        // The comparator goes before the base fixture is torn down, because it was constructed
        // with a reference to the panel.
        comparator.reset();
        TreskModulatorTest::TearDown();
    }

    // Gives the slider a range of 0 to 16383, wide enough for 14-bit values, and a message with a
    // channel of its own. The channel counts from 1, so channel 3 is matched by status byte b2.
    TreskModulator& addMessage (const juce::String& name, int type, int number, int channel = 1)
    {
        auto& m = add (TreskIds::uiSlider, name);
        m.setProperty (TreskIds::modulatorMin, 0);
        m.setProperty (TreskIds::modulatorMax, 16383);
        auto* message = m.getPrimaryMidiMessage();
        message->setProperty (TreskIds::midiMessageChannelOverride, true);
        message->setProperty (TreskIds::midiMessageChannel, channel);
        message->setProperty (TreskIds::midiMessageType, type);
        message->setProperty (TreskIds::midiMessageTreskNumber, number);
        return m;
    }

    // The formula is written before the type, so it is already there when the message becomes
    // SysEx.
    TreskModulator& addSysEx (const juce::String& name, const juce::String& formula)
    {
        auto& m = add (TreskIds::uiSlider, name);
        auto* message = m.getPrimaryMidiMessage();
        message->setProperty (TreskIds::midiMessageSysExFormula, formula);
        message->setProperty (TreskIds::midiMessageType, SysEx);
        return m;
    }

    // Drops the single maps and the multi part before building both anew from the panel's present
    // modulators. Call it after adding modulators and before the first match().
    void rebuild()
    {
        comparator->clearSingleMaps();
        comparator->getMulti().clear();
        comparator->rebuildMaps();
    }

    // Feeds one message to the single and then the multi matching and returns the names reported
    // for that message alone. The multi part keeps its collected bytes between calls, so a
    // sequence has to be fed message by message and earlier calls can affect later ones.
    std::vector<juce::String> match (const juce::MidiMessage& message)
    {
        set.clear();
        comparator->matchSingle (message);
        comparator->getMulti().match (message);
        return set;
    }

    std::unique_ptr<TreskMidiInputComparator> comparator;
    std::vector<juce::String> set;
};

TEST (TreskInputPattern, FitsOnlyEqualLengthsWithWildcards)
{
    struct Case { juce::MemoryBlock pattern, data; bool fits; };
    // ff in the pattern stands for any byte, so 10 fits it in the first row while 02 against a
    // fixed 01 does not. A longer message fails even where its leading bytes fit, and two empty
    // blocks fit each other.
    const Case cases[] =
    {
        { bytesBlock ({ 0xf0, 0x43, 0xff, 0x01, 0xf7 }), bytesBlock ({ 0xf0, 0x43, 0x10, 0x01, 0xf7 }), true },
        { bytesBlock ({ 0xf0, 0x43, 0xff, 0x01, 0xf7 }), bytesBlock ({ 0xf0, 0x43, 0x10, 0x02, 0xf7 }), false },
        { bytesBlock ({ 0xf0, 0x43, 0xff, 0x01, 0xf7 }), bytesBlock ({ 0xf0, 0x43, 0x10, 0x01, 0x00, 0xf7 }), false },
        { bytesBlock ({ 0xb0, 0x07, 0xff }), bytesBlock ({ 0xb0, 0x07, 0x40 }), true },
        { bytesBlock ({}), bytesBlock ({}), true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (fitsInputPattern (c.pattern, c.data), c.fits) << TreskInputDump::pattern (c.pattern);
}

TEST (TreskInputPattern, OrdersAsLittleEndianIntegers)
{
    // The last byte weighs most, so comparing starts at the end. In the first pair f7 equals f7
    // and the byte before it decides.
    const TreskInputPatternOrder less;
    // Byte 3 decides: 01 before FF, though byte 2 says otherwise.
    EXPECT_TRUE (less (bytesBlock ({ 0xf0, 0x43, 0xff, 0x01, 0xf7 }), bytesBlock ({ 0xf0, 0x43, 0x10, 0xff, 0xf7 })));
    EXPECT_FALSE (less (bytesBlock ({ 0xf0, 0x43, 0x10, 0xff, 0xf7 }), bytesBlock ({ 0xf0, 0x43, 0xff, 0x01, 0xf7 })));
    // ff ff is 65535 and 00 00 01 is 65536, so the shorter block is less here by value.
    EXPECT_TRUE (less (bytesBlock ({ 0xff, 0xff }), bytesBlock ({ 0x00, 0x00, 0x01 })));
    // Same integer, different lengths: both kept as distinct keys.
    EXPECT_TRUE (less (bytesBlock ({ 0x01 }), bytesBlock ({ 0x01, 0x00 })));
    // Both blocks have the value 1, and the shorter one sorts first. Without this tie-break a map
    // would treat them as one key.
    EXPECT_FALSE (less (bytesBlock ({ 0x01, 0x00 }), bytesBlock ({ 0x01 })));
}

TEST_F (TreskMidiInputComparatorTest, ReceivedMessagesSetTheModulatorsThatFit)
{
    // The message F0 43 10 01 F7 fits both this pattern and the next one, but SysA alone is
    // expected. Its pattern is the lesser of the two under TreskInputPatternOrder.
    addSysEx ("SysA", "F0 43 ii 01 F7");
    addSysEx ("SysB", "F0 43 10 ii F7");
    addMessage ("Note60On", NoteOn, 60);
    addMessage ("Note60Off", NoteOff, 60);
    addMessage ("CC7ch1", CC, 7, 1);
    addMessage ("CC7ch3", CC, 7, 3);
    addMessage ("CC9a", CC, 9, 2);
    addMessage ("CC9b", CC, 9, 2);
    addMessage ("PCch3a", ProgramChange, 0, 3);
    addMessage ("PCch3b", ProgramChange, 0, 3);
    addMessage ("PCch1", ProgramChange, 0, 1);
    // A static modulator sits among the others and must not turn up in any of the expected lists.
    add (TreskIds::uiSlider, "Fixed").setProperty (TreskIds::modulatorIsStatic, true);
    rebuild();

    struct Case { const char* what; juce::MidiMessage received; std::vector<juce::String> expected; };
    // A note-on with velocity 0 counts as a note-off, so 90 3c 00 sets Note60Off. Program changes
    // are matched by channel: program 5 reaches both modulators on channel 3 although their number
    // is 0. Where several modulators share a number and channel, they are expected in the order
    // they were added.
    const Case cases[] =
    {
        { "SysEx fitting two patterns", bytes ({ 0xf0, 0x43, 0x10, 0x01, 0xf7 }), { "SysA" } },
        { "SysEx of another length", bytes ({ 0xf0, 0x43, 0x10, 0x01, 0x00, 0xf7 }), {} },
        { "note-on velocity 0", bytes ({ 0x90, 0x3c, 0x00 }), { "Note60Off" } },
        { "note-on", bytes ({ 0x90, 0x3c, 0x10 }), { "Note60On" } },
        { "CC on channel 3", bytes ({ 0xb2, 0x07, 0x40 }), { "CC7ch3" } },
        { "CC on channel 1", bytes ({ 0xb0, 0x07, 0x41 }), { "CC7ch1" } },
        { "CC on a channel nobody has", bytes ({ 0xb5, 0x07, 0x41 }), {} },
        { "clock", bytes ({ 0xf8 }), {} },
        { "same CC and channel", bytes ({ 0xb1, 0x09, 0x11 }), { "CC9a", "CC9b" } },
        { "program change on channel 3", bytes ({ 0xc2, 0x05 }), { "PCch3a", "PCch3b" } },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (match (c.received), c.expected) << c.what;
        // Again, now from the cache.
        EXPECT_EQ (match (c.received), c.expected) << c.what << " (cached)";
    }

    // The later controllers 7 went to channels 1 and 6, so the modulator on channel 3 still holds
    // the 40 it received, with MIDI input as the source of the change.
    EXPECT_EQ (panel->getModulatorByName ("CC7ch3")->getProcessor().getCurrent().value, 0x40);
    EXPECT_EQ (panel->getModulatorByName ("CC7ch3")->getProcessor().getCurrent().source, changedByMidiIn);
}

TEST_F (TreskMidiInputComparatorTest, WildcardAndVariableBytesOfSysExPatterns)
{
    // Set before rebuild(), because the k3 byte of the pattern takes the variable's value at that
    // moment.
    panel->getGlobalVariables().set (3, 0x22);
    addSysEx ("Ignored", "F0 01 ii F7");
    addSysEx ("Checksum", "F0 02 10 z1 F7");
    addSysEx ("Channel", "F0 03 yy F7");
    addSysEx ("Variable", "F0 04 k3 F7");
    addSysEx ("Unset", "F0 05 k9 F7");
    rebuild();

    struct Case { juce::MidiMessage received; std::vector<juce::String> expected; };
    // The bytes written as ii, z1 and yy accept whatever arrives, here 5a, 33 and 7f. The k3 byte
    // is fixed at the variable's value, so 22 fits and 23 does not.
    const Case cases[] =
    {
        { bytes ({ 0xf0, 0x01, 0x5a, 0xf7 }), { "Ignored" } },
        { bytes ({ 0xf0, 0x02, 0x10, 0x33, 0xf7 }), { "Checksum" } },
        { bytes ({ 0xf0, 0x03, 0x7f, 0xf7 }), { "Channel" } },
        { bytes ({ 0xf0, 0x04, 0x22, 0xf7 }), { "Variable" } },
        { bytes ({ 0xf0, 0x04, 0x23, 0xf7 }), {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (match (c.received), c.expected) << juce::String::toHexString (c.received.getRawData(), c.received.getRawDataSize());

    // The variable's value at the last rebuild of the pattern counts.
    panel->getGlobalVariables().set (3, 0x30);
    EXPECT_EQ (match (bytes ({ 0xf0, 0x04, 0x30, 0xf7 })), std::vector<juce::String> {});
    EXPECT_EQ (match (bytes ({ 0xf0, 0x04, 0x22, 0xf7 })), std::vector<juce::String> { "Variable" });
}

TEST_F (TreskMidiInputComparatorTest, CachesKeepTheRecentHitsAndEmptyOnRebuild)
{
    // Numbers 0 to 33 are more than the 32 entries the cache holds, so it can be filled and then
    // overflowed.
    for (int n = 0; n < 34; ++n)
        addMessage ("CC" + juce::String (n), CC, n);

    // Controller 40 exists on channel 5 alone, which gives the number an entry but nothing to set
    // on channel 1.
    addMessage ("Elsewhere", CC, 40, 5);
    rebuild();

    for (int n = 0; n < 32; ++n)
        match (bytes ({ 0xb0, n, 1 }));

    auto cached = comparator->getCachedNumbers (CC);
    ASSERT_EQ (cached.size(), 32u);
    // The newest entry is at the front: 31 was matched last and 0 first.
    EXPECT_EQ (cached.front(), 31);
    EXPECT_EQ (cached.back(), 0);

    // A hit found in the cache changes no order.
    match (bytes ({ 0xb0, 3, 2 }));
    // Number 3 stays where it was, so entries leave by the time they entered and not by their last
    // use.
    EXPECT_EQ (comparator->getCachedNumbers (CC), cached);

    // A number whose entry holds no modulator on the channel does not enter.
    match (bytes ({ 0xb0, 40, 2 }));
    EXPECT_EQ (comparator->getCachedNumbers (CC), cached);

    // The 33rd distinct number drops the oldest entry.
    match (bytes ({ 0xb0, 32, 1 }));
    cached = comparator->getCachedNumbers (CC);
    ASSERT_EQ (cached.size(), 32u);
    EXPECT_EQ (cached.front(), 32);
    // Number 32 pushed out 0, which leaves 1 as the oldest.
    EXPECT_EQ (cached.back(), 1);

    rebuild();
    EXPECT_TRUE (comparator->getCachedNumbers (CC).empty());
    // With the cache emptied, the message is looked up in the new maps and still finds its
    // modulator.
    EXPECT_EQ (match (bytes ({ 0xb0, 5, 3 })), std::vector<juce::String> { "CC5" });
}

TEST_F (TreskMidiInputComparatorTest, NrpnSequencesAreCollectedWithinTheirTime)
{
    // Builds a multi message from the NRPN template. The range up to 16383 leaves room for the
    // full 14-bit value that two data controllers carry.
    auto addNrpn = [this] (const juce::String& name, int number)
    {
        auto& m = add (TreskIds::uiSlider, name);
        m.setProperty (TreskIds::modulatorMin, 0);
        m.setProperty (TreskIds::modulatorMax, 16383);
        auto* message = m.getPrimaryMidiMessage();
        message->setProperty (TreskIds::midiMessageType, Multi);
        message->setProperty (TreskIds::midiMessageMultiList, getMultiMessageTemplate ("NRPN"));
        message->setProperty (TreskIds::midiMessageTreskNumber, number);
        return &m;
    };

    auto* first = addNrpn ("NrpnA", 300);
    auto* second = addNrpn ("NrpnB", 300);
    addNrpn ("Other", 301);
    rebuild();

    // The number is 2 * 128 + 44 = 300, sent as 02 and 2c on controllers 99 and 98. The value is 7
    // * 128 + 104 = 1000, sent as 07 and 68 on controllers 6 and 38.
    const std::vector<juce::MidiMessage> nrpn300 { bytes ({ 0xb0, 0x63, 0x02 }), bytes ({ 0xb0, 0x62, 0x2c }),
                                                   bytes ({ 0xb0, 0x06, 0x07 }), bytes ({ 0xb0, 0x26, 0x68 }) };
    auto& multi = comparator->getMulti();

    // match() empties the record for every message, so the names are gathered here across the
    // whole sequence.
    auto play = [&] (const std::vector<juce::MidiMessage>& messages)
    {
        std::vector<juce::String> all;
        for (auto& m : messages)
            for (auto& name : match (m))
                all.push_back (name);
        return all;
    };

    // Four controllers in time: both modulators on the number, in list order.
    EXPECT_EQ (play (nrpn300), (std::vector<juce::String> { "NrpnA", "NrpnB" }));
    EXPECT_EQ (first->getProcessor().getCurrent().value, 1000.0);
    EXPECT_EQ (second->getProcessor().getCurrent().value, 1000.0);
    // A sequence that matched leaves nothing pending, so the next one starts from an empty
    // collection.
    EXPECT_EQ (multi.getPendingSize(), 0);

    // Again from the cache; a note in between only restarts the timer.
    EXPECT_EQ (play ({ nrpn300[0], nrpn300[1], bytes ({ 0x90, 0x3c, 0x40 }), nrpn300[2], nrpn300[3] }),
               (std::vector<juce::String> { "NrpnA", "NrpnB" }));

    // Three, then silence: the collection is dropped.
    play ({ nrpn300[0], nrpn300[1], nrpn300[2] });
    // Three controllers of three bytes each are waiting for the fourth.
    EXPECT_EQ (multi.getPendingSize(), 9);
    // JUCE timers fire from the message loop, so the loop has to run while waiting.
    EXPECT_TRUE (pumpUntil ([&] { return multi.getPendingSize() == 0; }, 2000));
    // The late fourth controller finds no collection to complete and begins a new one of its own.
    EXPECT_TRUE (play ({ nrpn300[3] }).empty());

    // A complete sequence that fits nothing is dropped at the largest length,
    // so a fifth controller starts a new collection.
    multi.timerCallback();
    // The timer call before this line clears that leftover controller. With 05 as the high part
    // the number is 5 * 128 + 44 = 684, which no modulator has.
    EXPECT_TRUE (play ({ bytes ({ 0xb0, 0x63, 0x05 }), nrpn300[1], nrpn300[2], nrpn300[3] }).empty());
    EXPECT_EQ (multi.getPendingSize(), 0);
    EXPECT_EQ (play (nrpn300), (std::vector<juce::String> { "NrpnA", "NrpnB" }));
}
