/*
 * Drives saving, exporting and closing of a panel with queued dialog answers and a file writer
 * that can be told to fail, then compares what is on disk with what the panel reports about
 * itself. Most tests start from a panel holding one undoable edit, so a save can be judged by
 * whether the dirty flag, the title's asterisk and the undo history are cleared together. The save
 * tables give every row its own folder under the fixture's home, which lets leftover or unexpected
 * files be counted. Answers must be queued before the call that opens the dialog, and an empty
 * file queue stands for a cancelled chooser.
 */
#include "TreskPanelFilesFixture.h"

#include "panel/TreskPanelResourceManager.h"
#include "panel/TreskPanelUndoManager.h"

#include <regex>

// Adds to the file fixture a panel in a known changed state and two predicates that sum up "saved"
// and "changed", so the tests agree on what those words mean.
class TreskPanelSaveTest : public TreskPanelFilesTest
{
protected:
    /** A loaded panel with one undoable change and its dirty flag set. */
    TreskPanel& changedPanel()
    {
        auto& panel = makeRecordedPanel ("Drums");
        panel.setRestoreState (false);
        // The edit gets a transaction of its own, so that canUndo() is true because of this change
        // and a later undo takes back no more than this step.
        panel.getUndoManager()->beginNewTransaction();
        panel.setProperty (TreskIds::panelAuthorName, "someone", true);
        panel.setProperty (TreskIds::panelIsDirty, true);
        return panel;
    }

    // Three signs must agree: the flag is clear, the title has no asterisk and nothing is left to
    // undo. A save that cleared the flag but kept the history would fail here.
    static bool looksSaved (TreskPanel& panel)
    {
        return ! panel.isDirty() && ! panel.getPanelWindowTitle().endsWith ("*") && ! panel.getUndoManager()->canUndo();
    }

    // This is not the negation of looksSaved(): a half-updated panel, say with the flag cleared
    // but the history kept, fails both. The title is compared exactly, so it fits panels named
    // "Drums" and no others.
    static bool looksChanged (TreskPanel& panel)
    {
        return panel.isDirty() && panel.getPanelWindowTitle() == "Drums*" && panel.getUndoManager()->canUndo();
    }
};

// Runs each row against a fresh folder and checks five results: the notifications, the stored
// path, the file contents, the saved state and the last save directory. For exports it also checks
// the returned file.
TEST_F (TreskPanelSaveTest, SaveAndSaveAsTable)
{
    struct Row
    {
        const char* what;
        int command;              // 0: Save
        const char* existing;     // the panel's file, made before the save ("" none)
        bool readOnly;
        const char* chosen;       // the dialog's answer (nullptr: cancel; "=": the panel's own file)
        const char* written;      // the file that must open afterwards ("" none)
        const char* path;         // panelFilePath afterwards: "existing", "chosen" or ""
        bool saved;               // the panel counts as saved afterwards
        std::vector<const char*> notes;
    };

    // Success of the write and "saved" are separate columns. Export compressed (0x4002) writes its
    // file and moves panelFilePath, yet the panel stays changed. The binary exports (0x4003,
    // 0x4004) write a file and leave both the path and the changed state alone.
    const Row rows[] = {
        { "Save .panel",             0, "Drums.panel",   false, nullptr, "existing", "existing", true,  { "Panel saved: [{existing}]" } },
        { "Save .panelz",            0, "Drums.panelz",  false, nullptr, "existing", "existing", true,  { "Panel saved: [{existing}]" } },
        { "Save .bpanel",            0, "Drums.bpanel",  false, nullptr, "existing", "existing", true,  { "Panel saved: [{existing}]" } },
        { "Save .bpanelz",           0, "Drums.bpanelz", false, nullptr, "existing", "existing", true,  { "Panel saved: [{existing}]" } },
        { "Save, no file, chosen",   0, "",              false, "New.txt", "chosen", "chosen",   true,  { "Panel saved: [{chosen}]" } },
        { "Save, no file, cancel",   0, "",              false, nullptr, "",         "",         false, { "Save file dialog failed", "Panel save: [Selected file is invalid]" } },
        { "Save, read-only file",    0, "Drums.panel",   true,  "=",     "",         "existing", false, { "Panel save: [savePanelXml now write access to file: {existing}]" } },
        { "Save, unknown extension", 0, "Drums.txt",     false, nullptr, "",         "existing", false, { "Panel save: [TreskPanel::savePanel unknown file type: {existing}]" } },
        { "Export XML",         0x4001, "",              false, "Out.panel",   "chosen", "chosen", true,  {} },
        { "Export XML, cancel", 0x4001, "",              false, nullptr,       "",       "",       false, { "Save file dialog failed" } },
        { "Export XML, r/o",    0x4001, "Drums.panel",   true,  "=",           "",       "existing", false,
                                                             { "Panel save: [savePanelXml now write access to file: {existing}]" } },
        { "Export compressed",  0x4002, "",              false, "Out.panelz",  "chosen", "chosen", false, {} },
        { "Export binary",      0x4003, "",              false, "Out.bpanel",  "chosen", "",       false, {} },
        { "Export compressed binary", 0x4004, "",        false, "Out.bpanelz", "chosen", "",       false, {} },
    };

    int n = 0;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        notifications.clear();
        // A row can leave its queued file unused, for example when saving to a read-only path
        // needs no chooser. Without this the next row's dialog could receive that stale answer
        // instead of a cancel.
        dialogs().files.clear();

        auto& panel = changedPanel();
        const auto folder = home.getChildFile ("row" + juce::String (n++));
        folder.createDirectory();

        juce::File existing;
        if (*row.existing != 0)
        {
            existing = folder.getChildFile (row.existing);
            // The text "old" is not a panel, so a later openPanel() that succeeds proves the file
            // was rewritten, and finding "old" again proves it was left alone.
            existing.replaceWithText ("old");
            panel.setProperty (TreskIds::panelFilePath, existing.getFullPathName());
        }

        // Declared inside the loop so that it lives until the row ends, and a read-only path
        // registered for one row goes into that row's own scope.
        TreskFailingFileWriter::Scope writer;
        if (row.readOnly)
            writer->readOnlyPaths.insert (existing.getFullPathName());

        juce::File chosen;
        if (row.chosen != nullptr)
        {
            chosen = juce::String (row.chosen) == "=" ? existing : folder.getChildFile (row.chosen);
            // The name is queued before it is adjusted below, so the dialog returns what the user
            // typed while the variable goes on to hold the file expected on disk. "New.txt" is
            // queued, and "New.txt.panel" is what must appear.
            dialogs().files.push_back (chosen);
            if (chosen.hasFileExtension ("txt"))
                chosen = chosen.getSiblingFile (chosen.getFileName() + ".panel");
        }

        // savePanelAs() is expected to return the chosen file even if writing it was refused, as
        // in the read-only export row, and an empty File after a cancel. The return value
        // therefore tells which file was picked, not whether it was written.
        if (row.command == 0)
            panel.savePanel();
        else
            EXPECT_EQ (panel.savePanelAs (row.command), chosen);

        // Puts the row's real paths into the placeholders, since the folder is known only at run
        // time. An unset file yields an empty path.
        auto fill = [&] (juce::String text)
        {
            return text.replace ("{existing}", existing.getFullPathName()).replace ("{chosen}", chosen.getFullPathName());
        };

        juce::StringArray expectedNotes;
        for (auto* note : row.notes)
            expectedNotes.add (fill (note));
        // Whole lists are compared, so an extra, missing or reordered notification fails the row.
        EXPECT_EQ (notifications, expectedNotes);

        const juce::String path (row.path);
        EXPECT_EQ (panel.getProperty (TreskIds::panelFilePath).toString(),
                   path == "existing" ? existing.getFullPathName() : path == "chosen" ? chosen.getFullPathName() : "");

        const juce::String written (row.written);
        // A row that writes nothing but has a file beforehand, such as the read-only or
        // unknown-extension ones, must leave that file's text as it was.
        if (written.isNotEmpty())
            EXPECT_TRUE (TreskPanel::openPanel (written == "existing" ? existing : chosen).isValid());
        else if (existing.existsAsFile())
            EXPECT_EQ (existing.loadFileAsString(), "old");

        if (row.saved)
        {
            EXPECT_TRUE (looksSaved (panel));
            // The last save directory is recorded when the user picks a file. A plain Save onto
            // the panel's existing file leaves it empty.
            EXPECT_EQ (panel.getProperty (TreskIds::panelLastSaveDir).toString(),
                       path == "chosen" ? chosen.getParentDirectory().getFullPathName() : juce::String());
        }
        else
        {
            EXPECT_TRUE (looksChanged (panel)) << panel.getPanelWindowTitle();
        }
    }
}

// Covers two rules. A recognised ending decides the format whatever the command is, so "Y.panel"
// from the binary export holds plain XML; any other ending is kept and the command's default is
// added, giving "Notes.txt.bpanel". The replace question concerns the final name, not the typed
// one.
TEST_F (TreskPanelSaveTest, TheTypedEndingChoosesTheFormAndNothingElseIsReplacedUnasked)
{
    struct Row
    {
        const char* what;
        int command;                 // 0: Save of a panel without a file
        const char* typed;           // the name typed in the chooser
        const char* onDisk;          // a file there before ("" none)
        int answer;                  // to the question about replacing it (-1: no question)
        const char* written;         // the file written ("" none)
        const char* form;            // its form
    };

    // In "Save As another ending" the typed Notes.txt exists, but the target is Notes.txt.panel,
    // so no question is expected. Once Notes.txt.panel itself exists, the question must come.
    const Row rows[] = {
        { "Save As .bpanel beside .panel",  0x4001, "X.bpanel",   "X.panel",         -1, "X.bpanel",         "bpanel" },
        { "Save As upper-case .PANELZ",     0x4001, "X.PANELZ",   "",                -1, "X.PANELZ",         "panelz" },
        { "Save As .bpanelz",               0x4001, "X.bpanelz",  "",                -1, "X.bpanelz",        "bpanelz" },
        { "Export binary as .panel",        0x4003, "Y.panel",    "",                -1, "Y.panel",          "panel" },
        { "Export compressed XML as .bpanel", 0x4002, "Y.bpanel", "",                -1, "Y.bpanel",         "bpanel" },
        { "Save of a new panel as .bpanel", 0,      "New.bpanel", "",                -1, "New.bpanel",       "bpanel" },
        { "Save As without an ending",      0x4001, "X",          "",                -1, "X.panel",          "panel" },
        { "Save As another ending",         0x4001, "Notes.txt",  "Notes.txt",       -1, "Notes.txt.panel",  "panel" },
        { "Export binary, another ending",  0x4003, "Notes.txt",  "",                -1, "Notes.txt.bpanel", "bpanel" },
        { "... over a file, cancelled",     0x4001, "Notes.txt",  "Notes.txt.panel", 0,  "",                 "" },
        { "... over a file, replaced",      0x4001, "Notes.txt",  "Notes.txt.panel", 1,  "Notes.txt.panel",  "panel" },
        { "Save over a file, cancelled",    0,      "Notes",      "Notes.panel",     0,  "",                 "" },
    };

    // Works out the form from the content, so a wrong format under the right name is caught. A
    // first byte of 0x78 marks a zlib stream, which is inflated before looking for the XML
    // declaration. Compressed XML gives "panelz", and compressed data without the declaration
    // gives "bpanelz". The size test keeps an empty file from being indexed.
    auto formOf = [this] (const juce::File& file) -> juce::String
    {
        const auto bytes = bytesOf (file);
        const bool packed = bytes.getSize() > 2 && (juce::uint8) bytes[0] == 0x78;
        const auto inner = packed ? systemInflate (bytes) : bytes;
        const bool xml = inner.toString().startsWith ("<?xml");
        return juce::String (xml ? "panel" : "bpanel") + (packed ? "z" : "");
    };

    int n = 0;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        notifications.clear();
        dialogs().records.clear();
        dialogs().answers.clear();

        auto& panel = changedPanel();
        const auto folder = home.getChildFile ("form" + juce::String (n++));
        folder.createDirectory();

        juce::File onDisk;
        if (*row.onDisk != 0)
        {
            onDisk = folder.getChildFile (row.onDisk);
            ASSERT_TRUE (onDisk.replaceWithText ("old"));
        }

        dialogs().files = { folder.getChildFile (row.typed) };
        // Rows with -1 queue no answer, and the count of "okCancel" records further down confirms
        // that no question was asked.
        if (row.answer >= 0)
            dialogs().answers = { row.answer };

        // An empty File stands for "nothing written", which is also what savePanelAs() must return
        // when the user declines to replace a file.
        const juce::File written = *row.written != 0 ? folder.getChildFile (row.written) : juce::File();

        if (row.command == 0)
            panel.savePanel();
        else
            EXPECT_EQ (panel.savePanelAs (row.command), written);

        EXPECT_EQ (dialogs().count ("okCancel"), row.answer >= 0 ? 1 : 0);
        // The count is tested again because a failed EXPECT does not stop the test, and back() on
        // an empty record list would be undefined behaviour.
        if (row.answer >= 0 && dialogs().count ("okCancel") == 1)
        {
            const auto& question = dialogs().records.back();
            EXPECT_EQ (question.title, "File already exists");
            EXPECT_TRUE (question.message.contains (onDisk.getFullPathName()));
        }

        if (written != juce::File())
        {
            ASSERT_TRUE (written.existsAsFile());
            EXPECT_EQ (written.getFileName(), row.written);   // the name as typed, case and all
            EXPECT_EQ (formOf (written), row.form);
            EXPECT_TRUE (TreskPanel::openPanel (written).isValid());
        }

        // A file of another name is never written over.
        if (onDisk != juce::File() && onDisk != written)
            EXPECT_EQ (onDisk.loadFileAsString(), "old");

        // Counts distinct files, so a stray temporary or a second copy is noticed. X.panel beside
        // a new X.bpanel gives 1 + 1 = 2; replacing Notes.txt.panel gives 1 + 0 = 1, since both
        // names are the same file.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*"),
                   (onDisk != juce::File() ? 1 : 0) + (written != juce::File() && written != onDisk ? 1 : 0));

        // Save As and Save move the panel to what they wrote.
        if (row.command == 0x4001 || row.command == 0)
            EXPECT_EQ (panel.getProperty (TreskIds::panelFilePath).toString(),
                       written != juce::File() ? written.getFullPathName() : juce::String());
    }
}

// For each of the four forms, first saves a good file and then lets a second save fail part way.
// The good file must survive byte for byte, and the panel must still count as changed so that the
// user can try again.
TEST_F (TreskPanelSaveTest, ASaveThatRunsOutOfDiskKeepsTheOldFile)
{
    // Letters drawn at random barely compress: every form stays far larger
    // than the framework's 16 KB write buffer.
    juce::Random random (7);
    juce::String noise;
    noise.preallocateBytes (60000);
    // With 62 equally likely characters each carries about 5.95 bits, so 60000 of them cannot be
    // expected to pack below roughly 44,600 bytes. That leaves room above the 40,000 asserted
    // below. The fixed seed repeats the same text on every run.
    for (int i = 0; i < 60000; ++i)
        noise << juce::String::charToString ((juce::juce_wchar) ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[random.nextInt (62)]));

    // Fails at once, early in the first buffer, one byte either side of 16384, and well into the
    // second buffer. Each limit must stay below the size of the smallest form, or the save would
    // finish without an error.
    const juce::int64 limits[] = { 0, 100, 16383, 16385, 30000 };

    for (auto* extension : { "panel", "panelz", "bpanel", "bpanelz" })
    {
        for (auto limit : limits)
        {
            SCOPED_TRACE (juce::String (extension) + " failing after " + juce::String (limit) + " bytes");

            auto& panel = changedPanel();
            panel.setProperty (TreskIds::panelAuthorEmail, noise, false);

            const auto folder = home.getChildFile (juce::String (extension) + "-" + juce::String (limit));
            folder.createDirectory();
            const auto file = folder.getChildFile (juce::String ("Drums.") + extension);
            ASSERT_TRUE (file.replaceWithText ("old"));
            panel.setProperty (TreskIds::panelFilePath, file.getFullPathName());
            // This save has to succeed before the failing writer is installed. It replaces "old"
            // with a real panel, whose bytes are the reference for the comparison after the
            // failure.
            ASSERT_EQ (panel.savePanel(), "");
            const auto before = bytesOf (file);
            ASSERT_GT (before.getSize(), 40000u);

            // The successful save emptied the undo history and cleared the flag, so the panel
            // needs a new edit before looksChanged() can hold. The value differs from the earlier
            // "someone" to make it a real change.
            panel.getUndoManager()->beginNewTransaction();
            panel.setProperty (TreskIds::panelAuthorName, "someone else", true);
            panel.setProperty (TreskIds::panelIsDirty, true);
            notifications.clear();

            TreskFailingFileWriter::Scope disk;
            disk->failAfterBytes = limit;
            const auto error = panel.savePanel();

            const juce::String writer = juce::String (extension).startsWith ("b") ? "savePanelBin" : "savePanelXml";
            EXPECT_EQ (error, writer + " replaceWithData() failed on destination file " + file.getFullPathName());
            // Shows that the failure came at the intended byte, not from an earlier refusal that
            // would leave the file intact for another reason.
            EXPECT_EQ (disk->bytesWritten, limit);
            EXPECT_EQ (bytesOf (file), before);
            // Directories are counted too, so a temporary file or folder left by the failed
            // attempt fails the test.
            EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
            EXPECT_EQ (notifications, juce::StringArray ("Panel save: [" + error + "]"));
            EXPECT_TRUE (looksChanged (panel)) << panel.getPanelWindowTitle();
        }
    }
}

// Command 0x4007 replaces the panel's UID through the undo history and returns no file. The later
// commands are run with no file queued, so each chooser is cancelled.
TEST_F (TreskPanelSaveTest, RegeneratingTheUidIsUndoable)
{
    auto& panel = changedPanel();
    const auto before = panel.getProperty (TreskIds::panelUID).toString();

    // Separates the new UID from the author edit made by changedPanel(), so that one undo()
    // restores just the UID.
    panel.getUndoManager()->beginNewTransaction();
    EXPECT_EQ (panel.savePanelAs (0x4007), juce::File());
    const auto after = panel.getProperty (TreskIds::panelUID).toString();
    EXPECT_NE (after, before);
    EXPECT_TRUE (after.isNotEmpty());

    ASSERT_TRUE (panel.getUndoManager()->undo());
    EXPECT_EQ (panel.getProperty (TreskIds::panelUID).toString(), before);

    // The exports hand back no file; cancelled, they only asked for one.
    for (int command : { 0x4005, 0x4006, 0x4008 })
        EXPECT_EQ (panel.savePanelAs (command), juce::File());

    // Records are not cleared after 0x4007, so a list of exactly three titles also shows that
    // regenerating the UID opened no save dialog.
    juce::StringArray asked;
    for (const auto& record : dialogs().records)
        if (record.kind == "save")
            asked.add (record.title);
    EXPECT_EQ (asked, juce::StringArray::fromLines ("Panel file binary compressed\nWrite new instance here\nWrite new instance here"));
}

// Adding a resource must count as an unsaved change by itself, with no property edited. Follows
// that state through the title, the host mode and each answer to the closing question.
TEST_F (TreskPanelSaveTest, ANewResourceAloneAsksBeforeClosing)
{
    auto& panel = makeRecordedPanel ("Drums");
    panel.setRestoreState (false);
    EXPECT_EQ (panel.getPanelWindowTitle(), "Drums");
    EXPECT_TRUE (panel.canClose (true));
    EXPECT_TRUE (dialogs().records.empty());

    ASSERT_TRUE (panel.getResourceManager().addResource (write ("src/a.txt", "data")).wasOk());
    EXPECT_EQ (panel.getPanelWindowTitle(), "Drums*");

    // The asterisk depends on the host as well as on the panel: it disappears when not standalone,
    // although the change is still pending. The flag is put back because the closing checks below
    // rely on the standalone state.
    host().standalone = false;
    EXPECT_EQ (panel.getPanelWindowTitle(), "Drums");
    host().standalone = true;

    // With false the panel may close without a question even though it has unsaved changes.
    EXPECT_TRUE (panel.canClose (false));
    EXPECT_TRUE (dialogs().records.empty());

    struct Case { TreskDialogs::SaveChoice answer; bool chooseFile; bool result; };
    // The order matters, as all cases share one panel. Cancel, discard and a save whose chooser is
    // cancelled leave the change pending, so the next case is asked again; the save that succeeds
    // ends that state and has to come last.
    const Case cases[] = {
        { TreskDialogs::cancel,  false, false },
        { TreskDialogs::discard, false, true },
        { TreskDialogs::save,    false, false },   // the save dialog is cancelled: nothing written
        { TreskDialogs::save,    true,  true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.answer);
        dialogs().records.clear();
        dialogs().answers.push_back (c.answer);
        if (c.chooseFile)
            dialogs().files.push_back (home.getChildFile ("Closed.panel"));

        EXPECT_EQ (panel.canClose (true), c.result);
        ASSERT_FALSE (dialogs().records.empty());
        // The question is the first record, since choosing Save can add a file chooser record
        // after it.
        const auto& box = dialogs().records[0];
        EXPECT_EQ (box.kind, "saveDiscardCancel");
        EXPECT_EQ (box.title, "Save panel (Drums)");
        EXPECT_EQ (box.message, "There are unsaved changes in this panel.\nDo you want to save them before closing ?");
        EXPECT_EQ (box.buttons, juce::StringArray ({ "Save", "Discard", "Cancel" }));
    }

    EXPECT_TRUE (home.getChildFile ("Closed.panel").existsAsFile());
    EXPECT_EQ (panel.getPanelWindowTitle(), "Drums");
}

// A versioned save raises the minor version and writes a stamped copy, while the current file and
// panelFilePath stay as they were. Runs once for each value of the compression setting, which
// lives in the manager's tree and not in the panel.
TEST_F (TreskPanelSaveTest, VersionedCopyBesideTheCurrentFile)
{
    for (bool compressed : { false, true })
    {
        SCOPED_TRACE (compressed);
        auto& panel = makeRecordedPanel ("Drums");
        const auto folder = home.getChildFile (compressed ? "z" : "plain");
        const auto current = folder.getChildFile ("Drums.panel");
        folder.createDirectory();
        current.replaceWithText ("current");

        manager->getManagerTree().setProperty (TreskIds::treskVersionCompressed, compressed, nullptr);
        panel.setProperty (TreskIds::panelFilePath, current.getFullPathName());
        panel.setProperty (TreskIds::panelVersionMajor, 1);
        panel.setProperty (TreskIds::panelVersionMinor, 4);
        panel.setProperty (TreskIds::panelVersionName, "beta");

        panel.savePanelVersioned();

        EXPECT_EQ (panel.getProperty (TreskIds::panelFilePath).toString(), current.getFullPathName());
        EXPECT_EQ ((int) panel.getProperty (TreskIds::panelVersionMinor), 5);
        EXPECT_EQ (current.loadFileAsString(), "current");

        // The underscore in the pattern leaves out Drums.panel itself, so only the new copy is
        // found.
        const auto copies = folder.findChildFiles (juce::File::findFiles, false, "Drums_*");
        ASSERT_EQ (copies.size(), 1);
        // The name is built from panel name, major, raised minor, version name and a date and time
        // stamp, so minor 4 becomes "Drums_1_5_beta_" plus the stamp. regex_match needs the whole
        // name to fit, so anything between stamp and ending fails.
        const std::regex expected (std::string ("Drums_1_5_beta_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d\\.")
                                   + (compressed ? "panelz" : "panel"));
        EXPECT_TRUE (std::regex_match (copies[0].getFileName().toStdString(), expected)) << copies[0].getFileName();
        // Reading 5 back from the copy proves the minor version was raised before the file was
        // written, so name and content agree.
        EXPECT_EQ ((int) TreskPanel::openPanel (copies[0])[TreskIds::panelVersionMinor], 5);
    }
}

// Undo may take back the author edit but not a mark set with setDirty(), even when both fall in
// one transaction. If undo cleared the mark, the panel would look saved while a change the history
// knows nothing about was still unsaved.
TEST_F (TreskPanelSaveTest, UndoingTheEditBeforeAChangeMarkKeepsTheMark)
{
    auto& panel = makeRecordedPanel ("Drums");
    panel.setRestoreState (false);

    panel.getUndoManager()->beginNewTransaction();
    panel.setProperty (TreskIds::panelAuthorName, "someone", true);
    panel.setDirty (true);   // an edit outside the history, in the same transaction

    ASSERT_TRUE (panel.getUndoManager()->undo());
    EXPECT_TRUE (panel.isDirty());
    EXPECT_TRUE (panel.hasChangesToSave());
    EXPECT_EQ (panel.getPanelWindowTitle(), "Drums*");
}
