/*
 * Checks the description store from its XML texts to the lists a row receives. A store is built
 * either from the compiled-in texts or from small texts given to the constructor, and then asked
 * for a description, its choice names and values, or a finished row. Choices come from an entry's
 * defaults attribute, directly or through a named constant marked with @. Input that cannot be
 * resolved is expected to give empty lists, invalid trees or a plain fallback row, not a failure.
 */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "foundation/TreskIds.h"
#include "properties/TreskIdDescriptions.h"
#include "properties/TreskPropertyComponent.h"
#include "properties/TreskTreeNameComparator.h"

// The store of property descriptions: its trees, choice lists, type texts
// and what its row factory hands a row.

namespace
{
    /** A store of one description with these defaults, and the constants. */
    std::unique_ptr<TreskIdDescriptions> storeWithDefaults (const juce::String& defaultsXml)
    {
        // The argument is pasted in as a whole attribute, so an empty one leaves defaults out
        // altogether, which is a different case from an attribute with an empty value. The
        // constant mixes pairs with the bare item Bank on purpose of the split: Bank has to become
        // its own value between 2 and 3.
        return std::make_unique<TreskIdDescriptions> (
            "<treskIds><id name=\"p\" text=\"P\" type=\"VarText\" " + defaultsXml + "/>"
            "<constants><const name=\"dynamicContent\" value=\"None=0,Modulator List=1,Filesystem=2,Bank,Program=3\"/>"
            "</constants></treskIds>",
            "<vendors/>");
    }

    // Keeps the order of the tree and does no sorting, so the order seen by a test is the one the
    // store made.
    juce::StringArray vendorNames (const TreskIdDescriptions& store)
    {
        juce::StringArray names;
        for (const auto& v : store.getVendorTree())
            names.add (v.getProperty (TreskIds::name).toString());
        return names;
    }
}

TEST (TreskIdDescriptions, CompiledInTreesAreReadWithTheirTypesAndTheVendorsSorted)
{
    TreskIdDescriptions store;

    EXPECT_EQ (store.getIdTree().getType(), TreskIdDescriptions::treskIds);
    // The numbers of entries, constants and vendors are those of the compiled-in texts; adding or
    // removing an entry there means changing them here.
    EXPECT_EQ (store.getIdTree().getNumChildren(), 800);
    ASSERT_TRUE (store.getConstants().isValid());
    EXPECT_EQ (store.getConstants().getType(), TreskIdDescriptions::constantsTag);
    EXPECT_EQ (store.getConstants().getNumChildren(), 17);

    ASSERT_EQ (store.getVendorTree().getType(), TreskIdDescriptions::vendors);
    const auto names = vendorNames (store);
    ASSERT_EQ (names.size(), 304);
    // Comparing neighbours is enough to prove the whole list sorted, and equal names are allowed
    // to follow each other.
    for (int i = 1; i < names.size(); ++i)
        EXPECT_LE (names[i - 1].compare (names[i]), 0) << names[i - 1] << " / " << names[i];

    // Comparison is by character code, where capitals come before small letters, so the names
    // starting with e, g and i stand after all those starting with a capital.
    EXPECT_EQ (names[301], "e-Tek Labs (Forte Tech)");
    EXPECT_EQ (names[302], "genoQs Machines GmbH");
    EXPECT_EQ (names[303], "iConnectivity");

    // Looking up the name described twice finds its first entry.
    EXPECT_EQ (store.getDescription (TreskIds::treskLogToFile).getProperty (TreskIdDescriptions::text).toString(),
               "Log everything to file");
    // A name without an entry gives an invalid tree, which callers can test for, and not a null
    // pointer or an error.
    EXPECT_FALSE (store.getDescription (juce::Identifier ("noSuchProperty")).isValid());
}

TEST (TreskIdDescriptions, ConstantsAreFoundByTypeNotByPlace)
{
    // The constants stand before the entry that uses them, so code that took the last child for
    // them would fail. The value x=1 of the constant c splits into the name x and the value 1.
    TreskIdDescriptions store ("<treskIds><constants><const name=\"c\" value=\"x=1\"/></constants>"
                               "<id name=\"p\" text=\"P\" type=\"VarNumeric\" defaults=\"@c\"/></treskIds>",
                               "<vendors/>");

    ASSERT_TRUE (store.getConstants().isValid());
    EXPECT_EQ (store.getDefaultValues (store.getDescription (juce::Identifier ("p"))), juce::StringArray ("1"));

    TreskIdDescriptions none ("<treskIds><id name=\"p\" text=\"P\" type=\"VarNumeric\" defaults=\"@c\"/></treskIds>",
                              "<vendors/>");
    EXPECT_FALSE (none.getConstants().isValid());
    // With no constants at all, the reference @c leads nowhere and the list is empty; the text @c
    // must not turn up as a choice.
    EXPECT_TRUE (none.getDefaultNames (none.getDescription (juce::Identifier ("p"))).isEmpty());
}

TEST (TreskIdDescriptions, TextsThatDoNotParseLeaveAnEmptyTreeAndNoVendors)
{
    TreskIdDescriptions store ("<treskIds><id name=", "not xml at all");

    // The first text breaks off inside a tag, and the store falls back to an empty tree of another
    // type than the one a parsed text gives. The vendor tree has no such fallback and stays
    // invalid.
    EXPECT_EQ (store.getIdTree().getType(), TreskIds::tresk);
    EXPECT_EQ (store.getIdTree().getNumChildren(), 0);
    EXPECT_FALSE (store.getConstants().isValid());
    EXPECT_FALSE (store.getVendorTree().isValid());

    // Every row is then an unknown row, labelled with its identifier.
    juce::ValueTree tree ("t");
    tree.setProperty (TreskIds::modulatorMute, true, nullptr);
    // Only the first of the three properties is set in the tree, so a row must also be made for a
    // property that has no value.
    for (auto* id : { &TreskIds::modulatorMute, &TreskIds::uiSliderMin, &TreskIds::time })
    {
        auto row = store.createPropertyComponent (*id, tree, nullptr);
        ASSERT_NE (row, nullptr);
        EXPECT_EQ (row->getType(), TreskPropertyType::UnknownProperty);
        EXPECT_EQ (row->getLabelText(), id->toString());
        EXPECT_EQ (row->getPreferredHeight(), 25);
    }
}

TEST (TreskIdDescriptions, AnEntryTypedUnknownKeepsItsLabelAndTheDefaultHeight)
{
    TreskIdDescriptions store ("<treskIds><id name=\"p\" text=\"Some label\" type=\"UnknownProperty\"/>"
                               "<id name=\"q\" text=\"Other\" type=\"Readonly \"/></treskIds>",
                               "<vendors/>");
    juce::ValueTree tree ("t");

    auto unknown = store.createPropertyComponent (juce::Identifier ("p"), tree, nullptr);
    EXPECT_EQ (unknown->getType(), TreskPropertyType::UnknownProperty);
    EXPECT_EQ (unknown->getLabelText(), "Some label");
    EXPECT_EQ (unknown->getPreferredHeight(), 25);

    // The type text here ends in a space and has a small o, so it does not match ReadOnly and
    // falls back to a text row, with the height 36 instead of 25.
    auto text = store.createPropertyComponent (juce::Identifier ("q"), tree, nullptr);
    EXPECT_EQ (text->getType(), TreskPropertyType::Text);
    EXPECT_EQ (text->getPreferredHeight(), 36);
}

TEST (TreskIdDescriptions, ChoiceListsSplitIntoNamesAndValues)
{
    struct Case
    {
        const char* name;
        const char* defaultsXml;   // the attribute as written, or nothing
        juce::StringArray names, values;
    };

    // An item is split only when it has exactly one equals sign; otherwise the whole item is both
    // name and value, as with a=b=c. Empty items count, also after a last comma, so names and
    // values stay in step. Quotes protect a comma but remain part of the item.
    const Case cases[] =
    {
        { "pairs", "defaults=\"Modulator=0,Component=1,MIDI Message=2\"",
          { "Modulator", "Component", "MIDI Message" }, { "0", "1", "2" } },
        { "plain names", "defaults=\"none,top,bottom,left,right\"",
          { "none", "top", "bottom", "left", "right" }, { "none", "top", "bottom", "left", "right" } },
        { "constant", "defaults=\"@dynamicContent\"",
          { "None", "Modulator List", "Filesystem", "Bank", "Program" }, { "0", "1", "2", "Bank", "3" } },
        { "two equals signs", "defaults=\"a=b=c\"", { "a=b=c" }, { "a=b=c" } },
        { "empty items", "defaults=\"a,,b,\"", { "a", "", "b", "" }, { "a", "", "b", "" } },
        { "quoted comma", "defaults=\"'x,y',z\"", { "'x,y'", "z" }, { "'x,y'", "z" } },
        { "missing constant", "defaults=\"@nosuch\"", {}, {} },
        { "absent", "", {}, {} },
        { "empty", "defaults=\"\"", {}, {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto store = storeWithDefaults (c.defaultsXml);
        const auto description = store->getDescription (juce::Identifier ("p"));
        // An invalid description also gives empty lists, so without this check the cases that
        // expect nothing could pass because the entry was not found.
        ASSERT_TRUE (description.isValid());

        EXPECT_EQ (store->getDefaultNames (description), c.names);
        EXPECT_EQ (store->getDefaultValues (description), c.values);
    }

    // An invalid description has no choices either.
    auto store = storeWithDefaults ({});
    EXPECT_TRUE (store->getDefaultNames ({}).isEmpty());
    EXPECT_TRUE (store->getDefaultValues ({}).isEmpty());
}

TEST (TreskIdDescriptions, TypeTextsMapToTheirNumbersAndEverythingElseToText)
{
    // The order of the texts is the order of the enum: the index is compared with the type's
    // number, from Numeric at 0 to ModulatorList at 19. A type moved or inserted in the enum must
    // be moved or inserted here as well.
    const char* const texts[] =
    {
        "Numeric", "Text", "MultiLine", "MultiLineSmall", "Bool", "VarNumeric", "VarText", "Colour", "Font",
        "MultiMidi", "SysEx", "LuaMethod", "ActionButton", "ActionButtonText", "Expression", "UnknownProperty",
        "ReadOnly", "FileProperty", "Timestamp", "ModulatorList"
    };

    for (int i = 0; i < 20; ++i)
        EXPECT_EQ ((int) TreskIdDescriptions::propertyTypeFromString (texts[i]), i) << texts[i];

    // Matching is exact in case and spaces, so bool and a Numeric with a space in front are
    // treated like any unknown word.
    for (auto* other : { "Readonly", "Readonly ", "", "bool", "numeric", " Numeric" })
        EXPECT_EQ (TreskIdDescriptions::propertyTypeFromString (other), TreskPropertyType::Text) << "'" << other << "'";
}

TEST (TreskIdDescriptions, NameComparisonGoesByCharacterCode)
{
    // A null name leaves the property out, to show how an entry without a name is sorted.
    auto named = [] (const char* name)
    {
        juce::ValueTree t ("vendor");
        if (name != nullptr)
            t.setProperty (TreskIds::name, name, nullptr);
        return t;
    };

    // Z has the code 90 and e has 101, so Zoom comes first, although a dictionary would put it
    // last.
    EXPECT_LT (TreskTreeNameComparator::compareElements (named ("Zoom"), named ("e-Tek")), 0);
    EXPECT_GT (TreskTreeNameComparator::compareElements (named ("b"), named ("a")), 0);
    EXPECT_EQ (TreskTreeNameComparator::compareElements (named ("Korg"), named ("Korg")), 0);
    // A missing name reads as an empty text, which is less than any other text.
    EXPECT_LT (TreskTreeNameComparator::compareElements (named (nullptr), named ("0")), 0);
}

TEST (TreskIdDescriptions, RowsGetTheDescriptionsListsWhereTheCallerGivesNoneAndTextValues)
{

    struct Seen { juce::StringArray names; juce::Array<juce::var> values; };
    // Passes the caller's lists as pointers, where null means that none was given, and collects
    // the two lists the store fills in.
    auto seenBy = [] (TreskIdDescriptions& store, const juce::StringArray* names, const juce::Array<juce::var>* values)
    {
        Seen seen;
        store.getChoiceLists (store.getDescription (TreskIds::modulatorLinkedToComponent), names, values,
                              seen.names, seen.values);
        return seen;
    };

    TreskIdDescriptions store;

    const auto defaults = seenBy (store, nullptr, nullptr);
    EXPECT_EQ (defaults.names, juce::StringArray ({ "Modulator", "Component", "MIDI Message" }));
    ASSERT_EQ (defaults.values.size(), 3);
    // The type is checked as well as the content, because a number 0 would also give the text 0
    // when converted.
    EXPECT_TRUE (defaults.values[0].isString());
    EXPECT_EQ (defaults.values[0].toString(), "0");

    // Names without values get the description's values, each as text.
    const juce::StringArray ownNames ({ "A", "B", "C" });
    const auto namesOnly = seenBy (store, &ownNames, nullptr);
    EXPECT_EQ (namesOnly.names, ownNames);
    EXPECT_EQ (namesOnly.values, juce::Array<juce::var> ({ "0", "1", "2" }));

    const juce::Array<juce::var> ownValues ({ 7, 8 });
    const juce::StringArray empty;
    // An empty list of names counts as none given, even though the pointer is not null, so the
    // description's names are used. The values stay the caller's two, turned from numbers into
    // text, and are not padded to match the three names.
    const auto valuesOnly = seenBy (store, &empty, &ownValues);
    EXPECT_EQ (valuesOnly.names, defaults.names);
    ASSERT_EQ (valuesOnly.values.size(), 2);
    EXPECT_TRUE (valuesOnly.values[1].isString());
    EXPECT_EQ (valuesOnly.values[1].toString(), "8");
}
