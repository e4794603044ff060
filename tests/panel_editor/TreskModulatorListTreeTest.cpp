/*
 * Drives the modulator list's tree view the way a user does, through items, labels, property rows
 * and the XML editor, and checks what reaches the panel's value trees. Items are found by the
 * index of their node among its siblings, so a parent item has to be open before a sub-item is
 * looked up. Labels are made on demand and kept by the fixture until it ends. Log messages arrive
 * through the message loop, so warnings are read only after a marker logged behind them has come
 * in.
 */
#include "TreskModulatorListFixture.h"

/** The list's tree view over the panel "Drums", laid out at 800 × 600. */
class TreskModulatorListTreeTest : public TreskModulatorListTest
{
protected:
    void SetUp() override
    {
        TreskModulatorListTest::SetUp();
        log = std::make_unique<TreskLog> (false);
        // Holds on to the log, so it is made after the log and released before it in TearDown.
        capture = std::make_unique<TreskLogCapture> (*log);
        view().setSize (800, 600);
    }

    void TearDown() override
    {
        // The list goes while the panel it shows and the log still exist.
        madeList.reset();
        capture.reset();
        log.reset();
        TreskModulatorListTest::TearDown();
    }

    TreskPanelModulatorListTree& view() { return list().getTreeView(); }

    TreskModulatorTreeViewItem& root()
    {
        return *dynamic_cast<TreskModulatorTreeViewItem*> (view().getTree().getRootItem());
    }

    // Needs an open item and an index in range: getSubItem gives null otherwise, and the cast
    // result is dereferenced as it stands.
    static TreskModulatorTreeViewItem& sub (juce::TreeViewItem& item, int index)
    {
        return *dynamic_cast<TreskModulatorTreeViewItem*> (item.getSubItem (index));
    }

    /** The item of the modulator's node under the opened root. */
    TreskModulatorTreeViewItem& itemOf (TreskModulator& m)
    {
        // A closed root has no sub-items. Opening one that is open already changes nothing, so
        // references from earlier calls stay good.
        root().setOpen (true);
        return sub (root(), panel->getObjectTree().indexOf (m.getObjectTree()));
    }

    /** The item's label as the tree makes it, laid out. */
    TreskModulatorTreeLabel& labelOf (TreskModulatorTreeViewItem& item)
    {
        // The vector owns the label. When it grows only the pointers move, so references handed
        // out before remain valid.
        labels.push_back (item.createItemComponent());
        labels.back()->setBounds (0, 0, 200, 24);
        return *dynamic_cast<TreskModulatorTreeLabel*> (labels.back().get());
    }

    /** A press on the item's name, as the item hears it from its label. */
    static void press (TreskModulatorTreeViewItem& item, TreskModulatorTreeLabel& label, juce::ModifierKeys mods)
    {
        item.mouseDown (treskMouseEvent (label.getNameLabel(), { 30.0f, 10.0f }, 1, mods));
    }

    /** The names of the property rows shown now. */
    juce::StringArray rowNamesShown()
    {
        juce::StringArray names;
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                if (auto* row = dynamic_cast<juce::PropertyComponent*> (child))
                    names.add (row->getName());
                else
                    walk (*child);
            }
        };
        walk (view().getPropertyPanel().getPropertyRows());
        return names;
    }

    // The shown text row with this name, or null if there is none. Rows of other kinds are passed
    // over, and with several of the same name the last one found wins.
    juce::TextPropertyComponent* rowNamed (const juce::String& name)
    {
        juce::TextPropertyComponent* found = nullptr;
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                if (auto* row = dynamic_cast<juce::TextPropertyComponent*> (child); row != nullptr && row->getName() == name)
                    found = row;
                else
                    walk (*child);
            }
        };
        walk (view().getPropertyPanel().getPropertyRows());
        return found;
    }

    // Keeps the tree's own order, so comparing it with rowNamesShown() checks the order of the
    // rows as well as their names.
    static juce::StringArray propertyNames (const juce::ValueTree& node)
    {
        juce::StringArray names;
        for (int i = 0; i < node.getNumProperties(); ++i)
            names.add (node.getPropertyName (i).toString());
        return names;
    }

    // Collects the texts of the warnings captured so far. This counts on the log delivering in
    // order: once the marker is the last message, everything logged before it has arrived. The
    // capture is not cleared here; a caller that wants one step's warnings clears it first.
    juce::StringArray warnings()
    {
        const juce::String marker ("-- sync");
        TreskLog::log (marker);
        pumpUntil ([&] { return ! capture->messages.empty() && capture->messages.back().message == marker; });
        juce::StringArray texts;
        for (auto& m : capture->messages)
            if (m.level == TreskLog::Warn)
                texts.add (m.message);
        return texts;
    }

    TreskModulatorTreeXmlEditor& xml() { return view().getPropertyPanel().getXmlEditor(); }

    std::unique_ptr<TreskLog> log;
    std::unique_ptr<TreskLogCapture> capture;
    std::vector<std::unique_ptr<juce::Component>> labels;
};

//==============================================================================
TEST_F (TreskModulatorListTreeTest, ItemsNameTheirNodesAndOpenOneLevelAtATime)
{
    EXPECT_EQ (root().getUniqueName(), "panel/Drums");
    EXPECT_FALSE (root().isOpen());
    EXPECT_EQ (root().getNumSubItems(), 0);

    root().setOpen (true);
    const auto& tree = panel->getObjectTree();
    ASSERT_EQ (root().getNumSubItems(), tree.getNumChildren());
    for (int i = 0; i < tree.getNumChildren(); ++i)
        EXPECT_EQ (sub (root(), i).getNode(), tree.getChild (i)) << i;

    auto& osc2Item = itemOf (*osc2);
    EXPECT_EQ (osc2Item.getUniqueName(), "modulator/osc2");
    osc2Item.setOpen (true);
    // The index is looked up, since a modulator's tree has other children besides the component.
    const auto componentIndex = osc2->getObjectTree().indexOf (osc2->getComponent()->getObjectTree());
    EXPECT_EQ (sub (osc2Item, componentIndex).getUniqueName(), "component");

    for (auto* item : { &root(), &osc2Item })
    {
        EXPECT_EQ (item->getItemHeight(), 24);
        // The width is the text's width in the default font, rounded up, plus 48: a name 61.3
        // pixels wide gives 62 + 48 = 110.
        EXPECT_EQ (item->getItemWidth(), (int) std::ceil (juce::Font().getStringWidthFloat (item->getUniqueName())) + 48);
    }

    // Children come and go only when their parent opens again.
    auto* added = panel->createNewModulator (TreskIds::uiSlider);
    // The tree has the new child already while the open root still shows the old set, hence one
    // less.
    EXPECT_EQ (root().getNumSubItems(), tree.getNumChildren() - 1);
    root().setOpen (false);
    // Closing removes the items, so osc2Item must not be used from here on.
    EXPECT_EQ (root().getNumSubItems(), 0);
    root().setOpen (true);
    EXPECT_EQ (root().getNumSubItems(), tree.getNumChildren());
    EXPECT_EQ (sub (root(), tree.indexOf (added->getObjectTree())).getNode(), added->getObjectTree());
}

TEST_F (TreskModulatorListTreeTest, LabelsDrawTheIconOfTheirTypeAndTheSelection)
{
    // Counts the pixels in the label's left 24 × 24 square that are not fully transparent, and
    // fails for one outside the inner 20 × 20 box. The box covers 2 to 21 both ways, as its far
    // edges do not count: x = 21 is inside, x = 22 is not.
    auto iconPixels = [] (juce::Component& label)
    {
        const auto image = label.createComponentSnapshot (label.getLocalBounds(), false);
        int drawn = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                {
                    EXPECT_TRUE (juce::Rectangle<int> (2, 2, 20, 20).contains (x, y)) << x << "," << y;
                    ++drawn;
                }
        return drawn;
    };

    auto& osc2Item = itemOf (*osc2);
    osc2Item.setOpen (true);
    const auto& modulatorTree = osc2->getObjectTree();
    auto& componentItem = sub (osc2Item, modulatorTree.indexOf (osc2->getComponent()->getObjectTree()));
    auto& midiItem = sub (osc2Item, modulatorTree.indexOf (modulatorTree.getChildWithName (TreskIds::midi)));
    auto& luaItem = sub (root(), panel->getObjectTree().indexOf (panel->getObjectTree().getChildWithName (TreskIds::luaManager)));

    struct Case { TreskModulatorTreeViewItem* item; const char* type; bool icon; };
    const Case cases[] = {
        { &root(), "panel", true }, { &componentItem, "component", true }, { &osc2Item, "modulator", true },
        { &midiItem, "midi", true }, { &luaItem, "luaManager", false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        EXPECT_EQ (c.item->getNode().getType().toString(), c.type);
        auto& label = labelOf (*c.item);
        // With the name hidden, its text and background cannot be taken for an icon.
        label.getNameLabel().setVisible (false);
        EXPECT_EQ (iconPixels (label) > 0, c.icon);
    }

    auto& label = labelOf (osc2Item);
    // The label exists before the selection changes, so this checks that a shown label is
    // recoloured, not just a new one.
    osc2Item.setSelected (true, true);
    EXPECT_EQ (label.getNameLabel().findColour (juce::Label::backgroundColourId), juce::Colour (0xff048cf5));
    osc2Item.setSelected (false, true);
    EXPECT_EQ (label.getNameLabel().findColour (juce::Label::backgroundColourId), juce::Colour (0x00000000));
}

TEST_F (TreskModulatorListTreeTest, IconSvgTextIsParsedWithinTheLimitsOfOutsideXml)
{
    const juce::String square ("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">"
                               "<rect width=\"10\" height=\"10\" fill=\"#000\"/></svg>");
    auto nested = [] (int depth)
    {
        return "<svg xmlns=\"http://www.w3.org/2000/svg\">" + juce::String::repeatedString ("<g>", depth)
               + "<rect width=\"1\" height=\"1\"/>" + juce::String::repeatedString ("</g>", depth) + "</svg>";
    };
    // Puts an XML comment before the rectangle: the text grows by the given bytes plus 7, while
    // the picture stays the same.
    auto padded = [&square] (size_t bytes)
    {
        const auto comment = juce::String ("<!--") + juce::String::repeatedString ("x", (int) bytes) + "-->";
        return square.replace ("<rect", comment + "<rect");
    };
    const auto limit = TreskModulatorTreeLabel::maxIconSvgLength;
    // Makes padded (filler) exactly as long as the limit. With a limit of 1000 and a square of 140
    // bytes it would be 853, and 140 + 7 + 853 = 1000; one more x goes over.
    const auto filler = limit - (size_t) square.getNumBytesAsUTF8() - 7;   // "<!--" and "-->"

    struct Case { const char* name; juce::String text; bool drawn; };
    const Case cases[] = {
        { "a plain icon", square, true },
        { "nested within the limit", nested (200), true },
        { "nested too deeply", nested (TreskXmlLimits::maxDepth + 10), false },
        { "as long as allowed", padded (filler), true },
        { "a byte too long", padded (filler + 1), false },
        { "a processing instruction inside", square.replace ("<rect", "<?x y?>text<rect"), false },
        { "cut off in a character reference", square.replace ("</svg>", "<text>&#x"), false },
        { "no XML at all", "not an icon", false },
        { "empty", {}, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto icon = TreskModulatorTreeLabel::drawableFromSvg (c.text);
        EXPECT_EQ (icon != nullptr, c.drawn);
        if (icon != nullptr)
            EXPECT_FALSE (icon->getDrawableBounds().isEmpty());
    }
}

TEST_F (TreskModulatorListTreeTest, LeftClicksToggleTheSelectionAndShowTheNodeEachTime)
{
    auto& item = itemOf (*osc2);
    auto& label = labelOf (item);
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

    press (item, label, left);
    EXPECT_TRUE (item.isSelected());
    EXPECT_EQ (rowNamesShown(), propertyNames (osc2->getObjectTree()));

    // Another node between the clicks, so the second click shows again.
    itemOf (*osc10).setSelected (true, true);
    view().getPropertyPanel().showNode (osc10->getObjectTree());
    // Selected again by hand while the panel was last told to show osc10, so the next press finds
    // a selected item and has to bring osc2's rows back itself.
    item.setSelected (true, true);

    press (item, label, left);
    EXPECT_FALSE (item.isSelected());
    EXPECT_EQ (rowNamesShown(), propertyNames (osc2->getObjectTree()));

    // The right button selects but does not toggle: the first press selects the item, the second
    // leaves it selected.
    press (item, label, right);
    EXPECT_TRUE (item.isSelected());
    press (item, label, right);
    EXPECT_TRUE (item.isSelected());
    EXPECT_FALSE (itemOf (*osc10).isSelected());
}

TEST_F (TreskModulatorListTreeTest, RowsEditTheNodeAtOnceOutsideTheUndoHistory)
{
    view().getPropertyPanel().showNode (cutoff->getObjectTree());
    EXPECT_EQ (rowNamesShown(), propertyNames (cutoff->getObjectTree()));

    auto* row = rowNamed ("name");
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getText(), "Cutoff");
    row->setText ("Filter");
    // Checked without pumping messages: the edit has to reach the modulator within setText().
    EXPECT_EQ (panel->getModulatorByName ("Filter"), cutoff);
    EXPECT_EQ (undoSteps(), 0);
    EXPECT_TRUE (unsaved());

    // The row follows changes from elsewhere.
    cutoff->setProperty (TreskIds::name, "Cut");
    // The row takes up outside changes through the message loop, hence the wait.
    ASSERT_TRUE (pumpUntil ([&] { return row->getText() == "Cut"; }));
}

TEST_F (TreskModulatorListTreeTest, SavingTheXmlSetsTheTopNodesPropertiesOnly)
{
    auto& node = osc2->getObjectTree();
    // No undo manager here, so the step count checked at the end stays free of the test's own
    // change.
    node.setProperty ("scratch", "1", nullptr);
    view().getPropertyPanel().showNode (node);
    EXPECT_TRUE (xml().getDocument().getAllContent().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    const auto childrenBefore = node.getNumChildren();
    // A deep copy: a plain ValueTree would share its data with the node and compare equal whatever
    // happened.
    const auto componentBefore = osc2->getComponent()->getObjectTree().createCopy();

    // Without "scratch", with a new property and a child element.
    auto element = node.createXml();
    element->removeAttribute ("scratch");
    element->setAttribute ("modulatorVstNameFormat", "%n!");
    element->deleteAllChildElements();
    // The saved text holds one altered child in place of the real ones, and none of that may reach
    // the node.
    element->createNewChildElement ("component")->setAttribute ("uiType", "uiButton");
    xml().getDocument().replaceAllContent (element->toString());
    xml().getSaveButton().triggerClick();
    // triggerClick() only posts the click, so nothing is saved until the queue has run.
    emptyMessageQueue();

    EXPECT_FALSE (node.hasProperty ("scratch"));
    EXPECT_EQ (node.getProperty (TreskIds::modulatorVstNameFormat).toString(), "%n!");
    EXPECT_EQ (node.getNumChildren(), childrenBefore);
    EXPECT_TRUE (osc2->getComponent()->getObjectTree().isEquivalentTo (componentBefore));
    EXPECT_TRUE (unsaved());
    EXPECT_EQ (undoSteps(), 0);
}

TEST_F (TreskModulatorListTreeTest, TextThatIsNoXmlIsRefusedWithAWarning)
{
    auto& node = cutoff->getObjectTree();
    view().getPropertyPanel().showNode (node);
    const auto before = node.createCopy();

    for (auto* text : { "hello", "" })
    {
        SCOPED_TRACE (text);
        // Leaves only this round's messages for warnings() to collect.
        capture->messages.clear();
        xml().getDocument().replaceAllContent (text);
        xml().applyDocument();
        EXPECT_EQ (warnings(), juce::StringArray ("XML is invalid, can't use it"));
        EXPECT_TRUE (node.isEquivalentTo (before));
    }
    EXPECT_FALSE (panel->hasChangesToSave());

    // With no node shown, good XML changes nothing anywhere.
    TreskModulatorTreeXmlEditor fresh;
    fresh.getDocument().replaceAllContent ("<modulator name=\"x\"/>");
    // The new editor has never been given a tree, so its document has nowhere to go.
    fresh.applyDocument();
    EXPECT_FALSE (fresh.getTree().isValid());
    EXPECT_EQ (panel->getModulatorByName ("x"), nullptr);
}

TEST_F (TreskModulatorListTreeTest, F2RenamesTheLabelButNeverTheNode)
{
    auto& item = itemOf (*osc10);
    auto& label = labelOf (item);
    item.setSelected (true, true);

    // False although the editor opens: the key is not consumed.
    EXPECT_FALSE (label.keyPressed (juce::KeyPress (juce::KeyPress::F2Key), &label));
    auto* editorShown = label.getNameLabel().getCurrentTextEditor();
    ASSERT_NE (editorShown, nullptr);
    editorShown->setText ("renamed", false);
    // False keeps the typed text instead of discarding it.
    label.getNameLabel().hideEditor (false);

    EXPECT_EQ (label.getNameLabel().getText(), "renamed");
    EXPECT_EQ (osc10->getName(), "osc10");
    EXPECT_EQ (label.getNameLabel().findColour (juce::Label::backgroundColourId), juce::Colour (0xff048cf5));
    EXPECT_FALSE (panel->hasChangesToSave());

    // Not selected, F2 opens nothing.
    item.setSelected (false, true);
    EXPECT_FALSE (label.keyPressed (juce::KeyPress (juce::KeyPress::F2Key), &label));
    EXPECT_EQ (label.getNameLabel().getCurrentTextEditor(), nullptr);
}
