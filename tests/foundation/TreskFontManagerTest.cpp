/*
 * Checks how the font manager turns fonts into text and back, and how its sets of faces decide the
 * result. Most conversions run from tables of text and expected fields, compared through one
 * helper, with the default face standing for a face that was not found. The imported set depends
 * on shared state, the active panel editor, and is brought up to date by a reload, so the tests
 * that use it change the editor first and reload afterwards. Expectations that depend on the
 * machine's installed fonts are looked up at run time or skipped.
 */
#include "../panel/TreskResourceFixture.h"

#include "BuiltInResources.h"
#include "foundation/TreskFontManager.h"

namespace
{
    // What a font should report, in the order the text form uses: name, height, three style flags,
    // kerning, scale. The text adds the set number as its eighth field.
    struct FontFields
    {
        juce::String name;
        float height;
        bool bold, italic, underline;
        float kerning, scale;
    };

    // Uses EXPECT throughout, so one run shows each field that differs, labelled with the context.
    void expectFont (const juce::Font& font, const FontFields& f, const juce::String& context)
    {
        EXPECT_EQ (font.getTypefaceName(), f.name) << context;
        EXPECT_FLOAT_EQ (font.getHeight(), f.height) << context;
        EXPECT_EQ (font.isBold(), f.bold) << context;
        EXPECT_EQ (font.isItalic(), f.italic) << context;
        EXPECT_EQ (font.isUnderlined(), f.underline) << context;
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), f.kerning) << context;
        EXPECT_FLOAT_EQ (font.getHorizontalScale(), f.scale) << context;
    }

    // An unknown resource name gives an empty block rather than a failure here.
    juce::MemoryBlock builtInBytes (const char* name)
    {
        int size = 0;
        const auto* data = BuiltInResources::getNamedResource (name, size);
        return data != nullptr ? juce::MemoryBlock (data, (size_t) size) : juce::MemoryBlock();
    }

    // Asked of the framework rather than written out, because the name is the mark of a failed
    // lookup throughout these tests.
    juce::String defaultFace() { return juce::Font().getTypefaceName(); }
}

class TreskFontManagerTest : public TreskResourceTest
{
protected:
    TreskFontManager& fonts() { return manager->getFontManager(); }

    // Tells only that the system has the face; another set may hold it too and win the lookup.
    bool installed (const juce::String& face) { return fonts().getOsTypefaceNames().contains (face); }

    /** An installed face that neither the built-in nor the placeholder set
        holds. */
    juce::String osOnlyFace()
    {
        // The named face is tried first, then each face the system lists.
        juce::StringArray candidates { "DejaVu Math TeX Gyre" };
        candidates.addArray (fonts().getOsTypefaceNames());

        // Being installed is not enough: the lookup must also end in the OS set, which it does not
        // when another set holding the same face is searched earlier.
        for (auto& face : candidates)
            if (installed (face) && fonts().getFontSetIndex (juce::Font (face, 14.0f, juce::Font::plain)) == TreskFontManager::osFontSet)
                return face;

        // Empty when no face qualifies; the caller then skips its test.
        return {};
    }

    /** A panel with the LCD face as a Font resource, shown by the active
        editor. */
    TreskPanel& activePanelWithFontResource()
    {
        auto& panel = makePanel();
        auto& resources = panel.getResourceManager();
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns a reference.
        EXPECT_TRUE (resources.addResource (write (home.getChildFile ("src/lcd.ttf"), builtInBytes ("FONT_LCD_ttf"))).wasOk());
        // A second resource that is no font, so the tests can see it being left out of the
        // imported set.
        EXPECT_TRUE (resources.addResource (write (home.getChildFile ("src/notes.txt"), "not a font")).wasOk());
        // From here on a reload without an argument finds this panel.
        manager->setActivePanelEditor (&editorOf (panel));
        return panel;
    }
};

// The last field tells where the face was found: 0 for the OS set, 1 imported, 2 built-in, 3
// placeholder and 4 for none. The styled row shows the order of the others: height 10, bold,
// italic and underlined as 1;1;1, kerning 0.25, scale 0.5, then 4 for the unknown face.
TEST_F (TreskFontManagerTest, FontsAreWrittenAsEightFieldsWithTheirSet)
{
    const auto face = osOnlyFace();
    if (face.isEmpty())
        GTEST_SKIP() << "no installed face outside the built-in set";

    // readsBack is false for faces in no set: their text carries a 4, and reading that gives the
    // default face, so the name cannot return.
    struct Case { juce::Font font; juce::String text; bool readsBack; };
    const Case cases[] =
    {
        { juce::Font (face, 14.0f, juce::Font::plain), face + ";14;0;0;0;0;1;0", true },
        { juce::Font (face, 12.5f, juce::Font::plain), face + ";12.5;0;0;0;0;1;0", true },
        { juce::Font ("<Sans-Serif>", 14.0f, juce::Font::plain), "<Sans-Serif>;14;0;0;0;0;1;3", true },
        { juce::Font ("NoSuchFace", 14.0f, juce::Font::plain), "NoSuchFace;14;0;0;0;0;1;4", false },
        { juce::Font ("NoSuchFace", 10.0f, juce::Font::bold | juce::Font::italic | juce::Font::underlined)
              .withExtraKerningFactor (0.25f).withHorizontalScale (0.5f),
          "NoSuchFace;10;1;1;1;0.25;0.5;4", false },
        // The built-in set is searched before the OS set, and one built-in
        // face is made from DejaVu Sans.
        { juce::Font ("DejaVu Sans", 14.0f, juce::Font::plain), "DejaVu Sans;14;0;0;0;0;1;2", true },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (fonts().getStringFromFont (c.font), c.text);

        if (c.readsBack)
        {
            const auto back = fonts().getFontFromString (c.text);
            // The style, kerning and scale are fixed values because the rows that read back are
            // all plain; a styled row marked so would need them taken from its font.
            expectFont (back, { c.font.getTypefaceName(), c.font.getHeight(), false, false, false, 0.0f, 1.0f }, c.text);
            EXPECT_EQ (fonts().getStringFromFont (back), c.text);
        }
    }
}

// Fields left out take defaults, and a set number restricts the search to that set. In
// "MyFace;9;2;0;0;0;1;;more;fields" the 2 counts as bold, the empty eighth field means no set, and
// what follows is ignored. When a face is not found, only its name is replaced; the height and
// styles are kept.
TEST_F (TreskFontManagerTest, FontTextIsReadFieldByField)
{
    // The first rows name this face with set 0 and would fail for the wrong reason on a system
    // without it.
    ASSERT_TRUE (installed ("DejaVu Sans"));
    // The framework's own form in the last rows has no face name, and reading it gives this one.
    const auto sans = juce::Font::getDefaultSansSerifFontName();

    struct Case { juce::String text; FontFields expected; };
    // A vector rather than an array, so that a row depending on the machine can be added below.
    std::vector<Case> cases =
    {
        { "DejaVu Sans;14;0;0;0;0;1;0", { "DejaVu Sans", 14.0f, false, false, false, 0.0f, 1.0f } },
        { "DejaVu Sans;14;1;0;0;0;1;0", { "DejaVu Sans", 14.0f, true, false, false, 0.0f, 1.0f } },
        // Set 4 searches the placeholder set: a face in no set is lost.
        { "NoSuchFace;14;0;0;0;0;1;4", { defaultFace(), 14.0f, false, false, false, 0.0f, 1.0f } },
        { "<Serif>;14;0;0;0;0;1;4", { "<Serif>", 14.0f, false, false, false, 0.0f, 1.0f } },
        // A face another set holds is not found in the set the text names.
        { "DejaVu Sans;14;0;0;0;0;1;1", { defaultFace(), 14.0f, false, false, false, 0.0f, 1.0f } },
        // No set, or a negative one: the name is taken as it is.
        { "MyFace;20", { "MyFace", 20.0f, false, false, false, 0.0f, 1.0f } },
        { "MyFace;12;0;1;1;0.5;0.75;-1", { "MyFace", 12.0f, false, true, true, 0.5f, 0.75f } },
        { "MyFace;", { "MyFace", 0.1f, false, false, false, 0.0f, 1.0f } },
        { "MyFace;50000", { "MyFace", 10000.0f, false, false, false, 0.0f, 1.0f } },
        { "MyFace;9;2;0;0;0;1;;more;fields", { "MyFace", 9.0f, true, false, false, 0.0f, 1.0f } },
        { ";16;1", { defaultFace(), 16.0f, true, false, false, 0.0f, 1.0f } },
        // A ";" inside quotes does not split; the quotes stay.
        { "\"My;Face\";20", { "\"My;Face\"", 20.0f, false, false, false, 0.0f, 1.0f } },
        { "'A;B';11;0;1", { "'A;B'", 11.0f, false, true, false, 0.0f, 1.0f } },
        // Without ";": empty is plain 15, anything else is the framework's form.
        { "", { defaultFace(), 15.0f, false, false, false, 0.0f, 1.0f } },
        { "14.0 Regular", { sans, 14.0f, false, false, false, 0.0f, 1.0f } },
        { "14.0 Bold", { sans, 14.0f, true, false, false, 0.0f, 1.0f } },
    };

    // Expects the fallback face for a missing OS face, which holds only where Arial is absent. The
    // size 14 and bold must survive the fallback.
    if (! installed ("Arial"))
        cases.push_back ({ "Arial;14;1;0;0;0;1;0", { defaultFace(), 14.0f, true, false, false, 0.0f, 1.0f } });

    for (const auto& c : cases)
        expectFont (fonts().getFontFromString (c.text), c.expected, "text \"" + c.text + "\"");
}

// The limits are 0.1 to 10000 for the height, -1 to 1 for kerning and 0.1 to 10 for the scale.
// Infinities go to the nearest limit. A value that is not a number gives height 0.1, kerning 0 and
// scale 1, but height 10 in the framework's own form.
TEST_F (TreskFontManagerTest, NumbersOutsideUsableRangesAreBoundedAndPaint)
{
    // Typed into a font row or read from a panel file: both reach widgets
    // through the font manager.
    struct Case { juce::String text; float height, kerning, scale; };
    const Case cases[] =
    {
        { "MyFace;14;0;0;0;-100000;1;-1", 14.0f, -1.0f, 1.0f },
        { "MyFace;14;0;0;0;100000;1;-1", 14.0f, 1.0f, 1.0f },
        { "MyFace;14;0;0;0;0;-1e8;-1", 14.0f, 0.0f, 0.1f },
        { "MyFace;14;0;0;0;0;1e8;-1", 14.0f, 0.0f, 10.0f },
        { "MyFace;14;0;0;0;0;0;-1", 14.0f, 0.0f, 0.1f },
        { "MyFace;1e300;0;0;0;1e300;1e300;-1", 10000.0f, 1.0f, 10.0f },
        { "MyFace;-1e300;0;0;0;-1e300;-1e300;-1", 0.1f, -1.0f, 0.1f },
        { "MyFace;nan;0;0;0;nan;nan;-1", 0.1f, 0.0f, 1.0f },
        { "MyFace;inf;0;0;0;-inf;inf;-1", 10000.0f, -1.0f, 10.0f },
        { "MyFace;12;0;0;0;-0.25;2.5;-1", 12.0f, -0.25f, 2.5f },
        { "nan Bold", 10.0f, 0.0f, 1.0f },
    };

    // Drawing has no expectation of its own; the bounded fonts only have to get through both ways
    // of laying out text without stopping the test.
    juce::Image image (juce::Image::ARGB, 300, 60, true);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto font = fonts().getFontFromString (c.text);
        EXPECT_FLOAT_EQ (font.getHeight(), c.height);
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), c.kerning);
        EXPECT_FLOAT_EQ (font.getHorizontalScale(), c.scale);

        juce::Graphics g (image);
        g.setFont (font);
        g.setColour (juce::Colours::black);
        g.drawText ("The quick brown fox jumps", image.getBounds(), juce::Justification::centredLeft, false);
        g.drawFittedText ("The quick brown fox jumps", image.getBounds(), juce::Justification::centred, 2);
    }
}

// Covers the two sets that do not depend on a panel, along with the fallbacks for a bad index or
// resource name.
TEST_F (TreskFontManagerTest, BuiltInAndPlaceholderSets)
{
    juce::StringArray faces;

    for (int i = 0; i < TreskFontManager::numBuiltInFonts; ++i)
    {
        const auto face = TreskFontManager::getBuiltInFont (i).getTypefaceName();
        // A face that fails to load turns into the default face, so meeting that name here means a
        // font resource is missing or broken.
        EXPECT_NE (face, defaultFace()) << i;
        EXPECT_FALSE (faces.contains (face)) << i << " repeats " << face;
        // The manager's list must keep the same order as the static lookup by index.
        EXPECT_EQ (fonts().getBuiltInFonts()[i].getTypefaceName(), face) << i;
        faces.add (face);
    }

    EXPECT_EQ (fonts().getBuiltInFonts().size(), TreskFontManager::numBuiltInFonts);
    // Index 0 is the LCD face, which later tests rely on when they expect it in the built-in and
    // imported sets alike.
    EXPECT_TRUE (faces[0].startsWith ("DSEG7")) << faces[0];

    // One past the last index and one before the first both give the default face.
    for (int index : { TreskFontManager::numBuiltInFonts, -1 })
        EXPECT_EQ (TreskFontManager::getBuiltInFont (index).getTypefaceName(), defaultFace()) << index;

    EXPECT_EQ (TreskFontManager::loadFontFromResource ("FONT_NoSuch_ttf").getTypefaceName(), defaultFace());

    const auto& placeholders = fonts().getPlaceholderFonts();
    // Stops on a wrong count, since the loop below indexes all three.
    ASSERT_EQ (placeholders.size(), 3);
    const juce::StringArray placeholderNames { "<Monospaced>", "<Sans-Serif>", "<Serif>" };
    for (int i = 0; i < 3; ++i)
    {
        expectFont (placeholders[i], { placeholderNames[i], 14.0f, false, false, false, 0.0f, 1.0f }, placeholderNames[i]);
        EXPECT_EQ (fonts().getFontSetIndex (placeholders[i]), TreskFontManager::placeholderFontSet);
    }

    // The default monospaced face depends on the machine: Courier New where it is installed,
    // otherwise the placeholder.
    if (installed ("Courier New"))
        EXPECT_EQ (fonts().getDefaultMonospacedFontName(), "Courier New");
    else
        EXPECT_EQ (fonts().getDefaultMonospacedFontName(), "<Monospaced>");
}

// Walks the imported set through its states in order: no panel, an active panel, no active editor,
// an explicitly given panel, and finally a deleted editor. Each step starts from what the one
// before left behind.
TEST_F (TreskFontManagerTest, FontResourcesOfTheActivePanelAreTheImportedSet)
{
    EXPECT_TRUE (fonts().getImportedFonts().isEmpty());

    auto& panel = activePanelWithFontResource();
    EXPECT_EQ (manager->getActivePanel(), &panel);

    fonts().reloadImportedFonts();
    // Must stop here on an empty set, as the next line takes its first entry.
    ASSERT_EQ (fonts().getImportedFonts().size(), 1);   // the text resource is no font
    const auto lcd = fonts().getImportedFonts()[0];
    EXPECT_TRUE (lcd.getTypefaceName().startsWith ("DSEG7")) << lcd.getTypefaceName();

    // The face is also built in (and installed here): the imported set wins.
    EXPECT_EQ (fonts().getFontSetIndex (juce::Font (lcd.getTypefaceName(), 14.0f, juce::Font::plain)),
               TreskFontManager::importedFontSet);
    // The written set number is 1, not the 2 that the built-in copy of the same face would give.
    EXPECT_EQ (fonts().getStringFromFont (juce::Font (lcd.getTypefaceName(), 14.0f, juce::Font::plain)),
               lcd.getTypefaceName() + ";14;0;0;0;0;1;1");

    // Once no editor is active the set empties again; a panel given
    // explicitly is used whether active or not.
    manager->setActivePanelEditor (nullptr);
    // Without an argument the reload looks at the active panel, and there is none now.
    fonts().reloadImportedFonts();
    EXPECT_TRUE (fonts().getImportedFonts().isEmpty());

    fonts().reloadImportedFonts (&panel);
    EXPECT_EQ (fonts().getImportedFonts().size(), 1);

    // The manager lets go of an editor that is deleted.
    manager->setActivePanelEditor (panel.getEditor (false));
    EXPECT_EQ (manager->getActivePanel(), &panel);
    // Deletes the editors while one of them is still the active one.
    editors.clear();
    EXPECT_EQ (manager->getActivePanel(), nullptr);
}

// Uses a face that is both built in and in the panel's resources, so that a reload changes the
// right answer in both directions of the conversion.
TEST_F (TreskFontManagerTest, ConversionsFollowTheSetsWhenTheyAreReloaded)
{
    auto& panel = activePanelWithFontResource();
    const auto face = TreskFontManager::getBuiltInFont (0).getTypefaceName();
    const juce::Font lcd (face, 14.0f, juce::Font::plain);
    const auto importedText = face + ";14;0;0;0;0;1;1";

    // Asked twice each way before and after every reload: an answer made
    // for the old sets must not outlive them.
    auto expectSets = [&] (bool imported, const juce::String& context)
    {
        for (int round = 0; round < 2; ++round)
        {
            // The built-in copy answers with set 2 as long as the imported one is absent.
            EXPECT_EQ (fonts().getStringFromFont (lcd), face + (imported ? ";14;0;0;0;0;1;1" : ";14;0;0;0;0;1;2")) << context;
            // The text asks for set 1, so without imported fonts the face is lost, even though the
            // built-in set still holds it.
            EXPECT_EQ (fonts().getFontFromString (importedText).getTypefaceName(), imported ? face : defaultFace()) << context;
        }
    };

    // The helper made the panel active; this is undone so that a reload without an argument
    // empties the set.
    manager->setActivePanelEditor (nullptr);
    fonts().reloadImportedFonts();
    expectSets (false, "no imported fonts");

    fonts().reloadImportedFonts (&panel);
    expectSets (true, "the panel's font imported");

    fonts().reloadImportedFonts();
    expectSets (false, "imported fonts gone again");
}

// Ids run on across the sections and from one fill to the next, so the first fill has to happen on
// a manager that has filled no combo box yet.
TEST_F (TreskFontManagerTest, ComboOffersTheFourSetsWithGrowingIds)
{
    activePanelWithFontResource();

    struct Item { juce::String text; int id; };
    // Flattens the menu into rows. Headings get "# " and id 0, which sets them apart from fonts,
    // and separators are dropped.
    auto contents = [] (juce::ComboBox& combo)
    {
        std::vector<Item> items;
        for (juce::PopupMenu::MenuItemIterator it (*combo.getRootMenu()); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSectionHeader)
                items.push_back ({ "# " + item.text, 0 });
            else if (item.itemID != 0)
                items.push_back ({ item.text, item.itemID });
        }
        return items;
    };

    juce::ComboBox combo;
    // The fill has to remove this item; left behind, it would add a row and break the size check.
    combo.addItem ("stale", 5);
    fonts().fillFontCombo (combo);
    const auto first = contents (combo);

    std::vector<juce::String> headings;
    for (auto& item : first)
        if (item.id == 0)
            headings.push_back (item.text);

    // The sections run from placeholder to OS fonts, the reverse of the set numbers 3, 2, 1, 0.
    const std::vector<juce::String> expectedHeadings { "# OS Default fonts", "# Tresk Built-In fonts",
                                                       "# Imported fonts (from resources)", "# OS Fonts" };
    EXPECT_EQ (headings, expectedHeadings);

    // Sections in order, ids 1, 2, 3 … across them.
    std::vector<Item> expected;
    // Raised before use, so the first font gets 1; after the four sections it holds the total of
    // fonts, which the second fill is measured against.
    int nextId = 0;
    auto section = [&] (const juce::String& heading, const juce::Array<juce::Font>& set)
    {
        expected.push_back ({ heading, 0 });
        for (auto& font : set)
            expected.push_back ({ font.getTypefaceName(), ++nextId });
    };
    section (expectedHeadings[0], fonts().getPlaceholderFonts());
    section (expectedHeadings[1], fonts().getBuiltInFonts());
    section (expectedHeadings[2], fonts().getImportedFonts());
    section (expectedHeadings[3], fonts().getOsFonts());

    // The loop indexes both lists by the size of the first.
    ASSERT_EQ (first.size(), expected.size());
    for (size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_EQ (first[i].text, expected[i].text) << i;
        EXPECT_EQ (first[i].id, expected[i].id) << i;
    }
    // Guards the comparison above: if nothing were imported, both sides would agree on an empty
    // section.
    EXPECT_EQ (fonts().getImportedFonts().size(), 1);

    // A second fill, of another combo box: the same items, every id higher
    // by the first fill's total.
    juce::ComboBox other;
    fonts().fillFontCombo (other);
    const auto second = contents (other);

    ASSERT_EQ (second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_EQ (second[i].text, first[i].text) << i;
        // With 40 fonts in the first fill, id 3 becomes 43, while headings stay at 0.
        EXPECT_EQ (second[i].id, first[i].id == 0 ? 0 : first[i].id + nextId) << i;
    }
}
