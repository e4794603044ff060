/*
 * Drives one font row through its child controls and compares what they show with the property
 * text, and what they write with the text and the undo steps. That text is a list split by
 * semicolons, counted from 0 here: typeface, size, bold, italic, underline, kerning, scale and a
 * set number. A test puts a text in a tree, builds the row, takes its editor and then refreshes it
 * or changes a control. The row owns the editor, so it has to stay alive while the reference is in
 * use.
 */
#include "TreskPropertyEditorsFixture.h"

#include "foundation/TreskFontManager.h"
#include "properties/TreskFontPropertyComponent.h"

// The font row: what it shows, what the user's changes write, and that
// showing writes nothing.

class TreskFontRowTest : public TreskPropertyEditorsTest
{
protected:
    const juce::Identifier fontId { TreskIds::componentLabelFont };

    // The order matters: the text is set before the row exists, and the undo history is cleared
    // before building, so a write made while the row is built or its messages run would show up as
    // an undo step.
    std::unique_ptr<TreskPropertyComponent> fontRow (const juce::String& text)
    {
        tree.setProperty (fontId, text, nullptr);
        clearUndo();
        auto r = row (fontId);
        pump();
        return r;
    }

    static TreskFontPropertyComponent& editorOf (TreskPropertyComponent& r)
    {
        return childOf<TreskFontPropertyComponent> (r);
    }

    juce::String stored() const { return tree[fontId].toString(); }

    // Empty fields keep their place in the split, so an index names the same field whatever the
    // others hold: 1 is the size, 5 the kerning, 6 the scale.
    juce::StringArray storedFields() const { return juce::StringArray::fromTokens (stored(), ";", {}); }

    static void click (juce::Button& button)
    {
        // triggerClick only posts a message, so the button changes and tells its listeners once
        // the message loop runs. Without the 30 ms of dispatching, the checks after a click would
        // still see the old text.
        button.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    }
};

TEST_F (TreskFontRowTest, ShowsTheTypefaceSizeScaleKerningAndStyle)
{
    auto r = fontRow ("<Sans-Serif>;14;1;0;0;0;1;3");
    auto& editor = editorOf (*r);

    EXPECT_EQ (editor.getTypefaceCombo().getText(), "<Sans-Serif>");
    // An id other than 0 shows that the text matches an item of the list; getText alone would also
    // return a text that no item has.
    EXPECT_NE (editor.getTypefaceCombo().getSelectedId(), 0);
    EXPECT_EQ (editor.getSizeCombo().getText(), "14");
    EXPECT_EQ (editor.getScaleCombo().getText(), "1.00");
    EXPECT_EQ (editor.getKerningCombo().getText(), "0.00");
    EXPECT_TRUE (editor.getBoldButton().getToggleState());
    EXPECT_FALSE (editor.getItalicButton().getToggleState());
    EXPECT_FALSE (editor.getUnderlineButton().getToggleState());

    // Sizes in their shortest form; scale and kerning with two decimals.
    const struct { const char* text; const char* size; const char* scale; const char* kerning; } cases[] = {
        { "<Serif>;14.5;0;1;1;0.05;0.75;3", "14.5", "0.75", "0.05" },
        { "<Serif>;12;0;0;0;0.123;1.256;3", "12", "1.26", "0.12" },
        { "<Serif>;72;0;0;0;1;2;3", "72", "2.00", "1.00" },
    };

    for (const auto& c : cases)
    {
        tree.setProperty (fontId, c.text, nullptr);
        // The same row is used for every case, so the refresh has to replace all that the previous
        // text left in the controls.
        r->refresh();
        EXPECT_EQ (editor.getSizeCombo().getText(), c.size) << c.text;
        EXPECT_EQ (editor.getScaleCombo().getText(), c.scale) << c.text;
        EXPECT_EQ (editor.getKerningCombo().getText(), c.kerning) << c.text;
    }

    // The last case, with size 72, has 0 in field 2, so the bold button that the first text
    // switched on must be off again.
    EXPECT_FALSE (editor.getBoldButton().getToggleState());
    tree.setProperty (fontId, "<Serif>;14.5;0;1;1;0.05;0.75;3", nullptr);
    r->refresh();
    EXPECT_TRUE (editor.getItalicButton().getToggleState());
    EXPECT_TRUE (editor.getUnderlineButton().getToggleState());
}

TEST_F (TreskFontRowTest, BuildingRefreshingAndPumpingWriteNothing)
{
    // Texts that a careless write would alter: one whose numbers have more decimals than the
    // controls show, one with seven fields instead of eight, and an empty one.
    const char* const texts[] = {
        "<Sans-Serif>;14;1;0;0;0;1;3",
        "<Sans-Serif>;14;0;0;0;0.123;1.256;3",   // shown rounded: 0.12 and 1.26
        "NoSuchFace;12;0;1;0;0;1",
        "",
    };

    for (auto* text : texts)
    {
        auto r = fontRow (text);
        r->refresh();
        pump();

        // A notification that finds the controls as the refresh left them.
        auto& editor = editorOf (*r);
        // The kerning combo shows 0.12 for the second text while the tree holds 0.123. A handler
        // that wrote whatever the controls show would store the rounded number here, so it must
        // first see that nothing was changed.
        editor.comboBoxChanged (&editor.getKerningCombo());
        editor.buttonClicked (&editor.getBoldButton());

        EXPECT_EQ (stored(), text);
        EXPECT_TRUE (undoSteps().isEmpty()) << text;
    }

    // An absent property stays absent, also when the row is never refreshed.
    tree.removeProperty (fontId, nullptr);
    clearUndo();
    auto unrefreshed = store().createPropertyComponent (fontId, tree, panel);
    pump();
    // Asks for the property itself, because an absent one and an empty one both read as an empty
    // text.
    EXPECT_FALSE (tree.hasProperty (fontId));
    EXPECT_TRUE (undoSteps().isEmpty());
}

TEST_F (TreskFontRowTest, AStyleButtonWritesTheWholeTextAsTheControlsShowIt)
{
    auto r = fontRow ("<Sans-Serif>;14;1;0;0;0.123;1;3");
    auto& editor = editorOf (*r);
    EXPECT_EQ (editor.getUnderlineButton().getName(), "Underline");
    EXPECT_TRUE (editor.getUnderlineButton().getClickingTogglesState());

    // Switching underline on changes field 4 from 0 to 1, but the whole text is rebuilt from the
    // controls, so the kerning 0.123 comes back as the 0.12 on display. The scale, shown as 1.00,
    // is written as 1.
    click (editor.getUnderlineButton());
    EXPECT_EQ (stored(), "<Sans-Serif>;14;1;0;1;0.12;1;3");
    EXPECT_EQ (undoSteps().size(), 1);

    click (editor.getBoldButton());
    click (editor.getItalicButton());
    // Bold was on and goes to 0, italic goes to 1, and underline keeps its 1 from the first click.
    // Each click is an undo step of its own, which makes three.
    EXPECT_EQ (stored(), "<Sans-Serif>;14;0;1;1;0.12;1;3");
    EXPECT_EQ (undoSteps().size(), 3);
}

TEST_F (TreskFontRowTest, TypedNumbersAreReadAsTheyStand)
{
    // For the size, zero, a negative number and a word all give 10, and 50000 is cut to 10000.
    // Scale and kerning have no such lower limit in these cases: a word is stored as 0.
    const struct { const char* combo; const char* typed; int field; const char* written; } cases[] = {
        { "size", "0", 1, "10" },
        { "size", "abc", 1, "10" },
        { "size", "-3", 1, "10" },
        { "size", "20.5", 1, "20.5" },
        { "size", "50000", 1, "10000" },
        { "scale", "abc", 6, "0" },
        { "scale", "1.5", 6, "1.5" },
        { "kerning", "abc", 5, "0" },
        { "kerning", "0.3", 5, "0.3" },
    };

    for (const auto& c : cases)
    {
        // A new row for each case restores the text and empties the undo history. The starting
        // values differ from every result expected below, so each case is a real change and must
        // give exactly one step.
        auto r = fontRow ("<Serif>;14;0;0;0;0.1;1.25;3");
        auto& editor = editorOf (*r);
        auto& combo = juce::String (c.combo) == "size"    ? editor.getSizeCombo()
                    : juce::String (c.combo) == "scale"   ? editor.getScaleCombo()
                                                          : editor.getKerningCombo();
        // The synchronous notification runs the listeners before setText returns, so the stored
        // text can be read without pumping.
        combo.setText (c.typed, juce::sendNotificationSync);

        const auto fields = storedFields();
        ASSERT_EQ (fields.size(), 8) << stored();
        EXPECT_EQ (fields[c.field], c.written) << c.combo << " " << c.typed;
        EXPECT_EQ (fields[0], "<Serif>");
        EXPECT_EQ (undoSteps().size(), 1) << c.combo << " " << c.typed;
    }
}

TEST_F (TreskFontRowTest, AnUnlistedTypefaceShowsUnselectedAndIsWrittenBackUnchanged)
{
    auto r = fontRow ("NoSuchFace;12;0;0;0;0;1");
    auto& editor = editorOf (*r);
    EXPECT_EQ (editor.getTypefaceCombo().getText(), "NoSuchFace");
    EXPECT_EQ (editor.getTypefaceCombo().getSelectedId(), 0);

    click (editor.getBoldButton());
    // The text came with seven fields and goes back with eight: the typeface name is kept although
    // no item matches it, and the set number is 4.
    EXPECT_EQ (stored(), "NoSuchFace;12;1;0;0;0;1;4");

    // Picking a listed typeface writes it with its set.
    auto& typeface = editor.getTypefaceCombo();
    // Item ids depend on the fonts listed, so the item is looked up by its text. A combo box does
    // not accept 0 as an item id, which leaves it free to mean not found.
    int serif = 0;
    for (int i = 0; i < typeface.getNumItems(); ++i)
        if (typeface.getItemText (i) == "<Serif>")
            serif = typeface.getItemId (i);
    ASSERT_NE (serif, 0);
    typeface.setSelectedId (serif, juce::sendNotificationSync);
    // Only the typeface and its set number change, from 4 to 3; size 12 and the bold set earlier
    // stay.
    EXPECT_EQ (stored(), "<Serif>;12;1;0;0;0;1;3");
}

TEST_F (TreskFontRowTest, TheTypefaceListHasEverySetUnderItsHeading)
{
    auto r = fontRow ("<Serif>;14;0;0;0;0;1;3");
    auto& typeface = editorOf (*r).getTypefaceCombo();
    auto& fonts = manager->getFontManager();

    // The placeholders, the built-in fonts and the system's, as the font manager lists them.
    EXPECT_GE (typeface.getNumItems(), 3 + TreskFontManager::numBuiltInFonts);
    // Headings are not counted as items, so index 0 is the first placeholder even with a heading
    // above it, and index 3 is the first built-in font after the three placeholders.
    EXPECT_EQ (typeface.getItemText (0), "<Monospaced>");
    EXPECT_EQ (typeface.getItemText (3), fonts.getBuiltInFonts()[0].getTypefaceName());
    EXPECT_FALSE (typeface.isTextEditable());
    EXPECT_EQ (typeface.getTextWhenNothingSelected(), "<Sans-Serif>");
    EXPECT_EQ (typeface.getTextWhenNoChoicesAvailable(), "<Sans-Serif>");
}

TEST_F (TreskFontRowTest, NumberCombosOfferTheirItemsAndTips)
{
    auto r = fontRow ("<Serif>;14;0;0;0;0;1;3");
    auto& editor = editorOf (*r);

    auto items = [] (juce::ComboBox& combo)
    {
        juce::StringArray list;
        for (int i = 0; i < combo.getNumItems(); ++i)
            list.add (combo.getItemText (i) + "=" + juce::String (combo.getItemId (i)));
        return list.joinIntoString (" ");
    };

    // Size ids equal the sizes themselves. Scale ids run from 1 to 9 and kerning ids go on from 10
    // to 20, so an id has to be read together with its combo.
    EXPECT_EQ (items (editor.getSizeCombo()), "8=8 9=9 10=10 12=12 14=14 18=18 24=24 30=30 36=36 48=48 60=60 72=72");
    EXPECT_EQ (items (editor.getScaleCombo()), "0.50=1 0.75=2 0.85=3 0.90=4 1.00=5 1.10=6 1.25=7 1.50=8 2.00=9");
    EXPECT_EQ (items (editor.getKerningCombo()),
               "0.00=10 0.05=11 0.10=12 0.15=13 0.20=14 0.25=15 0.30=16 0.40=17 0.50=18 0.75=19 1.00=20");
    EXPECT_EQ (editor.getSizeCombo().getTooltip(), "Font size");
    EXPECT_EQ (editor.getKerningCombo().getTooltip(), "Extra kerning");
    EXPECT_TRUE (editor.getSizeCombo().isTextEditable());
    EXPECT_TRUE (editor.getScaleCombo().isTextEditable());
    EXPECT_TRUE (editor.getKerningCombo().isTextEditable());

    // Only the text counts: picking an item writes what it says.
    editor.getScaleCombo().setSelectedId (8, juce::sendNotificationSync);
    // Id 8 is the item 1.50, and it is stored as 1.5 because the number is written in its shortest
    // form.
    EXPECT_EQ (storedFields()[6], "1.5");
}

TEST_F (TreskFontRowTest, ControlsAreLaidOutByShareOfTheWidth)
{
    auto r = fontRow ("<Serif>;14;0;0;0;0;1;3");
    auto& editor = editorOf (*r);
    // Of the 300 pixels the typeface gets 40% (120), each button 5% (15) and each number combo 15%
    // (45), which adds up to the full width. The captions take the top 12 pixels and the controls
    // the other 20.
    editor.setBounds (0, 0, 300, 32);

    EXPECT_EQ (editor.getTypefaceCombo().getBounds(), juce::Rectangle<int> (0, 12, 120, 20));
    EXPECT_EQ (editor.getBoldButton().getBounds(), juce::Rectangle<int> (120, 12, 15, 20));
    EXPECT_EQ (editor.getItalicButton().getBounds(), juce::Rectangle<int> (135, 12, 15, 20));
    EXPECT_EQ (editor.getUnderlineButton().getBounds(), juce::Rectangle<int> (150, 12, 15, 20));
    EXPECT_EQ (editor.getSizeCombo().getBounds(), juce::Rectangle<int> (165, 12, 45, 20));
    EXPECT_EQ (editor.getScaleCombo().getBounds(), juce::Rectangle<int> (210, 12, 45, 20));
    EXPECT_EQ (editor.getKerningCombo().getBounds(), juce::Rectangle<int> (255, 12, 45, 20));
    EXPECT_EQ (editor.getSizeCaption().getBounds(), juce::Rectangle<int> (165, 0, 45, 12));
    EXPECT_EQ (editor.getScaleCaption().getBounds(), juce::Rectangle<int> (210, 0, 45, 12));
    EXPECT_EQ (editor.getKerningCaption().getBounds(), juce::Rectangle<int> (255, 0, 45, 12));

    EXPECT_EQ (editor.getSizeCaption().getText(), "Size");
    EXPECT_EQ (editor.getScaleCaption().getText(), "Scale");
    EXPECT_EQ (editor.getKerningCaption().getText(), "Kerning");
    EXPECT_EQ (editor.getSizeCaption().getFont().getHeight(), 10.0f);

    // Widths that do not divide evenly are truncated.
    editor.setBounds (0, 0, 333, 40);
    // Position and width are truncated separately: the kerning combo starts at 283.05, cut to 283,
    // and is 49.95 wide, cut to 49. It ends at 332, one pixel short of the edge.
    EXPECT_EQ (editor.getTypefaceCombo().getBounds(), juce::Rectangle<int> (0, 12, 133, 28));
    EXPECT_EQ (editor.getItalicButton().getBounds(), juce::Rectangle<int> (149, 12, 16, 28));
    EXPECT_EQ (editor.getKerningCombo().getBounds(), juce::Rectangle<int> (283, 12, 49, 28));
}

TEST_F (TreskFontRowTest, ARowWithoutAPanelStillListsAndWritesFonts)
{
    juce::ValueTree settings ("settings");
    settings.setProperty (TreskIds::treskMenuBarFont, "<Serif>;14;0;0;0;0;1;3", nullptr);
    // The null panel means the row has to get its font list without one. The tree is a separate
    // one too, so the checks read it directly instead of using stored().
    auto r = row (TreskIds::treskMenuBarFont, settings, nullptr);
    auto& editor = editorOf (*r);

    EXPECT_GE (editor.getTypefaceCombo().getNumItems(), 3 + TreskFontManager::numBuiltInFonts);
    EXPECT_EQ (editor.getTypefaceCombo().getText(), "<Serif>");

    click (editor.getItalicButton());
    EXPECT_EQ (settings[TreskIds::treskMenuBarFont].toString(), "<Serif>;14;0;1;0;0;1;3");
}
