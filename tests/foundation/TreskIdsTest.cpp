/*
 * Pins the table of identifiers: its size, its ends, the exact spelling of its odd names, and that
 * these names come through saving and loading. The table is walked through its array of pointers,
 * while single names are compared as constants. A renamed, added or dropped identifier shows up
 * here as a failure.
 */
#include <gtest/gtest.h>

#include "foundation/TreskIds.h"
#include <juce_data_structures/juce_data_structures.h>

#include <set>

TEST (TreskIds, TableHoldsEveryIdentifierOnceWithItsNameAsText)
{
    // The number is fixed on purpose of comparison: adding or removing an identifier means
    // changing it here too.
    ASSERT_EQ (TreskIds::count, 837);

    std::set<juce::String> seen;
    const auto* const* all = TreskIds::getAll();

    for (int i = 0; i < TreskIds::count; ++i)
    {
        // Stops before the pointer is followed in the next lines.
        ASSERT_NE (all[i], nullptr);
        EXPECT_TRUE (all[i]->isValid());
        // Inserting returns false in its second part when the text is already there, which is how
        // a duplicate is found.
        EXPECT_TRUE (seen.insert (all[i]->toString()).second) << "duplicate " << all[i]->toString();
    }

    // First and last of the table, in declaration order.
    EXPECT_EQ (all[0]->toString(), "tresk");
    // An identifier appended behind this one changes the expected name as well.
    EXPECT_EQ (all[TreskIds::count - 1]->toString(), "midiFilter");
}

// Correcting a spelling in the table alone makes its row fail, because the text here is compared
// letter by letter.
TEST (TreskIds, IrregularNamesAreKeptExactly)
{
    const std::vector<std::pair<const juce::Identifier*, const char*>> cases =
    {
        { &TreskIds::uiXYSuraceXFlip, "uiXYSuraceXFlip" },
        { &TreskIds::uiXYSuraceYFlip, "uiXYSuraceYFlip" },
        { &TreskIds::uiCostomGetText, "uiCostomGetText" },
        { &TreskIds::uiMidiKeyboardOctaveFroMiddleC, "uiMidiKeyboardOctaveFroMiddleC" },
        { &TreskIds::uiArrowStokeThickness, "uiArrowStokeThickness" },
        { &TreskIds::uiWaveFormVeritcalZoomFactor, "uiWaveFormVeritcalZoomFactor" },
        { &TreskIds::treskRecenetOpenedPanelFiles, "treskRecenetOpenedPanelFiles" },
        { &TreskIds::uiToggleButtontickColour, "uiToggleButtontickColour" },
        { &TreskIds::componentGroupped, "componentGroupped" },
        { &TreskIds::panelMidiProgramCalloutOnprogramChange, "panelMidiProgramCalloutOnprogramChange" },
        { &TreskIds::uiWaveformColour, "uiWaveformColour" },
        { &TreskIds::uiWaveFormDrawSecondsStart, "uiWaveFormDrawSecondsStart" },
    };

    for (auto& [id, text] : cases)
    {
        EXPECT_EQ (id->toString(), juce::String (text));
        // An identifier made at run time from the text is the table's constant.
        EXPECT_EQ (juce::Identifier (text), *id);
    }

    // The two spellings are separate properties and must not be merged.
    EXPECT_NE (TreskIds::uiPanelColorScheme, TreskIds::uiPanelColourScheme);
}

TEST (TreskIds, IrregularNamesSurviveXmlAndBinaryRoundTrips)
{
    juce::ValueTree tree (TreskIds::panel);
    tree.setProperty (TreskIds::uiPanelColorScheme, "a", nullptr);
    tree.setProperty (TreskIds::uiPanelColourScheme, "b", nullptr);
    tree.setProperty (TreskIds::uiXYSuraceShowRightClickMenu, 1, nullptr);
    tree.setProperty (TreskIds::uiToggletickDisabledColour, "ff000000", nullptr);
    tree.setProperty (TreskIds::uiLabelChangedCbk, "-- None", nullptr);
    tree.appendChild (juce::ValueTree (TreskIds::modulator).setProperty (TreskIds::componentGroupped, true, nullptr),
                      nullptr);

    const auto xml = tree.toXmlString();
    const auto fromXml = juce::ValueTree::fromXml (xml);
    ASSERT_TRUE (fromXml.isValid());
    // Values come back from XML as text, so the number 1 returns as "1"; the comparison accepts
    // the two as equal.
    EXPECT_TRUE (fromXml.isEquivalentTo (tree));
    EXPECT_EQ (fromXml.toXmlString(), xml);

    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    const auto fromBinary = juce::ValueTree::readFromData (out.getData(), out.getDataSize());
    EXPECT_TRUE (fromBinary.isEquivalentTo (tree));

    juce::MemoryOutputStream again;
    fromBinary.writeToStream (again);
    // Writing the tree that was read must give the same bytes again.
    EXPECT_EQ (again.getMemoryBlock(), out.getMemoryBlock());

    // Both spellings are set in the same tree, so a mix-up would show as one value replacing the
    // other.
    EXPECT_EQ (fromBinary.getProperty (TreskIds::uiPanelColorScheme).toString(), "a");
    EXPECT_EQ (fromBinary.getProperty (TreskIds::uiPanelColourScheme).toString(), "b");
}
