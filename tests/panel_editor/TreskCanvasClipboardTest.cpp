/*
 * Drives copy, paste, export and import of widgets on the canvas and checks what lands on the
 * clipboard, on the layers and on disk. Copying turns widgets into an XML tree on the clipboard.
 * Pasting by key shifts each widget by half its own size and selects it, while pasting from the
 * menu puts the corner of the copied selection at the press and keeps the distances. Export and
 * import use files that hold one widget's tree in binary form. Many checks tell new widgets from
 * the fixture's a and b through added(), which lists them in the order they came.
 */
#include "TreskCanvasMenusFixture.h"

#include "TreskFailingFileWriter.h"
#include "TreskScriptedHostEnvironment.h"
#include "foundation/TreskHostEnvironment.h"
#include "foundation/TreskBinaryTreeReader.h"
#include "foundation/TreskBounds.h"
#include "manager/TreskManager.h"

//==============================================================================
TEST_F (TreskCanvasMenusTest, CopyAndPasteByKeys)
{
    auto& canvas = fixtureCanvas();
    const int indexA = (int) a->getOwner().getProperty (TreskIds::vstIndex);
    select (canvas, { a, b });
    // Without this the check for changes after a paste could pass on the set-up alone.
    markSaved();

    ctrl (canvas, 'c', juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE (clipboard().text.isEmpty());

    ctrl (canvas, 'c');
    EXPECT_TRUE (clipboard().text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    const auto copied = valueTreeFromXmlString (clipboard().text);
    EXPECT_TRUE (copied.hasType (TreskIds::uiPanelClipboardTree));
    // The union of A at (10, 10), 20 by 20, and B at (50, 40), 10 by 10: it ends at (60, 50),
    // hence 50 by 40.
    EXPECT_EQ (copied.getProperty ("selectionRect").toString(), "10 10 50 40");
    ASSERT_EQ (copied.getNumChildren(), 2);
    EXPECT_EQ (copied.getChild (0).getProperty (TreskIds::name).toString(), "A");
    EXPECT_EQ (copied.getChild (1).getProperty (TreskIds::name).toString(), "B");
    // The index is left out because a copy needs one of its own; the pasted widgets are checked
    // for that below.
    for (const auto& child : copied)
        EXPECT_FALSE (child.hasProperty (TreskIds::vstIndex));

    // The clipboard doesn't change between the rounds, so the second paste lands on the same
    // places as the first.
    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE (round);
        ctrl (canvas, 'v');
        const auto now = added();
        ASSERT_EQ (now.size(), 2 * round);
        EXPECT_EQ (selected (canvas), juce::Array<TreskComponent*> ({ now[2 * round - 2], now[2 * round - 1] }));
        // A moves by (10, 10) from (10, 10) and B by (5, 5) from (50, 40), each by half its own
        // size.
        EXPECT_EQ (now[2 * round - 2]->getBounds(), juce::Rectangle<int> (20, 20, 20, 20));
        EXPECT_EQ (now[2 * round - 1]->getBounds(), juce::Rectangle<int> (55, 45, 10, 10));
        EXPECT_TRUE (panel->hasChangesToSave());
    }

    // Each pasted widget joins the lists after its check, so the copies are also compared with one
    // another and not just with a and b.
    juce::StringArray names { "A", "B" };
    juce::Array<int> indexes { indexA, (int) b->getOwner().getProperty (TreskIds::vstIndex) };
    for (auto* w : added())
    {
        EXPECT_FALSE (names.contains (w->getOwner().getName()));
        names.add (w->getOwner().getName());
        const int index = (int) w->getOwner().getProperty (TreskIds::vstIndex);
        EXPECT_FALSE (indexes.contains (index));
        indexes.add (index);
        EXPECT_EQ (dynamic_cast<TreskTestWidget*> (w)->editModes.back(), true);
    }
}

TEST_F (TreskCanvasMenusTest, PasteAtThePressPosition)
{
    auto& canvas = fixtureCanvas();
    select (canvas, { a, b });
    ctrl (canvas, 'c');
    select (canvas, {});

    rightPress (canvas, *l0, { 100.0f, 100.0f }, 2049);
    auto now = added();
    ASSERT_EQ (now.size(), 2);
    // A is the selection's top-left corner and takes the press position; B stays 40 right and 30
    // below it.
    EXPECT_EQ (now[0]->getBounds(), juce::Rectangle<int> (100, 100, 20, 20));
    EXPECT_EQ (now[1]->getBounds(), juce::Rectangle<int> (140, 130, 10, 10));
    EXPECT_EQ (now[0]->getParentComponent(), l0);
    // Unlike the paste by key, this one doesn't select what it adds.
    EXPECT_TRUE (selected (canvas).isEmpty());

    // From A's own menu: A-local (5, 5) is (15, 15) on the layer.
    rightPress (canvas, *a, { 5.0f, 5.0f }, 2049);
    now = added();
    ASSERT_EQ (now.size(), 4);
    EXPECT_EQ (now[2]->getPosition(), juce::Point<int> (15, 15));
    EXPECT_EQ (now[3]->getPosition(), juce::Point<int> (55, 45));
    // A press on A still adds to the current layer and not inside A.
    EXPECT_EQ (now[2]->getParentComponent(), canvas.getCurrentLayer());
}

TEST_F (TreskCanvasMenusTest, RectanglesFromTheClipboardAndComponentFilesAreHeldToASaneRange)
{
    // Each text is both the copied widget's rectangle and the clipboard's
    // selectionRect; the held rectangle is what the widget takes. Layout
    // arithmetic on the unheld numbers overflows.
    constexpr int m = TreskBounds::maxCoordinate, s = TreskBounds::maxSize;
    struct Case { const char* text; juce::Rectangle<int> held; };
    // The first two cases use the ends of the 32-bit range. In the third, 4294967396 is 2^32 +
    // 100, which would turn into 100 if cut to 32 bits; it has to be held at the maximum instead.
    // The last is in range and passes unchanged.
    const Case cases[] = {
        { "2147483647 2147483647 2147483647 2147483647", { m, m, s, s } },
        { "-2147483648 -2147483648 2147483647 2147483647", { -m, -m, s, s } },
        { "99999999999999999999 -99999999999999999999 4294967396 4294967396", { m, -m, s, s } },
        { "12 -34 56 78", { 12, -34, 56, 78 } },
    };

    // Only picks an unused name; each case then replaces the content.
    const auto file = juce::File::createTempFile ("component");

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // A new panel for each case lets the counts from added() start over.
        freshPanel();
        auto& canvas = fixtureCanvas();

        auto saved = savedModulator ("Far");
        saved.getChildWithName (TreskIds::component).setProperty (TreskIds::componentRectangle, c.text, nullptr);
        juce::ValueTree root (TreskIds::uiPanelClipboardTree);
        root.setProperty ("selectionRect", c.text, nullptr);
        root.appendChild (saved, nullptr);
        // Set directly, without a copy command, so the text reaches the paste with its numbers
        // unheld.
        clipboard().text = root.createXml()->toString();

        // The keys: half its size right and down, and never out of the range.
        select (canvas, { a });
        ctrl (canvas, 'v');
        ASSERT_EQ (added().size(), 1);
        // For the last case half of 56 by 78 is (28, 39), which takes (12, -34) to (40, 5). At the
        // upper limit the shift would leave the range, so the sum is clamped again.
        EXPECT_EQ (added()[0]->getBounds(),
                   TreskBounds::clamped (c.held + juce::Point<int> (c.held.getWidth() / 2, c.held.getHeight() / 2)));

        // The menu: the selection's top-left corner at the press.
        rightPress (canvas, *l0, { 100.0f, 100.0f }, 2049);
        ASSERT_EQ (added().size(), 2);
        // Widget and selection are held alike, so their distance is zero and the widget sits
        // exactly at the press with its held size.
        EXPECT_EQ (added()[1]->getBounds(), c.held.withPosition (100, 100));

        // A component file, dropped at (30, 40).
        juce::MemoryOutputStream data;
        saved.writeToStream (data);
        ASSERT_TRUE (file.replaceWithData (data.getData(), data.getDataSize()));
        auto* imported = canvas.importComponentFile (file, 30, 40);
        ASSERT_NE (imported, nullptr);
        EXPECT_EQ (imported->getBounds(), c.held.withPosition (30, 40));

        // What the widgets write back reads as what they show.
        for (auto* w : added())
            EXPECT_EQ (w->getProperty (TreskIds::componentRectangle).toString(),
                       TreskComponent::rectangleToText (w->getBounds()));

        EXPECT_GT (snapshot (canvas).getWidth(), 0);
    }

    file.deleteFile();
}

TEST_F (TreskCanvasMenusTest, EmptyAndBadClipboards)
{
    auto& canvas = fixtureCanvas();
    // Copying with nothing selected still writes a tree, with an empty rectangle and no children.
    // That tree is also the first of the texts below.
    ctrl (canvas, 'c');
    const auto empty = valueTreeFromXmlString (clipboard().text);
    EXPECT_TRUE (empty.hasType (TreskIds::uiPanelClipboardTree));
    EXPECT_EQ (empty.getProperty ("selectionRect").toString(), "0 0 0 0");
    EXPECT_EQ (empty.getNumChildren(), 0);

    const juce::String big = "<uiPanelClipboardTree a=\"" + juce::String::repeatedString ("x", 64 * 1024 * 1024) + "\"/>";
    // None of these may add a widget: a copy without children, plain words, XML with another root,
    // one attribute of 67108864 characters, and no text.
    const juce::String texts[] = { clipboard().text, "hello", "<panel><modulator/></panel>", big, "" };

    for (auto& text : texts)
    {
        SCOPED_TRACE (text.substring (0, 40));
        clipboard().text = text;
        // With a selected first, the empty selection afterwards shows that a paste which adds
        // nothing still clears it.
        select (canvas, { a });
        ctrl (canvas, 'v');
        EXPECT_TRUE (selected (canvas).isEmpty());
        EXPECT_EQ (panel->getNumModulators(), 2);
    }

    // A child without a widget is reported; the other still comes.
    TreskLog log;
    TreskLogCapture capture (log);
    // No selectionRect is set; the paste by key works without it.
    juce::ValueTree root (TreskIds::uiPanelClipboardTree);
    root.appendChild (juce::ValueTree (TreskIds::modulator), nullptr);
    root.appendChild (juce::ValueTree (TreskIds::panel), nullptr);
    root.appendChild (savedModulator ("C"), nullptr);
    clipboard().text = root.createXml()->toString();
    ctrl (canvas, 'v');
    EXPECT_TRUE (logged (capture, TreskLog::Error, "TreskPanelCanvas::addNewComponent a modulator without a component "
                                                   "was attempted, not possible when adding from a ValueTree"));
    ASSERT_EQ (added().size(), 1);
    EXPECT_EQ (added()[0]->getOwner().getName(), "C");
}

//==============================================================================
TEST_F (TreskCanvasMenusTest, ContainersCopiedWithTheirMembers)
{
    auto& canvas = fixtureCanvas();
    auto& g = groupAt (canvas, 100, 100, "G", l0);
    g.setSize (80, 60);
    auto& s1 = named (canvas, 1, 1, "S1", l0);
    auto& s2 = named (canvas, 20, 20, "S2", l0);
    g.setOwned (&s1, 0, true);
    g.setOwned (&s2, 0, true);

    rightPress (canvas, g, { 2.0f, 2.0f }, 1027);
    const auto copied = valueTreeFromXmlString (clipboard().text);
    // This command writes another root type than the copy by key, and the paste has to take both.
    ASSERT_TRUE (copied.hasType ("groupTree"));
    ASSERT_EQ (copied.getNumChildren(), 1);
    const auto container = copied.getChild (0);
    EXPECT_EQ (container.getProperty (TreskIds::name).toString(), "G");
    ASSERT_GE (container.getNumChildren(), 3);
    // The members follow the container's own children, so they are counted from the end.
    const int n = container.getNumChildren();
    EXPECT_EQ (container.getChild (n - 2).getProperty (TreskIds::name).toString(), "S1");
    EXPECT_EQ (container.getChild (n - 1).getProperty (TreskIds::name).toString(), "S2");
    EXPECT_EQ (container.getChild (n - 1).getChildWithName (TreskIds::component)
                   .getProperty (TreskIds::componentGroupName).toString(), "G");

    select (canvas, {});
    ctrl (canvas, 'v');
    auto* copyOfG = dynamic_cast<TreskGroup*> (widgetNamed (*panel, "G-1"));
    ASSERT_NE (copyOfG, nullptr);
    // G is 80 by 60, so its copy moves from (100, 100) by (40, 30).
    EXPECT_EQ (copyOfG->getPosition(), juce::Point<int> (140, 130));
    EXPECT_EQ (copyOfG->getOwnedChildren().size(), 2);
    EXPECT_EQ (g.getOwnedChildren(), juce::Array<TreskComponent*> ({ &s1, &s2 }));
    // The copied members have to name the new container; the old name would still point to G.
    for (auto* m : copyOfG->getOwnedChildren())
        EXPECT_EQ (m->getProperty (TreskIds::componentGroupName).toString(), "G-1");

    rightPress (canvas, *l0, { 200.0f, 150.0f }, 2049);
    auto* third = widgetNamed (*panel, "G-2");
    ASSERT_NE (third, nullptr);
    EXPECT_EQ (third->getPosition(), juce::Point<int> (200, 150));
    EXPECT_EQ (third->getOwnedChildren().size(), 2);

    // A member alone comes back outside any container, on the current layer.
    select (canvas, { &s1 });
    ctrl (canvas, 'c');
    ctrl (canvas, 'v');
    ASSERT_EQ (selected (canvas).size(), 1);
    auto* lone = selected (canvas)[0];
    EXPECT_EQ (lone->getParentComponent(), canvas.getCurrentLayer());
    EXPECT_EQ (lone->getProperty (TreskIds::componentGroupped), juce::var (false));
    EXPECT_TRUE (lone->getProperty (TreskIds::componentGroupName).toString().isEmpty());
    const auto loneName = lone->getOwner().getName();

    // The reloaded panel has its own widgets, so they are looked up by name and not through the
    // pointers from before.
    auto& copy = reload();
    EXPECT_EQ (widgetNamed (copy, "G-1")->getOwnedChildren().size(), 2);
    EXPECT_EQ (widgetNamed (copy, "G")->getOwnedChildren().size(), 2);
    EXPECT_EQ (widgetNamed (copy, "G-2")->getOwnedChildren().size(), 2);
    EXPECT_EQ (widgetNamed (copy, loneName)->getParentComponent(), copy.getCanvas()->getLayer ("uid-l1"));
}

TEST_F (TreskCanvasMenusTest, TabsCopiedWithTheirMembersKeepTheirTabs)
{
    auto& canvas = fixtureCanvas();
    auto& t = tabsAt (canvas, 100, 100, 2, "T");
    auto& first = named (canvas, 1, 1, "S1");
    auto& second = named (canvas, 2, 2, "S2");
    t.setOwned (&first, 0, true);
    t.setOwned (&second, 1, true);

    canvas.copyWithChildren (&t);
    ctrl (canvas, 'v');
    auto* copyOfT = widgetNamed (*panel, "T-1");
    ASSERT_NE (copyOfT, nullptr);
    const auto members = copyOfT->getOwnedChildren();
    ASSERT_EQ (members.size(), 2);
    juce::Array<int> tabs;
    for (auto* m : members)
        tabs.add ((int) m->getProperty (TreskIds::componentTabId));
    // Sorted, as only the set of tabs matters; had both landed on one tab, the two ids would be
    // equal.
    tabs.sort();
    EXPECT_EQ (tabs, juce::Array<int> ({ 0, 1 }));
}

//==============================================================================
TEST_F (TreskCanvasMenusTest, ComponentFiles)
{
    auto& canvas = fixtureCanvas();
    const auto documents = TreskHostEnvironment::get().getDocumentsFolder();
    documents.createDirectory();
    auto& editor = canvas.getEditor();
    // With no remembered folder the dialog has to start in the documents folder.
    editor.setProperty (TreskIds::lastBrowsedComponentDir, "", false);

    // Cancelled: nothing written, the documents folder remembered.
    canvas.exportComponent (a);
    ASSERT_EQ (dialogs().records.back().kind, "save");
    EXPECT_EQ (dialogs().records.back().title, "Tresk component file");
    EXPECT_EQ (dialogs().records.back().patterns, "*.component");
    EXPECT_EQ (dialogs().records.back().initialFile, documents.getChildFile ("A.component"));
    EXPECT_EQ (editor.getProperty (TreskIds::lastBrowsedComponentDir).toString(), documents.getFullPathName());
    EXPECT_EQ (documents.getNumberOfChildFiles (juce::File::findFiles), 0);

    const auto folder = juce::File::createTempFile ("parts");
    folder.createDirectory();
    // The scripted dialog answers with this file. Its extension is replaced, so knob.txt ends up
    // as knob.component.
    dialogs().files.push_back (folder.getChildFile ("knob.txt"));
    canvas.exportComponent (a);
    const auto written = folder.getChildFile ("knob.component");
    EXPECT_FALSE (folder.getChildFile ("knob.txt").exists());
    EXPECT_EQ (editor.getProperty (TreskIds::lastBrowsedComponentDir).toString(), folder.getFullPathName());

    auto readBack = [] (const juce::File& f)
    {
        juce::MemoryBlock data;
        f.loadFileAsData (data);
        return TreskBinaryTreeReader::read (data);
    };

    EXPECT_TRUE (readBack (written).isEquivalentTo (a->getOwner().getObjectTree()));
    // Unlike a clipboard copy, a file keeps the index.
    EXPECT_TRUE (readBack (written).hasProperty (TreskIds::vstIndex));

    dialogs().files.push_back (written);
    canvas.exportComponent (b);
    EXPECT_TRUE (readBack (written).isEquivalentTo (b->getOwner().getObjectTree()));

    // A failed write says so and keeps the file there was.
    {
        auto failing = std::make_unique<TreskFailingFileWriter>();
        failing->failRename = true;
        // The override ends with this block, so later exports write normally again.
        TreskFileWriter::ScopedOverride writer (std::move (failing));
        dialogs().files.push_back (written);
        canvas.exportComponent (a);
    }
    EXPECT_EQ (dialogs().records.back().title, "Export component");
    EXPECT_EQ (dialogs().records.back().message, "Can't write the component file: " + written.getFullPathName());
    EXPECT_TRUE (readBack (written).isEquivalentTo (b->getOwner().getObjectTree()));

    // One dialog for each selected widget.
    select (canvas, { a, b });
    const auto before = dialogs().count ("save");
    // This press comes after the count, so it must open no save dialog; the export alone accounts
    // for the two.
    rightPress (canvas, *a, { 1.0f, 1.0f }, 0);
    select (canvas, { a, b });
    canvas.exportSelectedComponents();
    EXPECT_EQ (dialogs().count ("save"), before + 2);

    auto* imported = canvas.importComponentFile (written, 30, 40);
    ASSERT_NE (imported, nullptr);
    EXPECT_EQ (imported->getPosition(), juce::Point<int> (30, 40));
    // The file still holds B and its index, as the failed export left it alone, so the import has
    // to assign a new one.
    EXPECT_NE (imported->getOwner().getProperty (TreskIds::vstIndex), b->getOwner().getProperty (TreskIds::vstIndex));

    // A member's file comes in outside any container.
    auto& g = groupAt (canvas, 200, 100, "G", l0);
    g.setOwned (b, 0, true);
    dialogs().files.push_back (folder.getChildFile ("member.component"));
    // B is owned by G at this point, so a member's tree is exported; the import must drop the
    // membership and leave G with B alone.
    canvas.exportComponent (b);
    auto* member = canvas.importComponentFile (folder.getChildFile ("member.component"), 5, 6);
    ASSERT_NE (member, nullptr);
    EXPECT_EQ (member->getParentComponent(), l0);
    EXPECT_EQ (member->getProperty (TreskIds::componentGroupped), juce::var (false));
    EXPECT_EQ (g.getOwnedChildren(), juce::Array<TreskComponent*> ({ b }));

    folder.deleteRecursively();
}
