// The file list box: its root, the folder tree read on its own thread, the
// script methods of clicks and double clicks, its look, and its lifetime.
#include "TreskWidgetFixture.h"
#include "TreskSyntheticMouse.h"
#include "../lua/TreskLuaTestSupport.h"

#include "widgets/TreskFileListBox.h"
#include "widgets/TreskFileTreeItem.h"

#include <algorithm>
#include <set>

namespace
{
    // Runs file list boxes on real folders below the test's home and waits on the message loop for
    // what their background thread reads. A test makes a folder, makes a list rooted there, waits
    // until scanned() holds and then looks at the rows or clicks them through the tree's own mouse
    // handling. Waiting comes first because the rows arrive after the folder has been read. Script
    // methods go through the panel's Lua manager, and the lifetime tests count the threads of the
    // process.
    class TreskFileListBoxTest : public TreskWidgetTest
    {
    protected:
        void TearDown() override
        {
            // Taken back while the fixture is still whole; its own teardown runs last.
            host().documentsFolder = juce::File();
            TreskWidgetTest::TearDown();
        }

        /** A new folder below the test's home holding these files (and
            folders, for names ending in "/"). */
        juce::File folderWith (const juce::String& name, const juce::StringArray& entries)
        {
            auto folder = home.getChildFile (name);
            EXPECT_TRUE (folder.createDirectory());
            for (auto& entry : entries)
            {
                // The trailing slash is just a mark for a folder and is cut off: "sub/" becomes
                // the folder "sub". A file gets its own name as its content.
                if (entry.endsWithChar ('/'))
                    EXPECT_TRUE (folder.getChildFile (entry.dropLastCharacters (1)).createDirectory());
                else
                    EXPECT_TRUE (folder.getChildFile (entry).replaceWithText (entry));
            }
            return folder;
        }

        /** A folder of n empty files "f1" ... "fn". */
        juce::File folderOfFiles (const juce::String& name, int n)
        {
            auto folder = home.getChildFile (name);
            EXPECT_TRUE (folder.createDirectory());
            // Counts from 1 to n inclusive, so the folder holds exactly n files and there is no
            // "f0" until a test adds one.
            for (int i = 1; i <= n; ++i)
                EXPECT_TRUE (folder.getChildFile ("f" + juce::String (i)).create().wasOk());
            return folder;
        }

        TreskFileListBox& makeList (std::initializer_list<std::pair<juce::Identifier, juce::var>> saved = {})
        {
            return makeWidgetAs<TreskFileListBox> (TreskIds::uiFileListBox, saved);
        }

        static TreskFileTreeItem* rootOf (TreskFileListBox& list)
        {
            // Null when the tree has no root item or one of another class, which scanned() allows
            // for while it waits.
            return dynamic_cast<TreskFileTreeItem*> (list.getFileTree().getRootItem());
        }

        /** Waits until the root folder has been read and the tree shows every
            entry read. */
        static bool scanned (TreskFileListBox& list, int timeoutMs = 20000)
        {
            // The end of the loading is not enough, because the rows are made afterwards on the
            // message thread. The second condition waits until there is a row for every entry; an
            // empty folder is done at 0 == 0. When the time runs out the result is false.
            return pumpUntil ([&list]
            {
                auto* root = rootOf (list);
                return ! list.getListing().isStillLoading() && root != nullptr
                    && root->getNumSubItems() == list.getListing().getNumFiles();
            }, timeoutMs);
        }

        /** The names of the rows below an item, in order. */
        static juce::StringArray rowNames (juce::TreeViewItem& item)
        {
            // Just the level directly below the item; the rows of opened folders further down are
            // not included.
            juce::StringArray names;
            for (int i = 0; i < item.getNumSubItems(); ++i)
                names.add (dynamic_cast<TreskFileTreeItem*> (item.getSubItem (i))->getEntry().name);
            return names;
        }

        static TreskFileTreeItem* rowFor (juce::TreeViewItem& item, const juce::File& file)
        {
            // Goes depth first: a row is compared before the rows below it. Folders that haven't
            // been read have no rows yet, so their files give null.
            for (int i = 0; i < item.getNumSubItems(); ++i)
            {
                auto* row = dynamic_cast<TreskFileTreeItem*> (item.getSubItem (i));
                if (row->getFile() == file)
                    return row;
                if (auto* below = rowFor (*row, file))
                    return below;
            }
            return nullptr;
        }

        /** A press and release (and for two clicks, the double click) in the
            middle of the file's row, through the tree's own mouse handling. */
        static void click (TreskFileListBox& list, const juce::File& file, int clicks = 1)
        {
            // An ASSERT in here leaves this helper and not the calling test, which goes on with
            // the failure recorded.
            auto& tree = list.getFileTree();
            auto* row = rowFor (*tree.getRootItem(), file);
            ASSERT_NE (row, nullptr) << file.getFullPathName();
            // The tree makes components for rows it shows, and not at once. Until then there is
            // nothing whose middle could be clicked.
            ASSERT_TRUE (pumpUntil ([&] { return tree.getItemComponent (row) != nullptr; }, 3000));

            auto* rowComponent = tree.getItemComponent (row);
            // The mouse calls go to the row component's parent, while the event names the row
            // component and a position inside it. That is the way to the tree's own selection and
            // double click handling.
            auto* content = rowComponent->getParentComponent();
            const auto e = treskMouseEvent (*rowComponent, rowComponent->getLocalBounds().getCentre().toFloat(), clicks);
            content->mouseDown (e);
            content->mouseUp (e);
            // The double click comes after a full press and release, and all three calls carry the
            // click count 2.
            if (clicks == 2)
                content->mouseDoubleClick (e);
        }

        TreskLuaManager& lua() { return *panel->getLuaManager(); }

        void addMethod (const juce::String& name, const juce::String& code)
        {
            auto& methods = lua().getMethodManager();
            methods.addMethod ({}, name, code, {}, juce::Uuid(), false);
            ASSERT_NE (methods.getMethod (name), nullptr);
            // Checked here so that a mistake in the Lua code shows up at once, and not later as a
            // click that calls nothing.
            ASSERT_TRUE (methods.getMethod (name)->isValid()) << name;
        }

        std::string eval (const std::string& expression) { return evalLua (lua(), expression); }

        static int threadsOfProcess()
        {
            // Linux keeps one folder per thread of the process here, so their number is the number
            // of threads.
            return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
        }

        /** The names of the process's threads, for a failure's message. */
        static juce::String threadNames()
        {
            juce::StringArray names;
            // Linux cuts a thread's name to 15 characters in this file. "JUCE Timer" fits whole,
            // while the scan thread shows up as "TRESK FILE LIST".
            for (auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
                names.add (task.getChildFile ("comm").loadFileAsString().trim());
            return names.joinIntoString (", ");
        }
    };

    /** The number of entries the widget lists in a folder: every entry but
        the hidden ones. */
    int visibleEntriesOf (const juce::File& folder)
    {
        // Counted with the framework's own iterator instead of a fixed number, as what lies in "/"
        // differs between machines.
        int n = 0;
        for (auto& e : juce::RangedDirectoryIterator (folder, false, "*",
                                                      juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
        {
            juce::ignoreUnused (e);
            ++n;
        }
        return n;
    }

    // Stops at the first pixel with any alpha at all, so even a very faint background would be
    // found.
    bool isTransparent (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return false;
        return true;
    }
}

//==============================================================================
TEST_F (TreskFileListBoxTest, RootFolders)
{
    const auto documents = folderWith ("Documents", { "a.txt", "b.txt" });
    // Set before any list is made, since the cases below that fall back to it are resolved while
    // their widget is built.
    host().documentsFolder = documents;
    const auto three = folderWith ("three", { "one.wav", "two.txt", "three.lua" });

    struct Case
    {
        const char* root;       // nullptr: a new widget's root
        juce::File listed;
        int count;
    };

    // A root that is no absolute path falls back to the documents folder: the empty string, a
    // relative path, a drive letter path and "~" all list its two files. "three folder" stands for
    // a path that is known only when the test runs.
    const Case cases[] = {
        { nullptr, juce::File ("/"), visibleEntriesOf (juce::File ("/")) },
        { "three folder", three, 3 },
        { "", documents, 2 },
        { "relative/dir", documents, 2 },
        { "C:\\x", documents, 2 },
        { "~", documents, 2 },
    };

    for (auto& c : cases)
    {
        const juce::String root = c.root == nullptr ? juce::String() : juce::String (c.root) == "three folder"
                                                                              ? three.getFullPathName()
                                                                              : juce::String (c.root);
        // A null root leaves the property out of the saved tree altogether, which is not the same
        // as saving an empty one: the first lists "/", the second the documents folder.
        auto& list = c.root == nullptr ? makeList() : makeList ({ { TreskIds::uiFileListCurrentRoot, root } });
        const auto name = c.root == nullptr ? juce::String ("new") : root;

        EXPECT_EQ (list.getListing().getDirectory(), c.listed) << name;
        ASSERT_TRUE (scanned (list)) << name;
        // The maximum follows the number of entries, while the value and the MIDI value stay at 1
        // whatever is listed.
        EXPECT_EQ (list.getComponentMaxValue(), c.count) << name;
        EXPECT_EQ (list.getComponentValue(), 1.0) << name;
        EXPECT_EQ (list.getComponentMidiValue(), 1) << name;

        if (c.root == nullptr)
        {
            EXPECT_EQ (list.getProperty (TreskIds::uiFileListCurrentRoot).toString(), "/");
            EXPECT_EQ (list.getBounds().getWidth(), 128);
            EXPECT_EQ (list.getBounds().getHeight(), 256);

            // The tree's own painting leaves everything transparent: no
            // background, no outline; the rows are drawn over it.
            auto& tree = list.getFileTree();
            EXPECT_GT (tree.getWidth(), 0);
            juce::Image own (juce::Image::ARGB, tree.getWidth(), tree.getHeight(), true);
            {
                juce::Graphics g (own);
                // Called directly, paint draws the tree alone without its child components. The
                // snapshot further down includes them, so it must not be transparent.
                tree.paint (g);
            }
            EXPECT_TRUE (isTransparent (own));
            EXPECT_FALSE (isTransparent (tree.createComponentSnapshot (tree.getLocalBounds())));
            EXPECT_EQ (list.getProperty (TreskIds::uiFileListBoxBgColour).toString().length(), 6)
                << "an alpha of 0 is written without leading zeros";
        }
        else if (c.listed == three)
        {
            // The files were made in another order, so this shows the sorting and not the order of
            // their creation.
            EXPECT_EQ (rowNames (*rootOf (list)), juce::StringArray ({ "one.wav", "three.lua", "two.txt" }));
        }
    }
}

TEST_F (TreskFileListBoxTest, RowsFollowTheListingInNaturalOrderWhileItGrows)
{
    // With the folder "sub" there are 1501 entries to show; the hidden file must not add one.
    const auto big = folderOfFiles ("big", 1500);
    big.getChildFile ("sub").createDirectory();
    big.getChildFile ("sub").getChildFile ("inner.txt").replaceWithText ("x");
    big.getChildFile (".hidden").replaceWithText ("x");

    auto& list = makeList ({ { TreskIds::uiFileListCurrentRoot, big.getFullPathName() } });
    ASSERT_TRUE (scanned (list));

    auto names = rowNames (*rootOf (list));
    ASSERT_EQ (names.size(), 1501);
    EXPECT_EQ (names[0], "f1");
    EXPECT_EQ (names[1], "f2");
    // Numbers in the names are compared as numbers, so f10 is the tenth row; by plain characters
    // it would follow f1 directly. The folder is sorted among the files by its name and ends up
    // last.
    EXPECT_EQ (names[9], "f10");
    EXPECT_EQ (names[1499], "f1500");
    EXPECT_EQ (names[1500], "sub");

    // Read again in slices of 8 entries, so that the tree gets the entries
    // in many growing batches: a row shown early, opened and selected keeps
    // its state (it stays the same row) while the others arrive around it.
    list.getListing().setSliceSize (8);
    // The extra file raises the count to 1502, so the wait below can't be satisfied by the rows of
    // the first reading.
    big.getChildFile ("f0").create();
    list.refresh();

    std::set<int> sizesSeen;
    TreskFileTreeItem* early = nullptr;
    ASSERT_TRUE (pumpUntil ([&]
    {
        auto* root = rootOf (list);
        sizesSeen.insert (root->getNumSubItems());
        // Taken once, and only while the folder is still being read, so that more batches are sure
        // to follow. The last row shown at that moment is used.
        if (early == nullptr && root->getNumSubItems() > 0 && list.getListing().isStillLoading())
        {
            early = dynamic_cast<TreskFileTreeItem*> (root->getSubItem (root->getNumSubItems() - 1));
            early->setSelected (true, true);
            early->setOpen (true);
        }
        return ! list.getListing().isStillLoading() && root->getNumSubItems() == 1502;
    }, 30000));

    // The set keeps each row count once. 1502 entries in slices of 8 are up to 188 batches, so
    // seeing more than three sizes is a modest demand.
    EXPECT_GT (sizesSeen.size(), 3u) << "the rows grew in several batches";
    ASSERT_NE (early, nullptr);
    // Compares pointers: the selected item has to be the same object, not a new row made for the
    // same file.
    EXPECT_EQ (list.getFileTree().getSelectedItem (0), early);
    EXPECT_TRUE (early->isOpen());
    EXPECT_EQ (list.getComponentText(), early->getFile().getFullPathName());

    names = rowNames (*rootOf (list));
    EXPECT_EQ (names[0], "f0");
    auto sorted = names;
    // Compares every neighbour and not just a few samples: sorting the names again in natural
    // order must change nothing.
    std::sort (sorted.begin(), sorted.end(), [] (const juce::String& a, const juce::String& b)
    {
        return a.compareNatural (b) < 0;
    });
    EXPECT_EQ (names, sorted);
    EXPECT_EQ (list.getComponentMaxValue(), 1502);

    // A folder opened reads its own entries.
    auto* sub = rowFor (*rootOf (list), big.getChildFile ("sub"));
    ASSERT_NE (sub, nullptr);
    // Opening starts a reading of the folder on the scan thread, so its row is waited for.
    sub->setOpen (true);
    ASSERT_TRUE (pumpUntil ([&] { return sub->getNumSubItems() == 1; }, 5000));
    EXPECT_EQ (rowNames (*sub), juce::StringArray ({ "inner.txt" }));
}

//==============================================================================
TEST_F (TreskFileListBoxTest, ClicksCallTheirMethodsWithTheModulatorAndTheFile)
{
    // The globals have to exist before the first click, because the methods below add to them.
    ASSERT_TRUE (lua().runCode ("clicks = 0; doubles = 0; clicked = ''; doubled = ''; by = ''"));
    addMethod ("onClick", "function onClick (mod, file)\n"
                          "  clicks = clicks + 1; clicked = file:getFullPathName(); by = class_info (mod).name\n"
                          "end");
    // Adds 100 where onClick adds 1, so the total tells which of the two methods ran.
    addMethod ("onOther", "function onOther (mod, file) clicks = clicks + 100 end");
    addMethod ("onDouble", "function onDouble (mod, file)\n"
                           "  doubles = doubles + 1; doubled = file:getFullPathName()\n"
                           "end");

    const auto folder = folderWith ("clicks", { "a.txt", "b.txt", "c.txt" });
    const auto a = folder.getChildFile ("a.txt"), b = folder.getChildFile ("b.txt");
    auto& list = makeList ({ { TreskIds::uiFileListCurrentRoot, folder.getFullPathName() } });
    // High enough for the three rows to be laid out, which the clicks need.
    list.setBounds (0, 0, 200, 300);
    ASSERT_TRUE (scanned (list));

    // The selection before any click.
    EXPECT_EQ (list.getSelectedFile (0), juce::File());
    EXPECT_EQ (list.getNumSelectedFiles(), 0);
    EXPECT_EQ (list.getComponentText(), "");

    click (list, a);
    EXPECT_EQ (eval ("clicks"), "0") << "\"-- None\" calls nothing";
    EXPECT_EQ (list.getComponentText(), a.getFullPathName()) << "the click selects the row";

    struct Case { const char* method; const char* expectedClicks; };
    // The clicks add up from case to case, so the order counts. The empty name keeps the method
    // that is set: 1 becomes 2. "-- None" removes it, and the empty name after that finds nothing
    // to keep. A name without a method calls nothing and leaves 3, and onOther then gives 3 + 100
    // = 103.
    const Case cases[] = {
        { "onClick", "1" },
        { "", "2" },            // keeps onClick
        { "-- None", "2" },
        { "", "2" },            // keeps nothing
        { "onClick", "3" },
        { "noSuchMethod", "3" },
        { "onOther", "103" },
    };
    for (auto& c : cases)
    {
        list.setProperty (TreskIds::uiFileListFileClicked, c.method);
        click (list, b);
        EXPECT_EQ (eval ("clicks"), c.expectedClicks) << "after \"" << c.method << "\"";
    }
    EXPECT_EQ (eval ("clicked"), b.getFullPathName().toStdString());
    // The first argument is the modulator that owns the list, not the list itself.
    EXPECT_EQ (eval ("by"), "TreskModulator");
    EXPECT_EQ (eval ("doubles"), "0") << "single clicks are no double clicks";

    // Without this the presses of the double clicks would count as single clicks, and the total at
    // the end would no longer be 103.
    list.setProperty (TreskIds::uiFileListFileClicked, "-- None");
    click (list, a, 2);
    EXPECT_EQ (eval ("doubles"), "0");
    list.setProperty (TreskIds::uiFileListFileDoubleClicked, "onDouble");
    click (list, a, 2);
    // The empty name keeps onDouble here too, so the next double click makes it 2 and leaves b as
    // the last file.
    list.setProperty (TreskIds::uiFileListFileDoubleClicked, "");
    click (list, b, 2);
    EXPECT_EQ (eval ("doubles"), "2");
    EXPECT_EQ (eval ("doubled"), b.getFullPathName().toStdString());
    list.setProperty (TreskIds::uiFileListFileDoubleClicked, "-- None");
    click (list, a, 2);
    EXPECT_EQ (eval ("doubles"), "2");
    EXPECT_EQ (eval ("clicks"), "103");
}

TEST_F (TreskFileListBoxTest, ScriptSelection)
{
    const auto folder = folderWith ("pick", { "a.txt", "b.txt", "sub/" });
    folder.getChildFile ("sub").getChildFile ("deep.txt").replaceWithText ("x");
    auto& list = makeList ({ { TreskIds::uiFileListCurrentRoot, folder.getFullPathName() } });
    ASSERT_TRUE (scanned (list));

    list.setSelectedFile (folder.getChildFile ("b.txt"));
    EXPECT_EQ (list.getComponentText(), folder.getChildFile ("b.txt").getFullPathName());
    EXPECT_EQ (list.getSelectedFile (0), folder.getChildFile ("b.txt"));
    EXPECT_EQ (list.getNumSelectedFiles(), 1);
    // An index beyond the selection gives an empty file.
    EXPECT_EQ (list.getSelectedFile (1), juce::File());

    list.deselectAllFiles();
    EXPECT_EQ (list.getComponentText(), "");
    EXPECT_EQ (list.getNumSelectedFiles(), 0);

    // A file in a folder not read yet is selected once the folder is read.
    const auto deep = folder.getChildFile ("sub").getChildFile ("deep.txt");
    // The folder "sub" hasn't been opened, so there is no row for the file yet. The selection is
    // remembered and made when the reading of the folder arrives, hence the wait.
    list.setSelectedFile (deep);
    ASSERT_TRUE (pumpUntil ([&] { return list.getComponentText() == deep.getFullPathName(); }, 5000));
    EXPECT_EQ (list.getNumSelectedFiles(), 1);

    // Setting a value changes neither the value nor the selection.
    list.setComponentValue (0.0);
    EXPECT_EQ (list.getComponentValue(), 1.0);
    EXPECT_EQ (list.getComponentText(), deep.getFullPathName());
}

//==============================================================================
TEST_F (TreskFileListBoxTest, OutlineFrameAndRowsInside)
{
    const auto folder = folderWith ("look", { "aaaa.txt", "bbbb.txt", "cccc.txt" });
    auto& list = makeList ({ { TreskIds::uiFileListCurrentRoot, folder.getFullPathName() },
                             { TreskIds::componentLabelVisible, false },
                             { TreskIds::uiFileListBoxOutline, 4 },
                             { TreskIds::uiFileListBoxOutlineColour, "ffff0000" },
                             { TreskIds::uiFileListBoxBgColour, "ffffffff" },
                             { TreskIds::uiFileListTextColour, "ff0000ff" } });
    ASSERT_TRUE (scanned (list));
    auto& tree = list.getFileTree();
    ASSERT_EQ (tree.getBounds(), juce::Rectangle<int> (0, 0, 128, 256));
    // The outline takes 4 pixels from each side: 128 - 8 = 120 and 256 - 8 = 248.
    EXPECT_EQ (tree.getViewport()->getBounds(), juce::Rectangle<int> (4, 4, 120, 248));
    // The third row is the last to appear, so the snapshot is taken when all the names can be
    // drawn.
    ASSERT_TRUE (pumpUntil ([&] { return tree.getItemComponent (rootOf (list)->getSubItem (2)) != nullptr; }, 3000));

    const auto image = tree.createComponentSnapshot (tree.getLocalBounds());
    int framePixels = 0, bluishInside = 0, bluishInFrame = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            const bool frame = x < 4 || y < 4 || x >= image.getWidth() - 4 || y >= image.getHeight() - 4;
            // Wide enough to take in the smoothed edges of blue letters on white, while the pure
            // red of the outline doesn't match.
            const bool bluish = c.getBlue() > 128 && c.getRed() < 128;
            if (frame)
            {
                framePixels += c == juce::Colour (0xffff0000) ? 1 : 0;
                bluishInFrame += bluish ? 1 : 0;
            }
            else
            {
                bluishInside += bluish ? 1 : 0;
            }
        }

    // The two sides and the top and bottom strips give 3072 pixels, which counts the four corners
    // of 16 pixels twice; taking 64 off leaves 3008. The same comes from 128 * 256 - 120 * 248.
    EXPECT_EQ (framePixels, 2 * 4 * (128 + 256) - 4 * 4 * 4) << "every frame pixel is the outline colour";
    EXPECT_EQ (bluishInFrame, 0);
    EXPECT_GT (bluishInside, 30) << "the rows' text, inside the frame";
    // Row 250 is below the three names and still above the frame, which starts at row 252.
    EXPECT_EQ (image.getPixelAt (64, 250), juce::Colour (0xffffffff)) << "the background inside";

    // A thinner outline moves the rows back out.
    list.setProperty (TreskIds::uiFileListBoxOutline, 1);
    EXPECT_EQ (tree.getViewport()->getBounds(), juce::Rectangle<int> (1, 1, 126, 254));
}

TEST_F (TreskFileListBoxTest, TheNamesContrastWithThePanelInEveryLook)
{
    const auto folder = folderWith ("looks", { "aaaaaaaa.txt", "bbbbbbbb.txt", "cccccccc.txt" });

    for (auto* look : { "V4 Light", "V4 Dark", "V4 Grey", "V4 Midnight" })
    {
        SCOPED_TRACE (look);
        // Set before the list is made, because a new list takes its colours from the look in use
        // at that time.
        editor->setProperty (TreskIds::uiPanelLookAndFeel, look);

        // A box with the colours a new one gets, as a file from any look holds them.
        auto& list = makeList ({ { TreskIds::uiFileListCurrentRoot, folder.getFullPathName() },
                                 { TreskIds::componentLabelVisible, false },
                                 { TreskIds::componentRectangle, "0 0 128 256" } });
        // The list has no background of its own, so it needs the canvas behind it for the contrast
        // to mean anything.
        placeOnCanvas (list);
        list.setBounds (0, 0, 128, 256);
        ASSERT_TRUE (scanned (list));
        auto& tree = list.getFileTree();
        ASSERT_TRUE (pumpUntil ([&] { return tree.getItemComponent (rootOf (list)->getSubItem (2)) != nullptr; }, 3000));

        // As the screen shows it: the canvas under the box.
        auto& canvas = *panel->getCanvas();
        // The area is the list's own rectangle in the canvas's coordinates, so the positions read
        // from the picture below are positions in the list.
        const auto shot = canvas.createComponentSnapshot (canvas.getLocalArea (&list, list.getLocalBounds()), true, 1.0f);
        const auto background = shot.getPixelAt (64, 250);
        // The weights add up to 1, so the result runs from 0 for black to 255 for white, and a
        // difference of more than 100 is a clear contrast in either direction.
        auto luma = [] (juce::Colour c) { return 0.299 * c.getRed() + 0.587 * c.getGreen() + 0.114 * c.getBlue(); };

        int textPixels = 0;
        // The top 66 pixel rows, where the three names are drawn. The background is taken from row
        // 250, far below them.
        for (int y = 0; y < 3 * 22; ++y)
            for (int x = 0; x < shot.getWidth(); ++x)
                textPixels += std::abs (luma (shot.getPixelAt (x, y)) - luma (background)) > 100.0 ? 1 : 0;

        EXPECT_GT (textPixels, 30) << "on " << background.toString();

        // A colour of the user's own stays as it is.
        list.setProperty (TreskIds::uiFileListTextColour, "ff123456");
        EXPECT_EQ (tree.findColour (TreskFileTreeComponent::textColourId), juce::Colour (0xff123456));

        panel->removeModulator (&list.getOwner());
    }
}

TEST_F (TreskFileListBoxTest, ScrollBarColoursAndFolderButtons)
{
    auto& list = makeList ({ { TreskIds::uiFileListCurrentRoot, folderWith ("bars", { "x/", "y/" }).getFullPathName() } });
    ASSERT_TRUE (scanned (list));

    struct Row { const juce::Identifier* property; bool vertical; int colourId; juce::uint32 argb; };
    // Six different colours, so that a colour that ends up on the wrong bar or under the wrong id
    // is noticed.
    const Row rows[] = {
        { &TreskIds::uiFileListBoxVScrollBgColour, true, juce::ScrollBar::backgroundColourId, 0xff010101 },
        { &TreskIds::uiFileListBoxVScrollThumbColour, true, juce::ScrollBar::thumbColourId, 0xff020202 },
        { &TreskIds::uiFileListBoxVScrollTrackColour, true, juce::ScrollBar::trackColourId, 0xff030303 },
        { &TreskIds::uiFileListBoxHScrollBgColour, false, juce::ScrollBar::backgroundColourId, 0xff040404 },
        { &TreskIds::uiFileListBoxHScrollThumbColour, false, juce::ScrollBar::thumbColourId, 0xff050505 },
        { &TreskIds::uiFileListBoxHScrollTrackColour, false, juce::ScrollBar::trackColourId, 0xff060606 },
    };

    auto& viewport = *list.getFileTree().getViewport();
    for (auto& r : rows)
    {
        list.setProperty (*r.property, juce::Colour (r.argb).toString());
        for (auto& check : rows)
            if (&check <= &r)
            {
                auto& bar = check.vertical ? viewport.getVerticalScrollBar() : viewport.getHorizontalScrollBar();
                EXPECT_EQ (bar.findColour (check.colourId), juce::Colour (check.argb)) << check.property->toString();
            }
    }

    auto& tree = list.getFileTree();
    EXPECT_TRUE (tree.areOpenCloseButtonsVisible());
    list.setProperty (TreskIds::uiFileListOpenButtonVisible, false);
    EXPECT_FALSE (tree.areOpenCloseButtonsVisible());

    list.setProperty (TreskIds::uiFileListIndentSize, 40);
    EXPECT_EQ (tree.getIndentSize(), 40);
    // Far too large for an int. The property is taken as unusable and the default of 16 is used,
    // not the 40 set before.
    list.setProperty (TreskIds::uiFileListIndentSize, 1.0e300);
    EXPECT_EQ (tree.getIndentSize(), 16) << "a size beyond the range reads as the default";
}

//==============================================================================
TEST_F (TreskFileListBoxTest, TheScanRunsOnTheWidgetsThreadAndStopsWithIt)
{
    // Enough files for the reading to be still going on when the list is deleted further down.
    const auto folder = folderOfFiles ("many", 5000);
    // The framework's timer thread starts soon after the first timer and
    // stays: start it now so that it is not counted as the widget's.
    struct Idle : juce::Timer { void timerCallback() override {} } idle;
    idle.startTimer (1000);
    ASSERT_TRUE (pumpUntil ([] { return threadNames().contains ("JUCE Timer"); }, 5000));
    idle.stopTimer();

    // Counted after the timer thread has started, so that the one thread added later can only be
    // the widget's.
    const int threadsBefore = threadsOfProcess();

    // The build reads nothing: the scan starts at the next turn of the
    // message loop.
    auto& list = makeList ({ { TreskIds::uiFileListCurrentRoot, folder.getFullPathName() } });
    auto& thread = list.getScanThread();
    EXPECT_EQ (thread.getThreadName(), "TRESK FILE LIST BOX THREAD");
    // The listing counts as loading from the start, although it isn't registered with the thread
    // before the message loop runs.
    EXPECT_EQ (thread.getNumClients(), 0);
    EXPECT_TRUE (list.getListing().isStillLoading());
    ASSERT_TRUE (pumpUntil ([&] { return thread.isThreadRunning(); }, 5000));
    EXPECT_EQ (&list.getListing().getTimeSliceThread(), &thread);
    EXPECT_EQ (threadsOfProcess(), threadsBefore + 1);

    // Deleted while it reads: the thread is told to stop and joined, and
    // AddressSanitizer finds nothing left behind.
    ASSERT_TRUE (list.getListing().isStillLoading());
    EXPECT_EQ (thread.getNumClients(), 1);
    // Deletes the list, so the references to it and to its thread must not be used from here on.
    modulator->setComponent (nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return threadsOfProcess() == threadsBefore; }, 5000)) << threadNames();
    // Delivers the messages that are still waiting, so that one meant for the deleted list would
    // show itself here and not in a later test.
    emptyMessageQueue();

    // Deleted with a folder of the tree still being read.
    auto& again = makeList ({ { TreskIds::uiFileListCurrentRoot, home.getFullPathName() } });
    ASSERT_TRUE (scanned (again));
    auto* many = rowFor (*rootOf (again), folder);
    ASSERT_NE (many, nullptr);
    many->setOpen (true);
    ASSERT_NE (many->getListing(), nullptr);
    modulator->setComponent (nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return threadsOfProcess() == threadsBefore; }, 5000)) << threadNames();
    emptyMessageQueue();
}

//==============================================================================
TEST_F (TreskFileListBoxTest, RestoredOnceFromAFullTree)
{
    const auto folder = folderWith ("saved", { "a.txt", "b.txt", "c.txt" });
    auto& fresh = makeList();
    // A ValueTree is a handle to shared data, so both trees have to be copies; otherwise the
    // changes below would alter the defaults they are compared with.
    const auto before = fresh.getObjectTree().createCopy();
    auto saved = before.createCopy();
    modulator->setComponent (nullptr);

    // Every property of the type changed from a new widget's.
    saved.setProperty (TreskIds::uiFileListBoxBgColour, "ff101010", nullptr);
    saved.setProperty (TreskIds::uiFileListLineColour, "ff202020", nullptr);
    saved.setProperty (TreskIds::uiFileListIndentSize, 24, nullptr);
    saved.setProperty (TreskIds::uiFileListFont, "18.0 Bold", nullptr);
    saved.setProperty (TreskIds::uiFileListTextColour, "ff303030", nullptr);
    saved.setProperty (TreskIds::uiFileListHighlightTextColour, "ff404040", nullptr);
    saved.setProperty (TreskIds::uiFileListHighlightBgColour, "ff505050", nullptr);
    saved.setProperty (TreskIds::uiFileListBoxHighlightFont, "12.0 Italic", nullptr);
    saved.setProperty (TreskIds::uiFileListBoxOutline, 3, nullptr);
    saved.setProperty (TreskIds::uiFileListBoxOutlineColour, "ff606060", nullptr);
    saved.setProperty (TreskIds::uiFileListBoxVScrollBgColour, "ff707070", nullptr);
    saved.setProperty (TreskIds::uiFileListBoxVScrollThumbColour, "ff717171", nullptr);
    saved.setProperty (TreskIds::uiFileListBoxVScrollTrackColour, "ff727272", nullptr);
    saved.setProperty (TreskIds::uiFileListBoxHScrollBgColour, "ff808080", nullptr);
    saved.setProperty (TreskIds::uiFileListBoxHScrollThumbColour, "ff818181", nullptr);
    saved.setProperty (TreskIds::uiFileListBoxHScrollTrackColour, "ff828282", nullptr);
    saved.setProperty (TreskIds::uiFileListOpenButtonVisible, false, nullptr);
    saved.setProperty (TreskIds::uiFileListFileClicked, "onClick", nullptr);
    saved.setProperty (TreskIds::uiFileListFileDoubleClicked, "onDouble", nullptr);
    saved.setProperty (TreskIds::uiFileListCurrentRoot, folder.getFullPathName(), nullptr);
    // Keeps the list above complete: a property of the type that still has a new widget's value
    // fails here, so a newly added one has to be given a changed value as well.
    for (int i = 0; i < saved.getNumProperties(); ++i)
        if (saved.getPropertyName (i).toString().startsWith ("uiFileList"))
            ASSERT_NE (saved.getProperty (saved.getPropertyName (i)), before.getProperty (saved.getPropertyName (i)))
                << saved.getPropertyName (i).toString();

    // Just the method for clicks is made. The saved name "onDouble" stays without one, which the
    // last checks on the methods rely on.
    lua().getMethodManager().addMethod ({}, "onClick", "function onClick (m, f) end", {}, juce::Uuid(), false);
    // The undo history and the mark for changes are reset after all the preparations, so whatever
    // is found at the end comes from the restore.
    undo().clearUndoHistory();
    markSaved();

    auto& list = dynamic_cast<TreskFileListBox&> (makeWidgetFromTree (saved));
    // A new list would read "/". A count of 1 together with the saved folder shows that the
    // restore never started on that root.
    EXPECT_EQ (list.getListing().getNumScansStarted(), 1) << "the root is read once, the saved one";
    EXPECT_EQ (list.getListing().getDirectory(), folder);
    ASSERT_TRUE (scanned (list));
    EXPECT_EQ (list.getComponentMaxValue(), 3);

    auto& tree = list.getFileTree();
    EXPECT_EQ (tree.findColour (juce::TreeView::backgroundColourId), juce::Colour (0xff101010));
    EXPECT_EQ (tree.findColour (juce::TreeView::linesColourId), juce::Colour (0xff202020));
    EXPECT_EQ (tree.findColour (TreskFileTreeComponent::textColourId), juce::Colour (0xff303030));
    EXPECT_EQ (tree.findColour (TreskFileTreeComponent::highlightColourId), juce::Colour (0xff404040));
    EXPECT_EQ (tree.findColour (TreskFileTreeComponent::outlineColourId), juce::Colour (0xff606060));
    EXPECT_EQ (tree.getViewport()->getVerticalScrollBar().findColour (juce::ScrollBar::trackColourId),
               juce::Colour (0xff727272));
    EXPECT_EQ (tree.getViewport()->getHorizontalScrollBar().findColour (juce::ScrollBar::thumbColourId),
               juce::Colour (0xff818181));
    EXPECT_EQ (tree.getIndentSize(), 24);
    EXPECT_EQ (tree.getOutline(), 3);
    EXPECT_FALSE (tree.areOpenCloseButtonsVisible());
    EXPECT_EQ (&tree.getLookAndFeel(), &list.getFileListLookAndFeel());
    EXPECT_NE (list.getFileClickedMethod(), nullptr);
    EXPECT_EQ (list.getFileDoubleClickedMethod(), nullptr) << "no method of that name";

    EXPECT_TRUE (undoHistoryIsEmpty());
    EXPECT_FALSE (panel->hasChangesToSave());
}

//==============================================================================
TEST_F (TreskFileListBoxTest, ManyBoxesReadOnOneThreadStartedByTheFirstFolder)
{
    const auto folder = folderWith ("shared", { "a.txt", "b.txt" });
    struct Idle : juce::Timer { void timerCallback() override {} } idle;
    idle.startTimer (1000);
    ASSERT_TRUE (pumpUntil ([] { return threadNames().contains ("JUCE Timer"); }, 5000));
    idle.stopTimer();

    const int threadsBefore = threadsOfProcess();

    // A root that is no folder reads nothing: no thread is started for it.
    auto& idleBox = makeList ({ { TreskIds::uiFileListCurrentRoot, "/no/such/folder" } });
    // The box holds the shared thread object, but the thread isn't started before there is a
    // folder to read.
    EXPECT_FALSE (idleBox.getScanThread().isThreadRunning());
    EXPECT_EQ (threadsOfProcess(), threadsBefore) << threadNames();

    std::vector<TreskModulator*> modulators;
    for (int i = 0; i < 8; ++i)
    {
        auto& box = makeList ({ { TreskIds::uiFileListCurrentRoot, folder.getFullPathName() } });
        // Compares addresses: each box gets the same thread object as the idle one, and its
        // listing reads on it.
        EXPECT_EQ (&box.getScanThread(), &idleBox.getScanThread());
        EXPECT_EQ (&box.getListing().getTimeSliceThread(), &idleBox.getScanThread());
        // The fixture's pointer moves on to the newest widget's modulator with each makeList, so
        // it is kept here for the deletions below.
        modulators.push_back (modulator);
    }

    for (auto* m : modulators)
        EXPECT_TRUE (scanned (*dynamic_cast<TreskFileListBox*> (m->getComponent())));
    EXPECT_TRUE (idleBox.getScanThread().isThreadRunning());
    // One thread more than before for all the boxes together, not one for each.
    EXPECT_EQ (threadsOfProcess(), threadsBefore + 1) << threadNames();

    // The thread stays while any box holds it and goes with the last one.
    for (auto* m : modulators)
        m->setComponent (nullptr);
    // The idle box has read nothing, but it holds the thread like the others, so the thread goes
    // on running when they are gone.
    EXPECT_TRUE (idleBox.getScanThread().isThreadRunning());
    EXPECT_EQ (threadsOfProcess(), threadsBefore + 1) << threadNames();

    // This deletes the last holder and with it the thread, so idleBox must not be used afterwards.
    idleBox.getOwner().setComponent (nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return threadsOfProcess() == threadsBefore; }, 5000)) << threadNames();
    emptyMessageQueue();
}
