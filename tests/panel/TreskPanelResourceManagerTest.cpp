/*
 * Drives a panel's resource manager through adding, removing, changing folder, importing and
 * restoring, and compares the list of resources, the value tree with their entries and the files
 * on disk. The tests before the last share a fixture in which dialogs are scripted: an answer is
 * queued in dialogs().answers before the call that will ask, and what was asked is read from
 * dialogs().records afterwards. Refusals are checked by their full message text, so rewording one
 * in the manager breaks a test here. After a refusal the tests also check that list, tree or
 * folder kept its earlier content. The last test needs no fixture and covers how a panel's
 * directory follows from its file path.
 */
#include "TreskResourceFixture.h"
#include "app/TreskProgramShell.h"

//==============================================================================
// Adding, finding and removing

TEST_F (TreskResourceTest, AddingCopiesIntoTheFolderAndRefusesAnExistingNameUnlessOverwriting)
{
    auto& resources = makePanel().getResourceManager();
    const auto folder = resources.getResourceDirectory();
    // A panel's resource folder is a direct child of the settings folder. The tests below that
    // place folders such as settings()/other rely on this.
    ASSERT_EQ (folder.getParentDirectory(), settings());

    // Both sources are called knob.png but differ in colour, so comparing bytes shows which of
    // them lies in the resource folder.
    const auto first = write (home.getChildFile ("a/knob.png"), png (juce::Colours::red));
    const auto second = write (home.getChildFile ("b/knob.png"), png (juce::Colours::blue));

    ASSERT_TRUE (resources.addResource (first).wasOk());
    EXPECT_EQ (bytesOf (folder.getChildFile ("knob.png")), bytesOf (first));

    // Passing a different resource name does not get around the refusal, because the clash is
    // found through the source file's own name, knob.
    const auto refused = resources.addResource (second, "other name");
    EXPECT_EQ (refused.getErrorMessage(), "This resource already exists");
    EXPECT_EQ (bytesOf (folder.getChildFile ("knob.png")), bytesOf (first)) << "nothing may be copied";
    EXPECT_EQ (resources.getNumResources(), 1);

    setOverwrite (true);
    ASSERT_TRUE (resources.addResource (second).wasOk());
    // Overwriting replaces the file but not the entry: the list grows from 1 to 2 and both entries
    // are called knob. Code that looks resources up by name has to cope with duplicates.
    ASSERT_EQ (resources.getNumResources(), 2);
    EXPECT_EQ (resources.getResource (1)->getName(), "knob");

    auto* firstKnob = resources.getResource (0);
    // The same lookup runs twice because a repeat must still give the first match, at index 0, and
    // not move on to the second knob.
    EXPECT_EQ (resources.getResource ("knob"), firstKnob);
    EXPECT_EQ (resources.getResource ("knob"), firstKnob);
    EXPECT_EQ (resources.getResourceIndex ("knob"), 0);

    // Names compare exactly.
    EXPECT_EQ (resources.getResource ("Knob"), nullptr);
    EXPECT_EQ (resources.getResourceIndex ("Knob"), -1);
    // This path was not written to disk and has another extension than the knob.png that was
    // added. It still counts as existing, since the base name alone decides.
    EXPECT_TRUE (resources.resourceExists (home.getChildFile ("c/knob.jpg")));
    EXPECT_FALSE (resources.resourceExists (home.getChildFile ("c/Knob.jpg")));

    // Once the first is gone, the lookup finds the other one.
    ASSERT_TRUE (resources.removeResource (firstKnob).wasOk());
    ASSERT_NE (resources.getResource ("knob"), nullptr);
    // With the entry at index 0 gone, the second knob has moved down to that index, so the result
    // is compared with a fresh getResource (0).
    EXPECT_EQ (resources.getResource ("knob"), resources.getResource (0));
}

TEST_F (TreskResourceTest, IndicesOutsideTheListGiveNothingAndRemovalFailuresKeepTheResource)
{
    auto& resources = makePanel().getResourceManager();
    // Each file's name is also its content. The loop order fixes the indices used below: a is 0, b
    // is 1 and c is 2.
    for (auto name : { "a.txt", "b.txt", "c.txt" })
        ASSERT_TRUE (resources.addResource (write (home.getChildFile ("src").getChildFile (name), name)).wasOk());

    ASSERT_EQ (resources.getNumResources(), 3);
    EXPECT_EQ (resources.getResource (-1), nullptr);
    EXPECT_EQ (resources.getResource (3), nullptr);
    EXPECT_NE (resources.getResource (2), nullptr);

    struct Case { int index; const char* text; };
    // With three resources the valid indices are 0 to 2, so 3 is the first one past the end. The
    // message repeats the index as it was passed, including the sign of -1.
    for (auto c : { Case { 5, "Unable to remove result with index:5" }, Case { -1, "Unable to remove result with index:-1" },
                    Case { 3, "Unable to remove result with index:3" } })
        EXPECT_EQ (resources.removeResource (c.index).getErrorMessage(), c.text);
    EXPECT_EQ (resources.getNumResources(), 3);

    // A data file that cannot be deleted (a folder with content took its place).
    const auto dataOfB = resources.getResource (1)->getFile();
    // Deleting the data file and then writing "inside" below the same path turns that path into a
    // folder with content, which deleteFile() does not remove.
    ASSERT_TRUE (dataOfB.deleteFile());
    write (dataOfB.getChildFile ("inside"), "x");
    EXPECT_EQ (resources.removeResource (1).getErrorMessage(),
               "Removing resource partialy failed, can't delete resource file:" + dataOfB.getFullPathName());
    // The entry has to stay in both the list and the tree, otherwise the leftover data would no
    // longer belong to a resource.
    EXPECT_EQ (resources.getNumResources(), 3);
    EXPECT_EQ (namesIn (resources.getResourcesTree()), juce::StringArray ("a", "b", "c"));

    // A data file deleted by hand counts as deleted.
    ASSERT_TRUE (resources.getResource (2)->getFile().deleteFile());
    // Index 2 is still c, because the failed removal of b shifted nothing.
    EXPECT_TRUE (resources.removeResource (2).wasOk());

    // A normal removal deletes the data file and takes the tree out.
    const auto dataOfA = resources.getResource (0)->getFile();
    // The data file's path was fetched beforehand, since the resource can no longer be asked for
    // it after the removal.
    EXPECT_TRUE (resources.removeResource (0).wasOk());
    EXPECT_FALSE (dataOfA.exists());
    EXPECT_EQ (namesIn (resources.getResourcesTree()), juce::StringArray ("b"));
    // The one left is b, whose data path is still blocked by the folder made above.
    EXPECT_EQ (resources.getNumResources(), 1);
}

TEST_F (TreskResourceTest, ChangesMakeALoadedPanelDirtyButNotARestoringOne)
{
    auto& panel = makePanel();
    auto& resources = panel.getResourceManager();
    const auto source = write (home.getChildFile ("src/a.txt"), "a");

    ASSERT_TRUE (resources.addResource (source).wasOk());
    // A panel from makePanel() still counts as restoring, so adding a resource at this point must
    // not mark it as changed.
    EXPECT_FALSE ((bool) panel.getProperty (TreskIds::panelIsDirty));

    // This ends the restoring phase. The same kind of change, here a removal, now sets the dirty
    // flag.
    panel.setRestoreState (false);
    ASSERT_TRUE (resources.removeResource (0).wasOk());
    EXPECT_TRUE ((bool) panel.getProperty (TreskIds::panelIsDirty));
}

TEST_F (TreskResourceTest, AFailedCopyAddsNothing)
{
    auto& resources = makePanel().getResourceManager();

    // procfs reports a size of 0 for a file with content, so the copy comes out short.
    const juce::File shrinking ("/proc/self/status");
    // The first source works only where procfs exists and reports the size as 0, so the test is
    // skipped elsewhere instead of failing.
    if (! shrinking.existsAsFile() || shrinking.getSize() != 0)
        GTEST_SKIP() << "no procfs";

    const auto missing = home.getChildFile ("src/missing.png");
    for (auto& file : { shrinking, missing })
    {
        // A copy that comes out short and a source that does not exist give the same message,
        // which names the target folder and not the source.
        EXPECT_EQ (resources.addResource (file).getErrorMessage(),
                   "Can't copy resource to resources directory:" + resources.getResourceDirectory().getFullPathName());
    }

    EXPECT_EQ (resources.getNumResources(), 0);
    EXPECT_EQ (resources.getResourcesTree().getNumChildren(), 0);
    // The short copy of "status" must not be left behind. A leftover file would be picked up as a
    // resource when the folder is next scanned.
    EXPECT_EQ (resources.getResourceDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

//==============================================================================
// The resource directory

TEST_F (TreskResourceTest, ChangingTheIdentifierLoadsTheFilesLyingInTheNewFolder)
{
    auto& panel = makePanel();
    auto& resources = panel.getResourceManager();
    const auto firstFolder = resources.getResourceDirectory();
    EXPECT_TRUE (firstFolder.isDirectory());
    EXPECT_EQ (firstFolder.getFileName(), panel.getProperty (TreskIds::panelUID).toString());

    ASSERT_TRUE (resources.addResource (write (home.getChildFile ("src/old1.txt"), "1")).wasOk());
    ASSERT_TRUE (resources.addResource (write (home.getChildFile ("src/old2.txt"), "2")).wasOk());

    const auto other = settings().getChildFile ("other");
    write (other.getChildFile ("new.png"), png());
    // A file in a subfolder must not be loaded. The count of 1 further down would be 2 if the scan
    // went deeper.
    write (other.getChildFile ("sub/deeper.png"), png());

    // The answer is queued first because setting the identifier asks about the old folder before
    // it returns. That folder holds old1.txt and old2.txt, so the question does come, and 0 means
    // keep it.
    dialogs().answers.push_back (0);
    panel.setProperty (TreskIds::panelUID, "other");

    EXPECT_EQ (resources.getResourceDirectory(), other);
    ASSERT_EQ (resources.getNumResources(), 1);
    EXPECT_EQ (resources.getResource (0)->getName(), "new");
    // The resource uses the file where it already lies in the new folder.
    EXPECT_EQ (resources.getResource (0)->getFile(), other.getChildFile ("new.png"));
    EXPECT_EQ (resources.getResource ("old1"), nullptr);

    // The trees of the dropped resources stay, the new ones follow them.
    EXPECT_EQ (namesIn (resources.getResourcesTree()), juce::StringArray ("old1", "old2", "new"));
}

TEST_F (TreskResourceTest, AnOldFolderIsDeletedWhenItHoldsNoFilesElseOnlyAfterYes)
{
    // Answer 0 stands for no and 1 for yes. The first row also queues an answer, but no question
    // is expected there, so its folder must go regardless.
    struct Case { bool holdsFile; int answer; bool asked; bool kept; };
    const Case cases[] = {
        { false, 0, false, false },
        { true, 0, true, true },
        { true, 1, true, false },
    };

    int n = 0;
    for (auto& c : cases)
    {
        SCOPED_TRACE (n);
        auto& panel = makePanel();
        const auto oldFolder = panel.getResourceManager().getResourceDirectory();
        // Every case has a file in a subfolder, and that alone does not count as holding files: in
        // the first row the folder is deleted together with sub/inner.txt, without a question. A
        // file directly inside the folder makes the difference, even a hidden one.
        write (oldFolder.getChildFile ("sub/inner.txt"), "x");
        if (c.holdsFile)
            write (oldFolder.getChildFile (".hidden"), "x");

        dialogs().records.clear();
        dialogs().answers.push_back (c.answer);
        // The counter gives next0, next1 and next2, so no round moves into a folder that an
        // earlier round has used.
        panel.setProperty (TreskIds::panelUID, "next" + juce::String (n++));

        EXPECT_EQ (dialogs().count ("yesNo"), c.asked ? 1 : 0);
        if (c.asked)
        {
            EXPECT_EQ (dialogs().records.back().title, "Are you sure?");
            EXPECT_EQ (dialogs().records.back().message,
                       "The resource directory has changed, do you want to delete the old one?");
        }
        EXPECT_EQ (oldFolder.isDirectory(), c.kept);
        // The first row leaves its answer unused. Without clearing, the next round would find it
        // ahead of its own.
        dialogs().answers.clear();
    }
}

TEST_F (TreskResourceTest, FilesSharingABaseNameGiveOneResourceUnlessOverwriting)
{
    const auto folder = settings().getChildFile ("shared");
    write (folder.getChildFile ("a.png"), png());
    write (folder.getChildFile ("a.jpg"), png());

    for (bool overwrite : { false, true })
    {
        setOverwrite (overwrite);
        // A new panel starts in a folder of its own that holds no files, so moving it to "shared"
        // raises no question and needs no queued answer.
        auto& panel = makePanel();
        panel.setProperty (TreskIds::panelUID, "shared");

        auto& resources = panel.getResourceManager();
        // Both a.png and a.jpg would become a resource called "a". Without overwriting the second
        // is refused as existing, which leaves 1; with overwriting both are kept, which gives 2.
        ASSERT_EQ (resources.getNumResources(), overwrite ? 2 : 1) << overwrite;
        for (auto* r : resources.getResourcesCopy())
            EXPECT_EQ (r->getName(), "a");

        // Away again, keeping the folder for the next round.
        dialogs().answers.push_back (0);
        panel.setProperty (TreskIds::panelUID, "elsewhere" + juce::String ((int) overwrite));
    }
}

TEST_F (TreskResourceTest, AFolderThatCannotBeCreatedLeavesNoDirectory)
{
    // A file where the settings folder should be.
    write (settings(), "not a folder");

    // The settings path is a plain file, so no folder can be created below it. The manager is
    // still constructed and reports an empty File as its directory.
    auto& resources = makePanel().getResourceManager();
    EXPECT_EQ (resources.getResourceDirectory(), juce::File());
    EXPECT_TRUE (logged (TreskLog::Error).contains ("TreskResourceManager::ctor failed to create resources directory"));

    const auto source = write (home.getChildFile ("src/knob.png"), png());
    // The message normally ends with the folder's path. Here the directory is empty, so nothing
    // follows the colon.
    EXPECT_EQ (resources.addResource (source).getErrorMessage(), "Can't copy resource to resources directory:");
    // The entry carries valid image data and a valid file name, so the missing folder is the one
    // thing that can stop this import.
    EXPECT_EQ (resources.importResource (entry ("knob", "knob.png", png().toBase64Encoding())).getErrorMessage(),
               "Import resource failed, the path specified as the resource directory is not one:");
    EXPECT_EQ (resources.getNumResources(), 0);
}

TEST_F (TreskResourceTest, AnIdentifierThatIsNoFolderNameTouchesNothingOutsideTheSettingsFolder)
{
    // Folders holding only subfolders: they would go without a question.
    const auto config = settings().getParentDirectory();
    const auto outside = home.getChildFile ("outside");
    write (config.getChildFile ("x/sub/keep.txt"), "x");
    write (outside.getChildFile ("sub/keep.txt"), "x");
    write (config.getChildFile ("y/lying.txt"), "must not be scanned");
    // The settings folder is created up front so that the check at the end can tell whether one of
    // the values made it disappear.
    settings().createDirectory();

    // The values cover parent steps, absolute paths, both kinds of separator, an empty name, the
    // folder itself, a control character and a name of 256 characters, one more than the 255 bytes
    // common file systems allow.
    const juce::String values[] = { "..", "../x", "../y", "/tmp/x", outside.getFullPathName(), "a/b", "a\\b", "", ".",
                                    juce::String ("a") + juce::String::charToString (1) + "b",
                                    juce::String::repeatedString ("n", 256) };

    auto& panel = makePanel();
    auto& resources = panel.getResourceManager();
    // /tmp/x lies outside the test's own folders and may already exist on the machine, so the test
    // compares its state before and after instead of expecting it to be absent.
    const bool tmpXExisted = juce::File ("/tmp/x").exists();

    int round = 0;
    for (auto& value : values)
    {
        SCOPED_TRACE (value);
        panel.setProperty (TreskIds::panelUID, value);

        EXPECT_EQ (resources.getResourceDirectory(), juce::File());
        // For "../y" a count of 1 would mean that lying.txt had been scanned.
        EXPECT_EQ (resources.getNumResources(), 0);
        const auto warnings = logged (TreskLog::Warn);
        // The newest warning must quote the refused value. It is compared in the form
        // makeSafeString gives it, because the list includes a control character.
        EXPECT_TRUE (warnings.size() > 0
                     && warnings[warnings.size() - 1].contains ("\"" + makeSafeString (value, true) + "\""))
            << warnings.joinIntoString ("\n");

        const auto source = write (home.getChildFile ("src/knob.png"), png());
        EXPECT_EQ (resources.addResource (source).getErrorMessage(), "Can't copy resource to resources directory:");

        // Away to a usable identifier and back to the next test value.
        panel.setProperty (TreskIds::panelUID, "good" + juce::String (round++));
        EXPECT_TRUE (resources.getResourceDirectory().isDirectory());
    }

    EXPECT_TRUE (config.getChildFile ("x/sub/keep.txt").existsAsFile());
    EXPECT_TRUE (outside.getChildFile ("sub/keep.txt").existsAsFile());
    EXPECT_TRUE (config.getChildFile ("y/lying.txt").existsAsFile());
    // The value "." names the settings folder itself, and ".." its parent. Had either been
    // accepted, moving on to the next identifier could have deleted it as an old folder without
    // files of its own.
    EXPECT_TRUE (settings().isDirectory());
    // Accepting "a/b" would have left a folder "a" here, as creating a nested folder creates its
    // parents too.
    EXPECT_FALSE (settings().getChildFile ("a").exists());
    EXPECT_FALSE (config.getChildFile ("a").exists());
    EXPECT_EQ (juce::File ("/tmp/x").exists(), tmpXExisted);

    // A name that is only unusual is a folder of its own, not the home folder.
    panel.setProperty (TreskIds::panelUID, "~");
    // The expected path is joined as text because getChildFile() treats a leading "~" as an
    // absolute path and would give the home folder.
    EXPECT_EQ (resources.getResourceDirectory().getFullPathName(), settings().getFullPathName() + "/~");
    EXPECT_TRUE (resources.getResourceDirectory().isDirectory());
}

//==============================================================================
// Importing exported resources

TEST_F (TreskResourceTest, RefusingALicenceStopsTheImportAfterWhatCameBefore)
{
    for (int answer : { 0, 1 })
    {
        SCOPED_TRACE (answer);
        auto& resources = makePanel().getResourceManager();

        // The order of the children matters: one resource stands before the licence and two after
        // it, so the result shows where the import stopped. The snapshot between them must not
        // become a resource.
        juce::ValueTree list (TreskIds::resourceExportList);
        list.appendChild (entry ("first", "first.txt", base64 ("one")), nullptr);
        juce::ValueTree license (TreskIds::resourceLicense);
        license.setProperty (TreskIds::resourceData, "Use it kindly.", nullptr);
        list.appendChild (license, nullptr);
        list.appendChild (juce::ValueTree (TreskIds::resourcePanelSnapshot), nullptr);
        list.appendChild (entry ("second", "second.bin", base64 ("two"), TreskIds::resourceBlob), nullptr);
        list.appendChild (entry ("third", "third.png", png().toBase64Encoding(), TreskIds::resourceImage), nullptr);

        dialogs().records.clear();
        dialogs().answers.push_back (answer);
        // The licence question is asked during this call, when the import reaches that child, so
        // its answer had to be queued before.
        const auto result = resources.importExportedResources (list);

        ASSERT_EQ (dialogs().count ("license"), 1);
        const auto& asked = dialogs().records.back();
        EXPECT_EQ (asked.title, "License agreement");
        EXPECT_EQ (asked.message, "You must agree to the below license");
        EXPECT_EQ (asked.textBlock, "Use it kindly.");

        if (answer == 1)
        {
            EXPECT_TRUE (result.wasOk());
            EXPECT_EQ (namesIn (resources.getResourcesTree()), juce::StringArray ("first", "second", "third"));
            EXPECT_EQ (resources.getResource ("third")->getType(), (int) TreskPanelResource::Image);
        }
        else
        {
            EXPECT_EQ (result.getErrorMessage(), "User did not agree to embedded license");
            // Refusing does not undo what was imported already: "first" stays, while "second" gets
            // neither an entry nor a file.
            EXPECT_EQ (namesIn (resources.getResourcesTree()), juce::StringArray ("first"));
            EXPECT_FALSE (resources.getResourceDirectory().getChildFile ("second.bin").exists());
        }
        EXPECT_EQ (resources.getResource ("first")->asText(), "one");
    }
}

TEST_F (TreskResourceTest, ImportingAnExistingNameSucceedsQuietlyOnlyWhenOverwriting)
{
    auto& panel = makePanel();
    auto& resources = panel.getResourceManager();
    ASSERT_TRUE (resources.importResource (entry ("knob", "knob.txt", base64 ("old"))).wasOk());

    const auto again = entry ("knob", "knob.txt", base64 ("new"));
    const juce::String refusal = "ImportResource resource: knobfailed, a resource with this name already exists";

    setOverwrite (true);
    // With overwriting on, an import under a name already in use reports success but changes
    // nothing. The text stays "old" and the count stays 1.
    EXPECT_TRUE (resources.importResource (again).wasOk());
    EXPECT_EQ (resources.getResource ("knob")->asText(), "old");
    EXPECT_EQ (resources.getNumResources(), 1);

    setOverwrite (false);
    EXPECT_EQ (resources.importResource (again).getErrorMessage(), refusal);

    juce::ValueTree list (TreskIds::resourceExportList);
    list.appendChild (again, nullptr);

    for (bool showDialogs : { true, false })
    {
        SCOPED_TRACE (showDialogs);
        panel.setProperty (TreskIds::panelShowDialogs, showDialogs);
        dialogs().records.clear();
        // The log keeps the warnings of earlier rounds, so the checks compare against this count
        // and not against zero.
        const auto warningsBefore = logged (TreskLog::Warn).size();

        // A refused entry does not make the list import fail. The refusal is reported on the side,
        // in a dialog when the panel shows dialogs and as a log warning otherwise, and not in both
        // places.
        EXPECT_TRUE (resources.importExportedResources (list).wasOk());

        const auto warnings = logged (TreskLog::Warn);
        if (showDialogs)
        {
            ASSERT_EQ (dialogs().count ("modal"), 1);
            EXPECT_EQ (dialogs().records.back().title, "WARNING");
            EXPECT_EQ (dialogs().records.back().message, refusal);
            EXPECT_EQ (dialogs().records.back().buttons, juce::StringArray ("OK"));
            EXPECT_EQ (warnings.size(), warningsBefore);
        }
        else
        {
            EXPECT_EQ (dialogs().records.size(), 0u);
            ASSERT_EQ (warnings.size(), warningsBefore + 1);
            // The check looks at the end of the line, which leaves room for text that the log
            // entry puts before the message.
            EXPECT_TRUE (warnings[warnings.size() - 1].endsWith (refusal));
        }
    }

    EXPECT_EQ (resources.getResource ("knob")->asText(), "old");
}

TEST_F (TreskResourceTest, ImportedDataThatDoesNotDecodeWritesNothing)
{
    auto& resources = makePanel().getResourceManager();
    const auto folder = resources.getResourceDirectory();

    // No ".", counts that are negative, too large or not carried by the characters.
    for (auto data : { "ABCDEF", "-1.ABCD", "99999999999999.AB", "5.A", "12x.ABCD", "4294967296.AAAAAA" })
    {
        // The format is a byte count, a dot and then characters of 6 bits each. "5.A" promises 5
        // bytes, or 40 bits, which takes 7 characters, but has one. "12x.ABCD" carries 3 bytes at
        // most. 4294967296 is 2 to the power of 32 and would shrink to 0 if cut to 32 bits,
        // passing as empty data.
        SCOPED_TRACE (data);
        EXPECT_EQ (resources.importResource (entry ("knob", "knob.bin", data)).getErrorMessage(),
                   "ImportResource resource: knob failed to decode base64 encoded data");
        EXPECT_FALSE (folder.getChildFile ("knob.bin").exists());
    }

    EXPECT_EQ (resources.getNumResources(), 0);
}

TEST_F (TreskResourceTest, EmptyImportedDataLeavesNoFileButAResourceOfSizeZero)
{
    auto& resources = makePanel().getResourceManager();
    const auto folder = resources.getResourceDirectory();

    // "0." is a valid encoding of no bytes: the count is 0 and nothing needs to follow the dot. It
    // must therefore be told apart from data that fails to decode.
    ASSERT_TRUE (resources.importResource (entry ("empty", "empty.bin", "0.")).wasOk());
    EXPECT_FALSE (folder.getChildFile ("empty.bin").exists());

    auto* empty = resources.getResource ("empty");
    ASSERT_NE (empty, nullptr);
    EXPECT_EQ (empty->getSize(), 0);
    // The size is also stored in the resource's tree, where it has to be 0 even though no file
    // exists to measure.
    EXPECT_EQ ((juce::int64) empty->getResourceTree().getProperty (TreskIds::resourceSize), 0);
}

TEST_F (TreskResourceTest, ImportedFileNamesAreTheirLastComponentInsideTheFolder)
{
    auto& resources = makePanel().getResourceManager();
    const auto folder = resources.getResourceDirectory();

    for (auto bad : { "..", ".", "", "x\\..", "a/b/", "../..", "sub\\." })
    {
        SCOPED_TRACE (bad);
        // The name is judged after cutting it at both kinds of separator: "x\\.." leaves "..",
        // "sub\\." leaves "." and "a/b/" leaves nothing. None of these can name a file.
        EXPECT_EQ (resources.importResource (entry ("knob", bad, base64 ("data"))).getErrorMessage(),
                   "ImportResource resource: knob failed, invalid file name");
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
        EXPECT_FALSE (settings().getChildFile ("knob").exists());
    }

    // The directory part is dropped and the import goes on, so "..\\..\\evil.txt" is written as
    // evil.txt inside the resource folder and "/etc/passwd" as passwd.
    struct Case { const char* name; const char* file; const char* written; };
    const Case good[] = {
        { "k1", "sub/knob.png", "knob.png" },
        { "k2", "..\\..\\evil.txt", "evil.txt" },
        { "k3", "/etc/passwd", "passwd" },
        { "k4", "~root", "~root" },
    };

    for (auto& c : good)
    {
        SCOPED_TRACE (c.file);
        ASSERT_TRUE (resources.importResource (entry (c.name, c.file, base64 (c.name))).wasOk());
        // The path is joined as text because getChildFile() would read "~root" as an absolute path
        // and leave the folder.
        const juce::File written (folder.getFullPathName() + "/" + c.written);
        EXPECT_EQ (written.loadFileAsString(), c.name);
        EXPECT_EQ (resources.getResource (c.name)->getFile(), written);
    }

    // Exactly the four files may be there. A folder made for "sub/knob.png" would raise the count.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 4);
    EXPECT_FALSE (home.getChildFile ("evil.txt").exists());
}

TEST_F (TreskResourceTest, AnImportRefusedForAnotherResourcesFileLeavesThatFileAlone)
{
    auto& resources = makePanel().getResourceManager();
    ASSERT_TRUE (resources.importResource (entry ("knob", "knob.txt", base64 ("mine"))).wasOk());

    // The resource names differ, but both entries want knob.txt. The clash shows up at the file,
    // not at the name, and has to be found before the data is written, or "mine" would be lost.
    const auto result = resources.importResource (entry ("other", "knob.txt", base64 ("theirs")));
    EXPECT_EQ (result.getErrorMessage(), "This resource already exists");
    EXPECT_EQ (resources.getResource ("knob")->asText(), "mine");
    EXPECT_EQ (resources.getNumResources(), 1);

    // Overwriting is what the setting asks for.
    setOverwrite (true);
    // Both entries now share knob.txt, so the resource "knob" reads the other one's text. This
    // differs from importing an existing resource name, which leaves the file as it was.
    EXPECT_TRUE (resources.importResource (entry ("other", "knob.txt", base64 ("theirs"))).wasOk());
    EXPECT_EQ (resources.getResource ("knob")->asText(), "theirs");
}

TEST_F (TreskResourceTest, AnExportedResourceImportsIntoAnotherPanelWithItsBytes)
{
    auto& from = makePanel ("From").getResourceManager();
    auto& to = makePanel ("To").getResourceManager();

    const auto source = wav (home.getChildFile ("src/drum.wav"));
    ASSERT_TRUE (from.addResource (source, "drum").wasOk());

    juce::ValueTree list (TreskIds::resourceExportList);
    // The export tree carries the data itself, so the receiving panel needs no access to the
    // source file or to the first panel's folder.
    list.appendChild (from.getResource ("drum")->getExportTree(), nullptr);
    ASSERT_TRUE (to.importExportedResources (list).wasOk());

    auto* copy = to.getResource ("drum");
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (bytesOf (copy->getFile()), bytesOf (source));
    EXPECT_EQ (copy->getFile().getParentDirectory(), to.getResourceDirectory());
    EXPECT_EQ (copy->getType(), (int) TreskPanelResource::Audio);
}

//==============================================================================
// Restoring from a panel file

TEST_F (TreskResourceTest, SavedSourcesAreReadOnlyInsideThePanelsResourcesFolder)
{
    auto& panel = panelWithFile();
    auto& resources = panel.getResourceManager();
    const auto resourcesFolder = home.getChildFile ("p/Synth/resources");

    const auto knob = write (resourcesFolder.getChildFile ("img/knob.png"), png());
    write (home.getChildFile ("p/secret"), "secret");
    const auto elsewhere = write (home.getChildFile ("elsewhere/abs.txt"), "abs");

    // "added" means a resource of that name exists afterwards, and "refused" that a warning quotes
    // the source. The last two rows have neither: "missing" and "folder" point inside the allowed
    // folder but name no file there, so they are left out without such a warning.
    struct Saved { const char* name; juce::String source; bool added; bool refused; };
    // The targets in "secret", "secret2" and "abs" really exist, so their location is what gets
    // them refused. From p/Synth/resources, two steps up lead to p, where the file "secret" lies;
    // "img/../../../secret" ends at the same place.
    const Saved saved[] = {
        { "knob", "img\\knob.png", true, false },
        { "secret", "..\\..\\secret", false, true },
        { "secret2", "img/../../../secret", false, true },
        { "host", "/etc/hostname", false, true },
        { "drive", "C:\\x", false, true },
        { "root", "\\x", false, true },
        { "abs", elsewhere.getFullPathName(), false, true },
        { "missing", "img\\nothere.png", false, false },
        { "folder", "img", false, false },
    };

    juce::ValueTree tree (TreskIds::panelResources);
    for (auto& s : saved)
    {
        juce::ValueTree child (TreskIds::resource);
        child.setProperty (TreskIds::resourceName, s.name, nullptr);
        child.setProperty (TreskIds::resourceSourceFile, s.source, nullptr);
        tree.appendChild (child, nullptr);
    }
    // A child of another type, without a name or source, must be passed over.
    tree.appendChild (juce::ValueTree (TreskIds::resourceImage), nullptr);

    resources.restoreState (tree);

    const auto warnings = logged (TreskLog::Warn).joinIntoString ("\n");
    for (auto& s : saved)
    {
        SCOPED_TRACE (s.name);
        EXPECT_EQ (resources.getResource (s.name) != nullptr, s.added);
        // The quotes are part of the search so that the source "img" does not match inside a
        // longer path such as "img\\knob.png".
        EXPECT_EQ (warnings.contains ("\"" + s.source + "\""), s.refused);
    }

    ASSERT_EQ (resources.getNumResources(), 1);
    EXPECT_EQ (bytesOf (resources.getResource ("knob")->getFile()), bytesOf (knob));
    // The tree keeps the source as it was saved, backslash included, although the file was found
    // through the path it stands for. Saving the panel again thus does not alter it.
    EXPECT_EQ (resources.getResource ("knob")->getResourceTree().getProperty (TreskIds::resourceSourceFile).toString(),
               "img\\knob.png");

    // A name already loaded is not added again.
    resources.restoreState (tree);
    EXPECT_EQ (resources.getNumResources(), 1);
}

TEST_F (TreskResourceTest, SourceFilesArePutBackExactlyAsSaved)
{
    auto& panel = panelWithFile();
    auto& resources = panel.getResourceManager();
    ASSERT_TRUE (resources.addResource (write (home.getChildFile ("src/a.txt"), "a")).wasOk());
    ASSERT_TRUE (resources.addResource (write (home.getChildFile ("src/b.txt"), "b")).wasOk());

    juce::ValueTree tree (TreskIds::panelResources);
    juce::ValueTree a (TreskIds::resource);
    a.setProperty (TreskIds::resourceName, "a", nullptr);
    a.setProperty (TreskIds::resourceSourceFile, "C:\\Panels\\a.txt", nullptr);
    juce::ValueTree b (TreskIds::resource);
    b.setProperty (TreskIds::resourceName, "b", nullptr);
    juce::ValueTree unknown (TreskIds::resource);
    unknown.setProperty (TreskIds::resourceName, "zz", nullptr);
    unknown.setProperty (TreskIds::resourceSourceFile, "zz.txt", nullptr);
    for (auto& t : { a, b, unknown })
        tree.appendChild (t, nullptr);

    // Entries are matched by name. "zz" matches no loaded resource and must be ignored, which is
    // why the count stays at 2.
    resources.restoreSourceFiles (tree);

    const auto& treeA = resources.getResource ("a")->getResourceTree();
    EXPECT_EQ (treeA.getProperty (TreskIds::resourceSourceFile).toString(), "C:\\Panels\\a.txt");
    const auto& treeB = resources.getResource ("b")->getResourceTree();
    EXPECT_TRUE (treeB.hasProperty (TreskIds::resourceSourceFile));
    // The saved entry for b has no source at all. The property is set to void instead of being
    // skipped, so the value held since addResource does not survive.
    EXPECT_TRUE (treeB.getProperty (TreskIds::resourceSourceFile).isVoid());
    EXPECT_EQ (resources.getNumResources(), 2);

    // A Windows drive path names nothing here.
    EXPECT_EQ (resources.getResource ("a")->getSourceFile(), juce::File());
}

TEST (TreskPanelDirectory, IsTheFilesFolderJoinedWithItsNameWithoutExtension)
{
    // The paths are handled as text and need not exist. One extension is cut, so
    // "Synth.v2.bpanelz" becomes "Synth.v2", and the dot in "my.dir" belongs to a folder and is
    // left alone. An empty path gives an empty directory, not the current one.
    struct Case { const char* path; const char* directory; };
    const Case cases[] = {
        { "/p/Synth.panel", "/p/Synth" },
        { "/p/my.dir/panel", "/p/my.dir/panel" },
        { "/p/Synth.v2.bpanelz", "/p/Synth.v2" },
        { "/p/~x.panel", "/p/~x" },
        { "", "" },
    };

    TreskManager manager { TreskProgramShell::create() };
    for (auto& c : cases)
    {
        TreskPanel panel (manager);
        panel.setProperty (TreskIds::panelFilePath, c.path);
        EXPECT_EQ (panel.getPanelDirectory().getFullPathName(), c.directory) << c.path;
    }
}
