/*
 * Exercises the Resources page: listing and sorting, adding, removing, moving into the panel
 * folder, reloading, and the information window. Questions and file choosers are answered from
 * queues in dialogs(), filled before the action, and what was shown is read from its records, so
 * leftovers of one step would upset the next. A recording widget on the panel shows which
 * resources the page hands to widgets for reloading. Button clicks and the information window go
 * through the message queue, so tests run it before they look. The listed rows can outlive the
 * resources behind them, which the last tests rely on.
 */
#include "TreskPropertySidebarFixture.h"
#include "TreskPlainTestWidget.h"

#include "panel/TreskPanelNotifier.h"
#include "panel_editor/ImageInfoComponent.h"
#include "widgets/TreskComponentFactory.h"

namespace
{
    /** A widget that records the resources the editor hands it. */
    class ReloadRecorder : public TreskPlainTestWidget
    {
    public:
        using TreskPlainTestWidget::TreskPlainTestWidget;

        // Stores one entry per call, empty lists included, so tests can tell a call without
        // resources from no call. The entries point to resources owned elsewhere and may be read
        // only while those exist.
        void reloadResources (juce::Array<TreskPanelResource*> changed) override { calls.push_back (changed); }

        std::vector<juce::Array<TreskPanelResource*>> calls;
    };
}

/** The Resources page at 400 by 340, with a widget that records reloads. */
class TreskResourceEditorTest : public TreskPropertySidebarTest
{
protected:
    void SetUp() override
    {
        // Registered before the base class sets up, so that labels built from then on are
        // recorders. TearDown() goes the other way round: the widgets go first, then the type.
        TreskComponentFactory::registerType (TreskIds::uiLabel, [] (TreskModulator& m)
        {
            auto widget = std::make_unique<ReloadRecorder> (m);
            widget->getObjectTree().setProperty (TreskIds::uiType, TreskIds::uiLabel.toString(), nullptr);
            return widget;
        });

        TreskPropertySidebarTest::SetUp();
        // The cast gives null if the factory built some other widget for the label type, and the
        // assertion then stops the set-up before a test uses the pointer.
        recorder = dynamic_cast<ReloadRecorder*> (&addWidget (TreskIds::uiLabel, "Recorder", 250));
        ASSERT_NE (recorder, nullptr);

        sidebar().getTabs().setCurrentTabIndex (1);
        page().setSize (400, 340);
        page().refreshResourceList();
        // Tests index the records from 0, so anything shown during the set-up has to be dropped.
        dialogs().records.clear();
    }

    void TearDown() override
    {
        TreskPropertySidebarTest::TearDown();
        TreskComponentFactory::unregisterType (TreskIds::uiLabel);
    }

    TreskPanelResourceEditor& page() { return resourcePage(); }

    juce::StringArray listedNames()
    {
        // A row whose resource has gone reads as null here. It keeps its place in the result, so
        // indices still match the table rows.
        juce::StringArray names;
        for (auto* r : page().getListedResources())
            names.add (r != nullptr ? r->getName() : juce::String ("(gone)"));
        return names;
    }

    // Gives -1 for a name that isn't listed, so call refreshResourceList() after adding a resource
    // and before asking for its row.
    int rowOf (const juce::String& name) { return listedNames().indexOf (name); }

    void selectRows (std::initializer_list<const char*> names)
    {
        // The range is half open, so one row n is { n, n + 1 }. Each name has to be listed
        // already, as -1 would make a range that selects no such row.
        juce::SparseSet<int> rows;
        for (auto* n : names)
            rows.addRange ({ rowOf (n), rowOf (n) + 1 });
        page().getTable().setSelectedRows (rows, juce::dontSendNotification);
    }

    TreskPanelResource* resource (const juce::String& name) { return drums->getResourceManager().getResource (name); }

    juce::String notification() { return editor->getNotifier().getLabel().getText(); }

    static juce::StringArray namesOf (const juce::Array<TreskPanelResource*>& list)
    {
        juce::StringArray names;
        for (auto* r : list)
            names.add (r->getName());
        return names;
    }

    // The question asked before a move carries the same title as its warnings, so the kind has to
    // be compared as well to keep the question out.
    juce::StringArray warnings()
    {
        juce::StringArray texts;
        for (auto& r : dialogs().records)
            if (r.kind == "modal" && r.title == "Move resources to panel folder")
                texts.add (r.message);
        return texts;
    }

    static juce::MemoryBlock pngOfSize (int w, int h)
    {
        // ARGB gives the written PNG an alpha channel, which the information test expects to be
        // reported.
        juce::Image image (juce::Image::ARGB, w, h, true);
        image.clear (image.getBounds(), juce::Colours::green);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    // Resources are found by file name without folder or extension: "x/taken.txt" becomes "taken".
    // Two files that differ only in those would clash. The add has to succeed, as the result of
    // the lookup is dereferenced.
    TreskPanelResource& addFile (const juce::String& relative, const juce::MemoryBlock& bytes)
    {
        const auto file = write (home.getChildFile ("in").getChildFile (relative), bytes);
        EXPECT_TRUE (drums->getResourceManager().addResource (file).wasOk()) << relative;
        return *resource (file.getFileNameWithoutExtension());
    }

    TreskPanelResource& addText (const juce::String& relative, const juce::String& text)
    {
        // The byte count leaves out the terminating zero, so "1234567" makes a file of exactly 7
        // bytes, which the sorting test depends on.
        return addFile (relative, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }

    ReloadRecorder* recorder = nullptr;
};

//==============================================================================
// The table

TEST_F (TreskResourceEditorTest, LayoutAndColumns)
{
    // The bottom 48 of the 340 are kept for the buttons: 8 above them, 32 for their height and 8
    // below, so the table ends at 292 and the buttons start at 300.
    EXPECT_EQ (page().getTable().getBounds(), juce::Rectangle<int> (0, 0, 400, 292));
    EXPECT_EQ (page().getTable().getName(), "resourceList");

    struct Case { juce::TextButton* button; int x; const char* text; const char* tooltip; };
    // Three buttons run from the left in steps of 72 + 8 = 80, giving 8, 88 and 168. Reload is
    // placed from the right edge: 400 - 8 - 72 = 320.
    const Case cases[] = {
        { &page().getAddButton(), 8, "Add", "Add new resources" },
        { &page().getRemoveButton(), 88, "Remove", "Remove selected resources" },
        { &page().getMoveButton(), 168, "Move...", "Move resources to panel folder" },
        { &page().getReloadButton(), 320, "Reload", "Reload all resources" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.button->getBounds(), juce::Rectangle<int> (c.x, 300, 72, 32)) << c.text;
        EXPECT_EQ (c.button->getButtonText(), c.text);
        EXPECT_EQ (c.button->getTooltip(), c.tooltip);
    }
    EXPECT_EQ (page().getAddButton().getName(), "new button");

    auto& header = page().getTable().getHeader();
    EXPECT_EQ (header.getNumColumns (true), 3);
    // getColumnName() takes a column id, not an index, and the ids here start at 1.
    EXPECT_EQ (header.getColumnName (1), "Name");
    EXPECT_EQ (header.getColumnName (2), "Size");
    EXPECT_EQ (header.getColumnName (3), "Type");
    EXPECT_EQ (page().getTable().getRowHeight(), 22);
    EXPECT_EQ (listedNames(), juce::StringArray ({ "knob", "sans" }));
}

TEST_F (TreskResourceEditorTest, SortsByNaturalNameOrByteSize)
{
    // Names and sizes are chosen to disagree: by name the order is a, knob2, Knob10, but by bytes
    // it is knob2 (2), a (4), Knob10 (7).
    addText ("Knob10.txt", "1234567");
    addText ("knob2.txt", "12");
    addText ("a.txt", "1234");
    page().refreshResourceList();

    page().sortOrderChanged (TreskPanelResourceEditor::nameColumn, true);
    // Numbers within names compare by value and case is ignored, so knob2 comes before Knob10. A
    // plain text comparison would put "10" before "2" and the capital letter first.
    EXPECT_EQ (listedNames(), juce::StringArray ({ "a", "knob", "knob2", "Knob10", "sans" }));

    page().sortOrderChanged (TreskPanelResourceEditor::nameColumn, false);
    EXPECT_EQ (listedNames(), juce::StringArray ({ "sans", "Knob10", "knob2", "knob", "a" }));

    page().sortOrderChanged (TreskPanelResourceEditor::sizeColumn, true);
    auto sizes = page().getListedResources();
    // Equal sizes may stand in either order, so neighbours are compared with less-or-equal. The
    // smallest file is then checked by name.
    for (int i = 1; i < sizes.size(); ++i)
        EXPECT_LE (sizes[i - 1]->getFile().getSize(), sizes[i]->getFile().getSize());
    EXPECT_EQ (listedNames()[0], "knob2");

    page().sortOrderChanged (TreskPanelResourceEditor::sizeColumn, false);
    EXPECT_EQ (listedNames()[4], "knob2");

    // The sort holds for the next list taken after adding or removing.
    addText ("b.txt", "1");
    // The order is still size descending. The one byte of b makes it the smallest of now six
    // resources, so it has to be last, at index 5.
    page().refreshResourceList();
    EXPECT_EQ (listedNames()[5], "b");
}

//==============================================================================
// Adding and removing

TEST_F (TreskResourceEditorTest, AddAsksTheChooserForSeveralFilesAndRemembersTheFolder)
{
    const auto first = write (home.getChildFile ("new/one.txt"), "one");
    const auto second = write (home.getChildFile ("other/two.txt"), "two");
    // Sets the folder the chooser is expected to start in. A cancelled chooser must leave it
    // alone, as the second round expects home again.
    manager->getManagerTree().setProperty (TreskIds::treskLastBrowsedResourceDir, home.getFullPathName(), nullptr);

    for (bool native : { true, false })
    {
        SCOPED_TRACE (native);
        manager->getManagerTree().setProperty (TreskIds::treskNativeFileDialogs, native, nullptr);
        dialogs().records.clear();
        page().addResources();   // cancelled

        ASSERT_EQ (dialogs().records.size(), 1u);
        const auto& chooser = dialogs().records[0];
        EXPECT_EQ (chooser.kind, "openMultiple");
        EXPECT_EQ (chooser.title, "Resource file");
        EXPECT_EQ (chooser.patterns, "*.*");
        EXPECT_EQ (chooser.initialFile, home);
        EXPECT_EQ (chooser.nativeDialog, native);
    }

    // The files lie in different folders, so the check of the remembered folder below can tell
    // that the first file decides and not the last.
    dialogs().fileSets.push_back ({ first, second });
    page().getAddButton().triggerClick();
    // triggerClick() only posts the click, so nothing has been added until the message loop has
    // run.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_NE (resource ("one"), nullptr);
    EXPECT_NE (resource ("two"), nullptr);
    EXPECT_EQ (manager->getManagerTree().getProperty (TreskIds::treskLastBrowsedResourceDir).toString(),
               first.getParentDirectory().getFullPathName());
    // Both lists are read without a refresh by the test: adding has to update this page and the
    // General page by itself.
    EXPECT_TRUE (listedNames().contains ("two"));
    EXPECT_TRUE (general().getResourceNames().contains ("two"));
}

TEST_F (TreskResourceEditorTest, AddingAnExistingNameAsksBeforeReplacing)
{
    const auto oldBytes = bytesOf (resource ("knob")->getFile());
    const auto newKnob = write (home.getChildFile ("new/knob.png"), png (juce::Colours::blue));
    const auto before = write (home.getChildFile ("new/before.txt"), "before");
    const auto after = write (home.getChildFile ("new/after.txt"), "after");

    // An answer of -1 means that none is queued, because no question is expected. The other two
    // are the button results given to the yes/no question.
    struct Case { bool overwrite; int answer; bool asked, replaced, afterAdded; };
    const Case cases[] = {
        { false, 1, true, true, true },     // Yes
        { false, 0, true, false, false },   // No: stops there
        { true, -1, false, true, true },    // overwriting: no question
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.overwrite ? "overwrite " : "ask ") + juce::String (c.answer));
        // Takes away what an earlier round added, so that finding "before" and "after" at the end
        // proves something about this round.
        for (auto name : { "before", "after" })
            if (auto* r = resource (name))
                drums->getResourceManager().removeResource (r);
        // After a round that replaced the knob, the old picture has to be put back, or the next
        // round would compare new bytes with new bytes. The resource is removed first, so that the
        // name is free for addFile().
        if (bytesOf (resource ("knob")->getFile()) != oldBytes)
        {
            drums->getResourceManager().removeResource (resource ("knob"));
            addFile ("old/knob.png", oldBytes);
        }

        setOverwrite (c.overwrite);
        dialogs().records.clear();
        if (c.answer >= 0)
            dialogs().answers.push_back (c.answer);
        // The clashing file sits in the middle: "before" shows that files ahead of the question
        // are kept, "after" shows whether the rest of the list is still worked through.
        dialogs().fileSets.push_back ({ before, newKnob, after });
        page().addResources();

        EXPECT_EQ (dialogs().count ("yesNo"), c.asked ? 1 : 0);
        if (c.asked)
        {
            // Record 0 is the file chooser, so the question is record 1.
            const auto& question = dialogs().records[1];
            EXPECT_EQ (question.title, "Are you sure?");
            EXPECT_EQ (question.message, "Resource: knob already exists. Overwrite?");
        }

        EXPECT_NE (resource ("before"), nullptr);
        ASSERT_NE (resource ("knob"), nullptr);
        // Both sides are bool: the stored bytes must equal the new file exactly when a replacement
        // is expected, and differ otherwise.
        EXPECT_EQ (bytesOf (resource ("knob")->getFile()) == bytesOf (newKnob), c.replaced);
        EXPECT_EQ (resource ("after") != nullptr, c.afterAdded);
    }
}

TEST_F (TreskResourceEditorTest, FailedAddsNotifyAndAFailedOverwriteKeepsTheOldResource)
{
    const auto oldBytes = bytesOf (resource ("knob")->getFile());
    // The source path is kept as well as the bytes, because a failed replacement must restore or
    // leave both.
    const auto oldSource = resource ("knob")->getResourceTree().getProperty (TreskIds::resourceSourceFile).toString();
    const auto vanishing = write (home.getChildFile ("new/knob.png"), png (juce::Colours::blue));

    // Yes to replacing with a file deleted meanwhile.
    dialogs().answers.push_back (1);
    dialogs().fileSets.push_back ({ vanishing });
    dialogs().onModal = nullptr;
    // The chooser still returns this path, and the name knob is taken, so the question is asked
    // and answered Yes before the copy finds no file.
    ASSERT_TRUE (vanishing.deleteFile());
    page().addResources();

    ASSERT_NE (resource ("knob"), nullptr);
    EXPECT_EQ (bytesOf (resource ("knob")->getFile()), oldBytes);
    EXPECT_EQ (resource ("knob")->getResourceTree().getProperty (TreskIds::resourceSourceFile).toString(), oldSource);
    // Only the start is compared, as the message goes on with details of the failure.
    EXPECT_TRUE (notification().startsWith ("Can't copy resource to resources directory:")) << notification();
    EXPECT_EQ (editor->getNotifier().getBackgroundColour(), TreskPanelNotifier::getColourForLevel (1));

    // No resource directory.
    drums->setProperty (TreskIds::panelUID, "../outside");
    // An empty File is how the manager reports that there is no directory for this identifier. The
    // assertion makes sure that the add below fails for that reason.
    ASSERT_EQ (drums->getResourceManager().getResourceDirectory(), juce::File());
    dialogs().fileSets.push_back ({ write (home.getChildFile ("new/fresh.txt"), "fresh") });
    page().addResources();
    EXPECT_EQ (resource ("fresh"), nullptr);
    // Compared as a whole, unlike above: with no directory, nothing follows the colon.
    EXPECT_EQ (notification(), "Can't copy resource to resources directory:");
}

TEST_F (TreskResourceEditorTest, RemoveTakesTheSelectedRowsWithoutAsking)
{
    addText ("extra.txt", "extra");
    page().refreshResourceList();

    // With no row selected, the call has to be harmless: knob, sans and extra make the 3 that
    // remain.
    page().removeSelectedResources();
    EXPECT_EQ (drums->getResourceManager().getNumResources(), 3);

    selectRows ({ "knob", "extra" });
    // Taken before the removal, since the resource can't be asked for its file afterwards.
    const auto knobFile = resource ("knob")->getFile();
    page().getRemoveButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_EQ (resource ("knob"), nullptr);
    EXPECT_EQ (resource ("extra"), nullptr);
    EXPECT_NE (resource ("sans"), nullptr);
    EXPECT_FALSE (knobFile.exists());
    EXPECT_TRUE (dialogs().records.empty());
    EXPECT_EQ (listedNames(), juce::StringArray ({ "sans" }));
    // The selection has to be cleared with the rows. Otherwise a second click would remove
    // whatever moved up into the old row numbers.
    EXPECT_EQ (page().getTable().getNumSelectedRows(), 0);

    // A data file that cannot be deleted (a folder with something in it) keeps
    // the resource and tells why.
    auto& stuck = addText ("stuck.txt", "stuck");
    // A copy of the path, as the file itself is about to be swapped for a folder of the same name.
    // deleteFile() doesn't delete a folder that has contents, which forces the failure on any
    // platform.
    const auto data = stuck.getFile();
    ASSERT_TRUE (data.deleteFile());
    write (data.getChildFile ("inner.txt"), "inner");
    page().refreshResourceList();

    selectRows ({ "stuck" });
    page().removeSelectedResources();
    // The resource must stay listed in the manager although its removal was requested, so that the
    // data left on disk still has an entry.
    EXPECT_NE (resource ("stuck"), nullptr);
    EXPECT_EQ (notification(), "Removing resource partialy failed, can't delete resource file:" + data.getFullPathName());
}

//==============================================================================
// Moving into the panel folder and reloading

TEST_F (TreskResourceEditorTest, MoveCopiesSourcesIntoThePanelFolder)
{
    const auto folder = drums->getResourceManager().getResourcesFolder();
    ASSERT_EQ (folder, home.getChildFile ("p/Drums/resources"));
    // The path is needed later, to delete the source and so make this one copy fail.
    const auto sansSource = resource ("sans")->getSourceFile();

    // "No": nothing moves, the editor is told of no resource.
    dialogs().answers.push_back (0);
    page().moveResourcesToPanelFolder();
    // Declining still leads to one reload call, with an empty list. The count matters below, where
    // a failure must add no further call.
    ASSERT_EQ (recorder->calls.size(), 1u);
    EXPECT_TRUE (recorder->calls[0].isEmpty());
    EXPECT_EQ (dialogs().records[0].title, "Move resources to panel folder");
    EXPECT_EQ (dialogs().records[0].message,
               "Do you want to move all resources to the panel folder (location=" + folder.getFullPathName() + ")?");
    // Declining must not leave an empty folder behind.
    EXPECT_FALSE (folder.exists());

    // A plain file where the folder should be.
    write (folder, "not a folder");
    dialogs().records.clear();
    dialogs().answers.push_back (1);
    page().moveResourcesToPanelFolder();
    // Comparing the full list proves that the move gives up after one warning and doesn't go on to
    // warn about single resources.
    EXPECT_EQ (warnings(), juce::StringArray ("Failed to access resources folder '" + folder.getFullPathName() + "'."));
    EXPECT_EQ (recorder->calls.size(), 1u);
    ASSERT_TRUE (folder.deleteFile());

    // One moves, one has its target taken, one has lost its source, one is inside already.
    auto& inside = addText ("x/inside.txt", "inside");
    write (folder.getChildFile ("inside.txt"), "inside");
    inside.loadSourceFile (folder.getChildFile ("inside.txt"));
    auto& taken = addText ("x/taken.txt", "taken");
    // Same name as the file to be copied but different contents, so an overwrite would show.
    write (folder.getChildFile ("taken.txt"), "someone else's");
    ASSERT_TRUE (sansSource.deleteFile());
    page().refreshResourceList();

    dialogs().records.clear();
    dialogs().answers.push_back (1);
    page().moveResourcesToPanelFolder();

    const auto knobSource = home.getChildFile ("src/knob.png");
    EXPECT_TRUE (knobSource.existsAsFile()) << "the source stays";
    EXPECT_TRUE (folder.getChildFile ("knob.png").existsAsFile());
    // Inside the panel folder, the source is stored as a bare name relative to that folder.
    // getSourceFile() puts the folder back in front, as the next check shows.
    EXPECT_EQ (resource ("knob")->getResourceTree().getProperty (TreskIds::resourceSourceFile).toString(), "knob.png");
    EXPECT_EQ (resource ("knob")->getSourceFile(), folder.getChildFile ("knob.png"));
    EXPECT_EQ (folder.getChildFile ("taken.txt").loadFileAsString(), "someone else's");
    EXPECT_FALSE (folder.getChildFile ("sans.ttf").exists());

    // The comparison covers order too: sans comes before taken. The resource that was inside
    // already must give no warning.
    juce::StringArray expected;
    expected.add ("Could not copy resource to file '" + folder.getChildFile ("sans.ttf").getFullPathName()
                  + "', resource will be skiped.");
    expected.add ("Target file '" + folder.getChildFile ("taken.txt").getFullPathName()
                  + "' already exists, resource will be skiped.");
    EXPECT_EQ (warnings(), expected);
    ASSERT_EQ (recorder->calls.size(), 2u);
    // Only what was really copied is handed on: neither the two skipped ones nor the one that
    // needed no move.
    EXPECT_EQ (namesOf (recorder->calls[1]), juce::StringArray ("knob"));
    juce::ignoreUnused (taken);
}

TEST_F (TreskResourceEditorTest, MoveForAPanelNeverSavedCreatesNothing)
{
    // An empty panel path leaves no place for a resources folder, which is why the message below
    // shows an empty folder name.
    drums->setProperty (TreskIds::panelFilePath, "");
    dialogs().answers.push_back (1);
    page().moveResourcesToPanelFolder();

    const auto shown = warnings();
    ASSERT_EQ (shown.size(), 1);
    EXPECT_TRUE (shown[0].startsWith ("Failed to create resources folder ''.\n")) << shown[0];
    // A failed folder ends the move without a reload call, whereas answering No makes an empty
    // one.
    EXPECT_TRUE (recorder->calls.empty());
}

TEST_F (TreskResourceEditorTest, ReloadTakesTheSelectedRowsElseAll)
{
    // A changed source is copied in; the list handed on holds every chosen one.
    const auto knobSource = home.getChildFile ("src/knob.png");
    // The picture stored for the panel is now older than its source, so matching bytes after the
    // reload prove that the source was copied again.
    write (knobSource, png (juce::Colours::yellow));

    selectRows ({ "knob" });
    page().getReloadButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_EQ (recorder->calls.size(), 1u);
    // sans isn't selected and must not be in the list.
    EXPECT_EQ (namesOf (recorder->calls[0]), juce::StringArray ("knob"));
    EXPECT_EQ (bytesOf (resource ("knob")->getFile()), bytesOf (knobSource));

    page().getTable().deselectAllRows();
    page().reloadSelectedResources();
    ASSERT_EQ (recorder->calls.size(), 2u);
    // The source of sans hasn't changed, yet it is listed: the list tells what was chosen, not
    // what differed.
    EXPECT_EQ (namesOf (recorder->calls[1]), juce::StringArray ({ "knob", "sans" }));
}

//==============================================================================
// The information window

TEST_F (TreskResourceEditorTest, ImageInformationAndThumbnails)
{
    struct Case { int w, h; const char* detected; const char* frame; int tw, th; };
    // A strip needs a long side that is a whole multiple of the short one, and more than 5 times
    // it: 480 / 96 = 5 is none, 576 / 96 = 6 is one, 6001 / 100 leaves a rest. Thumbnails fit into
    // 150 by 150 and are never enlarged, so 300 by 200 becomes 150 by 100 and 120 by 80 stays. A
    // reduced side doesn't drop below 30: 576 by 96 would give 25 and 6000 by 100 only 2.5, both
    // become 30. The 20 of 100 by 20 stays, as nothing is reduced.
    const Case cases[] = {
        { 480, 96, nullptr, nullptr, 150, 30 },
        { 576, 96, "Detected horizontal image strip with 6 frames", "Frame size: 96x96", 150, 30 },
        { 96, 576, "Detected vertical image strip with 6 frames", "Frame size: 96x96", 30, 150 },
        { 100, 20, nullptr, nullptr, 100, 20 },
        { 6001, 100, nullptr, nullptr, 150, 30 },
        { 6000, 100, "Detected horizontal image strip with 60 frames", "Frame size: 100x100", 150, 30 },
        { 300, 200, nullptr, nullptr, 150, 100 },
        { 120, 80, nullptr, nullptr, 120, 80 },
    };

    for (const auto& c : cases)
    {
        // The size is part of the name, so the resources of the rounds don't clash.
        const auto name = "img" + juce::String (c.w) + "x" + juce::String (c.h);
        SCOPED_TRACE (name);
        auto& r = addFile (name + ".png", pngOfSize (c.w, c.h));
        const auto info = page().getResourceInformation (r);
        const auto lines = juce::StringArray::fromLines (info.text);

        EXPECT_TRUE (lines.contains ("Type: Image"));
        EXPECT_TRUE (lines.contains ("Width: " + juce::String (c.w)));
        EXPECT_TRUE (lines.contains ("Height: " + juce::String (c.h)));
        EXPECT_TRUE (lines.contains ("Has alpha: 1"));
        EXPECT_TRUE (lines.contains ("Data file: " + r.getFile().getFullPathName()));
        // contains() on the lines matches whole lines only, so it can't rule out a longer line
        // that starts with "Detected". The search through the full text below does that.
        EXPECT_EQ (lines.contains (c.detected != nullptr ? c.detected : "Detected"), c.detected != nullptr);
        if (c.detected == nullptr)
        {
            EXPECT_FALSE (info.text.contains ("Detected"));
        }
        if (c.frame != nullptr)
        {
            EXPECT_TRUE (lines.contains (c.frame));
        }
        EXPECT_TRUE (lines.contains ("Thumbnail size: " + juce::String (c.tw) + "x" + juce::String (c.th)));
        EXPECT_EQ (info.picture.getWidth(), c.tw);
        EXPECT_EQ (info.picture.getHeight(), c.th);
    }
}

TEST_F (TreskResourceEditorTest, FontSvgAndAudioInformation)
{
    auto describe = [&] (TreskPanelResource& r) { return page().getResourceInformation (r); };

    // Fonts: a preview, a placeholder for bytes that are no font, a missing file.
    auto sans = describe (*resource ("sans"));
    EXPECT_TRUE (sans.text.contains ("Type: Font\nFont name: "));
    EXPECT_TRUE (sans.text.contains ("Font preview generated\n"));
    // The three outcomes differ in their picture: 300 by 120 for a real preview, 200 by 80 for the
    // placeholder, and no picture when the file is missing.
    EXPECT_EQ (sans.picture.getBounds(), juce::Rectangle<int> (0, 0, 300, 120));

    auto bad = describe (addText ("bad.ttf", "this is no font at all"));
    EXPECT_TRUE (bad.text.contains ("Font file: bad.ttf\n"));
    EXPECT_TRUE (bad.text.contains ("Note: Preview not available (typeface loading not supported)\n"));
    EXPECT_TRUE (bad.text.contains ("Font placeholder generated\n"));
    EXPECT_EQ (bad.picture.getBounds(), juce::Rectangle<int> (0, 0, 200, 80));

    auto& gone = addFile ("gone.otf", dejaVu());
    // Only the data file goes, the resource stays registered. The description must notice that and
    // name the path.
    ASSERT_TRUE (gone.getFile().deleteFile());
    auto missing = describe (gone);
    EXPECT_TRUE (missing.text.contains ("Type: Font (file not found)\nFont file does not exist: " + gone.getFile().getFullPathName()));
    EXPECT_FALSE (missing.picture.isValid());

    // SVG files.
    const auto svgNs = juce::String ("xmlns=\"http://www.w3.org/2000/svg\"");
    // Vector images are scaled up as well as down, unlike the bitmaps above: 150 / 20 = 7.5, and
    // 10 * 7.5 = 75.
    auto sized = describe (addText ("sized.svg", "<svg " + svgNs + " width=\"20\" height=\"10\" viewBox=\"0 0 20 10\">"
                                                  "<rect x=\"0\" y=\"0\" width=\"20\" height=\"10\" fill=\"#ff0000\"/></svg>"));
    EXPECT_TRUE (sized.text.contains ("Type: SVG Vector Image\nSVG dimensions: 20 x 10\n"));
    EXPECT_TRUE (sized.text.contains ("SVG rendered to thumbnail: 150x75\n"));
    EXPECT_EQ (sized.picture.getBounds(), juce::Rectangle<int> (0, 0, 150, 75));

    // Without width, height or viewBox there are no proportions to keep, so the full 150 square is
    // used and no dimensions are reported.
    auto empty = describe (addText ("empty.svg", "<svg " + svgNs + "></svg>"));
    EXPECT_EQ (empty.picture.getBounds(), juce::Rectangle<int> (0, 0, 150, 150));
    EXPECT_FALSE (empty.text.contains ("SVG dimensions"));

    // 400 groups opened and never closed: both deeply nested and not well formed. The other text
    // is well formed but has the wrong root element. Both have to end in the same message, without
    // a picture.
    juce::String deep;
    for (int i = 0; i < 400; ++i)
        deep << "<g>";
    for (auto text : { juce::String ("<html><body/></html>"), "<svg " + svgNs + ">" + deep })
    {
        // The text length keeps the two resource names apart.
        auto invalid = describe (addText ("bad" + juce::String (text.length()) + ".svg", text));
        EXPECT_TRUE (invalid.text.endsWith ("Invalid SVG format\n")) << invalid.text;
        EXPECT_FALSE (invalid.picture.isValid());
    }

    // Audio: a reader of its own; one taken before stays usable.
    const auto stereo = home.getChildFile ("in/beat.wav");
    {
        stereo.getParentDirectory().createDirectory();
        juce::AudioBuffer<float> buffer (2, 32);
        buffer.clear();
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            new juce::FileOutputStream (stereo), 44100.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (buffer, 0, 32);
    }
    ASSERT_TRUE (drums->getResourceManager().addResource (stereo).wasOk());
    auto& beat = *resource ("beat");
    // Taken before the description is made. If describing replaced or closed this reader, the read
    // at the end of the test would fail.
    auto* earlier = beat.asAudioFormat();
    ASSERT_NE (earlier, nullptr);

    auto audio = describe (beat);
    EXPECT_TRUE (audio.text.contains ("Type: Audio\n"));
    EXPECT_TRUE (audio.text.contains ("Number of channels: 2\n"));
    EXPECT_TRUE (audio.text.contains ("Length in samples: 32\n"));

    juce::AudioBuffer<float> read (2, 32);
    EXPECT_TRUE (earlier->read (&read, 0, 32, 0, true, true));
}

TEST_F (TreskResourceEditorTest, RightClickOffersMoreInfoAndOpensTheWindow)
{
    const int row = rowOf ("knob");
    const auto now = juce::Time::getCurrentTime();
    // The events are built by hand and passed straight to the page, so only the modifiers vary and
    // no real mouse is needed.
    auto click = [&] (juce::ModifierKeys mods)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, mods, 1.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &page(), &page(), now, {}, now, 1, false);
    };

    page().cellClicked (row, 1, click (juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (dialogs().records.empty());

    // The answer picks the menu entry. For the later click on sans none is queued, which stands
    // for a menu closed without a choice.
    dialogs().answers.push_back (1);
    page().cellClicked (row, 1, click (juce::ModifierKeys::rightButtonModifier));
    // The window is opened from the message loop after the click has returned, so its record
    // appears only once the queue has been emptied.
    emptyMessageQueue();
    ASSERT_EQ (dialogs().records.size(), 2u);
    EXPECT_EQ (dialogs().records[0].kind, "menu");
    EXPECT_EQ (dialogs().records[0].menuItems, juce::StringArray ({ "Resource", "More info" }));
    EXPECT_EQ (dialogs().records[1].kind, "asyncComponent");
    EXPECT_EQ (dialogs().records[1].title, "Resource information");

    ASSERT_EQ (dialogs().launched.size(), 1u);
    auto* info = dynamic_cast<ImageInfoComponent*> (dialogs().launched[0].get());
    ASSERT_NE (info, nullptr);
    EXPECT_EQ (info->getWidth(), 450);
    // The text is measured at 430, the window's 450 less 20, and the height adds the picture and a
    // fixed 50. Both have to use the same text width, or wrapped lines would be cut off.
    EXPECT_EQ (info->getHeight(), (int) ImageInfoComponent::getTextHeight (info->getText(), 430.0f)
                                      + info->getPicture().getHeight() + 50);
    const auto image = info->createComponentSnapshot (info->getLocalBounds(), true, 1.0f);
    // A pixel near the corner, clear of text and picture, shows the window's own background.
    EXPECT_EQ (image.getPixelAt (2, 2), juce::Colour (0xfff0f0f0));

    // A resource without a picture gets a plain label; the menu left alone opens nothing.
    page().cellClicked (rowOf ("sans"), 1, click (juce::ModifierKeys::rightButtonModifier));
    emptyMessageQueue();
    EXPECT_EQ (dialogs().launched.size(), 1u);

    addText ("notes.txt", "notes");
    page().refreshResourceList();
    // A double click opens the window without a menu, so no answer is queued.
    page().cellDoubleClicked (rowOf ("notes"), 1, click ({}));
    ASSERT_EQ (dialogs().launched.size(), 2u);
    auto* label = dynamic_cast<juce::Label*> (dialogs().launched[1].get());
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (0, 0, 400, 150));
    EXPECT_TRUE (label->getText().startsWith ("Load time: "));
}

TEST_F (TreskResourceEditorTest, MoreInfoOpensOnceTheClickHasReturnedForTheResourceClicked)
{
    // The window waits for the message loop, and the list may change first.
    struct Case
    {
        const char* name;
        std::function<void()> meanwhile;
        bool opens;
    };

    // The order matters: the last case removes the knob, and a case after it would find no row to
    // click.
    const Case cases[] = {
        { "nothing changes", [] {}, true },
        { "a resource is listed before it", [this]
          {
              // "aaa" sorts ahead of "knob", so the row number that was clicked now belongs to a
              // text file. Opening by row would give a plain label instead of the picture.
              addText ("aaa.txt", "first");
              page().refreshResourceList();
              ASSERT_EQ (rowOf ("aaa"), 0);
          }, true },
        { "it is removed", [this]
          {
              EXPECT_TRUE (drums->getResourceManager().removeResource (resource ("knob")).wasOk());
              page().refreshResourceList();
          }, false },
    };

    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent right (juce::Desktop::getInstance().getMainMouseSource(), {},
                                  juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f,
                                  0.0f, &page(), &page(), now, {}, now, 1, false);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        dialogs().records.clear();
        dialogs().launched.clear();
        dialogs().answers = { 1 };

        page().cellClicked (rowOf ("knob"), 1, right);
        // Only the menu may have been recorded at this point. A window opened within the click
        // would already show up here.
        ASSERT_EQ (dialogs().records.size(), 1u);
        EXPECT_EQ (dialogs().records[0].kind, "menu");
        EXPECT_TRUE (dialogs().launched.empty());

        c.meanwhile();
        emptyMessageQueue();

        // The picture is the knob's: the only image among the resources.
        ASSERT_EQ (dialogs().launched.size(), c.opens ? 1u : 0u);
        if (c.opens)
            EXPECT_NE (dynamic_cast<ImageInfoComponent*> (dialogs().launched[0].get()), nullptr);
    }

    // The page closed before the window opens.
    dialogs().answers = { 1 };
    // sans is clicked because the knob was removed by the last case.
    page().cellClicked (rowOf ("sans"), 1, right);
    // The plain pointer is cleared before its owner goes, and page() can't be used after this. The
    // waiting window request has to find out that its page no longer exists.
    editor = nullptr;
    editors.clear();
    emptyMessageQueue();
    EXPECT_TRUE (dialogs().launched.empty());
}

TEST_F (TreskResourceEditorTest, ResourcesGoneBehindThePageAreSkipped)
{
    selectRows ({ "knob", "sans" });
    // A new identifier makes the manager drop its resources without the page being told. The table
    // keeps two selected rows with nothing behind them.
    drums->setProperty (TreskIds::panelUID, "another-uid");
    EXPECT_EQ (drums->getResourceManager().getNumResources(), 0);
    EXPECT_EQ (listedNames(), juce::StringArray ({ "(gone)", "(gone)" }));

    // Taking a snapshot paints the table, so the rows are drawn while their resources are null.
    const auto image = page().createComponentSnapshot (page().getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (image.isValid());

    page().reloadSelectedResources();
    ASSERT_EQ (recorder->calls.size(), 1u);
    // The reload still reports once, but hands on no null entries.
    EXPECT_TRUE (recorder->calls[0].isEmpty());

    page().showResourceInformation (0);
    EXPECT_TRUE (dialogs().launched.empty());

    dialogs().answers.push_back (1);
    // Answered Yes, so the move really walks over the empty rows and not just past the question.
    page().moveResourcesToPanelFolder();
    page().removeSelectedResources();
    // Removing takes a new list from the manager, which has no resources now, so the dead rows
    // disappear.
    EXPECT_EQ (listedNames(), juce::StringArray());
}

//==============================================================================
// The native dialog switch of the other choosers

TEST_F (TreskResourceEditorTest, OpenAndSaveChoosersFollowTheNativeDialogSetting)
{
    for (bool native : { true, false })
    {
        SCOPED_TRACE (native);
        manager->getManagerTree().setProperty (TreskIds::treskNativeFileDialogs, native, nullptr);
        dialogs().records.clear();

        // No file is queued, so the chooser counts as cancelled and no panel gets opened. Only the
        // way it was asked for is of interest.
        manager->openPanel();
        TreskPanel::askForPanelFile (drums, home.getFullPathName(), true, false);

        // The records are in call order, open first and then save. They are cleared for each
        // setting, so the indices stay the same.
        ASSERT_EQ (dialogs().records.size(), 2u);
        EXPECT_EQ (dialogs().records[0].kind, "open");
        EXPECT_EQ (dialogs().records[0].nativeDialog, native);
        EXPECT_EQ (dialogs().records[1].kind, "save");
        EXPECT_EQ (dialogs().records[1].nativeDialog, native);
    }
}
