/*
 * Follows a MIDI message from construction to copying: hex text, raw bytes, framework messages and
 * Lua tables become parts, and type, channel, number and value are read back from them. The tree
 * tests set properties and compare the resulting bytes, with a subclass that counts pattern
 * rebuilds and an owner that supplies the channel. Restored states, copies and MIDI buffers come
 * last. Tests that look at warnings run on the log fixture and check that the log has been
 * delivered before they read what it captured.
 */
#include "TreskMidiTestSupport.h"

#include "foundation/TreskIds.h"
#include "lua_api/TreskLuaObjectWrapper.h"

extern "C"
{
#include <lua5.1/lua.h>
#include <lua5.1/lauxlib.h>
#include <lua5.1/lualib.h>
}
#include <luabind/luabind.hpp>

namespace
{
    // Owns a Lua interpreter for one test. Objects returned by eval() keep references into it, so
    // the state must be declared before them and outlive them.
    struct LuaState
    {
        LuaState() : L (luaL_newstate()) { luaL_openlibs (L); luabind::open (L); }
        ~LuaState() { lua_close (L); }

        // Turns an expression into a chunk that returns it, so "{192, 5}" runs as "return {192,
        // 5}", and takes the result from the top of the stack.
        luabind::object eval (const char* expression)
        {
            const auto chunk = std::string ("return ") + expression;
            luaL_dostring (L, chunk.c_str());
            luabind::object result (luabind::from_stack (L, -1));
            // The object keeps its value in Lua's registry, so emptying the stack does not lose
            // it.
            lua_settop (L, 0);
            return result;
        }

        lua_State* L;
    };

    /** Counts the handler's work: every rebuild of the input pattern. */
    class CountingMessage : public TreskMidiMessage
    {
    public:
        using TreskMidiMessage::TreskMidiMessage;
        void rebuildInputPattern() override { ++rebuilds; TreskMidiMessage::rebuildInputPattern(); }
        int rebuilds = 0;
    };

    // Lists the names in the tree's own order, so comparing the joined text checks the order as
    // well as the set.
    juce::StringArray propertyNames (const juce::ValueTree& tree)
    {
        juce::StringArray names;
        for (int i = 0; i < tree.getNumProperties(); ++i)
            names.add (tree.getPropertyName (i).toString());
        return names;
    }
}

using TreskMidiMessageTest = TreskMidiLogTest;

TEST_F (TreskMidiMessageTest, ConstructsFromHexTextBytesAndMidiMessages)
{
    // A number or value of -1 means that the type's bytes carry none. A message without parts
    // reads number 1 and value 0 instead, as the f2 row shows.
    struct Case { const char* text; int type; int channel; int number; int value; const char* parts; };
    // The channel is the low nibble of the status byte plus one: b5 is channel 6 and 9f channel
    // 16. The pitch wheel joins two 7-bit bytes, low one first, so 00 40 gives 64 * 128 = 8192.
    const Case cases[] =
    {
        { "b0 07 7f", CC, 1, 7, 127, "b0 07 7f" },
        { "B5 07 7F", CC, 6, 7, 127, "b5 07 7f" },
        { "9f 3c 40", NoteOn, 16, 60, 64, "9f 3c 40" },
        { "90 3c 00", NoteOff, 1, 60, 0, "80 3c 00" },   // built as the note-off it classifies as
        { "c0 05", ProgramChange, 1, 5, 5, "c0 05" },
        { "d3 22", ChannelPressure, 4, -1, 34, "d3 22" },
        { "e0 00 40", PitchWheel, 1, -1, 8192, "e0 00 40" },
        { "a2 3c 11", Aftertouch, 3, 60, 17, "a2 3c 11" },
        { "f8", MidiClock, 1, -1, -1, "f8" },
        { "fe", ActiveSense, 1, -1, -1, "f0 f7" },
        { "f2 01 02", None, 1, 1, 0, "" },
        // Short messages: the missing bytes read as 0.
        { "b0", CC, 1, 0, 0, "b0 00 00" },
        { "93 3c", NoteOff, 4, 60, 0, "83 3c 00" },
        { "e1 05", PitchWheel, 2, -1, 5, "e1 05 00" },
    };

    for (auto& c : cases)
    {
        TreskMidiMessage m { juce::String (c.text) };
        EXPECT_TRUE (m.getInitializationResult().wasOk()) << c.text;
        EXPECT_EQ (m.getMidiMessageType(), c.type) << c.text;
        EXPECT_EQ (m.getChannel(), c.channel) << c.text;
        EXPECT_EQ (m.getNumber(), c.number) << c.text;
        EXPECT_EQ (m.getValue(), c.value) << c.text;
        EXPECT_EQ (partsOf (m).joinIntoString ("|"), c.parts) << c.text;

        // The memory-block and framework-message forms give the same message.
        const auto raw = midiFromHex (c.text);
        TreskMidiMessage fromBlock (juce::MemoryBlock (raw.getRawData(), (size_t) raw.getRawDataSize()));
        TreskMidiMessage fromMidi (raw);
        EXPECT_EQ (fromBlock.toString(), m.toString()) << c.text;
        EXPECT_EQ (fromMidi.toString(), m.toString()) << c.text;
        EXPECT_EQ (fromMidi.getMidiMessageType(), c.type) << c.text;
    }

    TreskMidiMessage cc (juce::String ("b0 07 7f"));
    EXPECT_EQ (cc.toString(), "b0 07 7f");
    EXPECT_EQ (cc.getSize(), 3);
    EXPECT_EQ ((int) cc.getProperty (TreskIds::midiMessageType), CC);
    EXPECT_EQ ((int) cc.getProperty (TreskIds::midiMessageTreskNumber), 7);
    EXPECT_EQ ((int) cc.getProperty (TreskIds::midiMessageTreskValue), 127);

    // SysEx stays one part with its F0 and F7. It has no tokens, as no formula built it, and its
    // input pattern is as long as the message.
    TreskMidiMessage sysex (juce::String ("F0 41 10 F7"));
    EXPECT_EQ (sysex.getMidiMessageType(), SysEx);
    ASSERT_EQ (sysex.getParts().size(), 1);
    EXPECT_EQ (hexOf (sysex.getPart (0).midiMessage), "f0 41 10 f7");
    EXPECT_TRUE (sysex.getPart (0).tokens.isEmpty());
    EXPECT_EQ (sysex.getInputPattern().getSize(), 4u);

    // Flushed before the capture is read, so that a warning still on its way would be seen.
    // Messages completed with missing bytes must not warn either.
    flushLog();
    EXPECT_TRUE (capture->messages.empty());
}

TEST_F (TreskMidiMessageTest, BadHexTextLeavesAnEmptyMessageWithItsReason)
{
    // There are two kinds of refusal. A character that is neither a hex digit nor a blank fails
    // the first check, as in xg. Blanks or a lone digit pass it but yield no whole byte, so the
    // second reason applies, and its warning names the text, as in string:b.
    struct Case { const char* text; const char* result; const char* logged; };
    const Case cases[] =
    {
        { "", "Initial string is not a valid HEX data string",
          "TreskMidiMessage::ctor initial string is not a valid HEX data string" },
        { "xg", "Initial string is not a valid HEX data string",
          "TreskMidiMessage::ctor initial string is not a valid HEX data string" },
        { "b0:07", "Initial string is not a valid HEX data string",
          "TreskMidiMessage::ctor initial string is not a valid HEX data string" },
        { "   ", "String passed to constructor resulted in zero size memory",
          "TreskMidiMessage::ctor string passed to constructor resulted in zero size memory string:" },
        { "b", "String passed to constructor resulted in zero size memory",
          "TreskMidiMessage::ctor string passed to constructor resulted in zero size memory string:b" },
    };

    size_t expectedLogs = 0;
    for (auto& c : cases)
    {
        TreskMidiMessage m { juce::String (c.text) };
        EXPECT_EQ (m.getMidiMessageType(), None) << c.text;
        EXPECT_TRUE (m.getParts().isEmpty()) << c.text;
        EXPECT_TRUE (m.getInitializationResult().failed()) << c.text;
        EXPECT_EQ (m.getInitializationResult().getErrorMessage(), c.result) << c.text;
        EXPECT_EQ ((int) m.getProperty (TreskIds::midiMessageType), None) << c.text;

        // Asserting the running count first keeps back() off an empty list and on the warning of
        // this row.
        ASSERT_TRUE (delivered (++expectedLogs)) << c.text;
        EXPECT_EQ (capture->messages.back().level, TreskLog::Warn) << c.text;
        EXPECT_EQ (capture->messages.back().message, c.logged) << c.text;
    }
}

TEST_F (TreskMidiMessageTest, ConstructsFromLuaTables)
{
    LuaState lua;

    // Table entries are the raw bytes in order: 192 is c0, a program change on channel 1, and 5 is
    // the program.
    TreskMidiMessage program { TreskLuaObjectWrapper (lua.eval ("{192, 5}")) };
    EXPECT_EQ (program.getMidiMessageType(), ProgramChange);
    EXPECT_EQ (program.getChannel(), 1);
    EXPECT_EQ (program.getValue(), 5);
    EXPECT_EQ (program.toString(), "c0 05");

    // Numbers are truncated and keep their low 8 bits.
    TreskMidiMessage wrapped { TreskLuaObjectWrapper (lua.eval ("{176.9, 263, 127}")) };
    // 176.9 becomes 176, which is b0, and 263 becomes 263 - 256 = 7.
    EXPECT_EQ (wrapped.toString(), "b0 07 7f");

    EXPECT_EQ (hexOf (memoryBlockFromLuaTable (lua.eval ("{240, 65, 16, 247}"))), "f0 41 10 f7");
    // What is not a table gives an empty block without an error: here a string, although its text
    // is valid hex, and an object that holds nothing.
    EXPECT_EQ (memoryBlockFromLuaTable (lua.eval ("'b0 07 7f'")).getSize(), 0u);
    EXPECT_EQ (memoryBlockFromLuaTable (luabind::object()).getSize(), 0u);

    // Unlike bad hex text, an empty table leaves the initialization result ok. The message has no
    // parts, and the warning in the log is the sign that there was no data.
    TreskMidiMessage empty { TreskLuaObjectWrapper (lua.eval ("{}")) };
    EXPECT_EQ (empty.getMidiMessageType(), None);
    EXPECT_TRUE (empty.getParts().isEmpty());
    EXPECT_TRUE (empty.getInitializationResult().wasOk());
    ASSERT_TRUE (delivered (1));
    EXPECT_EQ (capture->messages[0].level, TreskLog::Warn);
    EXPECT_EQ (capture->messages[0].message, "TreskMidiMessage::ctor LUA input data is zero size");

    // A non-number is luabind's conversion error, which a bound constructor turns into a script error.
    EXPECT_THROW (TreskMidiMessage { TreskLuaObjectWrapper (lua.eval ("{1, 'x'}")) }, luabind::cast_failed);
    // Lua would convert '7' to a number in arithmetic, but here the type of the entry decides, so
    // a numeric string fails like any other.
    EXPECT_THROW (TreskMidiMessage { TreskLuaObjectWrapper (lua.eval ("{176, '7'}")) }, luabind::cast_failed);
}

TEST (TreskMidiMessageTree, NewMessageWritesItsDefaultsWithoutRunningItsHandler)
{
    CountingMessage m;
    const auto& tree = m.getMidiMessageTree();
    EXPECT_EQ (tree.getType(), TreskIds::midi);
    // The order counts, because restoring a state applies the properties in the order of the saved
    // tree, and another order can build other bytes.
    EXPECT_EQ (propertyNames (tree).joinIntoString (","),
               "midiMessageType,midiMessageChannelOverride,midiMessageChannel,midiMessageTreskNumber,"
               "midiMessageTreskValue,midiMessageMultiList,midiMessageSysExFormula");

    // equalsWithSameType() compares the type of the var too, so the flag must be a bool and not 0.
    // The first default, 9, is the type None.
    const juce::var defaults[] = { 9, false, 1, 1, 0, juce::String(), juce::String() };
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE (tree.getProperty (tree.getPropertyName (i)).equalsWithSameType (defaults[i])) << i;

    EXPECT_EQ (m.rebuilds, 0);
    EXPECT_EQ (m.getMidiMessageType(), None);
    EXPECT_TRUE (m.getParts().isEmpty());
    EXPECT_EQ (m.getNumber(), 1);
    EXPECT_EQ (m.getValue(), 0);

    TreskMidiMessage controller (TreskIds::controllerMIDI);
    EXPECT_EQ (controller.getMidiMessageTree().getType(), TreskIds::controllerMIDI);
    EXPECT_EQ (controller.getMidiMessageTree().getNumProperties(), 7);
}

TEST (TreskMidiMessageTree, PropertyChangesRebuildTheMessage)
{
    CountingMessage m;
    // With the type still None, these three only wait in the tree, as there is no part to write
    // them to.
    m.setProperty (TreskIds::midiMessageTreskNumber, 74);
    m.setProperty (TreskIds::midiMessageTreskValue, 20);
    m.setProperty (TreskIds::midiMessageChannel, 3);
    EXPECT_TRUE (m.getParts().isEmpty());

    // A type change builds the parts from channel and value, then takes the tree's number.
    m.setProperty (TreskIds::midiMessageType, CC);
    // Channel 3 gives b2 and number 74 gives 4a. The value byte is 0 and not the stored 20,
    // because the type change asks the message for its value, and a message without parts reads 0.
    EXPECT_EQ (m.toString(), "b2 4a 00");
    EXPECT_EQ (m.getMidiMessageType(), CC);
    // ff stands where the value goes and matches anything, while status and number must match
    // exactly.
    EXPECT_EQ (hexOf (m.getInputPattern()), "b2 4a ff");

    // A value change updates the parts but not the input pattern.
    const int rebuilds = m.rebuilds;
    m.setProperty (TreskIds::midiMessageTreskValue, 100);
    EXPECT_EQ (m.toString(), "b2 4a 64");
    EXPECT_EQ (m.rebuilds, rebuilds);

    m.setProperty (TreskIds::midiMessageTreskNumber, 7);
    EXPECT_EQ (m.toString(), "b2 07 64");
    EXPECT_EQ (hexOf (m.getInputPattern()), "b2 07 ff");

    m.setProperty (TreskIds::midiMessageChannel, 16);
    EXPECT_EQ (m.toString(), "bf 07 64");

    // Texts read from files are read as integers.
    m.setProperty (TreskIds::midiMessageType, "3");
    // The text "3" is read as the integer of the note-on type. Channel 16, number 7 and value 100
    // survive the change, which gives 9f 07 64.
    EXPECT_EQ (m.getMidiMessageType(), NoteOn);
    EXPECT_EQ (m.toString(), "9f 07 64");

    // The override flag re-applies nothing; a formula on a free message keeps the parts.
    m.setProperty (TreskIds::midiMessageChannelOverride, true);
    EXPECT_EQ (m.toString(), "9f 07 64");

    TreskMidiMessage sysex (juce::String ("f0 41 10 f7"));
    sysex.setProperty (TreskIds::midiMessageSysExFormula, "F0 43 10 xx F7");
    EXPECT_EQ (partsOf (sysex).joinIntoString ("|"), "f0 41 10 f7");
}

TEST (TreskMidiMessageTree, ScriptTypeChangeActsOnTheObjectOnly)
{
    TreskMidiMessage m;
    // The direct call changes type and parts but leaves the tree property at None, so the two
    // differ until the property itself is set. The bytes come from the defaults: channel 1, number
    // 1, value 0.
    m.setMidiMessageType (CC);
    EXPECT_EQ (m.getMidiMessageType(), CC);
    EXPECT_EQ ((int) m.getProperty (TreskIds::midiMessageType), None);
    EXPECT_EQ (m.toString(), "b0 01 00");

    EXPECT_TRUE (m.getProperty (TreskIds::name).isVoid());
    m.setProperty (TreskIds::name, "x", true);
    EXPECT_EQ (m.getProperty (TreskIds::name).toString(), "x");
}

TEST (TreskMidiMessageTree, OwnedMessagesTakeTheirChannelFromTheOwner)
{
    // Declared before the message, which goes on reading the owner's channel, processor and
    // variables and so must not outlive it.
    TestMidiOwner owner;
    TreskOwnedMidiMessage m (owner);
    m.setProperty (TreskIds::midiMessageType, CC);

    struct Case { int ownerChannel; int argument; const char* bytes; int channel; };
    // The owner's channel wins over the argument of setChannel() and is first limited to 1 to 16:
    // 20 becomes channel 16, status bf, while 0 and -4 become channel 1, status b0.
    const Case cases[] = { { 5, 9, "b4 01 00", 5 }, { 0, 9, "b0 01 00", 1 }, { 20, 3, "bf 01 00", 16 },
                           { -4, 12, "b0 01 00", 1 } };

    for (auto& c : cases)
    {
        owner.channel = c.ownerChannel;
        m.setChannel (c.argument);
        EXPECT_EQ (m.toString(), c.bytes) << c.ownerChannel;
        EXPECT_EQ (m.getChannel(), c.channel) << c.ownerChannel;
    }

    // A type change reads the owner's channel as well.
    owner.channel = 10;
    m.setProperty (TreskIds::midiMessageType, NoteOn);
    EXPECT_EQ (m.toString(), "99 01 00");

    // With the override the message's own channel counts, as stored.
    m.setProperty (TreskIds::midiMessageChannelOverride, true);
    m.setProperty (TreskIds::midiMessageChannel, 20);
    // The message's own channel comes back unlimited, in contrast to the owner's 20, which was
    // read as 16.
    EXPECT_EQ (m.getChannel(), 20);
    m.setProperty (TreskIds::midiMessageChannel, 4);
    EXPECT_EQ (m.getChannel(), 4);
    EXPECT_EQ (m.toString(), "93 01 00");
    owner.channel = 12;
    // Neither the argument 1 nor the owner's 12 counts while the override is on; the stored
    // channel 4 keeps the status at 93.
    m.setChannel (1);
    EXPECT_EQ (m.toString(), "93 01 00");

    // Processor and global variables are the owner's.
    owner.globals.add (7);
    // Compares addresses: the message hands out the owner's own array, not a copy of it.
    EXPECT_EQ (&m.getGlobalVariables(), &owner.globals);
    EXPECT_EQ (m.getSysexProcessor(), nullptr);
    // The processor is looked up through the owner when asked for, so it is null until the owner
    // gets one and is then found without telling the message.
    TreskSysexProcessor processor;
    owner.processor = &processor;
    EXPECT_EQ (m.getSysexProcessor(), &processor);

    TreskOwnedMidiMessage controller (owner, TreskIds::controllerMIDI);
    EXPECT_EQ (controller.getMidiMessageTree().getType(), TreskIds::controllerMIDI);
}

TEST (TreskMidiMessageTree, RestoreStateAppliesSavedPropertiesInOrder)
{
    // A saved tree as read from a file holds texts.
    juce::ValueTree saved (TreskIds::midi);
    saved.setProperty (TreskIds::midiMessageType, "0", nullptr);
    saved.setProperty (TreskIds::midiMessageChannel, "2", nullptr);
    saved.setProperty (TreskIds::midiMessageTreskNumber, "74", nullptr);
    saved.setProperty (TreskIds::midiMessageTreskValue, "33", nullptr);
    juce::ValueTree child ("extra");
    child.setProperty ("a", 1, nullptr);
    saved.appendChild (child, nullptr);

    TestMidiOwner owner;
    TreskOwnedMidiMessage m (owner);
    // Without the override the status byte would take the owner's channel and not the saved 2.
    m.setProperty (TreskIds::midiMessageChannelOverride, true);
    m.restoreState (saved);
    EXPECT_EQ (m.getMidiMessageType(), CC);
    // The type comes first in the saved tree, so the later properties find a part to write to:
    // channel 2 gives b1, 74 gives 4a and 33 gives 21.
    EXPECT_EQ (m.toString(), "b1 4a 21");
    EXPECT_EQ (hexOf (m.getInputPattern()), "b1 4a ff");

    // In another order the same properties build another message: the type
    // change comes last and takes the channel, but not the value.
    juce::ValueTree reordered (TreskIds::midi);
    for (auto id : { TreskIds::midiMessageTreskNumber, TreskIds::midiMessageTreskValue,
                     TreskIds::midiMessageChannel, TreskIds::midiMessageType })
        reordered.setProperty (id, saved.getProperty (id), nullptr);
    TreskMidiMessage other;
    other.restoreState (reordered);
    // The 33 was applied before there was a part to hold it, and the type change then read 0 from
    // the empty message. The 74 still arrives, because the number is taken from the tree.
    EXPECT_EQ (other.toString(), "b1 4a 00");

    ASSERT_EQ (m.getMidiMessageTree().getNumChildren(), 1);
    // The == of ValueTree asks whether both refer to the same node, isEquivalentTo() whether the
    // content is equal. Together they show that the child was copied and not shared.
    EXPECT_FALSE (m.getMidiMessageTree().getChild (0) == child);
    EXPECT_TRUE (m.getMidiMessageTree().getChild (0).isEquivalentTo (child));

    // A formula on a message that is not SysEx is dropped.
    juce::ValueTree note (TreskIds::midi);
    note.setProperty (TreskIds::midiMessageType, 3, nullptr);
    note.setProperty (TreskIds::midiMessageSysExFormula, "F0 43 10 xx F7", nullptr);
    TreskMidiMessage restored;
    restored.restoreState (note);
    EXPECT_EQ (restored.getMidiMessageType(), NoteOn);
    EXPECT_EQ (restored.getProperty (TreskIds::midiMessageSysExFormula).toString(), "");
    // The formula is dropped from the message's own tree; the saved tree that was passed in must
    // stay as it was.
    EXPECT_EQ (note.getProperty (TreskIds::midiMessageSysExFormula).toString(), "F0 43 10 xx F7");
}

TEST (TreskMidiMessageCopy, CopiesLeaveTheSourceAlone)
{
    // A four-part source of type Multi: the copy classifies its first part.
    TreskMidiMessage source;
    source.setProperty (TreskIds::midiMessageType, Multi);
    source.setProperty (TreskIds::midiMessageChannel, 5);
    for (auto hex : { "b0 63 02", "b0 62 2c", "b0 06 07", "b0 26 68" })
        source.addPart (midiFromHex (hex));
    // A deep copy, since a plain ValueTree variable would refer to the same data and follow each
    // change, making the comparisons below meaningless.
    const auto sourceTree = source.getMidiMessageTree().createCopy();

    TreskMidiMessage copy (source);
    EXPECT_EQ (copy.getMidiMessageType(), CC);
    EXPECT_EQ (partsOf (copy), partsOf (source));
    EXPECT_EQ ((int) copy.getProperty (TreskIds::midiMessageType), CC);
    // The properties are derived again from the first part, b0 63 02: channel 1 and number 99, not
    // the channel 5 that the source's tree holds.
    EXPECT_EQ ((int) copy.getProperty (TreskIds::midiMessageChannel), 1);
    EXPECT_EQ ((int) copy.getProperty (TreskIds::midiMessageTreskNumber), 99);
    EXPECT_TRUE (copy.getInitializationResult().wasOk());

    EXPECT_EQ (source.getMidiMessageType(), Multi);
    EXPECT_EQ (source.getParts().size(), 4);
    EXPECT_TRUE (source.getMidiMessageTree().isEquivalentTo (sourceTree));

    // If copy and source shared one tree, these writes would show up in the source.
    copy.setProperty (TreskIds::midiMessageTreskValue, 1);
    copy.setProperty (TreskIds::midiMessageSysExFormula, "F0 F7");
    EXPECT_TRUE (source.getMidiMessageTree().isEquivalentTo (sourceTree));
    EXPECT_EQ (source.toString(), "b0 63 02 b0 62 2c b0 06 07 b0 26 68");

    // A source without parts keeps its formula and multi list.
    TreskMidiMessage bare;
    bare.setProperty (TreskIds::midiMessageSysExFormula, "F0 43 10 xx F7");
    bare.setProperty (TreskIds::midiMessageMultiList, "CC,ByteValue,ByteValue,7,-1");
    bare.clearParts();   // the list builds its part whatever the type
    const auto bareTree = bare.getMidiMessageTree().createCopy();
    TreskMidiMessage bareCopy (bare);
    EXPECT_EQ (bareCopy.getMidiMessageType(), None);
    EXPECT_EQ (bareCopy.getProperty (TreskIds::midiMessageSysExFormula).toString(), "");
    EXPECT_TRUE (bare.getMidiMessageTree().isEquivalentTo (bareTree));

    // Assignment: the target gets its own copy of the tree and listens to it.
    TreskMidiMessage target (juce::String ("c0 05"));
    target = source;
    // Assignment keeps the type Multi, whereas the copy constructor above classified the first
    // part and arrived at CC.
    EXPECT_EQ (target.getMidiMessageType(), Multi);
    EXPECT_EQ (target.toString(), source.toString());
    // The Multi value (the bits of all four parts, 02|2c|07|68) carries over.
    target.setProperty (TreskIds::midiMessageType, CC);
    // Step by step, 02|2c is 2e, with 07 it is 2f and with 68 it is 6f. The number byte 01 comes
    // from the tree, whose number was never set.
    EXPECT_EQ (target.toString(), "b0 01 6f");
    EXPECT_EQ (source.getMidiMessageType(), Multi);
    EXPECT_TRUE (source.getMidiMessageTree().isEquivalentTo (sourceTree));
}

TEST (TreskMidiMessageBuffers, PartsGoIntoMidiBuffers)
{
    TreskMidiMessage m;
    for (auto hex : { "b0 63 02", "b0 62 2c", "f8" })
        m.addPart (midiFromHex (hex));

    std::vector<std::pair<int, juce::String>> events;
    for (const auto e : m.getMidiBuffer())
        events.emplace_back (e.samplePosition, hexOf (e.getMessage()));
    // getMidiBuffer() gives the parts rising sample positions from 1, which preserves their order
    // by time.
    const std::vector<std::pair<int, juce::String>> numbered { { 1, "b0 63 02" }, { 2, "b0 62 2c" }, { 3, "f8" } };
    EXPECT_EQ (events, numbered);

    // Asked twice, the buffer holds each part once.
    EXPECT_EQ (m.getMidiBuffer().getNumEvents(), 3);

    juce::MidiBuffer snapshot;
    snapshot.addEvent (midiFromHex ("c0 01"), 5);
    addToMidiBuffer (snapshot, m);
    events.clear();
    for (const auto e : snapshot)
        events.emplace_back (e.samplePosition, hexOf (e.getMessage()));
    // addToMidiBuffer() puts the parts on position 1 together. A MidiBuffer sorts by position and
    // keeps events of equal position in the order they were added, so they precede the event
    // already waiting at 5 and stay in part order.
    const std::vector<std::pair<int, juce::String>> atOne { { 1, "b0 63 02" }, { 1, "b0 62 2c" }, { 1, "f8" }, { 5, "c0 01" } };
    EXPECT_EQ (events, atOne);

    m.clearParts();
    EXPECT_TRUE (m.getParts().isEmpty());
    EXPECT_EQ (m.getSize(), 0);
    // The pattern goes with the parts, so nothing of the old bytes is left to match against.
    EXPECT_EQ (m.getInputPattern().getSize(), 0u);

    // A null modulator is a valid question: the type is None and the number -1.
    EXPECT_EQ (getModulatorMidiMessageType (nullptr, 1), None);
    EXPECT_EQ (getModulatorMidiMessageType (nullptr, 2), None);
    EXPECT_EQ (getModulatorMidiMessageNumber (nullptr, 1), -1);

    // Setting ORs the mask in, 0f | 30 = 3f, and clearing takes its bits out, 3f & ~05 = 3a. The
    // result is written back through the first argument.
    int bits = 0x0f;
    setBits (bits, 0x30, true);
    EXPECT_EQ (bits, 0x3f);
    setBits (bits, 0x05, false);
    EXPECT_EQ (bits, 0x3a);
}
