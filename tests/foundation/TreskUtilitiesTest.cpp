#include <gtest/gtest.h>

#include "foundation/TreskIds.h"
#include "foundation/TreskUtilities.h"

TEST (MakeSafeString, ControlCharactersByNameOrBlank)
{
    struct Case { juce::String in, withNames, withoutNames; };
    const juce::String soh = juce::String::charToString (1);
    const juce::String ff = juce::String::charToString (12);
    const juce::String kept = "a\tb\nc" + juce::String::charToString (11) + "d\re";
    const juce::String nul = juce::String::charToString (27) + juce::String::charToString (31);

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

TEST (ValueTreeFromXmlString, ParsesTreesAndRefusesBrokenText)
{
    const auto tree = valueTreeFromXmlString ("<panel name=\"x\"><modulator name=\"m\"/></panel>");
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
    EXPECT_EQ (tree.getProperty ("b").toString(), "AbC");
    EXPECT_FALSE (valueTreeFromXmlString ("<a>&#12").isValid());
}

TEST (ValueTreeFromXmlString, RefusesHostileNestingWithoutCrashing)
{
    const auto deep = juce::String::repeatedString ("<a>", 100000) + juce::String::repeatedString ("</a>", 100000);

    EXPECT_FALSE (valueTreeFromXmlString (deep).isValid());

    // Markup-like text inside comments, CDATA and attributes does not count.
    EXPECT_EQ (TreskXmlLimits::nestingDepth ("<a t=\"<b>\"><!-- <c><c> --><![CDATA[<d>]]><e/></a>"), 2);
}

TEST (RestoreProperties, CopiesByPrefixLastToFirstWithoutSpuriousNotices)
{
    juce::ValueTree source (TreskIds::panel);
    source.setProperty (TreskIds::panelMidiProgram, 5, nullptr);
    source.setProperty (TreskIds::panelUID, "uid", nullptr);
    source.setProperty (TreskIds::panelMidiPauseOut, true, nullptr);
    source.setProperty ("PanelMidiUpper", 1, nullptr);

    struct Counter : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override { changed.add (id.toString()); }
        juce::StringArray changed;
    };

    juce::ValueTree dest (TreskIds::panel);
    dest.setProperty (TreskIds::panelMidiProgram, 5, nullptr);   // equal: no notice
    dest.setProperty (TreskIds::name, "kept", nullptr);
    Counter counter;
    dest.addListener (&counter);

    restoreProperties (source, dest, "panelMidi");

    EXPECT_EQ (dest.getProperty (TreskIds::panelMidiProgram), juce::var (5));
    EXPECT_TRUE ((bool) dest.getProperty (TreskIds::panelMidiPauseOut));
    EXPECT_FALSE (dest.hasProperty (TreskIds::panelUID));
    EXPECT_FALSE (dest.hasProperty ("PanelMidiUpper"));   // case-sensitive
    EXPECT_EQ (dest.getProperty (TreskIds::name).toString(), "kept");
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

    juce::ValueTree invalid;
    restoreProperties (source, invalid, {});
    EXPECT_FALSE (invalid.isValid());
}

TEST (Identifiers, RandomIdsAndUids)
{
    const juce::String alphabet ("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

    for (int i = 0; i < 200; ++i)
    {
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
        ASSERT_TRUE (block.fromBase64Encoding (uid)) << uid;
        EXPECT_TRUE (uid.startsWith (juce::String ((int) block.getSize()) + "."));

        if (block.getSize() == 8)
        {
            ++eightByteUids;
            EXPECT_EQ (uid.length(), 13) << uid;
        }
    }

    EXPECT_GT (eightByteUids, 40);
}
