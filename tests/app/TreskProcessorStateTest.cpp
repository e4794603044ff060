/*
 * Checks the block a processor saves as its state, what a restore from such a block changes, and
 * how an overrides file sets the processor's defaults. The state tests take a block from
 * getStateInformation or build one field by field, hand it to readStateXml or setStateInformation,
 * and look at the manager's tree, its panels or the recorded dialogs. Where a restore has to show,
 * the live value is changed after the save. The overrides tests prepare the file before they make
 * a processor. The log, the dialogs and the key check are reached through static accessors, so
 * their state is not tied to one processor.
 */
#include "TreskProcessorFixture.h"
#include "../manager/TreskManagerFixture.h"

#include "foundation/TreskLog.h"
#include "foundation/TreskNumbers.h"
#include "foundation/TreskUtilities.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"

#include <thread>

namespace
{
    // Nothing here compares the length with the text, so a caller can state a false one. The extra
    // zeros stand for the two that end a real block; 0 leaves them out, so that the data stops
    // right after the text.
    juce::MemoryBlock stateBlock (juce::uint32 magic, juce::uint32 length, const juce::String& text, int extra = 2)
    {
        juce::MemoryOutputStream out;
        out.writeInt ((int) magic);
        out.writeInt ((int) length);
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        for (int i = 0; i < extra; ++i)
            out.writeByte (0);
        return out.getMemoryBlock();
    }

    /** The block with those bytes appended (a character cut short, say). */
    juce::MemoryBlock cutAfter (juce::MemoryBlock data, const char* bytes)
    {
        // strlen leaves out the terminating zero, so the block ends exactly on the last byte
        // given.
        data.append (bytes, strlen (bytes));
        return data;
    }
}

class TreskProcessorStateTest : public TreskProcessorTestBase {};

TEST_F (TreskProcessorStateTest, StateBlockIsMagicLengthOneLineOfXmlAndTwoZeros)
{
    auto processor = makeProcessor();
    // The literal is split before the "e" because a hex escape takes every hex digit that follows,
    // and "\x9fe" would be one escape. The word has 5 characters but 7 UTF-8 bytes, so a length
    // counted in characters would fail the size check below.
    processor->getManager()->getManagerTree().setProperty ("treskNote", juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f" "e")), nullptr);

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    // Eight header bytes and two closing zeros make 10, so anything larger holds text. This has to
    // be an ASSERT, as the lines below index into the block.
    ASSERT_GT (state.getSize(), 10u);

    auto* bytes = static_cast<const juce::uint8*> (state.getData());
    // The magic 0x1040 is stored with its low byte first, whatever the machine's own byte order.
    EXPECT_EQ (bytes[0], 0x40);
    EXPECT_EQ (bytes[1], 0x10);
    EXPECT_EQ (bytes[2], 0x00);
    EXPECT_EQ (bytes[3], 0x00);

    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    // The length counts only the text's bytes, neither the header nor the zeros: 30 bytes of text
    // would make a block of 40.
    EXPECT_EQ (state.getSize(), (size_t) length + 10);
    EXPECT_EQ (bytes[8 + length], 0);
    EXPECT_EQ (bytes[9 + length], 0);

    const auto text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) length);
    EXPECT_FALSE (text.contains ("\n"));
    EXPECT_FALSE (text.startsWith ("<?xml"));

    auto xml = TreskProcessor::readStateXml (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "manager");
    EXPECT_EQ (xml->getStringAttribute ("treskNote"), juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f" "e")));
}

TEST_F (TreskProcessorStateTest, ReadStateXmlChecksEveryField)
{
    const juce::String xml ("<manager a=\"1\"/>");
    // The text is 16 bytes long. "Length cuts the text" therefore states 13, which leaves <manager
    // a="1 with its quote still open, and "top bit set" states 0x80000010.
    const auto l = (juce::uint32) xml.getNumBytesAsUTF8();

    struct Case { const char* what; juce::MemoryBlock data; bool parses; };
    // A length that is too large is not an error by itself. With 516 stated and 16 bytes present,
    // the text that is there gets parsed, and a character cut off at the end of the data does not
    // spoil the element before it. A length of 0 or one with the top bit set is refused although
    // the text behind it is whole.
    const Case cases[] = {
        { "complete", stateBlock (0x1040, l, xml), true },
        { "eight bytes", stateBlock (0x1040, l, {}, 0), false },
        { "wrong magic", stateBlock (0x1041, l, xml), false },
        { "length 0", stateBlock (0x1040, 0, xml), false },
        { "top bit set", stateBlock (0x1040, 0x80000000u | l, xml), false },
        { "length beyond the data", stateBlock (0x1040, l + 500, xml, 0), true },
        { "length cuts the text", stateBlock (0x1040, l - 3, xml), false },
        { "text ends inside a character", cutAfter (stateBlock (0x1040, l + 40, xml, 0), "\xe2\x82"), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto parsed = TreskProcessor::readStateXml (c.data.getData(), (int) c.data.getSize());
        EXPECT_EQ (parsed != nullptr, c.parses);

        if (parsed != nullptr)
            EXPECT_EQ (parsed->getStringAttribute ("a"), "1");
    }

    // No data at all gives a null result, like a broken block.
    EXPECT_EQ (TreskProcessor::readStateXml (nullptr, 0), nullptr);

    // A host blob longer than the parser takes is refused before any text is
    // made of it.
    const auto padded = xml + juce::String::repeatedString (" ", TreskXmlLimits::maxTextLength - l + 1);
    // The padding brings the text to maxTextLength + 1 characters, one too many. Spaces after the
    // root element are valid XML, so the size is the only reason to refuse it.
    const auto over = stateBlock (0x1040, (juce::uint32) padded.getNumBytesAsUTF8(), padded);
    EXPECT_EQ (TreskProcessor::readStateXml (over.getData(), (int) over.getSize()), nullptr);
}

TEST_F (TreskProcessorStateTest, BrokenBlocksRestoreNothing)
{
    auto processor = makeProcessor();
    auto& tree = processor->getManager()->getManagerTree();
    // The tree is a reference to the live one, so only a deep copy can show afterwards that
    // nothing changed.
    const auto before = tree.createCopy();

    // The length has its top bit set, which readStateXml refuses. The treskX property would show
    // up in the tree if the text were restored all the same.
    const auto bad = stateBlock (0x1040, 0x80000010u, "<manager treskX=\"1\"/>");
    processor->setStateInformation (bad.getData(), (int) bad.getSize());

    EXPECT_TRUE (tree.isEquivalentTo (before));
    EXPECT_TRUE (TreskScriptedDialogs::get().records.empty());
}

TEST_F (TreskProcessorStateTest, ControlRHeldShowsTheBoxAndRestoresNothing)
{
    auto processor = makeProcessor();
    auto& tree = processor->getManager()->getManagerTree();
    tree.setProperty (TreskIds::treskMenuBarHeight, 24, nullptr);

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    // The block holds 24 and the live tree now 30, so the value tells whether a restore took
    // place.
    tree.setProperty (TreskIds::treskMenuBarHeight, 30, nullptr);

    TreskProcessor::resetKeysHeld() = [] { return true; };
    processor->setStateInformation (state.getData(), (int) state.getSize());

    auto& records = TreskScriptedDialogs::get().records;
    ASSERT_EQ (records.size(), 1u);
    EXPECT_EQ (records[0].title, "Tresk v5");
    EXPECT_EQ (records[0].message, "Ctrl+R key is pressed, resetting to defaults");
    EXPECT_EQ ((int) tree.getProperty (TreskIds::treskMenuBarHeight), 30);

    TreskProcessor::resetKeysHeld() = [] { return false; };
    // The same block is restored once the keys are reported as up, which shows that the held keys
    // alone stopped it before. The records are held by reference, so a second box would raise
    // their count to 2.
    processor->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ ((int) tree.getProperty (TreskIds::treskMenuBarHeight), 24);
    EXPECT_EQ (records.size(), 1u);
}

// A host that restores from its own thread: the keys are not read there and
// no box is shown; the state is restored.
TEST_F (TreskProcessorStateTest, ControlRIsLookedAtOnlyOnTheMessageThread)
{
    auto processor = makeProcessor();
    auto& tree = processor->getManager()->getManagerTree();
    tree.setProperty (TreskIds::treskMenuBarHeight, 24, nullptr);

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    tree.setProperty (TreskIds::treskMenuBarHeight, 30, nullptr);

    std::atomic<int> keyReads { 0 };
    // The check answers that the keys are held, so a call to it would show twice: in the count,
    // and in a height left at 30.
    TreskProcessor::resetKeysHeld() = [&keyReads] { ++keyReads; return true; };

    std::atomic<bool> done { false };
    std::thread host ([&] { processor->setStateInformation (state.getData(), (int) state.getSize()); done = true; });
    // The message loop has to run while the other thread is inside the call, so that work handed
    // to the message thread can finish. Joining first would block that loop.
    EXPECT_TRUE (pumpUntil ([&] { return done.load(); }));
    host.join();

    EXPECT_EQ (keyReads.load(), 0);
    EXPECT_TRUE (TreskScriptedDialogs::get().records.empty());
    EXPECT_EQ ((int) tree.getProperty (TreskIds::treskMenuBarHeight), 24);
}

namespace
{
    juce::ValueTree panelNamed (const juce::String& name)
    {
        juce::ValueTree tree (TreskIds::panel);
        tree.setProperty (TreskIds::name, name, nullptr);
        return tree;
    }

    // The names come in the manager's own order, so one comparison finds a missing, doubled or
    // misplaced panel.
    juce::StringArray panelNames (TreskManager& m)
    {
        juce::StringArray names;
        for (int i = 0; i < m.getNumPanels(); ++i)
            names.add (m.getPanel (i)->getProperty (TreskIds::name).toString());
        return names;
    }

    void restore (TreskProcessor& processor, const juce::MemoryBlock& state)
    {
        processor.setStateInformation (state.getData(), (int) state.getSize());
    }
}

TEST_F (TreskProcessorStateTest, MultiModeStateBringsEveryPanelBackOnce)
{
    // The block is declared outside the scope so that it outlives the first processor, which is
    // gone before the second is made.
    juce::MemoryBlock state;
    {
        auto first = makeProcessor();
        first->getManager()->addPanel (panelNamed ("Drums"));
        first->getManager()->addPanel (panelNamed ("Bass"));
        first->getStateInformation (state);
    }

    auto second = makeProcessor();
    restore (*second, state);
    EXPECT_EQ (panelNames (*second->getManager()), juce::StringArray ("Drums", "Bass"));

    // A restore replaces the panels that are there; if it added to them, this second one would
    // leave four.
    restore (*second, state);
    EXPECT_EQ (panelNames (*second->getManager()), juce::StringArray ("Drums", "Bass"));
}

TEST_F (TreskProcessorStateTest, SingleModeStateIsTheActivePanelsProgram)
{
    TreskInstanceBlocks blocks;
    blocks.panel = TreskInstanceBlocks::pack (panelNamed ("Rack"));
    blocks.resources = TreskInstanceBlocks::pack (juce::ValueTree (TreskIds::resourceExportList));

    // The factory is set from the callback given to the constructor, because the instance is
    // already in single mode when the constructor returns. It refers to blocks without copying
    // them, so they are declared before the processor and destroyed after it.
    auto processor = std::make_unique<TreskProcessor> (std::make_unique<LoopbackMidiPortBackend>(), [&] (TreskManager& m)
    {
        m.nativeFactory = [&] (TreskManager& owner) { return std::make_unique<TreskScriptedNative> (owner, blocks); };
    });

    auto& manager = *processor->getManager();
    ASSERT_EQ (manager.getInstanceMode(), TreskManager::InstanceSingle);
    EXPECT_EQ (processor->getName(), "Rack");

    auto* panel = manager.getActivePanel();
    ASSERT_NE (panel, nullptr);
    auto* volume = panel->createNewModulator (TreskIds::uiSlider);
    volume->setProperty (TreskIds::modulatorMax, 127);
    volume->getProcessor().setValueGeneric ({ 10.0, changedByGUI });
    // Runs the pending update now, without waiting for the message loop, so that the value 10 is
    // settled before the state is taken.
    volume->getProcessor().handleUpdateNowIfNeeded();

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    auto xml = TreskProcessor::readStateXml (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    // In single mode the root is the panel's state, where a multi-mode block has "manager".
    EXPECT_EQ (xml->getTagName(), "panelState");

    volume->getProcessor().setValueGeneric ({ 50.0, changedByGUI });
    volume->getProcessor().handleUpdateNowIfNeeded();

    restore (*processor, state);
    // The value may arrive through the message loop, so the test pumps until 10 replaces the 50
    // set after the save.
    EXPECT_TRUE (pumpUntil ([&] { return volume->getProcessor().getValue() == 10.0; }));
    EXPECT_EQ (manager.getNumPanels(), 1);
}

TEST_F (TreskProcessorStateTest, ASingleInstanceRunsItsPanelsAfterLoadStepOnceAtConstruction)
{
    // The log and its capture exist before the processor, since the messages of interest are
    // written while it is constructed.
    auto* log = new TreskLog();
    TreskLogCapture capture (*log);

    auto tree = panelNamed ("Rack");
    tree.setProperty (TreskIds::panelMidiSnapshotAfterLoad, true, nullptr);
    TreskInstanceBlocks blocks;
    blocks.panel = TreskInstanceBlocks::pack (tree);
    blocks.resources = TreskInstanceBlocks::pack (juce::ValueTree (TreskIds::resourceExportList));

    auto processor = std::make_unique<TreskProcessor> (std::make_unique<LoopbackMidiPortBackend>(), [&] (TreskManager& m)
    {
        m.nativeFactory = [&] (TreskManager& owner) { return std::make_unique<TreskScriptedNative> (owner, blocks); };
    });
    ASSERT_NE (processor->getManager()->getActivePanel(), nullptr);

    // The log delivers in order: once the marker is in, so is the start-up.
    log->logMessage ("marker", TreskLog::Info);
    // An ASSERT, because a count taken before the marker arrives could miss a second after-load
    // message.
    ASSERT_TRUE (pumpUntil ([&] { return ! capture.messages.empty() && capture.messages.back().message == "marker"; }));

    int afterLoads = 0;
    for (auto& m : capture.messages)
        afterLoads += m.message.contains ("Snapshot on load selected") ? 1 : 0;
    // 0 would mean that the step was skipped, 2 that construction ran it twice.
    EXPECT_EQ (afterLoads, 1);
}

//==============================================================================
class TreskProcessorOverridesTest : public TreskProcessorTestBase {};

TEST_F (TreskProcessorOverridesTest, OverridesFileIsTheModuleWithTheExtensionOverrides)
{
    // An extension is replaced, and a name without one gets it appended.
    EXPECT_EQ (TreskProcessor::getOverridesFileFor (juce::File ("/opt/x/tresk")).getFullPathName(), "/opt/x/tresk.overrides");
    EXPECT_EQ (TreskProcessor::getOverridesFileFor (juce::File ("/opt/x/TreskX.exe")).getFullPathName(), "/opt/x/TreskX.overrides");

    auto processor = makeProcessor();
    EXPECT_EQ (processor->getOverridesFile(), overridesFile());
}

TEST_F (TreskProcessorOverridesTest, UnusableFilesLeaveTheDefaults)
{
    struct Case { const char* what; std::function<void (const juce::File&)> make; };
    const Case cases[] = {
        { "missing", [] (const juce::File&) {} },
        { "a folder in its place", [] (const juce::File& f) { f.createDirectory(); } },
        { "not XML", [] (const juce::File& f) { f.replaceWithText ("treskLogToFile=1"); } },
        { "empty", [] (const juce::File& f) { f.create(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The case before may have left a folder here, which a plain delete would not remove if it
        // had contents.
        overridesFile().deleteRecursively();
        c.make (overridesFile());

        auto processor = makeProcessor();
        const auto& overrides = processor->getOverrides();
        EXPECT_EQ (overrides.getType().toString(), "treskOverrides");
        EXPECT_EQ ((int) overrides.getProperty (TreskIds::treskMaxExportedVstParameters), 64);
        EXPECT_EQ ((int) overrides.getProperty (TreskIds::treskShutdownDelay), 512);
        // Exactly the two defaults are present, so nothing was taken from the bad file, not even
        // the setting spelled out in the "not XML" text.
        EXPECT_EQ (overrides.getNumProperties(), 2);
        EXPECT_FALSE (TreskLog::getInstance()->isLoggingToFile());
        EXPECT_EQ (processor->getNumParameters(), 64);

        processor.reset();
        // The next case then starts without this one's log, whose file setting would otherwise
        // carry over into its check.
        dropLog();
    }
}

TEST_F (TreskProcessorOverridesTest, AFileReplacesTheDefaultsEntirely)
{
    overridesFile().replaceWithText ("<treskOverrides treskLogToFile=\"1\"/>");

    auto processor = makeProcessor();
    const auto& overrides = processor->getOverrides();

    EXPECT_EQ (overrides.getNumProperties(), 1);
    // The file is not merged with the defaults: naming one setting drops the default least count
    // of 64, which is why the parameter count below falls to 1.
    EXPECT_FALSE (overrides.hasProperty (TreskIds::treskMaxExportedVstParameters));

    ASSERT_NE (TreskLog::getInstance(), nullptr);
    EXPECT_TRUE (TreskLog::getInstance()->isLoggingToFile());
    EXPECT_TRUE (TreskHostEnvironment::get().getDesktopFolder().getChildFile ("TreskX_DBG.log").existsAsFile());

    // Without a least count the multi-mode count is the used range, 1 when empty.
    EXPECT_EQ (processor->getManager()->getInstanceMode(), TreskManager::InstanceMulti);
    EXPECT_EQ (processor->getNumParameters(), 1);

    auto* panel = processor->getManager()->addPanel (panelNamed ("Drums"));
    auto* m = panel->createNewModulator (TreskIds::uiSlider);
    m->setProperty (TreskIds::modulatorVstExported, true);
    m->setProperty (TreskIds::vstIndex, 5);
    // Indexes start at 0, so a highest index of 5 means 6 parameters, the unused ones below it
    // included.
    EXPECT_EQ (processor->getNumParameters(), 6);
}

TEST_F (TreskProcessorOverridesTest, ALeastParameterCountFromTheFileIsHeldWithinItsRange)
{
    // An empty map uses 1: the count shown is the file's least count or 1.
    struct Case { const char* text; int count; };
    // The text is read as a floating-point number and cut to a whole one, so "12.7" gives 12 and
    // "1e3" gives 1000, not 1. It is held to 999999 at the top, even for values no int can hold.
    // Negative numbers, "nan" and text that is no number give a least count of 0, which the empty
    // map turns into 1.
    const Case cases[] = {
        { "100", 100 },
        { "12.7", 12 },
        { "1e3", 1000 },
        { "999999", 999999 },
        { "1000000", 999999 },
        { "99999999999", 999999 },
        { "1e300", 999999 },
        { "inf", 999999 },
        { "-5", 1 },
        { "-1e300", 1 },
        { "nan", 1 },
        { "many", 1 },
        { "", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        overridesFile().replaceWithText (juce::String ("<treskOverrides treskMaxExportedVstParameters=\"") + c.text + "\"/>");

        auto processor = makeProcessor();
        ASSERT_EQ (processor->getManager()->getInstanceMode(), TreskManager::InstanceMulti);
        EXPECT_EQ (processor->getNumParameters(), c.count);

        processor.reset();
        dropLog();
    }

    // Values of other kinds, as a tree may hold them.
    const std::pair<juce::var, int> values[] = {
        { std::numeric_limits<double>::quiet_NaN(), 0 }, { 1.0e300, 999999 }, { -1.0e300, 0 },
        { (juce::int64) 1 << 40, 999999 }, { 64, 64 }, { true, 1 }, { juce::var(), 0 },
    };

    // This calls the conversion directly, without a processor's minimum of 1, so NaN and an empty
    // var show their real result, 0. The int64 value is 2 to the power 40; cut to 32 bits it would
    // be 0 instead of the upper limit.
    for (const auto& [value, count] : values)
        EXPECT_EQ (TreskProcessor::leastParameterCount (value), count) << TreskNumbers::toText (value);
}
