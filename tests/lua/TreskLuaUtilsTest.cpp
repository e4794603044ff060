// The global `utils` in real Lua on a loaded panel over the loopback ports:
// numbers and texts, the seven-bit packing, the windows and choosers through
// the scripted dialogs, and the MIDI port names.

#include "../lua_api/TreskScriptBindingsFixture.h"

#include <thread>

namespace
{
    // A Lua expression and the text its value must have; numbers and booleans are compared as text
    // too.
    struct UtilsCase { const char* expression; const char* result; };

    using Icon = juce::MessageBoxIconType;

    class TreskLuaUtilsTest : public TreskScriptBindingsTest
    {
    protected:
        TreskScriptedDialogs& dialogs() { return TreskScriptedDialogs::get(); }

        // The newest dialog record. The EXPECT reports an empty list but doesn't stop the test,
        // and back() needs at least one record, so assert the count before calling this. Clearing
        // the records ends the reference's life.
        const TreskScriptedDialogs::Record& last()
        {
            EXPECT_FALSE (dialogs().records.empty());
            return dialogs().records.back();
        }
    };
}

TEST_F (TreskLuaUtilsTest, NumbersAndTextsOnTheObjectAndOnTheClass)
{
    // The signed conversions keep the low bits and read the top one as the sign: 131071 is 1FFFF
    // hex, its low 16 bits are FFFF, so -1; 384 is 180 hex, its low byte is 80, so -128. In the
    // base64 rows C3 and A9 become two characters of two UTF-8 bytes each, C3 83 C2 A9, which
    // gives w4PCqQ==. Decoding is strict: a line break, a space, missing or misplaced padding
    // gives an empty text, not an error.
    const UtilsCase cases[] =
    {
        { "U.getVersionMajor()",            "5" },
        { "U.getVersionMinor()",            "6" },
        { "U.getVersionRevision()",         "34" },
        { "U.getVersionString()",           "5.6.34" },
        { "U.getPi() == math.pi",           "true" },

        { "U.get16bitSigned(65535)",        "-1" },
        { "U.get16bitSigned(32768)",        "-32768" },
        { "U.get16bitSigned(32767)",        "32767" },
        { "U.get16bitSigned(131071)",       "-1" },
        { "U.get16bitSigned(-1)",           "-1" },
        { "U.get16bitSigned(4294967296)",   "0" },
        { "U.get8bitSigned(128)",           "-128" },
        { "U.get8bitSigned(127)",           "127" },
        { "U.get8bitSigned(255)",           "-1" },
        { "U.get8bitSigned(384)",           "-128" },

        { "U.base64_encode('Man')",         "TWFu" },
        { "U.base64_encode('')",            "" },
        { "U.base64_encode('ab')",          "YWI=" },
        { "U.base64_encode('a')",           "YQ==" },
        // A Lua string's bytes are characters of their own (C3 A9 is two of
        // them), encoded as UTF-8.
        { "U.base64_encode('\\195\\169')",  "w4PCqQ==" },

        { "U.base64_decode('TWFu')",        "Man" },
        { "U.base64_decode('YWI=')",        "ab" },
        { "U.base64_decode('w6k=') == '\\195\\169'", "true" },
        { "U.base64_decode('TWFu\\n')",     "" },
        { "U.base64_decode('TWF')",         "" },
        { "U.base64_decode('=AAA')",        "" },
        { "U.base64_decode('T=AA')",        "" },
        { "U.base64_decode('TWFuTW')",      "" },   // never a partial result
        { "U.base64_decode('TW u')",        "" },
        { "U.base64_decode('')",            "" },
        { "U.base64_decode('/w==')",        "" },   // the byte FF is no UTF-8 text
        { "type(U.base64_decode('TWFu'))",  "string" },
    };

    // The same table runs through the global object and through the class, since scripts may call
    // these functions on either.
    for (const char* on : { "utils", "TreskLuaUtils" })
    {
        ASSERT_TRUE (run (std::string ("U = ") + on));
        for (auto& c : cases)
            EXPECT_EQ (eval (c.expression), c.result) << on << " " << c.expression;
    }

    // All of these are ASCII, where a character is one byte both in Lua and in UTF-8, so the text
    // comes back unchanged. The last one holds characters of the base64 alphabet and its padding,
    // which must be treated as plain input when encoding.
    for (const char* text : { "Man", "", "ab", "a", "any text, with 0-9 and +/=" })
    {
        const auto roundTrip = "utils.base64_decode(utils.base64_encode('" + std::string (text) + "')) == '" + text + "'";
        EXPECT_EQ (eval (roundTrip), "true") << text;
    }

    // The version has to arrive as a native Lua string, not as a wrapped string object.
    EXPECT_EQ (eval ("class_info(utils.getVersionString()).name"), "string");
    // Lua's usual number-to-string conversion doesn't apply to a bound text parameter.
    EXPECT_TRUE (textContains (eval ("utils.base64_encode(5)"), "No matching overload")) << eval ("utils.base64_encode(5)");
    // The colon passes utils itself as an extra argument, which a function without parameters
    // doesn't accept.
    EXPECT_TRUE (textContains (eval ("utils:getVersionMajor()"), "No matching overload"));
}

TEST_F (TreskLuaUtilsTest, SevenBitPackingAndUnpacking)
{
    // Helpers for the table below. toHexString(1) puts a space between bytes, while 0, used
    // further down, puts none. The ramp steps by 37, which is odd, so any 256 bytes in a row hold
    // each value once and the high bits are well mixed.
    ASSERT_TRUE (run ("hex = function (m) return m:toHexString(1) end "
                      "pack = function (h) return hex(utils.packDsiData(MemoryBlock(h))) end "
                      "unpack = function (h) return hex(utils.unpackDsiData(MemoryBlock(h))) end "
                      "ramp = function (n) local t = {} for i = 1, n do t[i] = (i * 37) % 256 end return MemoryBlock(t) end"));

    // Up to seven bytes become a header and the same bytes without their top bits; header bit 0
    // belongs to the first byte. In 81 02 83 04 05 06 ff the first, third and seventh have the top
    // bit set: 1 + 4 + 64 = 69, or 45 hex. Empty input still packs to a single 00. 14462 bytes are
    // 2066 full groups, so 2066 * 8 = 16528; one byte more adds a header and itself, 16530. Input
    // past 14463 bytes is ignored, so 20000 gives 16530 as well. Unpacking has its own limit:
    // 20000 bytes are 2500 groups, or 17500 bytes of data, but the result stops at 16536.
    const UtilsCase cases[] =
    {
        { "pack('')",                          "00" },
        { "pack('80')",                        "01 00" },
        { "pack('81 02 83 04 05 06 ff')",      "45 01 02 03 04 05 06 7f" },
        { "pack('ff ff ff ff ff ff ff ff')",   "7f 7f 7f 7f 7f 7f 7f 7f 01 7f" },
        { "pack('01 02 03 04 05 06 07 08 09')", "00 01 02 03 04 05 06 07 00 08 09" },
        { "utils.packDsiData(ramp(14462)):getSize()",   "16528" },
        { "utils.packDsiData(ramp(14463)):getSize()",   "16530" },
        { "utils.packDsiData(ramp(20000)):getSize()",   "16530" },

        { "unpack('01 00')",                   "80" },
        { "unpack('00 85')",                   "85" },
        { "unpack('45 01 02 03 04 05 06 7f')", "81 02 83 04 05 06 ff" },
        { "unpack('ff 00 00 00 00 00 00 00 00')", "80 80 80 80 80 80 80" },   // header bit 7 reads nothing
        { "unpack('7f')",                      "" },
        { "unpack('')",                        "" },
        { "utils.unpackDsiData(ramp(20000)):getSize()", "16536" },

        { "class_info(utils.packDsiData(MemoryBlock())).name",   "MemoryBlock" },
        { "class_info(utils.unpackDsiData(MemoryBlock())).name", "MemoryBlock" },
        { "class_info(TreskLuaUtils.packDsiData(MemoryBlock())).name", "MemoryBlock" },
    };

    for (auto& c : cases)
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;

    // Unpacking gives back what was packed: all of it up to the limit.
    EXPECT_EQ (eval ("(function () local m = ramp(20000) local before = m:toHexString(0) "
                     "local back = utils.unpackDsiData(utils.packDsiData(m)) "
                     "return tostring(back:toHexString(0) == m:getRange(0, 14463):toHexString(0)) .. ' ' .. "
                     "tostring(m:toHexString(0) == before) end)()"),
              "true true");

    // Lengths around one group of seven, then 100 full groups, then the limit, which leaves a
    // single byte in its last group.
    for (const char* n : { "1", "6", "7", "8", "700", "14463" })
        EXPECT_EQ (eval (std::string ("(function () local m = ramp(") + n + ") "
                         "return utils.unpackDsiData(utils.packDsiData(m)):toHexString(0) == m:toHexString(0) end)()"),
                   "true") << n;

    // Hex text isn't turned into a MemoryBlock on the way in, which is why the pack helper builds
    // one itself.
    EXPECT_TRUE (textContains (eval ("utils.packDsiData('80')"), "No matching overload"));
}

TEST_F (TreskLuaUtilsTest, MessageAndQuestionWindows)
{
    // One answer is used per window, in order. Only 1 counts as yes; both 0 and 2 give false.
    dialogs().answers = { 1, 0, 2 };
    EXPECT_EQ (eval ("utils.questionWindow('Erase?', 'All patches', 'Erase', 'Keep')"), "true");
    EXPECT_EQ (eval ("TreskLuaUtils.questionWindow('Erase?', 'All patches', 'Erase', 'Keep')"), "false");
    EXPECT_EQ (eval ("utils.questionWindow('Erase?', 'All patches', 'Erase', 'Keep')"), "false");
    // Counts all three windows, including the one opened through the class.
    ASSERT_EQ (dialogs().count ("okCancel"), 3);
    EXPECT_EQ (last().icon, Icon::QuestionIcon);
    EXPECT_EQ (last().title, "Erase?");
    EXPECT_EQ (last().message, "All patches");
    EXPECT_EQ (last().buttons, juce::StringArray ({ "Erase", "Keep" }));

    const struct { const char* call; Icon icon; } boxes[] =
    {
        { "utils.infoWindow('Sent', 'Bank 2 was sent')", Icon::InfoIcon },
        { "utils.warnWindow('Sent', 'Bank 2 was sent')", Icon::WarningIcon },
        { "TreskLuaUtils.warnWindow('Sent', 'Bank 2 was sent')", Icon::WarningIcon },
    };

    for (auto& box : boxes)
    {
        // Cleared for each call, so that the count of 1 and the last record can only come from
        // this one.
        dialogs().records.clear();
        // select('#') counts the returned values, which tells returning nothing apart from
        // returning nil.
        EXPECT_EQ (eval (std::string ("select('#', ") + box.call + ")"), "0") << box.call;
        ASSERT_EQ (dialogs().count ("modal"), 1) << box.call;
        EXPECT_EQ (last().icon, box.icon) << box.call;
        EXPECT_EQ (last().title, "Sent");
        EXPECT_EQ (last().message, "Bank 2 was sent");
        EXPECT_EQ (last().buttons.size(), 1);
    }
}

TEST_F (TreskLuaUtilsTest, TheTextInputWindowGivesTheTextOrMinusOne)
{
    // Answer 1 gives the typed text; any other answer here gives -1, whatever was typed. The
    // password flag must change only how the field is shown, not the result.
    const struct { int answer; const char* password; const char* result; } cases[] =
    {
        { 1, "false", "typed" },
        { 1, "true",  "typed" },
        { 0, "false", "-1" },    // cancelled with text typed
        { 2, "true",  "-1" },
    };

    for (auto& c : cases)
    {
        dialogs().records.clear();
        // The answer and the text are queued separately, so a cancelled window still has a typed
        // text that must not come through.
        dialogs().answers = { c.answer };
        dialogs().texts = { "typed" };

        EXPECT_EQ (eval (std::string ("utils.askForTextInputWindow('Name', 'Patch name', 'Init', 'Name:', ")
                         + c.password + ", 'OK', 'Cancel')"),
                   c.result);

        ASSERT_EQ (dialogs().count ("text"), 1);
        const auto& r = last();
        EXPECT_EQ (r.icon, Icon::QuestionIcon);
        EXPECT_EQ (r.title, "Name");
        EXPECT_EQ (r.message, "Patch name");
        EXPECT_EQ (r.fieldName, "userInput");
        EXPECT_EQ (r.fieldLabel, "Name:");
        EXPECT_EQ (r.initialText, "Init");
        EXPECT_EQ (r.buttons, juce::StringArray ({ "OK", "Cancel" }));
        // The flag is spelled as Lua source in the table, so it is compared with the word true to
        // get a bool.
        EXPECT_EQ (r.passwordField, juce::String (c.password) == "true");
        EXPECT_FALSE (r.keyShortcuts);
    }
}

TEST_F (TreskLuaUtilsTest, FileChoosersPassTheirArgumentsAndGiveEmptyFilesWhenCancelled)
{
    const juce::File start ("/tmp/patches/start.syx");
    const juce::File chosen ("/tmp/patches/chosen.syx");
    ASSERT_TRUE (run (("start = File('" + start.getFullPathName() + "')").toStdString()));

    // The save calls use the title Open too, so that one set of checks fits every row.
    const struct { const char* call; const char* kind; bool native; } choosers[] =
    {
        { "utils.openFileWindow('Open', start, '*.syx;*.mid', true)",  "open", true },
        { "utils.openFileWindow('Open', start, '*.syx;*.mid', false)", "open", false },
        { "utils.saveFileWindow('Open', start, '*.syx;*.mid', true)",  "save", true },
        { "TreskLuaUtils.saveFileWindow('Open', start, '*.syx;*.mid', false)", "save", false },
    };

    for (auto& c : choosers)
    {
        // The pass with a file runs first and uses up the queued one. The second queues nothing,
        // which the scripted dialogs treat as cancelled, and a default File has an empty path.
        for (bool cancel : { false, true })
        {
            dialogs().records.clear();
            if (! cancel)
                dialogs().files = { chosen };

            EXPECT_EQ (eval (std::string (c.call) + ":getFullPathName()"),
                       cancel ? "" : chosen.getFullPathName().toStdString()) << c.call;
            ASSERT_EQ (dialogs().count (c.kind), 1) << c.call;
            const auto& r = last();
            EXPECT_EQ (r.title, "Open");
            EXPECT_EQ (r.initialFile, start);
            EXPECT_EQ (r.patterns, "*.syx;*.mid");
            EXPECT_EQ (r.nativeDialog, c.native) << c.call;
            // Only a save can replace an existing file, so the flag is checked for that kind
            // alone.
            if (juce::String (c.kind) == "save")
                EXPECT_TRUE (r.warnAboutOverwriting);
        }
    }

    // Nothing is queued here, so this is a cancelled chooser: scripts still get a File, not nil,
    // and can call its methods without a check.
    EXPECT_EQ (eval ("class_info(utils.openFileWindow('Open', start, '', true)).name"), "File");

    // The folder chooser always asks for the system's own dialog.
    dialogs().records.clear();
    // One folder for two calls: the first gets it, the second finds the queue empty and counts as
    // cancelled.
    dialogs().files = { chosen.getParentDirectory() };
    EXPECT_EQ (eval ("utils.getDirectoryWindow('Folder', start):getFullPathName()"), "/tmp/patches");
    EXPECT_EQ (eval ("utils.getDirectoryWindow('Folder', start):getFullPathName()"), "");
    ASSERT_EQ (dialogs().count ("directory"), 2);
    EXPECT_EQ (last().title, "Folder");
    EXPECT_EQ (last().initialFile, start);
    EXPECT_TRUE (last().nativeDialog);
    EXPECT_EQ (last().patterns, "");
}

TEST_F (TreskLuaUtilsTest, SeveralFilesFillTheTableFromItsStart)
{
    const juce::File a ("/tmp/patches/a.syx"), b ("/tmp/patches/b.syx");
    // Five entries and a named one, more than the two files chosen below, so that both overwritten
    // and untouched entries can be seen.
    ASSERT_TRUE (run ("start = File('/tmp/patches') t = { 'one', 'two', 'three', 'four', 'five', name = 'kept' }"));

    dialogs().fileSets = { { a, b } };
    ASSERT_TRUE (run ("utils:openMultipleFilesWindow('Pick', start, '*.syx', true, t)"));
    EXPECT_EQ (eval ("class_info(t[1]).name .. ' ' .. t[1]:getFullPathName() .. ' ' .. t[2]:getFullPathName()"),
               "File /tmp/patches/a.syx /tmp/patches/b.syx");
    // The files replace entries 1 and 2 only. The rest isn't cleared, so #t stays 5 and a script
    // can't take the table's length as the number of files chosen.
    EXPECT_EQ (eval ("t[3] .. t[4] .. t[5] .. t.name .. #t"), "threefourfivekept5");
    ASSERT_EQ (dialogs().count ("openMultiple"), 1);
    EXPECT_EQ (last().title, "Pick");
    EXPECT_EQ (last().initialFile, juce::File ("/tmp/patches"));
    EXPECT_EQ (last().patterns, "*.syx");
    EXPECT_TRUE (last().nativeDialog);

    // Given a number, the chooser still shows and nothing changes.
    dialogs().fileSets = { { a } };
    // Unlike the other choosers this one is called with a colon, and it returns no value: the
    // table argument is its only way to hand back files.
    EXPECT_EQ (eval ("select('#', utils:openMultipleFilesWindow('Pick', start, '', false, 7))"), "0");
    EXPECT_EQ (dialogs().count ("openMultiple"), 2);
    EXPECT_FALSE (last().nativeDialog);

    // Cancelled, the table is left alone.
    ASSERT_TRUE (run ("u = { 'x' } utils:openMultipleFilesWindow('Pick', start, '', false, u)"));
    // Nothing was queued, so the chooser was cancelled, and the entry from before the call is
    // still there.
    EXPECT_EQ (eval ("u[1] .. #u"), "x1");
    EXPECT_EQ (dialogs().count ("openMultiple"), 3);

    // The stores are plain ones: a table's own store function is not run.
    dialogs().fileSets = { { a } };
    // Lua consults __newindex only for keys that are absent, so the table must start empty for
    // this to prove anything. An ordinary store would raise 'refused' and make run fail.
    ASSERT_TRUE (run ("p = setmetatable({}, { __newindex = function () error('refused') end }) "
                      "utils:openMultipleFilesWindow('Pick', start, '', false, p)"));
    EXPECT_EQ (eval ("p[1]:getFileName()"), "a.syx");
}

TEST_F (TreskLuaUtilsTest, WindowsCalledOffTheMessageThreadRaiseAndOpenNothing)
{
    ASSERT_TRUE (run ("start = File('/tmp') t = {}"));
    // Answers and files are queued so that a call that wrongly got through would return a real
    // result instead of looking cancelled.
    dialogs().answers = { 1, 1, 1, 1, 1, 1, 1, 1 };
    dialogs().files = { juce::File ("/tmp/a"), juce::File ("/tmp/b"), juce::File ("/tmp/c") };
    dialogs().fileSets = { { juce::File ("/tmp/a") } };

    const char* calls[] =
    {
        "utils.askForTextInputWindow('T', 'M', '', 'L', false, 'OK', 'Cancel')",
        "utils.questionWindow('T', 'M', 'Yes', 'No')",
        "utils.infoWindow('T', 'M')",
        "utils.warnWindow('T', 'M')",
        "utils.openFileWindow('T', start, '', true)",
        "utils.saveFileWindow('T', start, '', true)",
        "utils.getDirectoryWindow('T', start)",
        "utils:openMultipleFilesWindow('T', start, '', true, t)",
        "TreskLuaUtils.infoWindow('T', 'M')",
    };

    for (auto* call : calls)
    {
        std::string result;
        // This thread sits in join while the call runs. The error therefore has to be raised on
        // the worker itself: handing the window over to this thread and waiting for it would never
        // finish.
        std::thread worker ([&] { result = eval (call); });
        worker.join();

        // Compared as a whole, so the message must come without a chunk name or line number in
        // front.
        EXPECT_EQ (result, "error: must be called on the message thread") << call;
    }

    // The scripted dialogs record each window they are asked for, so an empty list shows that the
    // thread check comes before any of them is reached.
    EXPECT_TRUE (dialogs().records.empty());
    EXPECT_EQ (eval ("#t"), "0");

    // What opens no window runs there as anywhere.
    std::string version;
    std::thread worker ([&] { version = eval ("utils.getVersionString() .. utils.getMidiOutputDevices():size()"); });
    worker.join();
    // The version 5.6.34 followed directly by 3, the number of output ports.
    EXPECT_EQ (version, "5.6.343");
}

TEST_F (TreskLuaUtilsTest, MidiPortNamesComeFromThePortSeamInItsOrder)
{
    // Without any set-up in the test, the three loopback ports appear under the same names as
    // inputs and as outputs, and both the object and the class can list them.
    const UtilsCase cases[] =
    {
        { "class_info(utils.getMidiOutputDevices()).name",  "StringArray" },
        { "utils.getMidiOutputDevices():joinIntoString(',', 0, -1)",  "Loop A,Loop B,Loop C" },
        { "TreskLuaUtils.getMidiInputDevices():joinIntoString(',', 0, -1)", "Loop A,Loop B,Loop C" },
    };

    for (auto& c : cases)
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;

    // Read at the call, in the seam's order, not sorted.
    backend->setOutputPorts ({ { "Synth", "out-s" }, { "Loop B", "out-b" } });
    // Inputs and outputs are set apart, so the inputs can be empty while the outputs have two
    // names. With no ports a script gets an empty StringArray, whose size() still works.
    backend->setInputPorts ({});
    EXPECT_EQ (eval ("utils.getMidiOutputDevices():joinIntoString(',', 0, -1)"), "Synth,Loop B");
    EXPECT_EQ (eval ("utils.getMidiInputDevices():size()"), "0");
}
