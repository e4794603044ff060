/*
 * Exports a small test panel through TreskPanel::exportPanel and savePanelAs and checks what comes
 * out: the panel tree, the resource list, the picture of the canvas, the written file and the
 * error text. The fixture's drums() builds the panel, and scripted dialogs answer in place of a
 * user, so a test queues its answers before it exports. A panel with resources brings up the
 * licence question, which needs an answer at each export. exportBlocks collects both results in
 * memory and unpacks them into trees for the checks.
 */
#include "TreskExportFixture.h"

#include "panel/TreskLicenseForm.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "panel/TreskPanelUndoManager.h"

// Holds what the tests share: an export into memory, a handler for the licence window and two
// readers for the snapshot. The handler lives in dialogs() and stays there until it is replaced.
class TreskPanelExportTest : public TreskExportTest
{
protected:
    struct Blocks
    {
        juce::String error;
        juce::ValueTree panel, resources;
    };

    // Has exportPanel fill two memory blocks, p with the panel and r with the resource list, and
    // unpacks each. Tests look at error first, since the trees mean nothing after a failure.
    Blocks exportBlocks (TreskPanel& panel, bool restricted)
    {
        juce::MemoryBlock p, r;
        Blocks result;
        result.error = TreskPanel::exportPanel (&panel, {}, home.getChildFile ("out/Drums").getFullPathName(), &p, &r,
                                                restricted);
        result.panel = unpack (p);
        result.resources = unpack (r);
        return result;
    }

    /** Answers the licence question with Yes and pastes the text. */
    void pasteLicense (const juce::String& text)
    {
        // The first 1 is the Yes to the question, the second confirms the licence window. A test
        // that needs other answers must set them after this call.
        dialogs().answers = { 1, 1 };
        dialogs().onModal = [text] (const TreskScriptedDialogs::Record& record)
        {
            if (auto* form = dynamic_cast<TreskLicenseForm*> (record.component))
                form->getEditor().setText (text);
        };
    }

    // Takes the last child, where the snapshot has to stand, and decodes its base64 PNG. An empty
    // list, another type in that place or bad base64 gives a null image, which the caller catches
    // with isValid(). The size check is an EXPECT because ASSERT can't be used in a function that
    // returns a value.
    static juce::Image snapshotOf (const juce::ValueTree& resources)
    {
        const auto picture = resources.getChild (resources.getNumChildren() - 1);
        juce::MemoryBlock png;
        if (! picture.hasType (TreskIds::resourcePanelSnapshot) || ! decodeBase64 (picture[TreskIds::resourceData], png))
            return {};
        EXPECT_EQ ((int) picture[TreskIds::resourceSize], (int) png.getSize());
        return juce::ImageFileFormat::loadFrom (png.getData(), png.getSize());
    }

    /** The opaque area of the picture. */
    static juce::Rectangle<int> opaqueArea (const juce::Image& image)
    {
        // Grows from the first pixel with an alpha of 128 or more to the bounds of all such
        // pixels. Opaque pixels at (3, 5) and (7, 6) alone give x 3, y 5, width 5, height 2. With
        // none the area stays empty.
        juce::Rectangle<int> area;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() >= 128)
                    area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
        return area;
    }
};

TEST_F (TreskPanelExportTest, TheExportCopyIsCleanedForDistribution)
{
    auto& panel = drums();

    for (bool restricted : { false, true })
    {
        SCOPED_TRACE (restricted ? "restricted" : "normal");
        dialogs().answers = { 0 };
        const auto blocks = exportBlocks (panel, restricted);
        ASSERT_EQ (blocks.error, "");
        ASSERT_TRUE (blocks.panel.hasType (TreskIds::panel));

        // The properties themselves must be gone: one that is still there with an empty value
        // fails too.
        for (const auto& id : { TreskIds::panelMidiOutputDevice, TreskIds::panelMidiInputDevice,
                                TreskIds::panelMidiControllerDevice, TreskIds::panelIsDirty,
                                TreskIds::panelCertificateWinPassCode })
            EXPECT_FALSE (blocks.panel.hasProperty (id)) << id.toString();

        EXPECT_FALSE (blocks.panel.getChildWithName (TreskIds::panelCustomData).isValid());
        const auto editorTree = blocks.panel.getChildWithName (TreskIds::uiPanelEditor);
        EXPECT_FALSE ((bool) editorTree[TreskIds::uiPanelMenuBarVisible]);

        const auto method = blocks.panel.getChildWithName (TreskIds::luaManager).getChildWithName (TreskIds::luaManagerMethods)
                                .getChildWithProperty (TreskIds::luaMethodName, "onLoad");
        // The panel keeps this method's code in a Lua file. The copy has to carry the text itself,
        // with source 0 in place of 1, because the file doesn't travel with it.
        EXPECT_EQ ((int) method[TreskIds::luaMethodSource], 0);
        EXPECT_EQ (method[TreskIds::luaMethodCode].toString(), "print ('loaded')");

        if (restricted)
        {
            // The type is checked apart from the value, as the cast below would also turn the text
            // "2" into 2.
            EXPECT_TRUE (blocks.panel[TreskIds::restricted].isInt());
            EXPECT_EQ ((int) blocks.panel[TreskIds::restricted], 2);
            EXPECT_FALSE ((bool) editorTree[TreskIds::uiPanelEditMode]);
        }
        else
        {
            EXPECT_FALSE (blocks.panel.hasProperty (TreskIds::restricted));
            EXPECT_TRUE ((bool) editorTree[TreskIds::uiPanelEditMode]);
        }
    }

    // The panel itself keeps everything, its method in its file included.
    EXPECT_EQ (panel.getProperty (TreskIds::panelMidiOutputDevice).toString(), "Loop A");
    EXPECT_TRUE (panel.getObjectTree().getChildWithName (TreskIds::panelCustomData).isValid());
    // Had the export worked on the live tree, source would be 0 here and the code would be in the
    // tree.
    EXPECT_EQ ((int) fileMethod[TreskIds::luaMethodSource], 1);
    EXPECT_FALSE (fileMethod.hasProperty (TreskIds::luaMethodCode));
    EXPECT_EQ (home.getChildFile ("p/Drums/lua/onLoad.lua").loadFileAsString(), "print ('loaded')");
}

TEST_F (TreskPanelExportTest, TheResourceListCarriesTheDataTheLicenceAndTheSnapshotLast)
{
    // answers go first to the licence question (1 yes, 0 no), then to the licence window (1 OK, 0
    // closed). license is the text expected in the list, null for none. questions is 0 without
    // resources, as the snapshot alone doesn't bring up the question.
    struct Row { const char* what; bool resources; std::vector<int> answers; const char* license; int questions; };
    const Row rows[] = {
        { "Yes, pasted MIT", true,  { 1, 1 }, "MIT",   1 },
        { "Yes, window closed", true, { 1, 0 }, nullptr, 1 },
        { "No",              true,  { 0 },    nullptr, 1 },
        { "no resources",    false, {},       nullptr, 0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        dialogs().records.clear();
        auto& panel = drums (row.resources);
        if (row.license != nullptr)
            pasteLicense (row.license);
        // Comes after pasteLicense, which sets answers of its own; from that call only the handler
        // is kept.
        dialogs().answers.assign (row.answers.begin(), row.answers.end());

        const auto blocks = exportBlocks (panel, false);
        ASSERT_EQ (blocks.error, "");
        ASSERT_TRUE (blocks.resources.hasType (TreskIds::resourceExportList));
        EXPECT_EQ (dialogs().count ("yesNo"), row.questions);

        juce::StringArray types;
        // Each child becomes its type, with its name after a colon if it has one, so one
        // comparison covers both content and order.
        for (const auto& child : blocks.resources)
            types.add (child.getType().toString() + (child.hasProperty (TreskIds::resourceName)
                                                          ? ":" + child[TreskIds::resourceName].toString() : ""));

        juce::StringArray expected;
        if (row.resources)
            expected.add ("resource:knob");
        if (row.license != nullptr)
            expected.add ("resourceLicense");
        expected.add ("resourcePanelSnapshot");
        EXPECT_EQ (types, expected);

        if (row.resources)
        {
            juce::MemoryBlock data;
            ASSERT_TRUE (decodeBase64 (blocks.resources.getChild (0)[TreskIds::resourceData], data));
            EXPECT_EQ (data, knobBytes);
        }

        if (row.license != nullptr)
            EXPECT_EQ (blocks.resources.getChildWithName (TreskIds::resourceLicense)[TreskIds::resourceData].toString(),
                       row.license);

        if (row.questions > 0)
        {
            EXPECT_EQ (dialogs().records[0].title, "License question");
            EXPECT_EQ (dialogs().records[0].message, "Would you like to attach a license to this panel?");
        }

        // The second row opens the licence window as well, and a handler left in place would paste
        // MIT into it.
        dialogs().onModal = nullptr;
    }
}

TEST_F (TreskPanelExportTest, TheLicenceWindowIsAWideEditorWithOk)
{
    auto& panel = drums();
    // Filled in by the handler while the form is open, as it may be gone once the export returns.
    // The starting values, 0 by 0 and false, fail the checks below if the form never appears.
    juce::Point<int> editorSize;
    bool multiLine = false;
    dialogs().answers = { 1, 1 };
    dialogs().onModal = [&] (const TreskScriptedDialogs::Record& record)
    {
        if (auto* form = dynamic_cast<TreskLicenseForm*> (record.component))
        {
            editorSize = { form->getEditor().getWidth(), form->getEditor().getHeight() };
            multiLine = form->getEditor().isMultiLine();
            EXPECT_EQ (form->getOkButton().getButtonText(), "OK");
        }
    };

    ASSERT_EQ (exportBlocks (panel, false).error, "");
    ASSERT_EQ (dialogs().count ("component"), 1);
    const auto& window = dialogs().records[1];
    EXPECT_EQ (window.title, "License content");
    EXPECT_EQ (editorSize, juce::Point<int> (400, 300));
    EXPECT_TRUE (multiLine);
}

TEST_F (TreskPanelExportTest, TheSnapshotIsCentredAndOnlyEverShrinks)
{
    // area is where the canvas must lie in the 400 by 400 picture. 800 by 200 is halved to 400 by
    // 100 and sits (400 - 100) / 2 = 150 down. 200 by 100 keeps its size, (400 - 200) / 2 = 100
    // across and 150 down. 400 by 400 fills the picture.
    struct Row { int width, height; juce::Rectangle<int> area; };
    const Row rows[] = {
        { 800, 200, { 0, 150, 400, 100 } },
        { 200, 100, { 100, 150, 200, 100 } },
        { 400, 400, { 0, 0, 400, 400 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.width) + "x" + juce::String (row.height));
        auto& panel = drums (false);
        setCanvasSize (panel, row.width, row.height);
        ASSERT_NE (panel.getCanvas(), nullptr);
        ASSERT_EQ (panel.getCanvas()->getWidth(), row.width);

        const auto picture = snapshotOf (exportBlocks (panel, false).resources);
        ASSERT_TRUE (picture.isValid());
        EXPECT_EQ (picture.getWidth(), 400);
        EXPECT_EQ (picture.getHeight(), 400);
        EXPECT_TRUE (picture.hasAlphaChannel());
        EXPECT_EQ (opaqueArea (picture), row.area);
        // An opaque area of the right size could still be blank, so its middle must show the green
        // of the canvas.
        const auto centre = picture.getPixelAt (row.area.getCentreX(), row.area.getCentreY());
        EXPECT_GT (centre.getGreen(), 200);
        EXPECT_LT (centre.getRed(), 60);
    }
}

TEST_F (TreskPanelExportTest, ThePassCodeIsInNoBlockAndNoFile)
{
    auto& panel = drums();
    dialogs().answers = { 0 };

    juce::MemoryBlock p, r;
    ASSERT_EQ (TreskPanel::exportPanel (&panel, {}, home.getChildFile ("out/x").getFullPathName(), &p, &r, false), "");
    const auto target = home.getChildFile ("out/Drums.bpanelz");
    dialogs().answers = { 0 };
    ASSERT_EQ (TreskPanel::exportPanel (&panel, {}, target.getFullPathName(), nullptr, nullptr, false), "");

    for (auto* block : { &p, &r })
    {
        juce::MemoryBlock inflated;
        // Compressed bytes would hide the text, so the inflated data is searched. A block that
        // failed to inflate could be empty and pass both searches, hence the ASSERT.
        ASSERT_TRUE (TreskZlib::decompress (block->getData(), block->getSize(), inflated, TreskFileLimits::maxFileSize));
        EXPECT_EQ (inflated.toString().indexOf ("s3cr3t"), -1);
        // Searched again as raw bytes, because toString ends at the first zero byte and a binary
        // tree has zeros between its strings.
        EXPECT_FALSE (std::string (static_cast<const char*> (inflated.getData()), inflated.getSize()).find ("s3cr3t")
                      != std::string::npos);
    }

    const auto inflated = systemInflate (bytesOf (target));
    ASSERT_GT (inflated.getSize(), 0u);
    EXPECT_FALSE (std::string (static_cast<const char*> (inflated.getData()), inflated.getSize()).find ("s3cr3t")
                  != std::string::npos);
}

TEST_F (TreskPanelExportTest, ExportErrors)
{
    const auto existing = write ("out/kept.bpanelz", "old bytes");

    struct Row
    {
        const char* what;
        bool noPanel;
        const char* path;          // nullptr: asked for, and the dialog cancels
        bool readOnly;
        int blocks;                // 0 none, 1 the panel block alone
        const char* error;
    };

    const Row rows[] = {
        { "no panel",        true,  "/tmp/x.bpanelz", false, 0, "Undefined panel passeed to exporter" },
        { "cancelled",       false, nullptr,          false, 0, "Destination file does not exist or is invalid" },
        { "read-only",       false, "kept",           true,  0, "Can't export panel, I can't write to the specified file" },
        { "panel block only", false, "fresh",         false, 1, "Can't export panel, I can't write to the specified file" },
        { "folder of a file", false, "kept/inside.bpanelz", false, 0, "Can't export panel, I can't write to the specified file" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        auto& panel = drums();
        dialogs().answers = { 0 };

        TreskFailingFileWriter::Scope writer;
        juce::String path;
        // "kept" becomes the full path of the existing file, "kept/..." a path that treats that
        // file as a folder, and "fresh" a name beside it. A null path leaves the string empty,
        // which makes the exporter ask; no file is queued, so the dialog cancels.
        if (row.path != nullptr)
            path = juce::String (row.path) == "kept" ? existing.getFullPathName()
                 : juce::String (row.path).startsWith ("kept/") ? existing.getFullPathName() + "/inside.bpanelz"
                 : juce::String (row.path) == "fresh" ? existing.getSiblingFile ("fresh").getFullPathName()   // in the test's own folder
                 : juce::String (row.path);
        if (row.readOnly)
            writer->readOnlyPaths.insert (existing.getFullPathName());

        // Nine letters without a closing zero. Only the row with blocks 1 passes it, with null for
        // the resource block, and that export must fail before it writes here.
        juce::MemoryBlock p ("untouched", 9);
        const auto error = TreskPanel::exportPanel (row.noPanel ? nullptr : &panel, {}, path,
                                                    row.blocks == 1 ? &p : nullptr, nullptr, false);
        EXPECT_EQ (error, row.error);
        EXPECT_EQ (bytesOf (existing).toString(), "old bytes");
        EXPECT_EQ (p.toString(), "untouched");
    }
}

TEST_F (TreskPanelExportTest, ExportWithResourcesCommandWritesOneCompressedFile)
{
    auto& panel = drums();
    const auto lastDir = home.getChildFile ("exports");
    panel.setProperty (TreskIds::panelLastSaveDir, lastDir.getFullPathName());

    // Done after the property is set, so that the checks further down see only what the export did
    // to the flag, the history and the title.
    panel.setDirty (false);
    panel.getUndoManager()->clearUndoHistory();
    const auto titleBefore = panel.getPanelWindowTitle();
    ASSERT_EQ (titleBefore, "Drums");

    const auto target = lastDir.getChildFile ("Drums.bpanelz");
    dialogs().records.clear();
    dialogs().files = { target };
    dialogs().answers = { 0 };
    panel.savePanelAs (0x4005);

    ASSERT_GE (dialogs().records.size(), 1u);
    EXPECT_EQ (dialogs().records[0].kind, "save");
    EXPECT_EQ (dialogs().records[0].title, "Panel file binary compressed");
    EXPECT_EQ (dialogs().records[0].patterns, "*.bpanelz");
    EXPECT_EQ (dialogs().records[0].initialFile.getParentDirectory(), lastDir);
    EXPECT_EQ (dialogs().count ("async"), 0);

    const auto inflated = systemInflate (bytesOf (target));
    juce::MemoryInputStream in (inflated, false);
    const auto tree = juce::ValueTree::readFromStream (in);
    ASSERT_TRUE (tree.hasType (TreskIds::panel));
    EXPECT_FALSE (tree.hasProperty (TreskIds::panelMidiOutputDevice));
    // In a file the resource list travels as the last child of the panel tree; the memory export
    // gives it a block of its own.
    const auto last = tree.getChild (tree.getNumChildren() - 1);
    ASSERT_TRUE (last.hasType (TreskIds::resourceExportList));
    EXPECT_TRUE (last.getChildWithProperty (TreskIds::resourceName, "knob").isValid());

    // The panel's own state is untouched: no undo step, no "*".
    EXPECT_FALSE (panel.getUndoManager()->canUndo());
    EXPECT_EQ (panel.getPanelWindowTitle(), titleBefore);
    EXPECT_FALSE (panel.isDirty());

    // A failure is shown in an alert.
    dialogs().records.clear();
    // With no file queued the save dialog gives none, so the same command now ends in the
    // exporter's error.
    dialogs().files.clear();
    panel.savePanelAs (0x4005);
    ASSERT_EQ (dialogs().count ("async"), 1);
    const auto& alert = dialogs().records.back();
    EXPECT_EQ (alert.title, "Panel Export");
    EXPECT_EQ (alert.message, "Destination file does not exist or is invalid");
}
