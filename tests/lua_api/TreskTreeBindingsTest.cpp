// Property trees, variants, values and URLs in real Lua on a loaded panel.

#include "TreskScriptBindingsFixture.h"
#include "TreskScriptCases.h"

// Exercises property trees, values, variants and URLs from Lua, checking each snippet's result or
// error as text. The tree rows share Lua globals and change them as they go, so their order is
// part of the test: a row moved or added changes what later rows see. Copies of var objects are
// also compared in C++, through pointers to the objects Lua holds. The depth test builds one long
// chain and tries to extend it, and the URL test reads a file written under the fixture's home, so
// it needs no network.
TEST_F (TreskScriptBindingsTest, TreesKeepTheirChildrenAndPlainProperties)
{
    // a is appended, b goes to -1, which also means the end, c is appended and d goes in at 0. The
    // order is therefore d, a, b, c, which the index rows below rely on.
    ASSERT_TRUE (run ("tree = ValueTree('root') "
                      "a, b, c, d = ValueTree('a'), ValueTree('b'), ValueTree('c'), ValueTree('d') "
                      "tree:addChild(a, nil) tree:addChild(b, -1, nil) tree:addChild(c, nil) tree:addChild(d, 0, nil) "
                      "tree:setProperty('n', 5, nil) tree:setProperty('t', 'abc', nil) tree:setProperty('b', true, nil)"));

    const auto evaluate = [this] (const std::string& e) { return eval (e); };
    // The counts follow from the rows before them. Creating e makes 5 children, and moving child 0
    // to 4 gives a, b, c, e, d. Moving from 99 changes nothing. Removing a, then child 0, which is
    // now b, then the absent 99 leaves c, e, d, so 3. Adding the tree to itself or to its child c
    // is refused and keeps 3. With n and the children removed, the properties t and b remain,
    // giving 0 and 2, joined as 02. A boolean property is stored, as hasProperty shows, but reads
    // back as nil.
    expectScriptCases (evaluate, {
        { "tree:getChild(0):getType()",                             "d" },
        { "tree:getChild(3):getType()",                             "c" },
        { "tree:getNumChildren()",                                  "4" },
        { "tree:getProperty('n')",                                  "5" },
        { "type(tree:getProperty('n'))",                            "number" },
        { "tree:getProperty('t')",                                  "abc" },
        { "tree:getProperty('b')",                                  "nil" },
        { "tree:hasProperty('b')",                                  "true" },
        { "tree:getProperty('missing', 'fallback')",                "fallback" },
        { "tree:getNumProperties()",                                "3" },
        { "tree:getPropertyName(1)",                                "t" },
        { "tree:indexOf(c)",                                        "3" },
        { "c:isAChildOf(tree)",                                     "true" },
        { "c:getParent():getType()",                                "root" },
        { "a:getSibling(1):getType()",                              "b" },
        { "a:getSibling(2^31 - 1):isValid()",                       "false" },
        { "a:getSibling(-1e300):isValid()",                         "false" },
        { "tree:getChildWithName('b'):getType()",                   "b" },
        { "tree:getChildWithProperty('x', 1):isValid()",            "false" },
        { "tree:getOrCreateChildWithName('e', nil):getType()",      "e" },
        { "tree:getNumChildren()",                                  "5" },
        { "(function() tree:moveChild(0, 4, nil) return tree:getChild(4):getType() end)()", "d" },
        { "(function() tree:moveChild(99, -7, nil) return tree:getNumChildren() end)()", "5" },
        { "(function() tree:removeChild(a, nil) tree:removeChild(0, nil) tree:removeChild(99, nil) return tree:getNumChildren() end)()", "3" },
        { "(function() tree:addChild(tree, nil) c:addChild(tree, nil) return tree:getNumChildren() end)()", "3" },
        { "tree:createCopy():isEquivalentTo(tree)",                 "true" },
        { "tree:toXmlString():find('<root') ~= nil",                "true" },
        { "(function() tree:removeProperty('n', nil) tree:removeAllChildren(nil) return tree:getNumChildren() .. tree:getNumProperties() end)()", "02" },
        { "(function() tree:removeAllProperties(nil) tree:sendPropertyChangeMessage('t') return tree:getNumProperties() end)()", "0" },
        { "ValueTree():isValid()",                                  "false" },
        { "ValueTree(Identifier('x')):hasType('x')",                "true" },
        { "Identifier('abc'):toString()",                           "abc" },
        { "Identifier.isValidIdentifier('a b')",                    "false" },
        { "(function() tree:addListener(nil) tree:removeListener(nil) return true end)()", "true" },

        // Variants travel as plain Lua values; var objects are empty variants.
        { "Value(var(7)):getValue()",                               "nil" },
        { "Value(7):getValue()",                                    "7" },
        { "Value('x'):toString()",                                  "x" },
        { "Value():getValue()",                                     "nil" },
        { "(function() local v = Value(1) local w = Value(v) w:setValue(9) return v:getValue() end)()", "9" },
        { "(function() local v, w = Value(1), Value(2) w:referTo(v) return tostring(w:refersToSameSourceAs(v)) .. w:getValue() end)()", "true1" },
        { "(function() local v = Value(1) v:setValue({}) return v:getValue() end)()", "nil" },
        { "(function() local v = Value(1) v:addListener(nil) v:removeListener(nil) return v:getValue() end)()", "1" },
        { "(function() local t = ValueTree('v') t:setProperty('x', var('s'), nil) return t:getProperty('x') end)()", "nil" },
    });

    // NaN is refused with an error wherever a number becomes a variant, while a table, as in the
    // row above with setValue({}), quietly becomes an empty value. Numbers are not turned into
    // identifiers, nor a 5 into an undo manager.
    expectScriptErrors (evaluate, {
        { "ValueTree('x'):setProperty('n', 0/0, nil)",               "out of range (nan)" },
        { "Value(1):setValue(0/0)",                                  "out of range (nan)" },
        { "Value(0/0):toString()",                                   "out of range (nan)" },
        { "Value(1):getValueSource()",                               "" },
        { "ValueTree('x'):writeToStream(nil)",                       "No matching overload" },
        { "ValueTree('x'):addChild(ValueTree('y'), 0, 5)",           "No matching overload" },
        { "Identifier(5)",                                           "No matching overload" },
    });
}

TEST_F (TreskScriptBindingsTest, AVarObjectIsCopiedByItsConstructor)
{
    // held has the type expected as well as the value. Lua's 7 arrives as a double, so it is
    // written 7.0; an int 7 would fail equalsWithSameType.
    struct Copy { const char* source; juce::var held; };
    const Copy copies[] = { { "var(7)", 7.0 }, { "var('s')", "s" }, { "var(true)", true }, { "var()", {} },
                            { "var(var(2.5))", 2.5 } };

    for (auto& c : copies)
    {
        // Both globals are set anew in each round, so the pointers fetched below are good for that
        // round only.
        ASSERT_TRUE (run (std::string ("original = ") + c.source + " copy = var(original)")) << c.source << ": " << lua->getLastError();
        auto* copy = global<juce::var> ("copy");
        auto* original = global<juce::var> ("original");
        ASSERT_NE (copy, nullptr);
        // Different addresses show that the constructor made a second object and did not hand back
        // the one it was given.
        ASSERT_NE (copy, original) << c.source;
        EXPECT_TRUE (copy->equalsWithSameType (c.held)) << c.source << " gave " << copy->toString();
    }

    // Wrapping a var twice still gives a var object, not the plain number inside it.
    EXPECT_EQ (eval ("class_info(var(var(7))).name"), "var");
}

TEST_F (TreskScriptBindingsTest, TreesGetNoDeeperThanASavedTreeMayBe)
{
    // With top at depth 0, the 254 additions leave c at depth 254, the deepest allowed. A child of
    // c would be at 255, the number in the errors below.
    ASSERT_TRUE (run ("top = ValueTree('t') c = top for i = 1, 254 do local n = ValueTree('t') c:addChild(n, nil) c = n end"));

    const auto evaluate = [this] (const std::string& e) { return eval (e); };
    // The last row adds t beneath c's parent, at depth 254, where t alone would fit. Its child y
    // would be at 255, so the depth of the added tree has to be counted too.
    expectScriptErrors (evaluate, {
        { "c:addChild(ValueTree('t'), nil)",                         "ValueTree:addChild: depth out of range (255)" },
        { "c:addChild(ValueTree('t'), 0, nil)",                      "ValueTree:addChild: depth out of range (255)" },
        { "c:getOrCreateChildWithName('x', nil)",                    "ValueTree:getOrCreateChildWithName: depth out of range (255)" },
        { "(function() local t = ValueTree('x') t:addChild(ValueTree('y'), nil) c:getParent():addChild(t, nil) end)()", "out of range (255)" },
    });

    // Adding top beneath c would be a loop, and the framework's refusal comes before any depth
    // error is seen. The last row detaches c, which makes it a root at depth 0, so z now fits. It
    // breaks the chain and must stay last.
    expectScriptCases (evaluate, {
        { "top:getChild(0):getParent():getType()",                   "t" },
        // An addition the framework refuses (a loop) stays refused quietly.
        { "(function() c:addChild(top, nil) return top:getParent():isValid() end)()", "false" },
        { "(function() c:getParent():removeChild(c, nil) c:addChild(ValueTree('z'), nil) return c:getNumChildren() end)()", "1" },
    });
}

TEST_F (TreskScriptBindingsTest, UrlsAreBuiltAndReadLocally)
{
    const auto file = home.getChildFile ("page.txt");
    ASSERT_TRUE (file.replaceWithText ("local text"));
    // The framework builds the address, so the path is escaped as a URL needs. It is pasted
    // between single quotes and so must contain none.
    ASSERT_TRUE (run ("page = '" + juce::URL (file).toString (false).toStdString() + "'"));

    const auto evaluate = [this] (const std::string& e) { return eval (e); };
    // Static members called with a dot on a URL object get no self, so they take the same
    // arguments as on the class. The bytes 65 and 66 come back as the text AB. The file's text,
    // local text, is 10 bytes long, hence true10. Reading a file that is not there raises no
    // error: it gives an empty text, or false for the binary form.
    expectScriptCases (evaluate, {
        { "URL.isProbablyAWebsiteURL('www.example.org')",                       "true" },
        { "URL.isProbablyAWebsiteURL('example')",                               "false" },
        { "URL('http://a.org').isProbablyAWebsiteURL('www.example.org')",       "true" },
        { "URL('http://a.org').addEscapeChars('a b', true, false)",             "a%20b" },
        { "URL.isProbablyAnEmailAddress('a@b.org')",                            "true" },
        { "URL('http://a.org/b'):withParameter('x', '1'):toString()",           "http://a.org/b?x=1" },
        { "URL('http://a.org/b?y=2'):toString()",                               "http://a.org/b?y=2" },
        { "URL('http://a.org/b/c'):getSubPath(false)",                          "b/c" },
        { "URL('http://a.org/b'):getDomain()",                                  "a.org" },
        { "URL('https://a.org'):getScheme()",                                   "https" },
        { "URL('http://a.org'):withNewSubPath('z'):toString()",                 "http://a.org/z" },
        { "URL('http://a.org'):isWellFormed()",                                 "true" },
        { "URL('http://a.org'):withPOSTData('p=1'):getPostData()",              "p=1" },
        { "URL('http://a.org'):withPOSTData(MemoryBlock({65, 66})):getPostData()", "AB" },
        { "URL.addEscapeChars('a b', true, false)",                             "a%20b" },
        { "URL.removeEscapeChars('a%20b')",                                     "a b" },
        { "URL(page):readEntireTextStream(false)",                              "local text" },
        { "(function() local m = MemoryBlock() local ok = URL(page):readEntireBinaryStream(m, false) return tostring(ok) .. m:getSize() end)()", "true10" },
        { "URL(page .. '.missing'):readEntireTextStream(false)",                "" },
        { "URL(page .. '.missing'):readEntireBinaryStream(MemoryBlock(), false)", "false" },
    });

    // The script's toString takes no flag, unlike the C++ one used above to build page. A number
    // is not converted to an address.
    expectScriptErrors (evaluate, {
        { "URL('http://a.org'):toString(true)",                             "No matching overload" },
        { "URL(5)",                                                         "No matching overload" },
    });
}
