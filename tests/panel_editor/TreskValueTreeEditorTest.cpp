/*
 * Checks how a tree editor shows a value tree as rows: when rows are made, how wide they are, how
 * F2 renames one, what a drag carries and what gets painted. A scripted look provider stands
 * between the rows and the tests. It answers the rows' questions from fields the test sets, and it
 * records the calls the tests later check. Dialogs are scripted as well, through one shared object
 * that has to be emptied around each test. Rows exist only while the root is open, so the fixture
 * opens it before a test reaches for one.
 */
#include "TreskPanelEditorFixture.h"
#include "TreskScriptedDialogs.h"

#include "panel/TreskPanelUndoManager.h"
#include "panel_editor/TreskValueTreeEditorItem.h"
#include "panel_editor/TreskValueTreeEditorTree.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace
{
    /** Names rows by their luaMethodName, draws a red square as their icon
        and records what the rows ask. */
    struct TestProvider : TreskValueTreeEditorLookProvider
    {
        juce::String getUniqueName (const juce::ValueTree& node) override
        {
            // A node without the property falls back to its type, so a bare luaMethod node is
            // named "luaMethod".
            return node.getProperty (TreskIds::luaMethodName, node.getType().toString()).toString();
        }

        juce::AttributedString getAttributedStringForItem (const juce::ValueTree& node) override
        {
            return juce::AttributedString (getUniqueName (node));
        }

        juce::Font getFontForItem (const juce::ValueTree&) override { return font; }
        int getItemHeight (const juce::ValueTree&) override { return 20; }
        bool canBeSelected (const juce::ValueTree&) override { return true; }

        std::unique_ptr<juce::Drawable> getIconForItem (const juce::ValueTree&) override
        {
            auto icon = std::make_unique<juce::DrawableRectangle>();
            icon->setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0.0f, 0.0f, 10.0f, 10.0f)));
            icon->setFill (juce::Colours::red);
            return icon;
        }

        void itemClicked (const juce::MouseEvent&, juce::ValueTree&) override {}
        void itemDoubleClicked (const juce::MouseEvent&, juce::ValueTree&) override {}

        bool renameItem (juce::ValueTree&, const juce::String& newName) override
        {
            // Only records the name and gives the scripted answer; the node is not touched here,
            // so a changed node in the F2 test was written by the code that called this.
            renames.add (newName);
            return allowRename;
        }

        bool canBeRenamed (const juce::ValueTree&) override { return renamable; }
        bool isInterestedInDragSource (const juce::ValueTree&, const juce::DragAndDropTarget::SourceDetails&) override { return false; }
        void itemDropped (juce::ValueTree&, const juce::DragAndDropTarget::SourceDetails&, int) override {}
        void itemOpennessChanged (bool isNowOpen) override { openness.add (isNowOpen); }

        // Keeps how many nodes the row collected, then returns dragAnswer. While that is empty,
        // the row's own description, a list of node types, is what comes out of the drag.
        juce::var getDragSourceDescription (juce::Array<juce::ValueTree>& nodes) override
        {
            draggedNodes = nodes.size();
            return dragAnswer;
        }

        // Called from the message loop and not at the moment a row asks for an update, so the
        // counter is right only after messages have been pumped.
        void handleAsyncUpdate() override { ++updates; }

        juce::Font font { 15.0f };
        // Both flags are read at each call, so a test can change them after the rows were built.
        bool allowRename = true, renamable = true;
        juce::String dragAnswer;
        juce::StringArray renames;
        juce::Array<bool> openness;
        int updates = 0, draggedNodes = 0;
    };
}

/** A tree over a root holding a luaMethodGroup and two luaMethod nodes. */
class TreskValueTreeEditorTest : public TreskPanelEditorTest
{
protected:
    void SetUp() override
    {
        TreskPanelEditorTest::SetUp();
        // The scripted dialogs are one object shared by the whole process, so answers or records
        // left by another test would otherwise be taken for this one's.
        dialogs().records.clear();
        dialogs().answers.clear();
        dialogs().texts.clear();

        root = juce::ValueTree (TreskIds::luaManager);
        // The first entry spells out std::pair so that the list's element type can be deduced; the
        // bare braces after it convert to that type. The order here fixes the row indices: 0 is
        // the group, 1 is "first", 2 is "second".
        for (auto [type, name] : { std::pair { &TreskIds::luaMethodGroup, "Group" }, { &TreskIds::luaMethod, "first" },
                                   { &TreskIds::luaMethod, "second" } })
        {
            juce::ValueTree child (*type);
            child.setProperty (TreskIds::luaMethodName, name, nullptr);
            root.appendChild (child, nullptr);
        }

        tree = std::make_unique<TreskValueTreeEditorTree> ("LUA METHOD TREE", *panel);
        tree->setSize (300, 200);
        rootItem = std::make_unique<TreskValueTreeEditorItem> (provider, root, TreskIds::luaMethodName);
        // A juce::TreeView does not own its root item, which is why the fixture holds both and
        // takes them apart itself.
        tree->setRootItem (rootItem.get());
        // Opening creates the sub-items that row() returns, and it puts the first entry, true,
        // into provider.openness.
        rootItem->setOpen (true);
    }

    void TearDown() override
    {
        // The tree must let go of the root item before the item is deleted, or it would keep a
        // dangling pointer. The base class comes last because the tree refers to the panel.
        tree->setRootItem (nullptr);
        rootItem.reset();
        tree.reset();
        dialogs().records.clear();
        dialogs().answers.clear();
        dialogs().texts.clear();
        TreskPanelEditorTest::TearDown();
    }

    static TreskScriptedDialogs& dialogs() { return TreskScriptedDialogs::get(); }

    // Needs an open root and an index below its number of sub-items, since getSubItem returns null
    // otherwise. The reference dies when the root closes, because closing removes the rows.
    TreskValueTreeEditorItem& row (int index)
    {
        return dynamic_cast<TreskValueTreeEditorItem&> (*rootItem->getSubItem (index));
    }

    TestProvider provider;
    juce::ValueTree root;
    std::unique_ptr<TreskValueTreeEditorTree> tree;
    std::unique_ptr<TreskValueTreeEditorItem> rootItem;
};

TEST_F (TreskValueTreeEditorTest, RowsAreMadeWhenTheirParentOpens)
{
    EXPECT_EQ (tree->getName(), "LUA METHOD TREE");
    EXPECT_EQ (&tree->getOwner(), panel);

    ASSERT_EQ (rootItem->getNumSubItems(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (row (i).getNode(), root.getChild (i)) << i;
    // A single entry shows that only the root was opened: making the three rows reports no
    // openness of their own.
    EXPECT_EQ (provider.openness, juce::Array<bool> ({ true }));

    // A node without children has no open button.
    EXPECT_FALSE (row (1).mightContainSubItems());
    EXPECT_TRUE (rootItem->mightContainSubItems());

    rootItem->setOpen (false);
    EXPECT_EQ (rootItem->getNumSubItems(), 0);
    EXPECT_EQ (provider.openness, juce::Array<bool> ({ true, false }));

    // An open row is not rebuilt: a child added meanwhile shows after reopening.
    rootItem->setOpen (true);
    root.appendChild (juce::ValueTree (TreskIds::luaMethod), nullptr);
    EXPECT_EQ (rootItem->getNumSubItems(), 3);
    rootItem->setOpen (false);
    rootItem->setOpen (true);
    EXPECT_EQ (rootItem->getNumSubItems(), 4);
}

TEST_F (TreskValueTreeEditorTest, RowsAreAsWideAsTheirNameAndAtLeast152)
{
    const juce::String shortName ("ab");
    const juce::String longName ("aVeryLongMethodNameThatNeedsARowWiderThanTheLeast");
    root.getChild (1).setProperty (TreskIds::luaMethodName, shortName, nullptr);
    root.getChild (2).setProperty (TreskIds::luaMethodName, longName, nullptr);

    // Reads provider.font at each call, so the same lambda gives a new width once the font
    // changes. A name 104 wide gives 104 + 48 = 152, still the least width; one of 104.2 rounds up
    // to 105 and gives 153.
    const auto expected = [this] (const juce::String& name)
    {
        return juce::jmax (152, (int) std::ceil (provider.font.getStringWidthFloat (name)) + 48);
    };

    // Without this, a long name that stayed under the least width would make both checks below
    // compare 152 with 152.
    ASSERT_GT (expected (longName), 152);
    EXPECT_EQ (row (1).getItemWidth(), 152);
    EXPECT_EQ (row (2).getItemWidth(), expected (longName));

    // Measured in the provider's font.
    provider.font = juce::Font (30.0f);
    EXPECT_EQ (row (2).getItemWidth(), expected (longName));
    // Proves that the larger font really changes the expected width; if it did not, the check
    // above would also pass for a row still measured at 15.
    EXPECT_GT (expected (longName), (int) std::ceil (juce::Font (15.0f).getStringWidthFloat (longName)) + 48);
    EXPECT_EQ (row (1).getItemHeight(), 20);
}

TEST_F (TreskValueTreeEditorTest, F2RenamesTheOneSelectedRow)
{
    const juce::KeyPress f2 (juce::KeyPress::F2Key);

    // An update follows an OK even when the provider refuses the name, but not a cancel. With two
    // rows selected, or one that cannot be renamed, F2 opens no dialog, so the scripted answer 1
    // has no effect.
    const struct
    {
        const char* what;
        int selected;          // rows selected from row 1 on
        bool renamable, allow;
        int answer;            // the dialog's button
        bool dialog;
        const char* name;      // the node's name afterwards, "" when none
        int updates;
    } cases[] = {
        { "renamed", 1, true, true, 1, true, "x", 1 },
        { "refused by the provider", 1, true, false, 1, true, "", 1 },
        { "cancelled", 1, true, true, 0, true, "", 0 },
        { "two selected", 2, true, true, 1, false, "", 0 },
        { "not renamable", 1, false, true, 1, false, "", 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        dialogs().records.clear();
        dialogs().answers.assign ({ c.answer });
        dialogs().texts.assign ({ "x" });
        provider.updates = 0;
        provider.renamable = c.renamable;
        provider.allowRename = c.allow;
        auto node = root.getChild (1);
        // The "renamed" case stores "x" here, which would otherwise still be found by the cases
        // after it.
        node.removeProperty (TreskIds::name, nullptr);

        // The selecting calls below pass false for deselecting the others, so selections add up
        // and must start from none. With selected = 2, rows 1 and 2 end up selected.
        tree->clearSelectedItems();
        for (int i = 0; i < c.selected; ++i)
            row (1 + i).setSelected (true, false);

        tree->keyPressed (f2);

        // Has to be an assertion that stops the test, because back() on an empty list of records
        // is undefined.
        ASSERT_EQ (dialogs().count ("text"), c.dialog ? 1 : 0);
        if (c.dialog)
        {
            const auto& asked = dialogs().records.back();
            EXPECT_EQ (asked.title, "Rename item");
            EXPECT_EQ (asked.message, "Rename current item type: luaMethod");
            EXPECT_EQ (asked.fieldName, "name");
            EXPECT_EQ (asked.fieldLabel, "Name:");
            EXPECT_EQ (asked.initialText, "first");
            EXPECT_EQ (asked.buttons, juce::StringArray ({ "OK", "Cancel" }));
        }

        // Posted after any update the row asked for, so it runs after it.
        bool pumped = false;
        juce::MessageManager::callAsync ([&pumped] { pumped = true; });
        EXPECT_TRUE (pumpUntil ([&pumped] { return pumped; }));

        EXPECT_EQ (provider.updates, c.updates);
        EXPECT_EQ (node.getProperty (TreskIds::name).toString(), c.name);
        // The dialog starts from luaMethodName, but an accepted text goes into the name property.
        // As luaMethodName stays "first", each case starts from the same text.
        EXPECT_EQ (node.getProperty (TreskIds::luaMethodName), "first");
        // Even the successful rename leaves no step in the panel's undo manager.
        EXPECT_FALSE (panel->getUndoManager()->canUndo());

        // Other keys keep the tree's own handling.
        if (! c.dialog)
        {
            tree->clearSelectedItems();
            row (1).setSelected (true, true);
            EXPECT_TRUE (tree->keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
            EXPECT_TRUE (row (2).isSelected());
        }
    }

    // A node without the name property starts the dialog empty.
    dialogs().records.clear();
    // Answer 0 cancels: only the text the dialog starts with matters here.
    dialogs().answers.assign ({ 0 });
    provider.renamable = true;
    root.getChild (2).removeProperty (TreskIds::luaMethodName, nullptr);
    tree->clearSelectedItems();
    row (2).setSelected (true, true);
    tree->keyPressed (f2);
    ASSERT_EQ (dialogs().count ("text"), 1);
    EXPECT_EQ (dialogs().records.back().initialText, "");
}

TEST_F (TreskValueTreeEditorTest, ADragDescribesTheSelectedNodes)
{
    for (int i = 0; i < 3; ++i)
        row (i).setSelected (true, false);

    // Asked of row 0, yet the answer covers the whole selection: each node's type in row order,
    // each followed by a semicolon.
    EXPECT_EQ (row (0).getDragSourceDescription().toString(), "luaMethodGroup;luaMethod;luaMethod;");
    EXPECT_EQ (provider.draggedNodes, 3);

    provider.dragAnswer = "x";
    EXPECT_EQ (row (2).getDragSourceDescription().toString(), "x");
}

TEST_F (TreskValueTreeEditorTest, ASelectedRowIsFilledAndShowsItsIcon)
{
    const int width = 200, height = 20;
    const auto paint = [&] (TreskValueTreeEditorItem& item)
    {
        // The last argument clears the image to transparent, so a pixel that paintItem leaves
        // alone keeps alpha 0.
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        item.paintItem (g, width, height);
        return image;
    };

    root.getChild (1).setProperty (TreskIds::luaMethodName, "", nullptr);
    const auto fill = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::CodeEditorComponent::lineNumberBackgroundId);

    row (1).setSelected (true, true);
    const auto selected = paint (row (1));
    EXPECT_TRUE (near (selected.getPixelAt (100, 10), fill, 2)) << selected.getPixelAt (100, 10).toString();

    // The icon fitted into (4, 0, 16, 20): a square of 16 at (4, 2).
    EXPECT_EQ (selected.getPixelAt (12, 10), juce::Colours::red);
    // The 10 by 10 icon grows by min (16 / 10, 20 / 10) = 1.6 to 16 by 16 and is centred in the
    // height, covering x 4 to 20 and y 2 to 18. (5, 3) and (19, 17) lie just inside opposite
    // corners, (12, 1) just above and (21, 10) just to the right.
    EXPECT_EQ (selected.getPixelAt (5, 3), juce::Colours::red);
    EXPECT_EQ (selected.getPixelAt (19, 17), juce::Colours::red);
    EXPECT_NE (selected.getPixelAt (12, 1), juce::Colours::red);
    EXPECT_NE (selected.getPixelAt (21, 10), juce::Colours::red);

    const auto plain = paint (row (2));
    // An unselected row gets no fill, so the pixel right of the icon stays transparent, while the
    // icon is drawn either way.
    EXPECT_EQ (plain.getPixelAt (100, 10).getAlpha(), 0);
    EXPECT_EQ (plain.getPixelAt (12, 10), juce::Colours::red);
}
