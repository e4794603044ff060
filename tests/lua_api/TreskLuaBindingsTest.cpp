#include "../lua/TreskLuaTestSupport.h"

#include "panel/TreskPanelUndoManager.h"

class TreskLuaBindingsTest : public TreskPanelTest
{
protected:
    void SetUp() override
    {
        TreskPanelTest::SetUp();
        panel = &makePanel ("Synth");
        lua = panel->getLuaManager();
    }

    std::string eval (const std::string& expression) { return evalLua (*lua, expression); }

    bool run (const std::string& code) { return lua->runCode (code); }

    TreskPanel* panel = nullptr;
    TreskLuaManager* lua = nullptr;
};

TEST_F (TreskLuaBindingsTest, TextsAndVariantsCrossIntoThePanel)
{
    ASSERT_TRUE (run ("panel:setPropertyString('t', 'abc')"));
    EXPECT_EQ (panel->getProperty ("t"), juce::var ("abc"));
    ASSERT_TRUE (run ("panel:setPropertyString('t2', String('abc'))"));
    EXPECT_EQ (panel->getProperty ("t2"), juce::var ("abc"));

    // A Lua string is read byte for byte, a String constructor reads UTF-8.
    ASSERT_TRUE (run ("panel:setPropertyString('u', '\\195\\169')"));
    const auto stored = panel->getProperty ("u").toString();
    ASSERT_EQ (stored.length(), 2);
    EXPECT_EQ ((int) stored[0], 195);
    EXPECT_EQ ((int) stored[1], 169);
    EXPECT_EQ (eval ("String('\\195\\169'):length()"), "1");

    ASSERT_TRUE (run ("panel:setProperty('v', true, false)"));
    EXPECT_TRUE (panel->getProperty ("v").isVoid());
    EXPECT_TRUE (panel->getObjectTree().hasProperty ("v"));
    ASSERT_TRUE (run ("panel:setProperty('d', 5, false)"));
    EXPECT_TRUE (panel->getProperty ("d").isDouble());
    EXPECT_EQ ((double) panel->getProperty ("d"), 5.0);
    ASSERT_TRUE (run ("panel:setProperty('p', panel, false)"));
    EXPECT_TRUE (panel->getProperty ("p").isVoid());

    panel->setProperty ("b", true);
    panel->setProperty ("i64", (juce::int64) 5);
    panel->setProperty ("seven", 7);
    panel->setProperty ("x", "x");

    struct Case { const char* expression; const char* result; };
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

    const auto wrongType = eval ("panel:getPropertyString(5)");
    EXPECT_EQ (wrongType.rfind ("error: ", 0), 0u) << wrongType;
    EXPECT_NE (wrongType.find ("No matching overload"), std::string::npos) << wrongType;
}

TEST_F (TreskLuaBindingsTest, TypedPropertyOperations)
{
    auto& tree = panel->getObjectTree();
    const auto before = tree.getNumProperties();

    for (auto* name : { "", "a b", "a.b" })
    {
        EXPECT_TRUE (run ("panel:setPropertyInt('" + std::string (name) + "', 3)")) << name;
        EXPECT_TRUE (run ("panel:setPropertyString('" + std::string (name) + "', 'x')")) << name;
        EXPECT_TRUE (run ("panel:setPropertyDouble('" + std::string (name) + "', 1.5)")) << name;
    }
    EXPECT_EQ (tree.getNumProperties(), before);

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

    panel->setPropertyColour ("red", juce::Colours::red);
    panel->setPropertyColour ("clear", juce::Colour (0x00000000));
    EXPECT_EQ (panel->getProperty ("red"), juce::var ("ffff0000"));
    EXPECT_EQ (panel->getProperty ("clear"), juce::var ("0"));
    panel->setPropertyColour ("a b", juce::Colours::red);
    EXPECT_FALSE (tree.hasProperty ("a b"));
}

TEST_F (TreskLuaBindingsTest, PanelSetPropertyUndoesAndRemovalDoesNot)
{
    auto* undo = panel->getUndoManager();

    undo->clearUndoHistory();
    ASSERT_TRUE (run ("panel:setProperty('k', 1, true)"));
    EXPECT_EQ (eval ("panel:getProperty('k')"), "1");
    ASSERT_TRUE (undo->canUndo());
    undo->undo();
    EXPECT_FALSE (panel->getObjectTree().hasProperty ("k"));

    panel->setProperty ("r", 2);
    undo->clearUndoHistory();
    ASSERT_TRUE (run ("panel:removeProperty('r')"));
    EXPECT_FALSE (panel->getObjectTree().hasProperty ("r"));
    EXPECT_FALSE (undo->canUndo());
    ASSERT_TRUE (run ("panel:removeProperty('never')"));
}

TEST_F (TreskLuaBindingsTest, ObjectWrapperGivesBackItsValue)
{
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
    ASSERT_TRUE (run ("ref = StringRef('kept ' .. string.rep('x', 100))"));
    ASSERT_TRUE (run ("collectgarbage('collect') collectgarbage('collect')"));
    EXPECT_EQ (eval ("ref:length()"), "105");
    EXPECT_EQ (eval ("String(ref) + ''"), "kept " + std::string (100, 'x'));
}
