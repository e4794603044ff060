// XML documents and elements in real Lua on a loaded panel: parsing within
// the limits, and who deletes which element (run under AddressSanitizer with
// the leak check, which sees an element deleted twice or never).

#include "TreskScriptBindingsFixture.h"
#include "TreskScriptCases.h"

#include "panel/TreskPanelResourceManager.h"

// Runs Lua snippets in the panel's script engine and compares the text each expression gives with
// an expected result or error. State between the steps of a test lives in Lua globals: run() sets
// them, eval() reads them, and later steps depend on what earlier ones left. collect() forces
// garbage collection at chosen points, so that a wrong idea of who owns an element shows up there.
// The first tests cover parsing, its limits and plain reading; the later ones follow elements as
// they are handed over, taken out and deleted, and bound how deep a tree may grow.
class TreskXmlBindingsTest : public TreskScriptBindingsTest
{
protected:
    void expectAll (const std::vector<TreskScriptCase>& cases)
    {
        expectScriptCases ([this] (const std::string& e) { return eval (e); }, cases);
    }

    void expectErrors (const std::vector<TreskScriptCase>& cases)
    {
        expectScriptErrors ([this] (const std::string& e) { return eval (e); }, cases);
    }

    // Lua runs finalizers in the cycle that finds an object dead and frees its memory in a later
    // one, hence two calls. A failed assertion leaves only this helper, not the calling test.
    void collect() { ASSERT_TRUE (run ("collectgarbage() collectgarbage()")); }

    static std::string nested (int depth)
    {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "<e>";
        for (int i = 0; i < depth; ++i) text += "</e>";
        return text;
    }
};

TEST_F (TreskXmlBindingsTest, ParsingStaysWithinTheLimits)
{
    const auto file = home.getChildFile ("doc.xml");
    ASSERT_TRUE (file.replaceWithText ("<doc version=\"2\"><item n=\"1\"/>text</doc>"));
    // The path is pasted between single quotes in Lua source, so it must hold no quote or
    // backslash. A depth of 300 lies past the 255 levels a tree may have, 100 lies within them.
    ASSERT_TRUE (run ("path = '" + file.getFullPathName().toStdString() + "' "
                      "deep = '" + nested (300) + "' shallow = '" + nested (100) + "'"));

    // Input that cannot be accepted gives nil instead of a script error, whether it is malformed,
    // empty, too deep or a file that is not there. The two getLastParseError rows have asked for
    // no element yet, so there is no error to tell.
    expectAll ({
        { "XmlDocument.parseXML('<a><b/></a>'):getNumChildElements()",         "1" },
        { "XmlDocument.parseXML('<a><b/></a>'):getFirstChildElement():getTagName()", "b" },
        { "XmlDocument.parseXML('<a')",                                       "nil" },
        { "XmlDocument.parseXML('')",                                         "nil" },
        { "XmlDocument.parseXML(deep)",                                       "nil" },
        { "XmlDocument.parseXML(shallow):getTagName()",                       "e" },
        { "XmlDocument.parseXML('<?xml version=\"1.0\"?><a/><?x?>')",          "nil" },
        { "XmlDocument.parseXML(File(path)):getIntAttribute('version', 0)",   "2" },
        { "XmlDocument.parseXML(File(path)):getAllSubText()",                 "text" },
        { "XmlDocument.parseXML(File(path .. '.missing'))",                   "nil" },
        { "XmlDocument('<a/>'):getLastParseError()",                          "" },
        { "(function() local d = XmlDocument(File(path)) d:setEmptyTextElementsIgnored(true) d:setInputSource(nil) return d:getLastParseError() end)()", "" },
        { "class_info(XmlDocument.parseXML('<a/>')).name",                    "XmlElement" },
    });
}

// The document itself is only about one megabyte long; the expansion is what makes it large. 2,000
// uses of 1,048,576 characters make 2,097,152,000, some 31 times the limit, which 64 uses would
// already fill.
TEST_F (TreskXmlBindingsTest, EntitiesThatWouldExpandPastTheLimitGiveNilAndAWarning)
{
    // A megabyte used 2,000 times: the framework's parser would build two
    // billion characters on the message thread.
    const auto file = home.getChildFile ("bomb.xml");
    // The same text is kept as a string and written to a file, so both ways into the parser meet
    // it. The file must be closed before the cases below read it.
    ASSERT_TRUE (run ("bomb = '<!DOCTYPE a [<!ENTITY e \"' .. string.rep('x', 1048576) .. '\">]><a>' .. string.rep('&e;', 2000) .. '</a>' "
                      "f = io.open('" + file.getFullPathName().toStdString() + "', 'wb') f:write(bomb) f:close()"));

    TreskLog log;
    // Capturing starts before the cases that cause the warnings. The log is declared first and so
    // outlives the capture built on it.
    TreskLogCapture capture (log);
    const juce::String warning ("LXmlElement::parse refused a document: its entities would expand to more than 67108864 bytes");

    // The third row's entity names itself, so it has no finite expansion and is refused with a
    // warning of its own. The last row shows that a plain entity and the built-in ampersand still
    // expand.
    expectAll ({
        { "XmlDocument.parseXML(bomb)",                                              "nil" },
        { "XmlDocument.parseXML(File('" + file.getFullPathName().toStdString() + "'))", "nil" },
        { "XmlDocument.parseXML('<!DOCTYPE a [<!ENTITY e \"x&e;\">]><a>&e;</a>')",  "nil" },
        { "XmlDocument.parseXML('<!DOCTYPE a [<!ENTITY e \"b\">]><a>&e;&amp;</a>'):getAllSubText()", "b&" },
    });

    emptyMessageQueue();
    EXPECT_EQ (countLogged (capture, TreskLog::Warn, warning), 2);
    EXPECT_EQ (countLogged (capture, TreskLog::Warn, "LXmlElement::parse refused a document: an entity it uses refers to other entities"), 1);
}

TEST_F (TreskXmlBindingsTest, ElementsAreBuiltAndRead)
{
    ASSERT_TRUE (run ("e = XmlElement('root') e:setAttribute('s', 'text') "
                      "c = e:createNewChildElement('child') c:setAttribute('id', 'x') c:addTextElement('hello') "
                      "e:createNewChildElement('other')"));

    // Positions past the end give an empty string or nil, and adding nil changes nothing. In the
    // row expecting "2.52false", the text 2.5 reads as 2.5 as a double and as 2 as an integer, and
    // q reads as false although the fallback is true, since a fallback stands in only for a
    // missing attribute.
    expectAll ({
        { "e:getTagName()",                                           "root" },
        { "e:getNumAttributes()",                                     "1" },
        { "e:getAttributeName(0) .. e:getAttributeValue(0)",          "stext" },
        { "e:getAttributeName(9)",                                    "" },
        { "e:getStringAttribute('s')",                                "text" },
        { "e:getStringAttribute('missing', 'fallback')",              "fallback" },
        { "e:hasAttribute('s')",                                      "true" },
        { "e:compareAttribute('s', 'TEXT', true)",                    "true" },
        { "e:getChildElement(0):getTagName()",                        "child" },
        { "e:getChildElement(1):getTagName()",                        "other" },
        { "e:getChildElement(5)",                                     "nil" },
        { "e:getChildByName('other'):getTagName()",                   "other" },
        { "e:getChildByAttribute('id', 'x'):getTagName()",            "child" },
        { "e:getFirstChildElement():getNextElement():getTagName()",   "other" },
        { "e:getFirstChildElement():getNextElementWithTagName('other'):getTagName()", "other" },
        { "e:getChildElementAllSubText('child', '')",                 "hello" },
        { "e:containsChildElement(c)",                                "true" },
        { "e:findParentElementOf(c):getTagName()",                    "root" },
        { "e:findParentElementOf(XmlElement('z'))",                   "nil" },
        { "c:getFirstChildElement():isTextElement()",                 "true" },
        { "c:getFirstChildElement():getText()",                       "hello" },
        { "XmlElement.createTextElement('t'):getText()",              "t" },
        { "XmlElement(e):isEquivalentTo(e, false)",                   "true" },
        { "XmlElement(c):getTagName()",                               "child" },
        { "e:createDocument('', true, false, 'UTF-8', 60)",           "<root s=\"text\"><child id=\"x\">hello</child><other/></root>" },
        { "XmlElement('a:b'):getNamespace() .. XmlElement('a:b'):getTagNameWithoutNamespace()", "ab" },
        { "(function() local x = XmlElement('x') x:setAttribute('d', '2.5') x:setAttribute('i', 'q') "
          "return x:getDoubleAttribute('d', 0) .. x:getIntAttribute('d', 0) .. tostring(x:getBoolAttribute('i', true)) end)()", "2.52false" },
        { "(function() local x = XmlElement('x') x:setAttribute('s', 'v') x:removeAttribute('s') return x:getNumAttributes() end)()", "0" },
        { "(function() local x = XmlElement('x') x:addChildElement(nil) x:prependChildElement(nil) x:insertChildElement(nil, 0) return x:getNumChildElements() end)()", "0" },
        { "(function() local f = File('" + home.getChildFile ("out.xml").getFullPathName().toStdString() + "') "
          "return tostring(e:writeToFile(f, '', 'UTF-8', 60)) .. XmlDocument.parseXML(f):getNumChildElements() end)()", "true2" },
    });

    // Neither number overload of setAttribute is preferred, so a script passes text instead, as
    // '2.5' above. A nil name or stream matches no overload, so the call ends before the framework
    // sees it.
    expectErrors ({
        // Both number forms take any number.
        { "e:setAttribute('n', 5)",                                   "Ambiguous" },
        { "e:setAttribute('n', 2.5)",                                 "Ambiguous" },
        { "e:setAttribute('n', 0/0)",                                 "Ambiguous" },
        { "e:setAttribute('n', var(1))",                              "No matching overload" },
        { "XmlElement()",                                             "No matching overload" },
        { "XmlElement(nil)",                                          "No matching overload" },
        { "XmlElement(5)",                                            "No matching overload" },
        { "e:writeToStream(nil, '', false, true, 'UTF-8', 60)",       "No matching overload" },
        { "e:__init('again')",                                        "the object exists already" },
    });
}

TEST_F (TreskXmlBindingsTest, IndexesBeforeTheFirstFindNothing)
{
    // The framework counts a negative index down: the lowest one overflows
    // it, the others would give the first attribute or child.
    ASSERT_TRUE (run ("e = XmlDocument.parseXML('<a x=\"1\" y=\"2\"><b/><c/></a>')"));

    struct Case { const char* index; const char* name; const char* value; const char* child; };
    // The rows run from the lowest 32-bit integer, -2147483648, to the highest, 2147483647, with
    // the two valid positions in between and the nearest invalid one on either side.
    const Case cases[] =
    {
        { "-2^31",     "",  "",  "nil" },
        { "-2^31 + 1", "",  "",  "nil" },
        { "-1",        "",  "",  "nil" },
        { "0",         "x", "1", "b" },
        { "1",         "y", "2", "c" },
        { "2",         "",  "",  "nil" },
        { "2^31 - 1",  "",  "",  "nil" },
    };

    for (auto& c : cases)
    {
        const std::string i = c.index;
        EXPECT_EQ (eval ("e:getAttributeName(" + i + ")"), c.name) << i;
        EXPECT_EQ (eval ("e:getAttributeValue(" + i + ")"), c.value) << i;
        EXPECT_EQ (eval ("(function() local child = e:getChildElement(" + i + ") return child and child:getTagName() end)()"),
                   c.child) << i;
    }
}

TEST_F (TreskXmlBindingsTest, HandingElementsOverKeepsEachDeletedOnce)
{
    // A tree handed over goes with its new parent: collected, it is deleted
    // with the parent, once.
    ASSERT_TRUE (run ("p = XmlElement('p') do local e = XmlElement('e') e:createNewChildElement('inner') p:addChildElement(e) end"));
    // The local e is out of scope here, so its Lua handle can be collected. If that handle still
    // owned the element, p would be left with a deleted child.
    collect();
    expectAll ({
        { "p:getNumChildElements()",                                  "1" },
        { "p:getChildElement(0):getChildElement(0):getTagName()",     "inner" },
    });

    // A child kept after its tree's top was dropped keeps the tree.
    ASSERT_TRUE (run ("kept = XmlDocument.parseXML('<a><b><c/></b></a>'):getFirstChildElement():getFirstChildElement() "
                      "inner = p:getChildElement(0) p = nil"));
    collect();
    // The global inner holds the element tagged e; the one tagged inner is its child.
    expectAll ({
        { "kept:getTagName()",                                        "c" },
        { "inner:getTagName()",                                       "e" },
        { "inner:getChildElement(0):getTagName()",                    "inner" },
    });

    // Only a tree's top element that Lua owns can be handed over.
    ASSERT_TRUE (run ("q = XmlElement('q') r = XmlElement('r') child = q:createNewChildElement('c') q:addChildElement(r)"));
    // q holds child and r, so a second parent would delete them again. Giving q to itself, to r or
    // to child would close a loop of owners with no top. Adding, prepending and inserting check
    // alike, and each names itself in its message.
    expectErrors ({
        { "r:addChildElement(child)",                                 "XmlElement:addChildElement: the element belongs to another element" },
        { "XmlElement('x'):addChildElement(r)",                       "belongs to another element" },
        { "q:addChildElement(q)",                                     "XmlElement:addChildElement: the element is the target or one of its ancestors" },
        { "r:addChildElement(q)",                                     "the target or one of its ancestors" },
        { "child:prependChildElement(q)",                             "XmlElement:prependChildElement: the element is the target" },
        { "r:insertChildElement(q, 0)",                               "XmlElement:insertChildElement: the element is the target" },
    });
    // A copy is a new top element, so a copy of child may be handed over where child itself may
    // not. The count of 2 shows that the refused calls left q alone. The last two rows make the
    // order t, s, c, r.
    expectAll ({
        { "(function() local x = XmlElement('x') x:addChildElement(XmlElement(child)) return x:getChildElement(0):getTagName() end)()", "c" },
        { "q:getNumChildElements()",                                  "2" },
        { "(function() local s = XmlElement('s') q:insertChildElement(s, 0) return q:getChildElement(0):getTagName() end)()", "s" },
        { "(function() local s = XmlElement('t') q:prependChildElement(s) return q:getChildElement(0):getTagName() end)()", "t" },
    });
    collect();
    EXPECT_EQ (eval ("q:getNumChildElements()"), "4");
}

TEST_F (TreskXmlBindingsTest, DeletedElementsAreSeenDeleted)
{
    // Handles are taken before anything is deleted. Text counts as a child, so the positions are a
    // 0, b 1, t 2, text 3 and the second b 4.
    ASSERT_TRUE (run ("root = XmlDocument.parseXML('<r><a><deep/></a><b/><t/>text<b/></r>') "
                      "a = root:getChildElement(0) deep = a:getChildElement(0) b1 = root:getChildElement(1) "
                      "t = root:getChildElement(2) text = root:getChildElement(3) b2 = root:getChildElement(4)"));

    // With true the element is deleted along with what it contains, so the handle of the nested
    // deep goes dead too. A dead handle passed as an argument raises the same error.
    ASSERT_TRUE (run ("root:removeChildElement(a, true)"));
    expectErrors ({
        { "a:getTagName()",                                           "XmlElement: the object was deleted" },
        { "deep:getTagName()",                                        "XmlElement: the object was deleted" },
        { "root:containsChildElement(a)",                             "the object was deleted" },
    });

    // This leaves t and the text; t stood between the two deleted elements and its handle must
    // still work.
    ASSERT_TRUE (run ("root:deleteAllChildElementsWithTagName('b')"));
    expectErrors ({ { "b1:getTagName()", "deleted" }, { "b2:getTagName()", "deleted" } });
    EXPECT_EQ (eval ("t:getTagName()"), "t");

    ASSERT_TRUE (run ("root:deleteAllTextElements()"));
    expectErrors ({ { "text:getText()", "deleted" } });

    // Replaced, the old child goes; the new one takes its place.
    ASSERT_TRUE (run ("n = XmlElement('n') replaced = root:replaceChildElement(t, n)"));
    expectAll ({
        { "replaced",                                                 "true" },
        { "root:getChildElement(0):getTagName()",                     "n" },
        { "n:getTagName()",                                           "n" },
        { "root:replaceChildElement(XmlElement('x'), XmlElement('y'))", "false" },
    });
    expectErrors ({ { "t:getTagName()", "deleted" } });

    // An element that is no child of this one is neither taken out nor deleted.
    ASSERT_TRUE (run ("other = XmlElement('other') root:removeChildElement(other, true) root:removeChildElement(nil, true)"));
    EXPECT_EQ (eval ("other:getTagName()"), "other");

    // Lua created n, but root has owned it since the replacement, so it goes with root's children.
    ASSERT_TRUE (run ("root:deleteAllChildElements()"));
    expectErrors ({ { "n:getTagName()", "deleted" } });
    EXPECT_EQ (eval ("root:getNumChildElements()"), "0");
}

TEST_F (TreskXmlBindingsTest, AnElementTakenOutBelongsToLua)
{
    // leaf and leaf2 are the same element, reached once by creating it and once by lookup. Passing
    // false takes mid out without deleting it, after which top is dropped.
    ASSERT_TRUE (run ("top = XmlElement('top') mid = top:createNewChildElement('mid') leaf = mid:createNewChildElement('leaf') "
                      "leaf2 = top:getChildElement(0):getChildElement(0) "
                      "top:removeChildElement(mid, false) top = nil"));
    // If top still counted mid as its own, collecting top would delete mid and its leaf with it.
    collect();

    expectAll ({
        { "mid:getTagName() .. leaf:getTagName() .. leaf2:getTagName()", "midleafleaf" },
    });

    // Now a top element, it can be given to another one, and back out again.
    ASSERT_TRUE (run ("holder = XmlElement('holder') holder:addChildElement(mid) mid = nil"));
    collect();
    EXPECT_EQ (eval ("leaf:getTagName() .. holder:getChildElement(0):getTagName()"), "leafmid");
    // Only again still refers to the tree after this, so it must keep both elements alive without
    // the old holder.
    ASSERT_TRUE (run ("again = holder:getChildElement(0) holder:removeChildElement(again, false) holder = nil leaf = nil leaf2 = nil"));
    collect();
    EXPECT_EQ (eval ("again:getChildElement(0):getTagName()"), "leaf");
    ASSERT_TRUE (run ("again = nil"));
    collect();
}

TEST_F (TreskXmlBindingsTest, NoTreeGetsDeeperThanAParseAccepts)
{
    // A chain as deep as may be, written out, parses back; one more is refused.
    ASSERT_TRUE (run ("top = XmlElement('e') c = top for i = 1, 254 do c = c:createNewChildElement('e') end"));
    // top and its 254 descendants make 255 levels, the deepest tree allowed.
    EXPECT_NE (eval ("XmlDocument.parseXML(top:createDocument('', true, false, 'UTF-8', 60))"), "nil");
    // Levels count from 0, so c stands at 254 and its child would stand at 255.
    EXPECT_TRUE (isScriptError (eval ("c:createNewChildElement('e')"), "XmlElement:createNewChildElement: depth out of range (255)"));
    EXPECT_TRUE (isScriptError (eval ("c:addChildElement(XmlElement('e'))"), "XmlElement:addChildElement: depth out of range (255)"));

    // A tree handed over counts with its own height, wherever it came from.
    ASSERT_TRUE (run ("half = XmlElement('h') d = half for i = 1, 150 do d = d:createNewChildElement('h') end "
                      "other = XmlElement('o') o = other for i = 1, 104 do o = o:createNewChildElement('o') end"));
    // o is the 105th level of its tree and half is 151 levels high: 105 + 151 = 256, one too many.
    // The refusal leaves half with Lua, to be handed over again below.
    EXPECT_TRUE (isScriptError (eval ("o:addChildElement(half)"), "depth out of range (255)"));
    // Without its old top the tree is one level shorter, 104 + 151 = 255, so the same call now
    // fits. The depth must be counted from the current top, not from the one o was made under.
    ASSERT_TRUE (run ("u = other:getChildElement(0) other:removeChildElement(u, false)"));
    EXPECT_EQ (eval ("(function() o:addChildElement(half) return o:getChildElement(0):getTagName() end)()"), "h");
    // d was the bottom of half and is now the 255th level of the joined tree.
    EXPECT_TRUE (isScriptError (eval ("d:createNewChildElement('x')"), "depth out of range (255)"));

    // A chain dropped at once is deleted without recursing through it.
    collect();
    ASSERT_TRUE (run ("top, c, half, d, other, o, u = nil collectgarbage()"));
}

TEST_F (TreskXmlBindingsTest, AResourceGivesATreeTheScriptOwns)
{
    const auto file = home.getChildFile ("data/notes.xml");
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithText ("<notes><n/></notes>"));
    ASSERT_TRUE (panel->getResourceManager().addResource (file, "notes").wasOk());

    // The second row works only if the tree's top element belongs to Lua, since addChildElement
    // refuses one that has a parent.
    expectAll ({
        { "resources:getResource('notes'):asXml():getTagName()",                  "notes" },
        { "(function() local x = XmlElement('x') x:addChildElement(resources:getResource('notes'):asXml()) return x:getChildElement(0):getNumChildElements() end)()", "1" },
    });
    // Both trees are unreachable now: one goes through its own handle, the other with x.
    collect();
}
