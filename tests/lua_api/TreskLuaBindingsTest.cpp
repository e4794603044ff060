/*
 * Runs short pieces of Lua against a live panel and checks what crosses the border between Lua and
 * C++ in both directions. The fixture builds one panel and takes its Lua manager; run executes
 * statements, and eval turns an expression into text that is compared with the expected text.
 * State is shared through the panel's property tree, which both sides read and write, and through
 * Lua globals that stay set between calls in one test. Failing scripts are part of the checks: an
 * error arrives as text from eval, or as false from run or pcall.
 */
#include "../lua/TreskLuaTestSupport.h"

#include "panel/TreskPanelUndoManager.h"

// Tests written with this fixture refer to the panel from Lua as the global panel and from C++
// through the pointer of the same name, so a value set on one side can be read on the other.
class TreskLuaBindingsTest : public TreskPanelTest
{
protected:
    // The order matters: the base set-up comes first, then the panel is made, and only then can
    // its Lua manager be fetched, because the manager is asked for through the panel pointer.
    void SetUp() override
    {
        TreskPanelTest::SetUp();
        panel = &makePanel ("Synth");
        lua = panel->getLuaManager();
    }

    // Results are compared as text, so nil, true and 12.7 come back as "nil", "true" and "12.7". A
    // failing expression gives text beginning with "error: " instead of ending the test.
    std::string eval (const std::string& expression) { return evalLua (*lua, expression); }

    // Returns false when the code fails. Globals assigned by the code remain for later run and
    // eval calls on the same manager.
    bool run (const std::string& code) { return lua->runCode (code); }

    // Neither pointer owns anything. SetUp fills both, and lua belongs to the panel, so it must
    // not be used once the panel is gone.
    TreskPanel* panel = nullptr;
    TreskLuaManager* lua = nullptr;
};

TEST_F (TreskLuaBindingsTest, TextsAndVariantsCrossIntoThePanel)
{
    ASSERT_TRUE (run ("panel:setPropertyString('t', 'abc')"));
    EXPECT_EQ (panel->getProperty ("t"), juce::var ("abc"));
    // A String object and a plain Lua string end up as the same stored text, so scripts may pass
    // either.
    ASSERT_TRUE (run ("panel:setPropertyString('t2', String('abc'))"));
    EXPECT_EQ (panel->getProperty ("t2"), juce::var ("abc"));

    // A Lua string is read byte for byte, a String constructor reads UTF-8.
    ASSERT_TRUE (run ("panel:setPropertyString('u', '\\195\\169')"));
    // The doubled backslashes give Lua the decimal escapes for bytes 195 and 169, which are the
    // UTF-8 form of one accented letter. The setter keeps them as two characters with those codes,
    // while String() below decodes them into one.
    const auto stored = panel->getProperty ("u").toString();
    ASSERT_EQ (stored.length(), 2);
    EXPECT_EQ ((int) stored[0], 195);
    EXPECT_EQ ((int) stored[1], 169);
    EXPECT_EQ (eval ("String('\\195\\169'):length()"), "1");

    // A boolean has no stored form here: the property is created but holds a void value. Both
    // checks are needed, since a void value alone would look the same as a property that was never
    // written.
    ASSERT_TRUE (run ("panel:setProperty('v', true, false)"));
    EXPECT_TRUE (panel->getProperty ("v").isVoid());
    EXPECT_TRUE (panel->getObjectTree().hasProperty ("v"));
    // Lua numbers arrive as doubles, so even a whole 5 is stored as a double. setPropertyInt is
    // the setter that stores an int.
    ASSERT_TRUE (run ("panel:setProperty('d', 5, false)"));
    EXPECT_TRUE (panel->getProperty ("d").isDouble());
    EXPECT_EQ ((double) panel->getProperty ("d"), 5.0);
    // An object such as the panel itself is treated like a boolean and leaves a void value.
    ASSERT_TRUE (run ("panel:setProperty('p', panel, false)"));
    EXPECT_TRUE (panel->getProperty ("p").isVoid());

    // Now the other direction: C++ stores values of different types and Lua reads them. The bool
    // and the 64-bit integer read as nil although they are present, while the plain int and the
    // text come through.
    panel->setProperty ("b", true);
    panel->setProperty ("i64", (juce::int64) 5);
    panel->setProperty ("seven", 7);
    panel->setProperty ("x", "x");

    struct Case { const char* expression; const char* result; };
    // getPropertyString returns a String object, and Lua finds an object and a plain string
    // unequal whatever their text, hence the false. Adding '' yields a plain Lua string; later
    // tables use the same trick to get comparable text.
    const Case cases[] =
    {
        { "panel:getProperty('b')",     "nil" },
        { "panel:getProperty('i64')",   "nil" },
        { "panel:getProperty('seven')", "7" },
        { "type(panel:getProperty('x'))", "string" },
        { "panel:getProperty('x')",     "x" },
        { "panel:getProperty('missing')", "nil" },
        { "class_info(panel:getPropertyString('name')).name", "String" },
        { "panel:getPropertyString('name') == 'Synth'", "false" },
        { "panel:getPropertyString('name') + ''", "Synth" },
        { "type(String('ab'):toUpperCase())", "string" },
        { "String('ab'):toUpperCase()", "AB" },
    };

    for (auto& c : cases)
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;

    // A number is not converted to a property name. rfind with position 0 tests that the text
    // starts with the prefix, and only a fragment of the message is checked because the rest is
    // not fixed here.
    const auto wrongType = eval ("panel:getPropertyString(5)");
    EXPECT_EQ (wrongType.rfind ("error: ", 0), 0u) << wrongType;
    EXPECT_NE (wrongType.find ("No matching overload"), std::string::npos) << wrongType;
}

TEST_F (TreskLuaBindingsTest, TypedPropertyOperations)
{
    auto& tree = panel->getObjectTree();
    // Taken before the failing calls, so that the count afterwards shows that none of the six
    // attempts added a property.
    const auto before = tree.getNumProperties();

    // Names no file form can hold are Lua errors and write nothing.
    for (auto* name : { "", "a b" })
    {
        EXPECT_FALSE (run ("panel:setPropertyInt('" + std::string (name) + "', 3)")) << name;
        EXPECT_FALSE (run ("panel:setPropertyString('" + std::string (name) + "', 'x')")) << name;
        EXPECT_FALSE (run ("panel:setPropertyDouble('" + std::string (name) + "', 1.5)")) << name;
    }
    EXPECT_EQ (tree.getNumProperties(), before);

    // Text is converted on reading: "12.7" gives 12 as an int, with the fraction cut off, and 12.7
    // as a double. A missing property reads as 0 or as empty text, not as an error.
    panel->setProperty ("f", "12.7");
    struct Case { const char* expression; const char* result; };
    const Case cases[] =
    {
        { "panel:getPropertyInt('f')", "12" },
        { "panel:getPropertyDouble('f')", "12.7" },
        { "panel:getPropertyInt('missing')", "0" },
        { "panel:getPropertyDouble('missing')", "0" },
        { "panel:getPropertyString('missing'):length()", "0" },
    };
    for (auto& c : cases)
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;

    ASSERT_TRUE (run ("panel:setPropertyInt('i', 4) panel:setPropertyDouble('dd', 2.5)"));
    EXPECT_TRUE (panel->getProperty ("i").isInt());
    EXPECT_EQ ((int) panel->getProperty ("i"), 4);
    EXPECT_EQ ((double) panel->getProperty ("dd"), 2.5);

    // Colours are stored as hexadecimal text, alpha first, without leading zeros: opaque red
    // becomes "ffff0000" and fully transparent black becomes just "0".
    panel->setPropertyColour ("red", juce::Colours::red);
    panel->setPropertyColour ("clear", juce::Colour (0x00000000));
    EXPECT_EQ (panel->getProperty ("red"), juce::var ("ffff0000"));
    EXPECT_EQ (panel->getProperty ("clear"), juce::var ("0"));
    // Called from C++, a bad name raises nothing; the write is simply dropped, so a caller has to
    // look at the tree to notice.
    panel->setPropertyColour ("a b", juce::Colours::red);
    EXPECT_FALSE (tree.hasProperty ("a b"));
}

TEST_F (TreskLuaBindingsTest, PanelSetPropertyUndoesAndRemovalDoesNot)
{
    auto* undo = panel->getUndoManager();

    // With the history emptied first, canUndo can only be true because of the setProperty call
    // that follows.
    undo->clearUndoHistory();
    ASSERT_TRUE (run ("panel:setProperty('k', 1, true)"));
    EXPECT_EQ (eval ("panel:getProperty('k')"), "1");
    ASSERT_TRUE (undo->canUndo());
    // The property did not exist before the call, so undoing takes it away altogether and does not
    // leave a void value behind.
    undo->undo();
    EXPECT_FALSE (panel->getObjectTree().hasProperty ("k"));

    panel->setProperty ("r", 2);
    // Cleared after the property is set up, so that a step left by the set-up cannot be mistaken
    // for one made by the removal.
    undo->clearUndoHistory();
    ASSERT_TRUE (run ("panel:removeProperty('r')"));
    EXPECT_FALSE (panel->getObjectTree().hasProperty ("r"));
    EXPECT_FALSE (undo->canUndo());
    // Removing a property that does not exist is no error.
    ASSERT_TRUE (run ("panel:removeProperty('never')"));
}

TEST_F (TreskLuaBindingsTest, ObjectWrapperGivesBackItsValue)
{
    // The comparisons run inside Lua because tables are equal there only when they are the same
    // table. The second line therefore proves that the wrapper returns the original table and not
    // a copy; a wrapper made without a value returns nil.
    const char* truths[] =
    {
        "TreskLuaObjectWrapper():getObject() == nil",
        "(function() local t = {} return TreskLuaObjectWrapper(t):getObject() == t end)()",
        "TreskLuaObjectWrapper(5):getObject() == 5",
        "TreskLuaObjectWrapper('s'):getObject() == 's'",
    };

    for (auto* t : truths)
        EXPECT_EQ (eval (t), "true") << t;
}

TEST_F (TreskLuaBindingsTest, StringsAndStringLists)
{
    struct Case { const char* expression; const char* result; };
    // Rows to keep in mind when changing the bindings: an index outside a StringArray gives empty
    // text, -1 joins up to the end, and + leaves its left operand as it was, so "ab|a" shows the
    // sum and then the unchanged a. append('cd', 1) takes one character, giving "abc".
    const Case cases[] =
    {
        { "StringArray():get(0)", "" },
        { "StringArray('a'):get(-1)", "" },
        { "(function() local a = StringArray() a:add('x') a:add('y') return a:get(1) end)()", "y" },
        { "StringArray('one'):size()", "1" },
        { "(function() local a = StringArray() a:addTokens('a b c', false) return a:size() end)()", "3" },
        { "StringArray('q'):joinIntoString(',', 0, -1)", "q" },
        { "type(String(1.5) + 'x')", "string" },
        { "String(1.5) + 'x'", "1.5x" },
        { "(function() local a = String('a') local r = a + String('b') return r .. '|' .. (a + '') end)()", "ab|a" },
        { "String.repeatedString('ab', 3)", "ababab" },
        { "String('ab'):compareIgnoreCase(String('AB'))", "0" },
        { "String(3.14159, 2) + ''", "3.14" },
        { "StringRef('\\195\\169'):length()", "1" },
        { "StringRef():isEmpty()", "true" },
        { "String('a'):compare(String('a'))", "0" },
        { "String('a'):equalsIgnoreCase(String('A'))", "true" },
        { "String('abc'):substring(1)", "bc" },
        { "String('abc'):indexOf('c')", "2" },
        { "String('abc'):indexOf(StringRef('b'))", "1" },
        { "(function() local s = String('ab') s:append('cd', 1) return s + '' end)()", "abc" },
        { "'x' + String('y')", "xy" },
    };

    for (auto& c : cases)
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;

    struct Failure { const char* expression; const char* message; };
    // A plain Lua string fits more than one overload of compare and equalsIgnoreCase equally well,
    // so the call is refused; wrapping the argument in String, as in the table above, settles the
    // choice. Tables, numbers and a missing argument fit no overload.
    const Failure failures[] =
    {
        { "String('a'):compare('a')",         "Ambiguous" },
        { "String('a'):equalsIgnoreCase('A')", "Ambiguous" },
        { "String('a') + {}",                 "No matching overload" },
        { "String('a') + 5",                  "No matching overload" },
        { "String()",                         "No matching overload" },
    };

    for (auto& f : failures)
    {
        const auto text = eval (f.expression);
        EXPECT_EQ (text.rfind ("error: ", 0), 0u) << f.expression << ": " << text;
        EXPECT_NE (text.find (f.message), std::string::npos) << f.expression << ": " << text;
    }
}

TEST_F (TreskLuaBindingsTest, StringRefObjectsKeepTheirText)
{
    // The text is joined at run time and no Lua variable keeps it. A JUCE StringRef only points at
    // characters, so the object must hold on to the text itself.
    ASSERT_TRUE (run ("ref = StringRef('kept ' .. string.rep('x', 100))"));
    // Two full collections give Lua the chance to free the joined string, including anything that
    // needs a second pass. The length is then still 5 + 100 = 105.
    ASSERT_TRUE (run ("collectgarbage('collect') collectgarbage('collect')"));
    EXPECT_EQ (eval ("ref:length()"), "105");
    EXPECT_EQ (eval ("String(ref) + ''"), "kept " + std::string (100, 'x'));
}

TEST_F (TreskLuaBindingsTest, BadScriptInputIsALuaErrorOrClamped)
{
    struct Case { const char* code; const char* result; };
    // Rows run in order and share the panel, so each setter must stay ahead of the getter that
    // reads its property. 3e9 is above the int maximum and is stored as 2147483647, and 12.9 is
    // cut to 12. NaN is an error that writes nothing, so 'nan' reads as nil. Of pcall's results
    // only the first is shown.
    const Case cases[] =
    {
        { "pcall(J, nil)",                               "false" },
        { "pcall(toJuceString, nil)",                    "false" },
        { "toLuaString(J('ok')) == 'ok'",                "true" },
        { "pcall(String, nil, 3)",                       "false" },
        { "String('abc', 2) + ''",                       "ab" },
        { "pcall(StringArray, nil)",                     "false" },
        { "pcall(StringArray, nil, 2)",                  "false" },
        { "pcall(function() panel:setPropertyInt('big', 3e9) end)",   "true" },
        { "panel:getPropertyInt('big')",                 "2147483647" },
        { "pcall(function() panel:setPropertyInt('low', -3e9) end)",  "true" },
        { "panel:getPropertyInt('low')",                 "-2147483648" },
        { "pcall(function() panel:setPropertyInt('huge', 1e300) end)", "true" },
        { "panel:getPropertyInt('huge')",                "2147483647" },
        { "pcall(function() panel:setPropertyInt('nan', 0/0) end)",   "false" },
        { "panel:getProperty('nan')",                    "nil" },
        { "pcall(function() panel:setPropertyInt('n', 12.9) end)",    "true" },
        { "panel:getPropertyInt('n')",                   "12" },
    };

    for (auto& c : cases)
        EXPECT_EQ (eval (c.code), c.result) << c.code;

    // The clamped number is stored as an int, so the limit is applied on writing and not just when
    // the value is read back.
    EXPECT_TRUE (panel->getProperty ("big").isInt());
}

TEST_F (TreskLuaBindingsTest, FilesTreesAndMidiBuffers)
{
    // Five known bytes on disk give the rows below their expected content, name and size.
    const auto file = home.getChildFile ("data/notes.txt");
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText ("hello"));
    const auto path = file.getFullPathName().toStdString();

    // The members are std::string and not char pointers because several rows are joined from path
    // at run time; pointers into those temporaries would dangle once the table is built.
    struct Case { std::string code; std::string result; };
    // isValid on a File tells only that a path was given, not that it exists. ValueTree copies
    // share their data, so a property set through u shows up in t, and adding a tree to itself
    // changes nothing. Inserting y at index 0 puts it ahead of x, which gives "yx2". A boolean
    // again leaves a property that exists but reads as nil.
    const Case cases[] =
    {
        { "File(''):isValid()",                                            "false" },
        { "File('/no/such/file'):isValid()",                               "true" },
        { "File('/no/such/file'):exists()",                                "false" },
        { "File('" + path + "'):existsAsFile()",                           "true" },
        { "File('" + path + "'):loadFileAsString()",                       "hello" },
        { "File('" + path + "'):getFileName()",                            "notes.txt" },
        { "File('" + path + "'):getSize()",                                "5" },
        { "File('" + path + "'):getParentDirectory():getChildFile('notes.txt'):getFullPathName() == '" + path + "'", "true" },
        { "File(File('" + path + "')):getFullPathName() == '" + path + "'", "true" },

        { "ValueTree():isValid()",                                         "false" },
        { "ValueTree('a'):getType()",                                      "a" },
        { "ValueTree(Identifier('b')):getType()",                          "b" },
        { "Identifier('c'):toString()",                                    "c" },
        { "Identifier.isValidIdentifier('a b')",                           "false" },
        { "ValueTree('t'):setProperty('n', 5, nil):getProperty('n')",      "5" },
        { "ValueTree('t'):setProperty('s', 'abc', nil):getProperty('s')",  "abc" },
        { "ValueTree('t'):setProperty('b', true, nil):getProperty('b')",   "nil" },
        { "ValueTree('t'):setProperty('b', true, nil):hasProperty('b')",   "true" },
        { "ValueTree('t'):getProperty('missing', 'fallback')",             "fallback" },
        { "(function() local t = ValueTree('t') t:addChild(ValueTree('x'), nil) t:addChild(ValueTree('y'), 0, nil) "
          "return t:getChild(0):getType() .. t:getChild(1):getType() .. t:getNumChildren() end)()",  "yx2" },
        { "(function() local t = ValueTree('t') t:addChild(ValueTree('x'), nil) "
          "return t:getChildWithName('x'):getParent():getType() end)()",   "t" },
        { "(function() local t = ValueTree('t') t:addChild(t, nil) return t:getNumChildren() end)()", "0" },
        { "(function() local t = ValueTree('t') local u = ValueTree(t) u:setProperty('k', 1, nil) return t:getProperty('k') end)()", "1" },
        { "ValueTree('t'):setProperty('k', 'v', nil):toXmlString():find('k=\"v\"') ~= nil", "true" },

        { "MidiBuffer():isEmpty()",                                        "true" },
        { "(function() local b = MidiBuffer() b:addEvent(MidiMessage.controllerEvent(1, 7, 100), 3) "
          "b:addEvent(MidiMessage(0xC0, 5, 0), 9) return b:getNumEvents() .. ' ' .. b:getFirstEventTime() .. ' ' .. b:getLastEventTime() end)()",
          "2 3 9" },
        { "(function() local b = MidiBuffer(MidiMessage(0x90, 60, 100, 0)) b:clear() return b:isEmpty() end)()", "true" },
        { "MidiMessage.controllerEvent(1, 7, 100):getControllerValue()",   "100" },
        { "pcall(function() MidiBufferIterator(MidiBuffer()):getNextEvent(MidiMessage(), 0) end)", "false" },
    };

    for (auto& c : cases)
        EXPECT_EQ (eval (c.code), c.result) << c.code;
}
