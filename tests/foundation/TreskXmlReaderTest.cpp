/*
 * Checks that the XML reader gives the same elements whichever way it decodes attribute values.
 * Each text goes through parseWith up to three times, and sameElements walks the resulting trees
 * side by side. The texts come from a table of edge cases, from a panel written by the framework,
 * and from a seeded generator of small documents. Agreement alone would not show that a reading is
 * right, so some tests also compare with known values. The last two tests bound the allocations
 * for values full of references and check which cut markup reads as nothing.
 */
#include <gtest/gtest.h>

#include "TreskAllocationCounter.h"
#include "foundation/TreskUtilities.h"

#include <random>

namespace
{
    using Decoding = TreskXmlReader::Decoding;

    // The lengths are compared first, so memcmp never runs past the shorter text.
    bool sameBytes (const juce::String& a, const juce::String& b)
    {
        return a.getNumBytesAsUTF8() == b.getNumBytesAsUTF8()
                && std::memcmp (a.toRawUTF8(), b.toRawUTF8(), a.getNumBytesAsUTF8()) == 0;
    }

    /** Both null, or the same elements: names, attributes in order (repeated
        names included) and texts, byte for byte. */
    ::testing::AssertionResult sameElements (const juce::XmlElement* a, const juce::XmlElement* b)
    {
        // Settled before anything is dereferenced. Two failed parses count as agreement, so a test
        // that needs a document has to check for null itself.
        if (a == nullptr || b == nullptr)
            return a == b ? ::testing::AssertionSuccess()
                          : ::testing::AssertionFailure() << (a == nullptr ? "only the second" : "only the first") << " reads";

        // Once the kinds match here, asking only a whether it is a text element answers for both.
        if (a->isTextElement() != b->isTextElement() || ! sameBytes (a->getTagName(), b->getTagName()))
            return ::testing::AssertionFailure() << "element " << a->getTagName() << " vs " << b->getTagName();

        if (a->isTextElement())
            return sameBytes (a->getText(), b->getText()) ? ::testing::AssertionSuccess()
                                                          : ::testing::AssertionFailure() << "text \"" << a->getText()
                                                                                          << "\" vs \"" << b->getText() << "\"";

        // Equal counts make every index of a valid for b as well. Attributes are compared by index
        // because a lookup by name could not tell repeated names apart.
        if (a->getNumAttributes() != b->getNumAttributes())
            return ::testing::AssertionFailure() << a->getTagName() << ": " << a->getNumAttributes() << " vs "
                                                 << b->getNumAttributes() << " attributes";

        for (int i = 0; i < a->getNumAttributes(); ++i)
            if (! sameBytes (a->getAttributeName (i), b->getAttributeName (i))
                 || ! sameBytes (a->getAttributeValue (i), b->getAttributeValue (i)))
                return ::testing::AssertionFailure() << a->getTagName() << "." << a->getAttributeName (i) << ": \""
                                                     << a->getAttributeValue (i) << "\" vs \"" << b->getAttributeValue (i) << "\"";

        auto* x = a->getFirstChildElement();
        auto* y = b->getFirstChildElement();

        for (; x != nullptr && y != nullptr; x = x->getNextElement(), y = y->getNextElement())
            if (auto r = sameElements (x, y); ! r)
                return r;

        // The loop ends when at least one side has run out, so x and y are equal only if both are
        // null. With two children against three, y still points at the third and the comparison
        // fails.
        return x == y ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << a->getTagName() << ": child count";
    }

    // The decoding is the last argument of parse, so the depth and length limits have to be
    // spelled out to reach it.
    std::unique_ptr<juce::XmlElement> parseWith (const juce::String& xml, Decoding decoding)
    {
        return TreskXmlLimits::parse (xml, TreskXmlLimits::maxDepth, (size_t) TreskXmlLimits::maxTextLength, decoding);
    }

    /** Whether a reference in text names markup (up to the next ";") that
        ends inside a hexadecimal character reference: the parser reads that
        markup as elements, and reads past its end there. */
    bool namesMarkupCutInAHexReference (const juce::String& xml)
    {
        // The search resumes one character after each hit, so an "&<" inside a name already
        // examined is examined in its own right.
        for (int at = xml.indexOf ("&<"); at >= 0; at = xml.indexOf (at + 1, "&<"))
        {
            // Without a ";" the name is the whole rest of the text. For <a>&<b v="&#x41;</a> the
            // name is <b v="&#x41 and hex is x41, which counts as cut. Had the quote been closed
            // before the ";", hex would hold the quote too and fail the digit test.
            const auto name = xml.substring (at + 1).upToFirstOccurrenceOf (";", false, false);
            const auto hex = name.fromLastOccurrenceOf ("&#", false, false);

            // Nine characters are the x and up to eight digits. A bare x counts too, since
            // containsOnly is true for an empty string.
            if (name.contains ("&#") && (hex.startsWithChar ('x') || hex.startsWithChar ('X'))
                 && hex.length() <= 9 && hex.substring (1).containsOnly ("0123456789abcdefABCDEF"))
                return true;
        }

        return false;
    }

    /** What the framework's parser alone makes of the text, and whether
        decoding every value, and the values the reader picks, make the same.
        Where the parser would read past the end of a text, only the two
        readings are compared. */
    ::testing::AssertionResult readsAsTheParser (const juce::String& xml)
    {
        // When decoding everywhere is the reference, the first pass below compares that reading
        // with a repeat of itself, and the second pass is the one that tells something.
        const auto reference = parseWith (xml, namesMarkupCutInAHexReference (xml) ? Decoding::everywhere : Decoding::never);

        for (auto decoding : { Decoding::everywhere, Decoding::whereCheaper })
        {
            const auto read = parseWith (xml, decoding);
            if (auto r = sameElements (reference.get(), read.get()); ! r)
                return r << (decoding == Decoding::everywhere ? " (decoding everywhere)" : " (decoding where cheaper)");
        }

        return ::testing::AssertionSuccess();
    }
}

TEST (TreskXmlReader, ValuesReadByteForByteAsTheFrameworksParserReadsThem)
{
    // Holds each character that the row "a script" escapes. There "&" is replaced first: done
    // later, it would turn the "&lt;" already made from "<" into "&amp;lt;".
    const juce::String script = "function f()\n\tif a < b and c > d then\n\t\tconsole(\"x & y\")\n\tend\nend";
    // A null attribute leaves value unused and only compares the readings. A row that reads as
    // nothing needs it, because naming an attribute demands an element.
    struct Case { const char* what; juce::String xml; const char* attribute; juce::String value; };
    // Some expected values follow from how a hexadecimal number ends: at most eight digits are
    // taken, then one more character is consumed, whatever it is. So "&#x123456789;x" loses the 9
    // and keeps ";x", and "&#xZZ;" loses one Z and keeps "Z;". An unknown name stands as its own
    // letters, so "&f;" gives "f", and of two declarations of one entity the first counts.
    const Case cases[] =
    {
        { "line feeds",        "<a v=\"one&#10;two&#x0A;three&#X0a;\"/>", "v", "one\ntwo\nthree\n" },
        { "predefined",        "<a v=\"&amp;&lt;&gt;&quot;&apos;&AMP;&Lt;\"/>", "v", "&<>\"'&<" },
        { "reference as text", "<a v=\"&amp;#10;&amp;amp;\"/>", "v", "&#10;&amp;" },
        { "at the edges",      "<a v=\"&#10;\" w=\"&#10;x&#10;\" x=\"&#10;&#10;\"/>", "w", "\nx\n" },
        { "whole value",       "<a v='&#10;'/>", "v", "\n" },
        { "other quotes",      "<a v='\"&#10;\"' w=\"'&#9;'\"/>", "v", "\"\n\"" },
        { "carriage returns",  "<a v=\"a&#13;&#10;b\r\nc\"/>", "v", "a\r\nb\r\nc" },
        { "beyond ASCII",      juce::CharPointer_UTF8 ("<a v=\"\xc3\xa9&#233;&#x20AC;&#x1F600;\xe2\x82\xac\"/>"), "v",
                               juce::CharPointer_UTF8 ("\xc3\xa9\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xe2\x82\xac") },
        { "a script",          "<luaMethod luaMethodName=\"f\" luaMethodCode=\""
                                 + script.replace ("&", "&amp;").replace ("<", "&lt;").replace (">", "&gt;")
                                         .replace ("\"", "&quot;").replace ("\n", "&#10;").replace ("\t", "&#9;")
                                 + "\"/>", "luaMethodCode", script },
        { "zero",              "<a v=\"a&#0;b&#x0;c&#x;d\"/>", "v", "abcd" },
        { "empty reference",   "<a v=\"a&#;b\"/>", "v", "a&;b" },
        { "bad digits",        "<a v=\"&#xZZ;\"/>", "v", "Z;" },
        { "nine hex digits",   "<a v=\"&#x123456789;x\"/>", "v", juce::String::charToString (0x12345678) + ";x" },
        { "thirteen digits",   "<a v=\"&#1234567890123;x\"/>", nullptr, {} },
        { "digits and more",   "<a v=\"&#12a;&#-1;\"/>", nullptr, {} },
        { "past Unicode",      "<a v=\"&#x110000;&#xD800;&#xFFFFFFFF;&#4294967296;\"/>", nullptr, {} },
        { "steps over quote",  "<a v=\"&#x41\" w=\"b\"/>", nullptr, {} },
        { "unknown name",      "<a v=\"x&unknown;y&;z\"/>", "v", "xunknownyz" },
        { "name past quote",   "<a v=\"&x\" w=\"1;2\" u=\"3\"/>", nullptr, {} },
        { "name never ends",   "<a v=\"a&#10;b& <!-- \" --> />", "v", "a\nb&" },
        { "declared entities", "<!DOCTYPE a [<!ENTITY e \"ee\"> <!ENTITY e \"second\">]><a v=\"&e;&#10;&e;&f;\"/>", "v", "ee\neef" },
        { "outside entities",  "<!DOCTYPE a SYSTEM \"a.dtd\"><a v=\"&e;&#10;\"/>", "v", "e\n" },
        { "repeated names",    "<a v=\"&#10;1\" v=\"&#10;2\" v=\"3\"/>", nullptr, {} },
        { "comment in a tag",  "<a <!-- c --> v=\"&#10;\" <!-- &#10; --> w=\"&#9;\"/>", "w", "\t" },
        { "markup in a value", "<a v=\"<b>&#10;</b>\"/>", "v", "<b>\n</b>" },
        { "text and CDATA",    "<a v=\"&#10;\">x&#10;y&amp;z<![CDATA[&#10;&amp;]]><b w=\"&#10;\"/>&#9;</a>", nullptr, {} },
        { "elements of an entity", "<!DOCTYPE a [<!ENTITY m \"<b v='1'/><c/>\">]><a>&m;<d v=\"&#10;\"/>&m;<e v=\"x&#10;\"/></a>",
                               nullptr, {} },
        { "a name as elements", "<a>&<b v=\"&#1&#2\"/>;<c v=\"&#10;\"/></a>", nullptr, {} },
        { "what follows",      "<a v=\"&#10;\"/><b v=\"&#10;\"/>&#10;", "v", "\n" },
        { "declaration",       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- &#10; -->\r\n<a v=\"&#10;\"/>", "v", "\n" },
        { "no quote",          "<a><b x=1/><c w=\"&#10;&#zz;\"/></a>", nullptr, {} },
        // An error that ends the reading, then a minor one that the parser
        // takes as the last word; without the second, nothing reads.
        { "broken, then minor", "<a><b>< /><c w=\"x&#zz;&#10;\"/></a>", nullptr, {} },
        { "broken",            "<a><b>< /><c w=\"x&#10;\"/></a>", nullptr, {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_TRUE (readsAsTheParser (c.xml));

        // A few also say what the value is, so that the parser's reading is
        // not just taken for right.
        if (c.attribute != nullptr)
        {
            // Parsed with the default arguments, so the known value is checked against the reading
            // a caller gets without choosing a decoding.
            const auto element = TreskXmlLimits::parse (c.xml);
            // Leaves the whole test, not just this row, because the element is dereferenced next;
            // later rows are then not tried.
            ASSERT_NE (element, nullptr);
            EXPECT_TRUE (sameBytes (element->getStringAttribute (c.attribute), c.value))
                << element->getStringAttribute (c.attribute);
        }
    }
}

TEST (TreskXmlReader, PanelsWrittenByTheFrameworkReadBackAsTheyWere)
{
    // The framework's writer puts line ends, tabs, quotes, "&", "<" and ">"
    // of values as references; scripts are full of them.
    juce::String code;
    // Each function has five line feeds, so a method holds 2,000 and the twenty methods 40,000,
    // besides the other escaped characters.
    for (int i = 0; i < 400; ++i)
        code << "function m" << i << " (a, b)\r\n\tif a < b and b > 0 then\n\t\tconsole (\"it's \" .. a .. ' & ' .. b)\n\tend\nend\n";

    juce::ValueTree panel ("panel");
    panel.setProperty ("name", juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f\xe2\x82\xac")), nullptr);
    // An empty value, with nothing between its quotes to decode.
    panel.setProperty ("luaPanelLoaded", "", nullptr);

    for (int m = 0; m < 20; ++m)
    {
        juce::ValueTree method ("luaMethod");
        method.setProperty ("luaMethodName", "m" + juce::String (m), nullptr);
        // The number at the end makes each script different, so methods that were swapped or read
        // twice would show in the final comparison.
        method.setProperty ("luaMethodCode", code + juce::String (m), nullptr);
        panel.appendChild (method, nullptr);

        juce::ValueTree modulator ("modulator");
        juce::ValueTree component ("component");
        component.setProperty ("uiComboContent", "a=1\nb=2\n\"c\"=3\r\n__SECTION x<y", nullptr);
        component.setProperty ("componentVisibleName", "x & y", nullptr);
        modulator.appendChild (component, nullptr);
        panel.appendChild (modulator, nullptr);
    }

    const auto xml = panel.createXml()->toString();
    // If the writer left line ends as they are, the rest could pass without decoding a single line
    // feed reference.
    ASSERT_TRUE (xml.contains ("&#10;"));
    EXPECT_TRUE (readsAsTheParser (xml));

    const auto element = TreskXmlLimits::parse (xml);
    ASSERT_NE (element, nullptr);
    // Compares with the tree the text was written from, which does not depend on any reading being
    // right.
    EXPECT_TRUE (juce::ValueTree::fromXml (*element).isEquivalentTo (panel));
}

namespace
{
    /** Small documents made of the pieces the parser treats apart, well
        formed or nearly, from a fixed seed. */
    class XmlPieces
    {
    public:
        // Each draw advances the one generator, so a document depends on the seed and on all the
        // documents made before it. Adding or removing a draw changes everything that follows.
        explicit XmlPieces (unsigned seed) : random (seed) {}

        juce::String document()
        {
            juce::String s;
            if (chance (0.2))
                s << "<?xml version=\"1.0\"?>\n";
            // Declares the entities that reference() can name. Documents without this line still
            // use "&e;", "&m;" and "&x;", which covers undeclared names too.
            if (chance (0.3))
                s << "<!DOCTYPE r [<!ENTITY e \"ee\"> <!ENTITY m \"<b v='1'/><c w=\\\"2\\\"/>\"> <!ENTITY  x \"y\">]>\n";
            element (s, 0, true);

            // A few are broken on purpose: a piece in, or a character out.
            if (chance (0.25))
            {
                // May equal the length, in which case a piece is added at the very end.
                const int at = pick (s.length() + 1);
                // The two chances are separate: a piece may go in, a character may go out, both
                // may happen, or neither. About a quarter of the documents that get here therefore
                // stay whole.
                s = s.substring (0, at) + (chance (0.5) ? any() : juce::String()) + s.substring (at + (chance (0.5) ? 1 : 0));
            }

            return s;
        }

    private:
        // The standard fixes what std::mt19937 yields but not how the distributions use it, so a
        // seed may give other documents with another standard library.
        bool chance (double p) { return std::uniform_real_distribution<double> (0.0, 1.0) (random) < p; }
        // Gives 0 to n - 1; n has to be at least 1, as the distribution needs a range that is not
        // empty.
        int pick (int n) { return std::uniform_int_distribution<int> (0, n - 1) (random); }

        // Takes the array by reference so that its size is deduced; a list can grow without a
        // count to keep in step.
        template <size_t N>
        const char* oneOf (const char* const (&pieces)[N]) { return pieces[pick ((int) N)]; }

        // Several pieces stop short of their ";" on purpose, so that whatever comes next becomes
        // part of them: "&#x4" followed by the text ";" makes a whole reference.
        juce::String reference()
        {
            static const char* const pieces[] =
            {
                "&#10;", "&#x0A;", "&#X41;", "&#9;", "&#13;", "&amp;", "&AMP;", "&lt;", "&gt;", "&quot;", "&apos;",
                "&#;", "&#x;", "&#xZ;", "&#x123456789;", "&#12345678901234;", "&#12a;", "&#0;", "&#x10FFFF;",
                "&#xD800;", "&#xFFFFFFFF;", "&e;", "&m;", "&x;", "&unknown;", "&;", "&", "&#", "&#x", "&#x4", "&#1",
                "&amp;#10;", "&#233;", "&#x1F600;",
            };
            return oneOf (pieces);
        }

        juce::String text()
        {
            // The last letter is two bytes of UTF-8, which is why the piece is wrapped in
            // CharPointer_UTF8 below; the other lists are plain ASCII.
            static const char* const pieces[] = { "abc", "x", " ", "\r\n", "\n", "\t", "=", ">", "/", "\xc3\xa9", ";", ";;" };
            return juce::CharPointer_UTF8 (oneOf (pieces));
        }

        // Supplies the piece put in when a document is broken: half the time a reference,
        // otherwise a bit of markup that can open or close something in the wrong place.
        juce::String any()
        {
            static const char* const pieces[] = { "\"", "'", "<", ">", "/>", "&", ";", "<!--", "-->", "]]>", "<b", "</b>", " v=\"" };
            return chance (0.5) ? reference() : juce::String (oneOf (pieces));
        }

        void value (juce::String& s)
        {
            const char quote = chance (0.7) ? '"' : '\'';
            s << quote;
            // From 0 to 11 pieces, so empty values occur as well.
            const int n = pick (12);
            for (int i = 0; i < n; ++i)
            {
                // Half the pieces are references, 45 in 100 are text and 5 in 100 are the quote
                // not in use, which does not end the value.
                if (chance (0.5))
                    s << reference();
                else if (chance (0.9))
                    s << text();
                else
                    s << (quote == '"' ? "'" : "\"");
            }
            s << quote;
        }

        // Appends one element and, through itself, its children. An element has two children on
        // average, three in ten of them elements, and at least three in ten elements close at
        // once: fewer than one child element each, so documents stay small.
        void element (juce::String& s, int depth, bool root)
        {
            static const char* const names[] = { "r", "b", "c:d", "e-f", "g.h" };
            const juce::String name = root ? "r" : oneOf (names);
            s << "<" << name;

            const int attributes = pick (5);
            for (int i = 0; i < attributes; ++i)
            {
                // Names come from v, w, x and y without a check for repeats. Four attributes all
                // differ in only 24 of 256 draws, so repeated names are common.
                s << (chance (0.2) ? "\n  " : " ") << juce::String::charToString ((juce::juce_wchar) ('v' + pick (4)));
                s << (chance (0.1) ? " = " : "=");
                value (s);
            }

            if (chance (0.1))
                s << " <!-- c -->";

            // The root is at depth 0, so an element at depth 4 always closes here and nesting goes
            // no deeper.
            if (depth > 3 || chance (0.3))
            {
                s << "/>";
                return;
            }

            s << ">";
            const int children = pick (5);
            for (int i = 0; i < children; ++i)
            {
                // Out of ten: three elements, three references, two texts, one CDATA section and
                // one comment. No reference piece contains "]]>" or "-->", so neither of the last
                // two ends early because of it.
                const int kind = pick (10);
                if (kind < 3)
                    element (s, depth + 1, false);
                else if (kind < 6)
                    s << reference();
                else if (kind < 8)
                    s << text();
                else if (kind < 9)
                    s << "<![CDATA[" << reference() << "<x>]]>";
                else
                    s << "<!-- " << reference() << " -->";
            }
            s << "</" << name << ">";
        }

        std::mt19937 random;
    };
}

TEST (TreskXmlReader, ThousandsOfSmallDocumentsReadAsTheFrameworksParserReadsThem)
{
    // Another seed tries other documents without a rebuild.
    XmlPieces pieces ((unsigned) juce::SystemStats::getEnvironmentVariable ("TRESK_XML_SEED", "102").getIntValue());
    int read = 0;

    // Text that is not a number reads as 0. No document is then made, and the check after the loop
    // fails because 0 is not greater than 0, so a mistyped count does not pass unnoticed.
    const int count = juce::SystemStats::getEnvironmentVariable ("TRESK_XML_DOCUMENTS", "3000").getIntValue();
    for (int i = 0; i < count; ++i)
    {
        const auto xml = pieces.document();
        // A failure prints the document itself, which can then be tried alone without its seed.
        SCOPED_TRACE (xml);
        ASSERT_TRUE (readsAsTheParser (xml));
        read += TreskXmlLimits::parse (xml) != nullptr ? 1 : 0;
    }

    // Most are documents, so that the values are read at all.
    EXPECT_GT (read, count / 2) << read;
}

// The allocations have to be seen first: a counter that misses them would report 0 and meet any
// bound.
TEST (TreskXmlReader, ManyReferencesInAValueTakeWorkInProportionToTheirNumber)
{
    // The parser's own appends copy the value at each reference, each copy
    // in an allocation of its own: here 20,000 of them, and 90 seconds and
    // gigabytes for 300,000.
    ASSERT_TRUE (treskAllocationsCounted());

    const auto many = juce::String::repeatedString ("a&#10;", 20000);
    // These hold 20,000, 40,000 and 20,000 references. The bound of 300 thus leaves less than one
    // allocation for every 66 references, while a buffer that doubles as it grows fits easily.
    const juce::String texts[] =
    {
        "<a v=\"" + many + "\"/>",
        "<panel name=\"p\"><modulator name=\"m\"><component uiType=\"uiCombo\" uiComboContent=\""
            + juce::String::repeatedString ("a&#13;&#10;", 20000) + "\"/></modulator></panel>",
        "<a v=\"" + juce::String::repeatedString ("&amp;&quot;", 10000) + "\"/>",
    };

    for (auto& xml : texts)
    {
        // Declared outside the measured function so that the element outlives it and can be
        // checked.
        std::unique_ptr<juce::XmlElement> element;
        const auto allocations = treskAllocationsDuring ([&] { element = TreskXmlLimits::parse (xml); });
        ASSERT_NE (element, nullptr);
        EXPECT_LT (allocations, 300) << xml.substring (0, 40);
    }

    // The bound would also be met by a reading that loses characters, so the value is checked too.
    // The loop has already asserted that this text parses.
    const auto element = TreskXmlLimits::parse (texts[0]);
    EXPECT_TRUE (sameBytes (element->getStringAttribute ("v"), juce::String::repeatedString ("a\n", 20000)));
}

TEST (TreskXmlReader, MarkupNamedByAReferenceAndCutInsideAHexReferenceIsRefusedUnread)
{
    // A reference's name runs to the next ";"; a name that is markup is read
    // as elements, and one that ends inside "&#x41" made the parser step over
    // the end of its copy and read on into memory that is not the text's.
    // Run under the address sanitizer, a read past it would stop the test.
    for (auto* xml : { "<a>&<b v=\"&#x41;</a>", "<a>&<b>&#x41;</a>", "<a>&<b v=\"&#x;</a>", "<a v=\"&#10;\">&<b v=\"&#X12345678;</a>" })
    {
        // All four are what namesMarkupCutInAHexReference looks for, ending in x41, x41, x and
        // X12345678, the last with the most digits it counts.
        EXPECT_EQ (TreskXmlLimits::parse (xml), nullptr) << xml;
        EXPECT_FALSE (valueTreeFromXmlString (xml).isValid()) << xml;
    }

    // Markup named so, and cut elsewhere, still reads as the parser reads it.
    for (auto* xml : { "<a>&<b v=\"&#65\"/>;</a>", "<a>&<b v='1'/>;<c/></a>" })
        EXPECT_TRUE (readsAsTheParser (xml)) << xml;
    // The two children are b, read from the name, and c after it. The ";" only ends the name; as
    // text it would have been a third child.
    EXPECT_EQ (TreskXmlLimits::parse ("<a>&<b v='1'/>;<c/></a>")->getNumChildElements(), 2);
}
