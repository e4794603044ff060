/*
 * Builds property rows for a slider, for choices, for toggles and for action buttons, and checks
 * both what they show and what they store. A typical case puts a value into the fixture's tree,
 * clears the undo history, builds a row and reaches the inner control through childOf. Showing a
 * value must leave tree and history untouched, while a pick or click that changes the value must
 * give one undo step. Messages are pumped before the results are read, because writes may arrive
 * after the call that caused them.
 */
#include "TreskPropertyEditorsFixture.h"

#include "properties/TreskBooleanPropertyComponent.h"
#include "properties/TreskButtonPropertyComponent.h"
#include "properties/TreskButtonTextPropertyComponent.h"
#include "properties/TreskChoicePropertyComponent.h"

// Looking at rows, choices, toggles and action buttons.

TEST_F (TreskPropertyEditorsTest, LookingAtEveryRowOfASliderWritesNothing)
{
    auto& canvas = editCanvas();
    auto& slider = widgetAt (canvas, 16, 16);
    auto modulatorTree = slider.getOwner().getObjectTree();
    auto componentTree = modulatorTree.getChildWithName (TreskIds::component);
    auto midiTree = modulatorTree.getChildWithName (TreskIds::midi);
    ASSERT_TRUE (componentTree.isValid());
    ASSERT_TRUE (midiTree.isValid());

    // Values a row would clamp, snap or fail to find among its choices.
    componentTree.setProperty (TreskIds::componentEffectOffsetX, -3, nullptr);
    modulatorTree.setProperty (TreskIds::modulatorGlobalVariable, 3.6, nullptr);
    modulatorTree.setProperty (TreskIds::modulatorLinkedToComponent, 7, nullptr);
    componentTree.setProperty (TreskIds::componentLabelJustification, "sideways", nullptr);
    // Removed so that the row built for this callback further down has no property behind it. The
    // hasProperty check at the end then shows whether the row created one.
    modulatorTree.removeProperty (TreskIds::luaModulatorValueChange, nullptr);

    // The copy is deep, so the final comparison also covers the component and midi children. It
    // has to come after the odd values are set, or they would count as differences.
    const auto before = modulatorTree.createCopy();
    // Messages caused by the edits above must run before the saved mark and the empty history are
    // set. Handled later, they could be mistaken for something the rows did.
    pump();
    markSaved();
    clearUndo();

    // The rows stay alive together until the end, so rows on the same trees can also react to each
    // other.
    std::vector<std::unique_ptr<TreskPropertyComponent>> rows;
    // A ValueTree is a handle to shared data, so the copies in this list still refer to the
    // slider's own trees.
    for (auto t : { modulatorTree, componentTree, midiTree })
        for (int i = 0; i < t.getNumProperties(); ++i)
            rows.push_back (row (t.getPropertyName (i), t, panel));

    // An absent callback and an absent choice are shown, not made.
    rows.push_back (row (TreskIds::luaModulatorValueChange, modulatorTree, panel));
    // The slider keeps this property on its modulator tree, where it is 7. The component tree
    // lacks it, which gives a choice row with nothing stored.
    rows.push_back (row (TreskIds::modulatorLinkedToComponent, componentTree, panel));
    // Keeps the test from passing emptily: with few or no rows, finding no writes would prove
    // little.
    ASSERT_GT (rows.size(), 100u);

    // The first pump handles what construction posted, the second what the refreshes posted, so a
    // delayed write from either would be seen below.
    pump();
    for (auto& r : rows)
        r->refresh();
    pump();

    // Equal trees alone are not enough, since a value written and then put back would also match.
    // The undo history and the saved mark are therefore checked as well.
    EXPECT_TRUE (modulatorTree.isEquivalentTo (before));
    EXPECT_FALSE (modulatorTree.hasProperty (TreskIds::luaModulatorValueChange));
    EXPECT_FALSE (componentTree.hasProperty (TreskIds::modulatorLinkedToComponent));
    EXPECT_TRUE (undoSteps().isEmpty());
    EXPECT_FALSE (panel->hasChangesToSave());
}

//==============================================================================
TEST_F (TreskPropertyEditorsTest, ChoicesShowAndStoreByNameOrValue)
{
    // The gap in the middle still uses up a position: "c" keeps item id 3, and the value "2" that
    // belongs to the empty name selects nothing.
    const juce::StringArray emptyName { "a", "", "c" };
    const juce::Array<juce::var> numbered { "1", "2", "3" };
    const juce::StringArray three { "x", "y", "z" };
    // Three names against two values, so the third item can be picked but has nothing to store.
    const juce::StringArray longer { "a", "b", "c" };
    const juce::Array<juce::var> shorter { "1", "2" };

    // Null lists leave the row with the choices it finds for the property itself. Item ids start
    // at 1, which frees 0 to mean no selection or no pick.
    struct Case
    {
        const char* what;
        juce::Identifier id;
        const juce::StringArray* names;
        const juce::Array<juce::var>* values;
        juce::var stored;          // void: absent
        const char* shown;
        int selectedId;
        int pick;                  // item id chosen, 0 for none
        juce::var written;         // void: the property stays as stored
    };

    // With names but no values the position is stored: 1 shows "y" as item 2, and picking item 3
    // writes the integer 2. With numbered values the text is stored instead, so picking item 3 of
    // the linked component writes "2". A stored integer 3 still finds the value "3".
    const Case cases[] =
    {
        { "numeric by value", TreskIds::modulatorLinkedToComponent, nullptr, nullptr, 1, "Component", 2, 3, "2" },
        { "text by name", TreskIds::componentLabelJustification, nullptr, nullptr, "centredLeft", "centredLeft", 9, 4, "top" },
        { "text not listed", TreskIds::componentLabelJustification, nullptr, nullptr, "sideways", "sideways", 0, 0, {} },
        { "values by position", TreskIds::panelMidiProgramChangeMethod, &three, nullptr, 1, "y", 2, 3, 2 },
        { "after an empty name", TreskIds::modulatorLinkedToComponent, &emptyName, &numbered, 3, "c", 3, 1, "1" },
        { "picking after an empty name", TreskIds::modulatorLinkedToComponent, &emptyName, &numbered, 1, "a", 1, 3, "3" },
        { "the empty name's value", TreskIds::modulatorLinkedToComponent, &emptyName, &numbered, "2", "", 0, 0, {} },
        { "no value for the item", TreskIds::modulatorLinkedToComponent, &longer, &shorter, "1", "a", 1, 3, {} },
        { "no choices", TreskIds::componentLayerUid, nullptr, nullptr, {}, "", 0, 0, {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The tree is shared by the cases, so a value left by the previous one would spoil those
        // that expect an absent property.
        tree.removeAllProperties (nullptr);
        if (! c.stored.isVoid())
            tree.setProperty (c.id, c.stored, nullptr);
        clearUndo();

        auto r = row (c.id, tree, panel, c.names, c.values);
        auto& combo = childOf<TreskChoicePropertyComponent> (*r).getComboBox();
        pump();

        EXPECT_EQ (combo.getText(), c.shown);
        EXPECT_EQ (combo.getSelectedId(), c.selectedId);
        // Checked before the pick, so a step made by merely showing the value is not confused with
        // the one the pick makes.
        EXPECT_TRUE (undoSteps().isEmpty());
        EXPECT_EQ (tree.hasProperty (c.id), ! c.stored.isVoid());

        if (c.pick != 0)
            combo.setSelectedId (c.pick, juce::sendNotificationSync);
        pump();

        // Covers both cases without a pick and the pick that has no value: the history stays empty
        // and the stored text stays as it was.
        if (c.written.isVoid())
        {
            EXPECT_TRUE (undoSteps().isEmpty());
            if (! c.stored.isVoid())
                EXPECT_EQ (tree[c.id].toString(), c.stored.toString());
            continue;
        }

        // Integer 2 and text "2" give the same string, so the type is compared separately.
        EXPECT_EQ (tree[c.id].toString(), c.written.toString());
        EXPECT_EQ (tree[c.id].isString(), c.written.isString());
        EXPECT_EQ (undoSteps().size(), 1);
    }
}

TEST_F (TreskPropertyEditorsTest, AChoiceRowWithoutChoicesSaysSo)
{
    auto r = row (TreskIds::componentLayerUid);
    auto& combo = childOf<TreskChoicePropertyComponent> (*r).getComboBox();
    EXPECT_EQ (combo.getNumItems(), 0);
    EXPECT_EQ (combo.getTextWhenNoChoicesAvailable(), "(no choices)");
    EXPECT_FALSE (combo.isTextEditable());
}

//==============================================================================
TEST_F (TreskPropertyEditorsTest, TogglesShowTheTextOfTheirState)
{
    struct Case { const char* defaults; bool state; const char* shown; const char* afterClick; };
    // The text before the first slash belongs to true and the rest to false: "a/b/c" shows "a"
    // when on and "b/c" when off. Without a slash both states show the same text.
    const Case cases[] =
    {
        { "Static/Dynamic", true, "Static", "Dynamic" },
        { "Static/Dynamic", false, "Dynamic", "Static" },
        { "unlocked/Locked", true, "unlocked", "Locked" },
        { "", true, "", "" },
        { "a/b/c", true, "a", "b/c" },
        { "a/b/c", false, "b/c", "a" },
        { "same", false, "same", "same" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.defaults) + (c.state ? " true" : " false"));
        tree.setProperty ("flag", c.state, nullptr);
        // The Value is bound to the tree's property, so a click on the toggle ends up in the tree
        // without a row in between.
        juce::Value v (tree.getPropertyAsValue ("flag", nullptr));
        TreskBooleanPropertyComponent editor (v, c.defaults);
        editor.setSize (200, 36);
        editor.refresh();

        EXPECT_EQ (editor.getToggle().getToggleState(), c.state);
        EXPECT_EQ (editor.getToggle().getButtonText(), c.shown);

        editor.getToggle().triggerClick();
        // triggerClick posts its click instead of running it at once, hence the wait for the tree
        // to change.
        ASSERT_TRUE (pumpUntil ([&] { return (bool) tree["flag"] != c.state; }));
        EXPECT_TRUE (tree["flag"].isBool());
        EXPECT_EQ (editor.getToggle().getButtonText(), c.afterClick);
    }
}

TEST_F (TreskPropertyEditorsTest, ToggleRowsFollowTheirDescriptionAndClickInOneStep)
{
    struct Case { juce::Identifier id; bool state; const char* shown; };
    // For the lock, true reads "unlocked" and false "Locked". A toggle with no text must still
    // flip on a click.
    const Case cases[] =
    {
        { TreskIds::modulatorIsStatic, true, "Static" },
        { TreskIds::uiPanelLock, true, "unlocked" },
        { TreskIds::uiPanelLock, false, "Locked" },
        { TreskIds::uiPanelEditMode, true, "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.id.toString());
        tree.setProperty (c.id, c.state, nullptr);
        clearUndo();
        auto r = row (c.id);
        auto& toggle = childOf<TreskBooleanPropertyComponent> (*r).getToggle();
        EXPECT_EQ (toggle.getButtonText(), c.shown);
        EXPECT_EQ (toggle.getToggleState(), c.state);

        toggle.triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return (bool) tree[c.id] != c.state; }));
        EXPECT_EQ (undoSteps().size(), 1);
    }
}

TEST_F (TreskPropertyEditorsTest, AToggleSitsOnTheComboBoxColoursWithAnOutline)
{
    tree.setProperty ("flag", false, nullptr);
    juce::Value v (tree.getPropertyAsValue ("flag", nullptr));
    TreskBooleanPropertyComponent editor (v, "x/y");
    editor.setSize (200, 30);
    editor.refresh();

    // The samples hit the top, right and bottom edges of a 200 by 30 editor. The point at y = 2
    // limits the outline to the rows above it.
    const juce::Colour fill (0xff2040c0), outline (0xffe0a010);
    editor.setColour (juce::ComboBox::backgroundColourId, fill);
    editor.setColour (juce::ComboBox::outlineColourId, outline);

    const auto image = snapshot (editor);
    EXPECT_TRUE (near (image.getPixelAt (100, 0), outline));
    EXPECT_TRUE (near (image.getPixelAt (199, 15), outline));
    EXPECT_TRUE (near (image.getPixelAt (100, 29), outline));
    EXPECT_TRUE (near (image.getPixelAt (190, 15), fill));
    EXPECT_TRUE (near (image.getPixelAt (150, 2), fill));

    // Without colours of its own it takes the look-and-feel's.
    TreskBooleanPropertyComponent plain (v, "x/y");
    plain.setSize (200, 30);
    const auto fromLook = snapshot (plain);
    EXPECT_TRUE (near (fromLook.getPixelAt (190, 15), plain.getLookAndFeel().findColour (juce::ComboBox::backgroundColourId)));
    EXPECT_TRUE (near (fromLook.getPixelAt (100, 0), plain.getLookAndFeel().findColour (juce::ComboBox::outlineColourId)));
}

//==============================================================================
TEST_F (TreskPropertyEditorsTest, ActionButtonsStoreTrueOnceAndShowTheirCaption)
{
    clearUndo();
    auto add = row (TreskIds::uiTabsAddTab);
    auto& button = childOf<TreskButtonPropertyComponent> (*add).getButton();
    EXPECT_EQ (button.getButtonText(), "Add tab");
    EXPECT_EQ (button.getBounds(), add->getChildComponent (0)->getLocalBounds());

    button.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return tree.hasProperty (TreskIds::uiTabsAddTab); }));
    EXPECT_TRUE (tree[TreskIds::uiTabsAddTab].isBool());
    EXPECT_TRUE ((bool) tree[TreskIds::uiTabsAddTab]);
    EXPECT_EQ (undoSteps().size(), 1);

    // Already true: nothing changes.
    button.triggerClick();
    // No change is expected, so there is no condition to wait for; a plain pump gives the second
    // click time to arrive.
    pump();
    EXPECT_EQ (undoSteps().size(), 1);

    auto id = row (TreskIds::panelCertificateMacSelectId);
    EXPECT_EQ (childOf<TreskButtonTextPropertyComponent> (*id).getButton().getButtonText(), "Click to select ID");

    // With IDs displayed the action button's caption becomes the property name, while the select
    // button keeps its text. New rows are built after the switch to read their captions.
    panel->getObjectTree().setProperty (TreskIds::panelPropertyDisplayIDs, true, nullptr);
    auto named = row (TreskIds::uiTabsAddTab);
    EXPECT_EQ (childOf<TreskButtonPropertyComponent> (*named).getButton().getButtonText(), "uiTabsAddTab");
    EXPECT_EQ (childOf<TreskButtonTextPropertyComponent> (*row (TreskIds::panelCertificateMacSelectId)).getButton().getButtonText(),
               "Click to select ID");
}
