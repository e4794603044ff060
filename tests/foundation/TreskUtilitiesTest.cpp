/*
 * Checks the helpers that clean control characters out of text, read XML into value trees within
 * limits, copy properties between trees and make random ids. The XML tests go through two doors:
 * valueTreeFromXmlString, which answers broken or refused text with an invalid tree, and
 * TreskXmlLimits::parse, which answers it with a null pointer. For entities, entityRefusal gives
 * the reason as text, empty when there is none, and the tests ask that it and parse agree. Exact
 * limits and notice orders are checked, so a change to either side of a boundary shows here.
 */
#include <gtest/gtest.h>

#include "foundation/TreskIds.h"
#include "foundation/TreskUtilities.h"

TEST (MakeSafeString, ControlCharactersByNameOrBlank)
{
    struct Case { juce::String in, withNames, withoutNames; };
    const juce::String soh = juce::String::charToString (1);
    const juce::String ff = juce::String::charToString (12);
    // Tab, line feed, code 11 and carriage return pass in both modes. Form feed, code 12, lies
    // between them and is replaced, so the kept codes are not one unbroken run.
    const juce::String kept = "a\tb\nc" + juce::String::charToString (11) + "d\re";
    const juce::String nul = juce::String::charToString (27) + juce::String::charToString (31);

    // Without names, each control character becomes exactly one blank, so the length stays the
    // same: ESC and US give two blanks. Code 127 and the two-byte character come back unchanged.
    const Case cases[] =
    {
        { "A" + soh + "B", "A[SOH]B", "A B" },
        { kept, kept, kept },
        { ff, "[FF]", " " },
        { nul, "[ESC][US]", "  " },
        { "", "", "" },
        { juce::CharPointer_UTF8 ("plain \xc3\xa9 text \x7f"), juce::CharPointer_UTF8 ("plain \xc3\xa9 text \x7f"),
          juce::CharPointer_UTF8 ("plain \xc3\xa9 text \x7f") },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (makeSafeString (c.in, true), c.withNames);
        EXPECT_EQ (makeSafeString (c.in, false), c.withoutNames);
    }
}

TEST (MakeSafeString, AFourMegabyteTextComesBackWholeInLinearTime)
{
    // Every 64th character a control one, among text of one to three bytes a
    // character. Built up one character at a time, a text this long takes
    // minutes: ctest's time-out ends such a run.
    const juce::juce_wchar pattern[] = { 'a', 0x00e9, 0x20ac, 'z', '\t', ' ' };
    // Three arrays of code points built side by side: the input and what each mode should make of
    // it.
    juce::Array<juce::juce_wchar> in, withNames, withoutNames;

    // Each pass adds one character to the input, so it ends at 4 << 20 = 4194304 characters. Every
    // 64th is a control one, 65536 in all, and each grows to five characters in withNames.
    for (int i = 0; in.size() < (4 << 20); ++i)
    {
        if (i % 64 == 63)
        {
            in.add (7);
            for (auto c : juce::String ("[BEL]"))
                withNames.add (c);
            withoutNames.add (' ');
        }
        else
        {
            const auto c = pattern[i % 6];
            in.add (c);
            withNames.add (c);
            withoutNames.add (c);
        }
    }

    auto text = [] (const juce::Array<juce::juce_wchar>& chars)
    {
        juce::Array<juce::juce_wchar> ended (chars);
        // The UTF-32 pointer carries no length, so the string is read up to a zero. It is added to
        // a copy, which leaves the caller's array as it was.
        ended.add (0);
        return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::CharPointer_UTF32::CharType*> (ended.begin())));
    };

    const auto source = text (in);
    // More bytes than characters shows that the two- and three-byte characters arrived, and that
    // the text was not cut short.
    ASSERT_GT (source.getNumBytesAsUTF8(), (size_t) 4 << 20);
    // Comparing inside EXPECT_TRUE keeps a failure from printing two texts of over four million
    // characters each.
    EXPECT_TRUE (makeSafeString (source, true) == text (withNames));
    EXPECT_TRUE (makeSafeString (source, false) == text (withoutNames));

    // A text without control characters comes back as it is.
    const auto plain = text (withoutNames);
    EXPECT_TRUE (makeSafeString (plain, true) == plain);
}

TEST (ValueTreeFromXmlString, ParsesTreesAndRefusesBrokenText)
{
    const auto tree = valueTreeFromXmlString ("<panel name=\"x\"><modulator name=\"m\"/></panel>");
    // Stops the test here if nothing was read, before the type and the child are looked at.
    ASSERT_TRUE (tree.isValid());
    EXPECT_EQ (tree.getType(), TreskIds::panel);
    EXPECT_EQ (tree.getChild (0).getProperty (TreskIds::name).toString(), "m");

    for (auto* broken : { "", "<a>", "not xml", "<a x=\"1></a>" })
        EXPECT_FALSE (valueTreeFromXmlString (broken).isValid()) << broken;
}

TEST (ValueTreeFromXmlString, TextCutInsideAHexReferenceIsRefusedBeforeTheParserReadsPastIt)
{
    // Run under the address sanitizer, an accepted sample would stop the test.
    for (auto* cut : { "<a b=\"&#x2", "<a>&#X", "<a>&#x", "<a>a?>\r\n b=\"&;&#x2", "<a b=\"&#x1234abcd" })
        EXPECT_FALSE (valueTreeFromXmlString (cut).isValid()) << cut;

    // Whole references still read, also beside a cut-off decimal one.
    const auto tree = valueTreeFromXmlString ("<a b=\"&#x41;&#X62;&#67;\"/>");
    ASSERT_TRUE (tree.isValid());
    // 0x41 is A, 0x62 is b and decimal 67 is C; the x may be written in either case.
    EXPECT_EQ (tree.getProperty ("b").toString(), "AbC");
    EXPECT_FALSE (valueTreeFromXmlString ("<a>&#12").isValid());
}

// Depth counts the root as 1: in the last sample only a and the e inside it are elements, which
// gives 2. The first sample is well formed, so its depth alone is the ground for refusing it.
TEST (ValueTreeFromXmlString, RefusesHostileNestingWithoutCrashing)
{
    // A parser that calls itself for each level would need 100000 nested calls here, so the
    // refusal has to come before such a parse.
    const auto deep = juce::String::repeatedString ("<a>", 100000) + juce::String::repeatedString ("</a>", 100000);

    EXPECT_FALSE (valueTreeFromXmlString (deep).isValid());

    // Markup-like text inside comments, CDATA and attributes does not count.
    EXPECT_EQ (TreskXmlLimits::nestingDepth ("<a t=\"<b>\"><!-- <c><c> --><![CDATA[<d>]]><e/></a>"), 2);
}

namespace
{
    /** A document whose type declares the entity e with the text and whose
        root holds `references` references to it. */
    juce::String entityDocument (const juce::String& text, int references, const juce::String& more = {})
    {
        // With the text x and two references this gives <!DOCTYPE a [<!ENTITY e "x">]>, a line
        // break and <a>&e;&e;</a>. The text goes between double quotes as it is, so it must not
        // hold one itself; `more` lands inside the declaration, after the entity.
        return "<!DOCTYPE a [<!ENTITY e \"" + text + "\">" + more + "]>\n<a>"
                + juce::String::repeatedString ("&e;", references) + "</a>";
    }
}

TEST (TreskXmlLimits, EntitiesThatWouldExpandPastTheLimitAreRefusedUnread)
{
    // A megabyte used 2,000 times: the parser would build two billion characters.
    const auto bomb = entityDocument (juce::String::repeatedString ("x", 1 << 20), 2000);

    // Behind a declaration and a comment, and in an attribute, the same.
    const auto declared = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- a -->\r\n"
                          + bomb.replace ("<a>", "<a b=\"").replace ("</a>", "\"/>");

    // 2000 uses of 1048576 bytes make 2097152000, far beyond the 67108864 allowed, while the
    // document itself is only a little over a megabyte. The second sample has its references moved
    // into an attribute, so both places must be counted.
    for (auto& xml : { bomb, declared })
    {
        EXPECT_EQ (TreskXmlLimits::entityRefusal (xml), "its entities would expand to more than 67108864 bytes");
        EXPECT_EQ (TreskXmlLimits::parse (xml), nullptr);
        EXPECT_FALSE (valueTreeFromXmlString (xml).isValid());
    }

    // The limit is the one given: what stays within it is read.
    const auto small = entityDocument ("0123456789", 10);
    // The limit covers the document's own bytes plus what its references expand to: ten uses of
    // ten characters add 100. So size + 100 is just enough and size + 99 is one too few.
    const auto size = (size_t) small.getNumBytesAsUTF8();
    auto read = TreskXmlLimits::parse (small, TreskXmlLimits::maxDepth, size + 100);
    ASSERT_NE (read, nullptr);
    EXPECT_EQ (read->getAllSubText(), juce::String::repeatedString ("0123456789", 10));
    EXPECT_EQ (TreskXmlLimits::parse (small, TreskXmlLimits::maxDepth, size + 99), nullptr);
    EXPECT_EQ (TreskXmlLimits::entityRefusal (small, TreskXmlLimits::maxDepth, size + 99),
               "its entities would expand to more than " + juce::String (size + 99) + " bytes");
}

TEST (TreskXmlLimits, EntitiesThatTheParserCannotExpandSafelyAreRefused)
{
    // Each would recurse without end, grow the declaration, or take billions
    // of steps in the framework's parser.
    const auto words = juce::String::repeatedString ("w ", 20000);
    struct Case { const char* what; juce::String xml; const char* refusal; };
    // The "lookups" sample expands to only 20000 characters, so the size limit would let it
    // through; but 20000 references against 20000 extra words in the declaration already make 400
    // million pairs. The "elements" sample has a single reference, so the nesting inside an
    // entity's text has to be counted too, not just that of the document.
    const Case cases[] =
    {
        { "itself",     "<!DOCTYPE a [<!ENTITY e \"x&e;\">]><a>&e;</a>",                 "an entity it uses refers to other entities" },
        { "another",    "<!DOCTYPE a [<!ENTITY f \"y\"> <!ENTITY e \"&f;&f;\">]><a>&e;</a>", "an entity it uses refers to other entities" },
        { "parameters", "<!DOCTYPE a [<!ENTITY % p \"<!ENTITY e 'x'>\"> %p;]><a>&e;</a>",   "its document type uses parameter entities" },
        { "lookups",    entityDocument ("x", 20000, words),                                 "its entity references would take more than 67108864 lookups" },
        { "elements",   entityDocument (juce::String::repeatedString ("<b>", 300), 1),      "an entity it uses nests elements too deeply" },
        { "in a value", "<!DOCTYPE a [<!ENTITY e \"x&e;\">]><a b=\"&e;\"/>",                 "an entity it uses refers to other entities" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (TreskXmlLimits::entityRefusal (c.xml), c.refusal);
        EXPECT_EQ (TreskXmlLimits::parse (c.xml), nullptr);
    }
}

TEST (TreskXmlLimits, EntitiesOfEveryDayDocumentsStillRead)
{
    // The five predefined entities and character references, as panel files
    // hold them, and entities that drawing programs declare for names.
    const juce::String svg = "<?xml version=\"1.0\"?>\n<!-- drawn -->\n"
                             "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\" [\n"
                             "\t<!ENTITY ns_svg \"http://www.w3.org/2000/svg\">\n\t<!ENTITY ns_xlink \"http://www.w3.org/1999/xlink\">\n]>\n"
                             "<svg xmlns=\"&ns_svg;\" xmlns:xlink=\"&ns_xlink;\"><title>a &amp; b</title></svg>";
    struct Case { const char* what; juce::String xml; const char* attribute; const char* value; juce::String text; };
    // &AMP; is matched whatever its case, and &#13; becomes a carriage return. A reference without
    // a declaration in the document is no ground for refusal: its bare name stays as text,
    // "unknown" or "e". A megabyte entity that nothing refers to expands to nothing, so it is read
    // as well.
    const Case cases[] =
    {
        { "predefined", "<a v=\"&lt;&gt;&amp;&quot;&apos;&#13;&#x41;\">&AMP;&lt;</a>", "v", "<>&\"'\rA", "&<" },
        { "declared",   svg, "xmlns", "http://www.w3.org/2000/svg", "a & b" },
        { "undeclared", "<a>&unknown;</a>", nullptr, nullptr, "unknown" },
        { "outside",    "<!DOCTYPE a SYSTEM \"a.dtd\"><a>&e;</a>", nullptr, nullptr, "e" },
        { "unused",     entityDocument (juce::String::repeatedString ("x", 1 << 20), 0) + "<!-- &amp; -->", nullptr, nullptr, "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (TreskXmlLimits::entityRefusal (c.xml), "");
        const auto element = TreskXmlLimits::parse (c.xml);
        // Stops this test before the null element would be used below.
        ASSERT_NE (element, nullptr);
        // Rows with a null attribute check only the text.
        if (c.attribute != nullptr)
            EXPECT_EQ (element->getStringAttribute (c.attribute), c.value);
        EXPECT_EQ (element->getAllSubText(), c.text);
    }
}

TEST (TreskXmlLimits, TextCutInsideTheRootsStartTagIsNoElement)
{
    // The start tag cut in the last sample is that of a child; the whole text is refused then too,
    // rather than giving a root without it.
    for (auto* cut : { "<a", "<a b=\"1\"", "<?xml version=\"1.0\"?>\n<a b", "<a><b" })
        EXPECT_EQ (TreskXmlLimits::parse (cut), nullptr) << cut;

    // What follows a whole root is not read, as the framework reads it.
    for (auto* whole : { "<a/>\r\n", "<a/><!-- end -->", "<a b=\"1\"/>tail" })
        EXPECT_NE (TreskXmlLimits::parse (whole), nullptr) << whole;
}

TEST (RestoreProperties, CopiesByPrefixLastToFirstWithoutSpuriousNotices)
{
    juce::ValueTree source (TreskIds::panel);
    // The order of these calls matters: a tree keeps its properties in the order they were added,
    // and the last check expects exactly the reverse.
    source.setProperty (TreskIds::panelMidiProgram, 5, nullptr);
    source.setProperty (TreskIds::panelUID, "uid", nullptr);
    source.setProperty (TreskIds::panelMidiPauseOut, true, nullptr);
    source.setProperty ("PanelMidiUpper", 1, nullptr);

    struct Counter : juce::ValueTree::Listener
    {
        // Notes the names in the order the notices come, so one listener shows both which
        // properties changed and when.
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override { changed.add (id.toString()); }
        juce::StringArray changed;
    };

    juce::ValueTree dest (TreskIds::panel);
    dest.setProperty (TreskIds::panelMidiProgram, 5, nullptr);   // equal: no notice
    dest.setProperty (TreskIds::name, "kept", nullptr);
    Counter counter;
    // Added only after the destination is filled, so the set-up leaves no entries.
    dest.addListener (&counter);

    restoreProperties (source, dest, "panelMidi");

    EXPECT_EQ (dest.getProperty (TreskIds::panelMidiProgram), juce::var (5));
    EXPECT_TRUE ((bool) dest.getProperty (TreskIds::panelMidiPauseOut));
    EXPECT_FALSE (dest.hasProperty (TreskIds::panelUID));
    EXPECT_FALSE (dest.hasProperty ("PanelMidiUpper"));   // case-sensitive
    EXPECT_EQ (dest.getProperty (TreskIds::name).toString(), "kept");
    // Two names match the prefix, but panelMidiProgram was 5 already, so only one notice is left.
    EXPECT_EQ (counter.changed, juce::StringArray ({ "panelMidiPauseOut" }));

    // Everything with the empty prefix, visited from the last property to the first.
    juce::ValueTree all ("x");
    Counter order;
    all.addListener (&order);
    restoreProperties (source, all, {});
    EXPECT_EQ (order.changed, juce::StringArray ({ "PanelMidiUpper", "panelMidiPauseOut", "panelUID", "panelMidiProgram" }));

    // An equal tree gets no notice; an invalid destination stays invalid.
    order.changed.clear();
    restoreProperties (source, all, {});
    EXPECT_TRUE (order.changed.isEmpty());

    // A default-made tree has no node to hold properties; the call must cope with that and must
    // not create one.
    juce::ValueTree invalid;
    restoreProperties (source, invalid, {});
    EXPECT_FALSE (invalid.isValid());
}

TEST (Identifiers, RandomIdsAndUids)
{
    const juce::String alphabet ("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

    for (int i = 0; i < 200; ++i)
    {
        // The length is asserted first, as containsOnly alone would also accept a shorter id.
        const auto id = generateRandomId();
        ASSERT_EQ (id.length(), 4);
        EXPECT_TRUE (id.containsOnly (alphabet)) << id;
    }

    // 8 bytes: "8." and eleven digits of the framework's base-64 form.
    int eightByteUids = 0;
    for (int i = 0; i < 50; ++i)
    {
        const auto uid = generateUid ("ignored");
        juce::MemoryBlock block;
        // Decoding checks the whole form of the uid and gives the byte count that the number
        // before the dot must match.
        ASSERT_TRUE (block.fromBase64Encoding (uid)) << uid;
        EXPECT_TRUE (uid.startsWith (juce::String ((int) block.getSize()) + "."));

        if (block.getSize() == 8)
        {
            ++eightByteUids;
            // 64 bits at six bits a digit need eleven digits; with "8." in front that makes 13
            // characters.
            EXPECT_EQ (uid.length(), 13) << uid;
        }
    }

    // Up to nine of the 50 uids may have another size than 8 bytes; their form is still checked in
    // the loop.
    EXPECT_GT (eightByteUids, 40);
}
