/*
 * Checks how a combo box of modulator names mirrors the panel and the stored destination. The
 * tests fill the fixture's panel, build a row over the shared tree and compare items, selection,
 * text colour and undo steps. Building or refreshing a row must leave the tree as it was; only a
 * choice writes to it. The later tests take away what the row depends on, such as the panel or the
 * selected modulator, and check that it copes.
 */
#include "TreskPropertyEditorsFixture.h"

#include "modulators/TreskModulator.h"
#include "properties/TreskModulatorListProperty.h"

// The modulator list row of an XY surface's destination: names offered,
// stored and shown red when missing, and the list following the panel.

class TreskModulatorListRowTest : public TreskPropertyEditorsTest
{
protected:
    /** A panel modulator with that name; an empty text gives an empty name. */
    TreskModulator& modulatorNamed (const juce::String& name)
    {
        auto* m = panel->createNewModulator (TreskIds::uiSlider);
        m->getObjectTree().setProperty (TreskIds::name, name, nullptr);
        return *m;
    }

    static TreskModulatorListProperty& editorOf (TreskPropertyComponent& r)
    {
        return childOf<TreskModulatorListProperty> (r);
    }

    // Pairs each id with its text, as in "4:c", so that gaps in the ids show up as well.
    static juce::StringArray itemsOf (juce::ComboBox& combo)
    {
        juce::StringArray items;
        for (int i = 0; i < combo.getNumItems(); ++i)
            items.add (juce::String (combo.getItemId (i)) + ":" + combo.getItemText (i));
        return items;
    }

    // Takes texts put together at run time, such as "5:" + addedName, alongside plain literals.
    static juce::StringArray texts (std::initializer_list<juce::String> list)
    {
        juce::StringArray a;
        for (auto& t : list)
            a.add (t);
        return a;
    }

    // Gives the box's own colour if one was set on it, otherwise that of its look and feel.
    static juce::Colour textColourOf (juce::ComboBox& combo)
    {
        return combo.findColour (juce::ComboBox::textColourId);
    }

    juce::Identifier destination { TreskIds::uiXYSurfaceDestinationX };
};

TEST_F (TreskModulatorListRowTest, OffersNoneAndTheModulatorsAndShowsMissingNamesInRed)
{
    struct Case
    {
        const char* what;
        juce::StringArray modulators;
        juce::var stored;            // void: absent
        juce::StringArray items;
        const char* shown;
        int selectedId;
        bool red;
    };

    // An id is the modulator's index plus 2. One with an empty name gets no item but keeps its
    // place: with "a", "" and "c", the item c has id 4 and no item has id 3. Names match by case,
    // and the first of two equal names is selected. An id of 0 means that no item is.
    const Case cases[] =
    {
        { "a name",         { "a", "b", "c" }, "b",       { "1:-- None", "2:a", "3:b", "4:c" }, "b",       3, false },
        { "none stored",    { "a", "b", "c" }, "-- None", { "1:-- None", "2:a", "3:b", "4:c" }, "-- None", 1, false },
        { "empty",          { "a", "b", "c" }, "",        { "1:-- None", "2:a", "3:b", "4:c" }, "",        0, true },
        { "absent",         { "a" },           {},        { "1:-- None", "2:a" },               "",        0, true },
        { "case counts",    { "b" },           "B",       { "1:-- None", "2:b" },               "B",       0, true },
        { "first of two",   { "x", "x" },      "x",       { "1:-- None", "2:x", "3:x" },        "x",       2, false },
        { "empty name",     { "a", "", "c" },  "c",       { "1:-- None", "2:a", "4:c" },        "c",       4, false },
        { "no modulators",  {},                "gone",    { "1:-- None" },                      "gone",    0, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The panel is shared by the cases, so the modulators of the last one have to go first.
        while (panel->getNumModulators() > 0)
            panel->removeModulator (panel->getModulatorByIndex (0));

        for (auto& name : c.modulators)
            modulatorNamed (name);

        if (c.stored.isVoid())
            tree.removeProperty (destination, nullptr);
        else
            tree.setProperty (destination, c.stored, nullptr);

        // Taken before the row exists, so that the checks at the end cover its construction too.
        const auto before = tree.createCopy();
        clearUndo();

        auto r = row (destination);
        auto& combo = editorOf (*r).getCombo();
        // Lets posted messages run, so that a delayed write would show in the checks below.
        pump();

        EXPECT_EQ (itemsOf (combo), c.items);
        EXPECT_EQ (combo.getText(), c.shown);
        EXPECT_EQ (combo.getSelectedId(), c.selectedId);
        EXPECT_EQ (textColourOf (combo) == juce::Colours::red, c.red);
        EXPECT_FALSE (combo.isTextEditable());
        EXPECT_EQ (combo.getTextWhenNothingSelected(), "-- None");
        EXPECT_EQ (combo.getTextWhenNoChoicesAvailable(), "No modulators");

        // Looking stores nothing, not even a missing name.
        EXPECT_TRUE (tree.isEquivalentTo (before));
        EXPECT_TRUE (undoSteps().isEmpty());
    }
}

TEST_F (TreskModulatorListRowTest, ChoosingStoresTheItemTextAsOneStep)
{
    for (auto* name : { "a", "b", "c" })
        modulatorNamed (name);

    tree.setProperty (destination, "a", nullptr);
    auto r = row (destination);
    auto& combo = editorOf (*r).getCombo();
    clearUndo();

    // Id 4 is the third modulator. The synchronous notification runs the row's handler inside this
    // call, so the tree can be read on the next line.
    combo.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (tree[destination].toString(), "c");

    // "-- None" is stored as itself, not as an empty text.
    combo.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (tree[destination].toString(), "-- None");
    EXPECT_EQ (undoSteps().size(), 2);

    // Each choice was a step of its own, so one undo goes back to "c" and not to "a".
    panel->getUndoManager()->undo();
    EXPECT_EQ (tree[destination].toString(), "c");
}

TEST_F (TreskModulatorListRowTest, TheTextColourIsTheLookAndFeelsWhenBuiltAndBlackAfterRefresh)
{
    modulatorNamed ("a");
    tree.setProperty (destination, "a", nullptr);

    // As the factory hands it over, before the property panel refreshes it.
    auto r = store().createPropertyComponent (destination, tree, panel, nullptr, nullptr);
    auto& combo = editorOf (*r).getCombo();
    const auto lookAndFeels = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ComboBox::textColourId);
    // If the look and feel used black as well, the change made by the refresh could not be seen.
    ASSERT_NE (lookAndFeels, juce::Colours::black);
    EXPECT_EQ (textColourOf (combo), lookAndFeels);

    r->refresh();
    EXPECT_EQ (textColourOf (combo), juce::Colours::black);

    // Differs from the modulator's name only in case, which is enough to count as missing.
    tree.setProperty (destination, "A", nullptr);
    r->refresh();
    EXPECT_EQ (textColourOf (combo), juce::Colours::red);
    EXPECT_EQ (combo.getText(), "A");
}

TEST_F (TreskModulatorListRowTest, AnEmptyPropertyShowsNoneInRedPixels)
{
    // Paints the editor into an image and counts the clearly red pixels. The limits leave some
    // room for the softened edges of the letters.
    auto redPixelsOf = [this] (const juce::var& stored)
    {
        tree.setProperty (destination, stored, nullptr);
        auto r = row (destination);
        auto& editor = editorOf (*r);
        editor.setSize (200, 24);

        const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        int red = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto p = image.getPixelAt (x, y); p.getRed() > 180 && p.getGreen() < 80 && p.getBlue() < 80)
                    ++red;
        return red;
    };

    modulatorNamed ("a");
    // The empty value shows the longer "-- None", a missing name here just one letter, hence the
    // different minimums.
    EXPECT_GT (redPixelsOf (""), 10);
    EXPECT_GT (redPixelsOf ("b"), 2);
    EXPECT_EQ (redPixelsOf ("a"), 0);
}

TEST_F (TreskModulatorListRowTest, WithoutAPanelOnlyNoneIsOffered)
{
    modulatorNamed ("a");
    tree.setProperty (destination, "a", nullptr);

    // The fixture's panel does have this modulator, but the row is not given the panel, so the
    // stored name counts as missing.
    auto r = row (destination, tree, nullptr);
    auto& combo = editorOf (*r).getCombo();
    EXPECT_EQ (itemsOf (combo), juce::StringArray ("1:-- None"));
    EXPECT_EQ (textColourOf (combo), juce::Colours::red);

    // A choice needs only the tree, so it is stored without a panel too.
    combo.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (tree[destination].toString(), "-- None");
}

TEST_F (TreskModulatorListRowTest, TheListFollowsModulatorsAsTheyComeAndGo)
{
    modulatorNamed ("a");
    auto& b = modulatorNamed ("b");
    modulatorNamed ("c");
    tree.setProperty (destination, "b", nullptr);

    auto r = row (destination);
    auto& editor = editorOf (*r);
    auto& combo = editor.getCombo();
    pump();
    clearUndo();
    const auto before = tree.createCopy();

    // A new modulator is offered under the name it was added with.
    auto* added = panel->createNewModulator (TreskIds::uiSlider);
    const auto addedName = added->getName();
    // No messages are run before this check, so the list has to be up to date when
    // createNewModulator returns.
    EXPECT_EQ (itemsOf (combo), texts ({ "1:-- None", "2:a", "3:b", "4:c", "5:" + addedName }));
    // Still b: filling the list again must not lose the selection.
    EXPECT_EQ (combo.getSelectedId(), 3);
    EXPECT_EQ (editor.getNames(), texts ({ "-- None", "a", "b", "c", addedName }));

    // The stored one goes: its item goes, its name stays, in red.
    panel->removeModulator (&b);
    pump();
    // Ids follow the positions, so c moves from 4 to 3 and the added one from 5 to 4.
    EXPECT_EQ (itemsOf (combo), texts ({ "1:-- None", "2:a", "3:c", "4:" + addedName }));
    EXPECT_EQ (combo.getText(), "b");
    EXPECT_EQ (combo.getSelectedId(), 0);
    EXPECT_EQ (textColourOf (combo), juce::Colours::red);
    EXPECT_TRUE (tree.isEquivalentTo (before));
    EXPECT_TRUE (undoSteps().isEmpty());

    // A deleted row hears nothing more.
    r = nullptr;
    // One modulator comes and one goes with no row left. A listener that was still registered
    // would be called here.
    panel->createNewModulator (TreskIds::uiSlider);
    panel->removeModulator (panel->getModulatorByIndex (0));
    pump();
    EXPECT_TRUE (tree.isEquivalentTo (before));
}

TEST_F (TreskModulatorListRowTest, ARowOutlivingItsPanelLetsGoOfNothing)
{
    auto& other = makePanel ("Other");
    other.setRestoreState (false);
    other.createNewModulator (TreskIds::uiSlider);

    auto r = row (destination, tree, &other);
    // "-- None" and the one modulator of the other panel.
    EXPECT_EQ (editorOf (*r).getNames().size(), 2);

    // The other panel was made last, so it is the one removed. The row's destructor then runs
    // after its panel is gone and must not reach for it.
    panels.pop_back();
    r = nullptr;
    EXPECT_EQ (panels.size(), 1u);
}
