/*
 * Checks how text becomes a list of pairs, each a label and a number, and how the map is then
 * searched, stepped through, edited, copied, shown in a combo box and dumped. Two kinds of value
 * run through the tests: a pair's position in the list and the number mapped to it. For
 * "Off=0\nOn=127" the label On has position 1 and number 127. The numbers are also kept in a
 * sorted list of their own, which can hold more than the pairs do.
 */
#include <gtest/gtest.h>

#include "TreskTestHarness.h"
#include "panel/TreskValueMap.h"

namespace
{
    std::vector<std::pair<int, juce::String>> pairsOf (const TreskValueMap& map)
    {
        std::vector<std::pair<int, juce::String>> result;
        for (auto& v : map.getMap())
            result.push_back ({ v.numericValue, v.textRepresentation });
        return result;
    }
}

TEST (TreskValueMapTest, ParsesLinesIntoPairsInTextOrder)
{
    struct Case
    {
        const char* text;
        std::vector<std::pair<int, juce::String>> pairs;
        std::vector<int> numbers;
    };

    // A label without a number takes its line's index, counted from 0; blank and section lines
    // count too, so Square gets 2 in both the second and the third case. A quoted or escaped
    // equals sign doesn't split the line, a missing or hexadecimal number reads as 0, and equal
    // numbers stay as separate entries.
    const Case cases[] = {
        { "Off=0\nOn=127", { { 0, "Off" }, { 127, "On" } }, { 0, 127 } },
        { "Saw\n\nSquare", { { 0, "Saw" }, { 2, "Square" } }, { 0, 2 } },
        { "__SECTION Oscillators\nSaw\nSquare", { { 1, "Saw" }, { 2, "Square" } }, { 1, 2 } },
        { "\"a=b\"=5", { { 5, "a=b" } }, { 5 } },
        { "a\\=b=5", { { 5, "a\\=b" } }, { 5 } },
        { "'It\\'s'=3", { { 3, "It's" } }, { 3 } },
        { "A=0x10\nB=\nC=-5", { { 0, "A" }, { 0, "B" }, { -5, "C" } }, { -5, 0, 0 } },
        { "C=2\nA=1\nB=1", { { 2, "C" }, { 1, "A" }, { 1, "B" } }, { 1, 1, 2 } },
        { "  \t\n  ", {}, {} },
        { " Lo = 7 \r\n\tHi=9", { { 7, "Lo" }, { 9, "Hi" } }, { 7, 9 } },
    };

    for (auto& c : cases)
    {
        TreskValueMap map;
        map.parseString (c.text);
        EXPECT_EQ (pairsOf (map), c.pairs) << c.text;
        EXPECT_EQ (std::vector<int> (map.getNumericValues().begin(), map.getNumericValues().end()), c.numbers) << c.text;
    }
}

TEST (TreskValueMapTest, RangesMarkersAndLookups)
{
    TreskValueMap map;
    map.parseString ("Off=0\nOn=127");
    EXPECT_EQ (map.getMappedMin(), 0);
    EXPECT_EQ (map.getMappedMax(), 127);
    EXPECT_EQ (map.getNonMappedMax(), 1);
    EXPECT_EQ (map.getIndexForValue (127), 1);
    EXPECT_EQ (map.getIndexForValue (64), -1);
    // Here 5 is a position past the end, which gives 0, the same as Off's number; an unknown label
    // gives -1 instead.
    EXPECT_EQ (map.getMappedValue (5), 0);
    EXPECT_EQ (map.getMappedValue (juce::String ("On")), 127);
    EXPECT_EQ (map.getMappedValue (juce::String ("on")), -1);
    EXPECT_EQ (map.getNonMappedValue ("On"), 1);
    EXPECT_TRUE (map.mappedValueExists (127));
    EXPECT_FALSE (map.mappedValueExists (1));

    map.parseString ("__SECTION Oscillators\nSaw\n__SEPARATOR\nSquare\n__OTHER");
    ASSERT_EQ (map.getMarkers().size(), 2u);
    EXPECT_EQ (map.getMarkers().at (0), "Oscillators");
    EXPECT_EQ (map.getMarkers().at (2), "");

    TreskValueMap empty;
    EXPECT_EQ (empty.getMappedMin(), 0);
    EXPECT_EQ (empty.getMappedMax(), 0);
    EXPECT_EQ (empty.getNonMappedMax(), -1);
}

TEST (TreskValueMapTest, CurrentPositionWrapsAndMayLeaveTheList)
{
    TreskValueMap map;
    map.parseString ("A=1\nB=2\nC=3");
    map.setCurrentNonMappedValue (2);
    map.increment();
    EXPECT_EQ (map.getCurrentNonMappedValue(), 0);
    map.decrement();
    EXPECT_EQ (map.getCurrentNonMappedValue(), 2);
    EXPECT_EQ (map.getCurrentText(), "C");
    EXPECT_EQ (map.getCurrentMappedValue(), 3);

    // A number no pair has moves the position to -1, where the text is empty and the number 0.
    map.setCurrentMappedValue (99);
    EXPECT_EQ (map.getCurrentNonMappedValue(), -1);
    EXPECT_EQ (map.getCurrentText(), "");
    EXPECT_EQ (map.getCurrentMappedValue(), 0);

    TreskValueMap empty;
    empty.decrement();
    EXPECT_EQ (empty.getCurrentNonMappedValue(), -1);
    empty.increment();
    EXPECT_EQ (empty.getCurrentNonMappedValue(), 0);
}

TEST (TreskValueMapTest, SetPairCopyAndClear)
{
    TreskValueMap map;
    map.parseString ("A=10\nB=20");
    // Position 5 lies past the two pairs, so the pair is appended at 2.
    map.setPair (5, 15, "C");
    EXPECT_EQ (map.getTextForIndex (2), "C");
    map.setPair (0, 30, "Z");     // the old number stays among the numbers
    map.setPair (-1, 1, "none");  // no pair changes
    EXPECT_EQ (pairsOf (map), (std::vector<std::pair<int, juce::String>> { { 30, "Z" }, { 20, "B" }, { 15, "C" } }));
    EXPECT_EQ (std::vector<int> (map.getNumericValues().begin(), map.getNumericValues().end()),
               (std::vector<int> { 1, 10, 15, 20, 30 }));

    // Existence is asked of the pairs: a replaced number and a number that no
    // pair took are gone, although both stay among the numbers.
    struct Exists { int number; bool exists; };
    for (auto e : { Exists { 10, false }, Exists { 1, false }, Exists { 30, true }, Exists { 15, true }, Exists { 20, true } })
        EXPECT_EQ (map.mappedValueExists (e.number), e.exists) << e.number;

    map.setCurrentNonMappedValue (1);
    TreskValueMap copy;
    copy.copyFrom (map);
    // Copying a map onto itself must not empty it.
    copy.copyFrom (copy);
    EXPECT_EQ (pairsOf (copy), pairsOf (map));
    EXPECT_EQ (copy.getCurrentNonMappedValue(), 1);

    // parseString keeps the position
    copy.parseString ("X=1");
    EXPECT_EQ (copy.getCurrentNonMappedValue(), 1);

    // Unlike parseString, clear also takes the position back, here from 1 to 0.
    copy.clear();
    EXPECT_TRUE (copy.getMap().isEmpty());
    EXPECT_TRUE (copy.getNumericValues().isEmpty());
    EXPECT_EQ (copy.getCurrentNonMappedValue(), 0);
}

TEST (TreskValueMapTest, FillsComboWithPositionIds)
{
    TreskValueMap map;
    map.parseString ("A=10\nB=20\n\nC=5");   // the blank line only uses up a number

    juce::ComboBox box;
    box.addItem ("old", 7);
    // The old item goes, and the ids are position plus 1, as a ComboBox doesn't allow id 0.
    map.fillCombo (box, true);

    ASSERT_EQ (box.getNumItems(), 3);
    EXPECT_EQ (box.getItemText (0), "A");
    EXPECT_EQ (box.getItemId (0), 1);
    EXPECT_EQ (box.getItemId (1), 2);
    EXPECT_EQ (box.getItemId (2), 3);

    TreskValueMap sections;
    // Saw, the empty label and Square sit at positions 0, 1 and 2, so Square gets id 3.
    sections.parseString ("__SECTION Waves\nSaw\n=4\nSquare");
    juce::ComboBox second;
    sections.fillCombo (second, false);
    EXPECT_EQ (second.getNumItems(), 2);   // the pair without text adds no item, its id is not reused
    EXPECT_EQ (second.getItemId (1), 3);
}

TEST (TreskValueMapTest, DumpsForTheLog)
{
    TreskValueMap map;
    map.parseString ("Off=0\nOn=127");
    EXPECT_EQ (map.toString(),
               "MAP:  mappedMax=127, mappedMin=0, values:\n{0}: ( \"Off\" [0] )\n{1}: ( \"On\" [127] )\n");
}
