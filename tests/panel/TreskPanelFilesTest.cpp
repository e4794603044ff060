/*
 * Checks how panels are written to and read back from four file forms, XML and binary, each plain
 * or compressed. Several tests loop over one table of forms, write through a shared helper and
 * then open the file again to compare trees, texts or raw bytes. Others feed in hand-made or
 * broken input, make the writer fail at a chosen step, or look at the names and folders derived
 * from a panel. The writers report through their returned text, where an empty string means
 * success.
 */
#include "TreskPanelFilesFixture.h"

#include "foundation/TreskUtilities.h"
#include "foundation/TreskZlib.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"
#include "panel/TreskPanelResourceManager.h"

#include <regex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    /** Same type, the same property names in order with the same texts, and
        the same children: what comes back through XML. */
    ::testing::AssertionResult sameAsText (const juce::ValueTree& a, const juce::ValueTree& b, const juce::String& where = "/")
    {
        if (a.getType() != b.getType())
            return ::testing::AssertionFailure() << where << ": type " << a.getType().toString() << " vs " << b.getType().toString();

        // Equal counts are settled first, so the index loop below cannot run past the properties
        // of b.
        if (a.getNumProperties() != b.getNumProperties())
            return ::testing::AssertionFailure() << where << a.getType().toString() << ": property count";

        for (int i = 0; i < a.getNumProperties(); ++i)
        {
            // Comparing names by index makes the order count, while toString lets the int 42 match
            // the text "42" that XML gives back.
            const auto name = a.getPropertyName (i);
            if (name != b.getPropertyName (i) || a[name].toString() != b[name].toString())
                return ::testing::AssertionFailure() << where << a.getType().toString() << ": property " << name.toString();

            // Binary values come back as binary: their text carries a "base64:" mark.
            if (! b[name].isString() && ! b[name].isBinaryData())
                return ::testing::AssertionFailure() << where << name.toString() << " is not text";
        }

        if (a.getNumChildren() != b.getNumChildren())
            return ::testing::AssertionFailure() << where << a.getType().toString() << ": child count";

        for (int i = 0; i < a.getNumChildren(); ++i)
        {
            // The path grows by one type for each level, so a wrong property of a modulator inside
            // a panel is reported as "/panel/modulator: property" and its name.
            auto r = sameAsText (a.getChild (i), b.getChild (i), where + a.getType().toString() + "/");
            if (! r)
                return r;
        }

        return ::testing::AssertionSuccess();
    }

    // The flags choose the writer, while the extension tells openPanel how to read the file, so
    // both must agree in each row.
    struct Form
    {
        const char* extension;
        bool xml, compressed;
    };

    const Form forms[] = { { "panel", true, false }, { "panelz", true, true },
                           { "bpanel", false, false }, { "bpanelz", false, true } };

    // Hands back the writer's error text unchanged; it is empty when the save worked.
    juce::String save (const juce::File& file, TreskPanel& panel, const Form& form)
    {
        return form.xml ? TreskPanel::savePanelXml (file, &panel, form.compressed)
                        : TreskPanel::savePanelBin (file, &panel, form.compressed);
    }
}

class TreskPanelFileFormsTest : public TreskPanelFilesTest
{
protected:
    /** A panel carrying every kind of value, two modulators and a method in a group. */
    TreskPanel& samplePanel()
    {
        auto& panel = makePanel ("Sample");
        auto tree = panel.getObjectTree();
        // Holds a zero and a byte above 127, so it would be damaged if it were handled as plain
        // text.
        const char binary[] = { 0, 1, 2, (char) 0xff, 'x' };

        tree.setProperty ("anInt", 42, nullptr);
        // Two to the power of 40 does not fit into 32 bits, so a form that narrowed it to an int
        // would lose it.
        tree.setProperty ("anInt64", (juce::int64) 1 << 40, nullptr);
        // 0.125 is a power of two and so exact in binary, which keeps rounding out of the
        // comparison.
        tree.setProperty ("aDouble", 0.125, nullptr);
        tree.setProperty ("aBool", true, nullptr);
        // Mixes letters outside ASCII, the characters XML has to escape, and a carriage return,
        // line feed and tab, which an XML reader may normalise if they are written raw.
        tree.setProperty ("aText", juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f \xe2\x82\xac <&\"'> a\r\nb\tc")), nullptr);
        tree.setProperty ("aBlob", juce::var (juce::MemoryBlock (binary, sizeof (binary))), nullptr);
        tree.setProperty (TreskIds::panelCertificateWinPassCode, "secret-pass", nullptr);

        for (auto* name : { "one", "two" })
        {
            juce::ValueTree modulator (TreskIds::modulator);
            modulator.setProperty (TreskIds::name, name, nullptr);
            modulator.setProperty (TreskIds::modulatorValue, 3, nullptr);
            juce::ValueTree component (TreskIds::component);
            component.setProperty (TreskIds::uiType, "uiSlider", nullptr);
            juce::ValueTree midi (TreskIds::midi);
            midi.setProperty (TreskIds::midiMessageType, 0, nullptr);
            modulator.appendChild (component, nullptr);
            modulator.appendChild (midi, nullptr);
            tree.appendChild (modulator, nullptr);
        }

        auto& methods = panel.getLuaManager()->getMethodManager();
        // A default-built Uuid is a new random one, not null, so the group can be found by it when
        // the method is added.
        const juce::Uuid group;
        methods.addGroup ("G", juce::Uuid::null(), group);
        methods.addMethod (methods.getGroupByUuid (group), "m", "function m()\n\treturn 1\nend", {}, juce::Uuid(), false);
        return panel;
    }

    /** The tree as the file should give it back. */
    static juce::ValueTree expectedTree (TreskPanel& panel, const juce::File& file)
    {
        // Works on a copy, so that the panel keeps its pass code for the next form in the loop.
        auto copy = panel.getObjectTree().createCopy();
        copy.removeProperty (TreskIds::panelCertificateWinPassCode, nullptr);
        // Opening a file records its path in the tree. If the panel has no such property yet, it
        // is appended here as the last one, and sameAsText then expects it in that place.
        copy.setProperty (TreskIds::panelFilePath, file.getFullPathName(), nullptr);
        return copy;
    }
};

// Guards the round-trip tests that use this panel: they take their expectation from the same tree,
// so a group missing from it would go unnoticed there.
TEST_F (TreskPanelFileFormsTest, SamplePanelHoldsAGroupedMethod)
{
    auto& panel = samplePanel();
    const auto methods = panel.getObjectTree().getChildWithName (TreskIds::luaManager).getChildWithName (TreskIds::luaManagerMethods);
    const auto group = methods.getChildWithName (TreskIds::luaMethodGroup);
    ASSERT_TRUE (group.isValid());
    EXPECT_EQ (group.getChildWithName (TreskIds::luaMethod)[TreskIds::luaMethodName].toString(), "m");
}

TEST_F (TreskPanelFileFormsTest, EveryFormGivesTheTreeBack)
{
    auto& panel = samplePanel();

    for (const auto& form : forms)
    {
        SCOPED_TRACE (form.extension);
        const auto file = home.getChildFile (juce::String ("p/Sample.") + form.extension);
        file.getParentDirectory().createDirectory();

        ASSERT_EQ (save (file, panel, form), "");
        const auto read = TreskPanel::openPanel (file);
        ASSERT_TRUE (read.isValid());
        EXPECT_EQ (read[TreskIds::panelFilePath].toString(), file.getFullPathName());
        EXPECT_FALSE (read.hasProperty (TreskIds::panelCertificateWinPassCode));

        // Built after the save, so anything the save itself settles in the panel's tree is
        // expected as well.
        const auto expected = expectedTree (panel, file);
        // XML gives every plain value back as text, so 42 returns as "42" and only texts can be
        // compared. The binary forms keep the types, so there the whole tree must be equivalent.
        if (form.xml)
            EXPECT_TRUE (sameAsText (expected, read));
        else
            EXPECT_TRUE (read.isEquivalentTo (expected)) << read.toXmlString();

        // Nothing of the pass code is anywhere in the bytes.
        auto bytes = bytesOf (file);
        if (form.compressed)
            bytes = systemInflate (bytes);
        EXPECT_FALSE (bytes.toString().contains ("secret-pass"));
    }

    // The pass code read from an older file stays in memory.
    EXPECT_EQ (panel.getProperty (TreskIds::panelCertificateWinPassCode).toString(), "secret-pass");
}

TEST_F (TreskPanelFileFormsTest, SeedPanelsOfTheFuzzCorporaUseTheProgramsOwnNames)
{
    // A tree accepts names the program does not know, so a misspelt seed would still open; only
    // this comparison with the list in TreskIds shows it.
    std::set<juce::String> known;
    for (int i = 0; i < TreskIds::count; ++i)
        known.insert (TreskIds::getAll()[i]->toString());

    // Declared before it is assigned, because the lambda calls itself through this variable, which
    // it captures by reference.
    std::function<void (const juce::ValueTree&, const juce::String&)> checkNames;
    checkNames = [&] (const juce::ValueTree& tree, const juce::String& where)
    {
        EXPECT_EQ (known.count (tree.getType().toString()), 1u) << where << ": type " << tree.getType().toString();
        for (int i = 0; i < tree.getNumProperties(); ++i)
            EXPECT_EQ (known.count (tree.getPropertyName (i).toString()), 1u) << where << ": " << tree.getPropertyName (i).toString();
        for (const auto& child : tree)
            checkNames (child, where + "/" + child.getType().toString());
    };

    const juce::File corpora (TRESK_FUZZ_CORPUS_DIR);
    for (auto* seed : { "fuzz_panel/plain.panel", "fuzz_panelz/plain.panelz", "fuzz_bpanel/plain.bpanel", "fuzz_bpanelz/plain.bpanelz",
                        "fuzz_panel/full.panel", "fuzz_panelz/full.panelz", "fuzz_bpanel/full.bpanel", "fuzz_bpanelz/full.bpanelz" })
    {
        SCOPED_TRACE (seed);
        const auto tree = TreskPanel::openPanel (corpora.getChildFile (seed));
        ASSERT_TRUE (tree.isValid());
        checkNames (tree, tree.getType().toString());

        // The plain seed's controller number is one the program reads.
        if (juce::String (seed).contains ("plain"))
        {
            // If one of these children is missing, the lookup yields an invalid tree whose
            // property reads as 0, so the check fails without a crash.
            const auto midi = tree.getChildWithName (TreskIds::modulator).getChildWithName (TreskIds::midi);
            EXPECT_EQ ((int) midi[TreskIds::midiMessageTreskNumber], 7);
        }
    }
}

TEST_F (TreskPanelFileFormsTest, PropertyNamesFromScriptsAreRefusedOrSurviveEveryForm)
{
    auto& panel = makePanel ("Names");
    auto* lua = panel.getLuaManager();

    struct Row { const char* name; bool stored; };
    // These texts are pasted into Lua source, where escapes are resolved a second time:
    // "\\195\\169" reaches Lua as \195\169 and becomes two bytes outside ASCII, and "a\\\"b"
    // becomes a"b.
    const Row rows[] =
    {
        { "#x", false }, { "a%b", false }, { "a b", false }, { "", false }, { "1a", false }, { "-a", false },
        { ".a", false }, { "a:b", false }, { "a<b", false }, { "a\\\"b", false }, { "\\195\\169", false }, { "a$", false },
        { "a.b", true }, { "a-b", true }, { "_x", true }, { "X9", true }, { "under_score.dot-dash9", true },
    };
    // The order matters: the last setter to run leaves the text "w" under each accepted name, and
    // the check after reopening looks for exactly that.
    const char* const setters[] = { "setPropertyInt('{N}', 7)", "setPropertyDouble('{N}', 2.5)",
                                    "setPropertyString('{N}', 'v')", "setProperty('{N}', 'w', false)" };

    juce::StringArray stored;
    for (const auto& row : rows)
    {
        for (auto* setter : setters)
        {
            const auto code = "panel:" + juce::String (setter).replace ("{N}", row.name);
            SCOPED_TRACE (code);
            // Taken before each call, so a refused name is also caught if it were stored under
            // some altered spelling: the count has to stay the same.
            const auto names = panel.getObjectTree().getNumProperties();
            EXPECT_EQ (lua->runCode (code), row.stored) << lua->getLastError();

            if (row.stored)
                EXPECT_TRUE (panel.getObjectTree().hasProperty (juce::String (row.name)));
            else
                EXPECT_EQ (panel.getObjectTree().getNumProperties(), names);
        }

        // This is read after the inner loop, so the error text is that of the last setter; that
        // the other three were refused is checked by the result of runCode.
        if (row.stored)
            stored.add (row.name);
        else
            EXPECT_TRUE (lua->getLastError().contains ("is not a property name")) << lua->getLastError();
    }

    for (const auto& form : forms)
    {
        SCOPED_TRACE (form.extension);
        const auto file = home.getChildFile (juce::String ("Names.") + form.extension);
        ASSERT_EQ (save (file, panel, form), "");

        const auto reopened = TreskPanel::openPanel (file);
        ASSERT_TRUE (reopened.isValid());
        // Covers all accepted names in each form, so one that the script may set but a writer or
        // reader cannot carry shows up here.
        for (const auto& name : stored)
            EXPECT_EQ (reopened[juce::Identifier (name)].toString(), "w") << name;
    }
}

TEST_F (TreskPanelFileFormsTest, BytesOfEachForm)
{
    auto& panel = samplePanel();
    std::map<juce::String, juce::MemoryBlock> bytes;

    for (const auto& form : forms)
    {
        const auto file = home.getChildFile (juce::String ("Sample.") + form.extension);
        ASSERT_EQ (save (file, panel, form), "");
        bytes[form.extension] = bytesOf (file);
    }

    const auto& xml = bytes["panel"];
    const auto* text = static_cast<const char*> (xml.getData());
    // The header is pure ASCII, so its length in characters is also its length in bytes, as the
    // two checks below assume.
    const juce::String header ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
    ASSERT_GT (xml.getSize(), (size_t) header.length());
    EXPECT_EQ (juce::String::fromUTF8 (text, header.length()), header);
    // The plain XML file ends with its text, without the closing zero that the compressed form
    // carries.
    EXPECT_NE (text[xml.getSize() - 1], 0);

    // A line feed in the first byte has no predecessor, so the index is tested before looking
    // back.
    for (size_t i = 0; i < xml.getSize(); ++i)
        if (text[i] == '\n')
            ASSERT_TRUE (i > 0 && text[i - 1] == '\r') << "bare LF at " << i;

    // Lines are wrapped: one element spreads over several lines.
    EXPECT_GT (juce::StringArray::fromLines (xml.toString()).size(), 5);

    auto starts = [] (const juce::MemoryBlock& b, juce::uint8 first, juce::uint8 second)
    {
        // The size is tested first, as a failed save could leave too few bytes to index.
        return b.getSize() > 2 && (juce::uint8) b[0] == first && (juce::uint8) b[1] == second;
    };

    // These are the two header bytes of a zlib stream. The second one also reflects the
    // compression level: 0xda stands for the highest, and 0x9c, expected of the binary form below,
    // for the default.
    EXPECT_TRUE (starts (bytes["panelz"], 0x78, 0xda));
    auto inflatedXml = systemInflate (bytes["panelz"]);
    auto xmlWithZero = xml;
    // Appends the terminating zero of the empty literal, since the compressed XML contains one
    // byte more than the plain file.
    xmlWithZero.append ("", 1);
    EXPECT_EQ (inflatedXml, xmlWithZero);

    EXPECT_TRUE (starts (bytes["bpanelz"], 0x78, 0x9c));
    // The binary form has no such extra byte. Equality also means that what is written must not
    // depend on the file's name, as the two files differ in theirs.
    EXPECT_EQ (systemInflate (bytes["bpanelz"]), bytes["bpanel"]);
}

TEST_F (TreskPanelFileFormsTest, HandWrittenBinaryTreeOpens)
{
    // panel { name = "A", n = 5 } with one empty modulator child
    const juce::uint8 data[] = {
        'p', 'a', 'n', 'e', 'l', 0,   0x01, 0x02,
        'n', 'a', 'm', 'e', 0,        0x01, 0x03, 0x05, 'A', 0,
        'n', 0,                       0x01, 0x05, 0x01, 0x05, 0, 0, 0,
        0x01, 0x01,
        'm', 'o', 'd', 'u', 'l', 'a', 't', 'o', 'r', 0,   0x00, 0x00 };

    const auto file = write ("tiny.bpanel", data, sizeof (data));
    const auto tree = TreskPanel::openPanel (file);

    ASSERT_TRUE (tree.isValid());
    EXPECT_EQ (tree.getType().toString(), "panel");
    // Two properties come from the bytes; the third is the file path that opening adds.
    EXPECT_EQ (tree.getNumProperties(), 3);
    EXPECT_TRUE (tree["name"].isString());
    EXPECT_EQ (tree["name"].toString(), "A");
    EXPECT_TRUE (tree["n"].isInt());
    EXPECT_EQ ((int) tree["n"], 5);
    ASSERT_EQ (tree.getNumChildren(), 1);
    EXPECT_EQ (tree.getChild (0).getType().toString(), "modulator");

    // The framework's own reader gets the same bytes, so the program's reader is held to its
    // format and not just to its own writer. The path is added by hand, as only openPanel does
    // that.
    auto framework = juce::ValueTree::readFromData (data, sizeof (data));
    framework.setProperty (TreskIds::panelFilePath, file.getFullPathName(), nullptr);
    EXPECT_TRUE (tree.isEquivalentTo (framework));
}

TEST_F (TreskPanelFileFormsTest, ExtensionsAndReadErrors)
{
    // The log comes before the capture that refers to it, so the capture is destroyed first.
    TreskLog log;
    TreskLogCapture capture (log);

    auto& panel = samplePanel();
    // Upper and mixed case check that the extension is recognised whatever its case, by openPanel
    // as well as by the direct readers.
    const auto upper = home.getChildFile ("X.PANELZ");
    const auto mixed = home.getChildFile ("X.Bpanel");
    ASSERT_EQ (TreskPanel::savePanelXml (upper, &panel, true), "");
    ASSERT_EQ (TreskPanel::savePanelBin (mixed, &panel, false), "");

    EXPECT_TRUE (TreskPanel::openPanel (upper).isValid());
    EXPECT_TRUE (TreskPanel::openPanel (mixed).isValid());
    EXPECT_TRUE (TreskPanel::openXmlPanel (upper).isValid());
    EXPECT_TRUE (TreskPanel::openBinPanel (mixed).isValid());

    // This is well-formed XML under a foreign extension, while the next file has the right
    // extension and no XML in it, so each can fail for one reason only.
    const auto other = write ("X.xml", "<panel/>");
    const auto broken = write ("bad.panel", "this is no XML");
    const auto missing = home.getChildFile ("missing.panelz");

    const juce::String prefix ("TreskPanel::openXmlPanel ");
    struct Case { juce::File file; juce::StringArray lines; };
    // The lines are listed in the order in which they are logged. A missing file gives one more
    // than a broken one, because the failed stream is reported before the parse error that follows
    // from it.
    const Case cases[] = {
        { other,   { "unknown file type", "can't open panel" } },
        { broken,  { "can't parse file contents as XML", "can't open panel" } },
        { missing, { "can't create input stream for file: " + missing.getFullPathName(),
                     "can't parse file contents as XML", "can't open panel" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        // The capture collects across cases, so it is emptied before the two calls whose lines are
        // counted.
        capture.messages.clear();

        EXPECT_FALSE (TreskPanel::openPanel (c.file).isValid());
        EXPECT_FALSE (TreskPanel::openXmlPanel (c.file).isValid());

        juce::StringArray expected;
        for (auto& line : c.lines)
            expected.add (prefix + line);

        auto logged = [&]
        {
            juce::StringArray found;
            for (auto& m : capture.messages)
                if (m.level == TreskLog::Error && m.message.startsWith (prefix))
                    found.add (m.message);
            return found;
        };

        // openPanel does not read an unknown extension at all; the direct call logs.
        auto all = c.file == other ? expected : [&] { auto twice = expected; twice.addArray (expected); return twice; }();
        // Waits for the expected number of lines: 2 for the foreign extension, 4 for the broken
        // file and 6 for the missing one. The test with >= also ends the wait when too many
        // arrive, and the comparison below then shows them.
        EXPECT_TRUE (pumpUntil ([&] { return logged().size() >= all.size(); }));
        EXPECT_EQ (logged(), all);
    }

    // Binary forms report a refused file the same way; a name of another
    // kind is not theirs to read and logs nothing.
    capture.messages.clear();
    const auto absent = home.getChildFile ("none.bpanelz");
    EXPECT_FALSE (TreskPanel::openPanel (absent).isValid());
    EXPECT_FALSE (TreskPanel::openBinPanel (other).isValid());
    // The condition stays false, so the pump runs for its full time. Waiting for a count would
    // stop too early to see a line that should not come.
    pumpUntil ([] { return false; }, 30);

    juce::StringArray binaryLines;
    for (auto& m : capture.messages)
        if (m.level == TreskLog::Error)
            binaryLines.add (m.message);
    EXPECT_EQ (binaryLines, juce::StringArray ("TreskPanel::openBinPanel can't create input stream for file: " + absent.getFullPathName(),
                                               "TreskPanel::openBinPanel can't open panel"));
}

//==============================================================================
TEST_F (TreskPanelFilesTest, WritingFailuresLeaveTheOldFile)
{
    auto& panel = makePanel ("Drums");
    const juce::String old ("old contents");

    enum Fault { readOnly, parentIsAFile, folderAtTheTemporaryFile, syncFails, renameFails, diskFull };

    struct Case
    {
        const char* what;
        Fault fault;
    };

    const Case cases[] = {
        { "read-only target",                      readOnly },
        { "parent folder is a regular file",       parentIsAFile },
        { "a folder where the temporary file goes", folderAtTheTemporaryFile },
        { "the sync fails",                         syncFails },
        { "the rename fails",                       renameFails },
        { "the disk is full",                       diskFull },
    };

    // Four forms times six faults make 24 runs, each with its own folder, dialog records and fault
    // settings.
    for (const auto& form : forms)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (form.extension) + ", " + c.what);
            // Each writer starts its error text with its own name.
            const juce::String writer = form.xml ? "savePanelXml" : "savePanelBin";
            dialogs().records.clear();

            // Named by form and fault, such as "panel-0" for the read-only case, so that what one
            // run leaves behind is not counted in another.
            const auto folder = home.getChildFile (juce::String (form.extension) + "-" + juce::String ((int) c.fault));
            auto file = write (folder.getFileName() + "/Drums." + form.extension, old);
            // Lives for one pass of the loop, so a fault set here does not carry over to the next
            // case.
            TreskFailingFileWriter::Scope faults;

            switch (c.fault)
            {
                case readOnly:                 faults->readOnlyPaths.insert (file.getFullPathName()); break;
                // The target moves below the existing Drums file, so its parent can be neither
                // used nor created as a folder. From here on, file no longer names the old file.
                case parentIsAFile:            file = file.getChildFile (juce::String ("Inner.") + form.extension); break;
                // Occupies the temporary path itself, which leaves a second entry in the folder
                // that the count below allows for.
                case folderAtTheTemporaryFile: ASSERT_TRUE (TreskFiles::temporaryFileFor (file).createDirectory()); break;
                case syncFails:                faults->failSync = true; break;
                case renameFails:              faults->failRename = true; break;
                // Three bytes are too few for any panel, so the write breaks off after it has
                // begun.
                case diskFull:                 faults->failAfterBytes = 3; break;
            }

            const auto error = save (file, panel, form);

            // A read-only target is noticed before anything is written, so it has its own text, a
            // dialog and no write calls. The other faults show up while replacing the file and
            // share one text without a dialog.
            if (c.fault == readOnly)
            {
                EXPECT_EQ (error, writer + " now write access to file: " + file.getFullPathName());
                ASSERT_EQ (dialogs().records.size(), 1u);
                EXPECT_EQ (dialogs().records[0].title, "Can't save panel");
                EXPECT_EQ (dialogs().records[0].message, "I can't write to the specified file");
                EXPECT_EQ (faults->writeCalls, 0);
            }
            else
            {
                EXPECT_EQ (error, writer + " replaceWithData() failed on destination file " + file.getFullPathName());
                EXPECT_TRUE (dialogs().records.empty());
            }

            // The old file as it was, and nothing beside it but what the test put there.
            const auto oldFile = folder.getChildFile (juce::String ("Drums.") + form.extension);
            EXPECT_EQ (oldFile.loadFileAsString(), old);
            EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"),
                       c.fault == folderAtTheTemporaryFile ? 2 : 1);
            // Looks for files whose names start with a dot. Folders are not counted, so the one
            // placed at the temporary path does not matter here.
            EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
        }
    }

    // Without a panel there is nothing to write, and both writers must say so in the returned
    // text.
    EXPECT_EQ (TreskPanel::savePanelBin (home.getChildFile ("x.bpanel"), nullptr, false), "Invalid panel pointer");
    EXPECT_EQ (TreskPanel::savePanelXml (home.getChildFile ("x.panel"), nullptr, false), "Invalid panel pointer");
}

TEST_F (TreskPanelFilesTest, SavesIntoAFolderThatIsNotThereYet)
{
    auto& panel = makePanel ("Drums");

    for (const auto& form : forms)
    {
        SCOPED_TRACE (form.extension);
        const auto file = home.getChildFile (juce::String ("Documents-") + form.extension + "/sub/Drums." + form.extension);
        // Two folder levels are missing, "Documents-panel" and "sub" for the first form. If the
        // outer one existed already, the save would prove less than the test claims.
        ASSERT_FALSE (file.getParentDirectory().getParentDirectory().exists());

        EXPECT_EQ (save (file, panel, form), "");
        EXPECT_TRUE (file.existsAsFile());
        EXPECT_TRUE (TreskPanel::openPanel (file).isValid());
    }
}

TEST_F (TreskPanelFilesTest, SavesKeepTheModeOfTheFileTheyReplace)
{
    auto& panel = makePanel ("Drums");

    for (const auto& form : forms)
    {
        SCOPED_TRACE (form.extension);
        const auto file = write (juce::String ("Drums.") + form.extension, "old");
        // With the common umask of 022 a new file would get 0640's neighbour 0644, so a save that
        // did not carry the mode over would be noticed.
        ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0640), 0);

        EXPECT_EQ (save (file, panel, form), "");
        EXPECT_TRUE (TreskPanel::openPanel (file).isValid());

        struct stat info {};
        ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0);
        // The mask drops the bits for the file type and keeps the permission bits, including
        // setuid, setgid and sticky.
        EXPECT_EQ (info.st_mode & 07777, 0640u);
        EXPECT_FALSE (TreskFiles::temporaryFileFor (file).exists());

        // A temporary file left by an interrupted save, or a link put in its
        // place, is replaced: what the link points to is not written.
        const auto bystander = write (juce::String ("bystander-") + form.extension, "untouched");
        // Creating a link fails if something is already at that path, so this also relies on the
        // first save having cleared its temporary file.
        ASSERT_EQ (::symlink (bystander.getFullPathName().toRawUTF8(),
                              TreskFiles::temporaryFileFor (file).getFullPathName().toRawUTF8()), 0);
        EXPECT_EQ (save (file, panel, form), "");
        EXPECT_EQ (bystander.loadFileAsString(), "untouched");
        EXPECT_TRUE (TreskPanel::openPanel (file).isValid());
        EXPECT_FALSE (TreskFiles::temporaryFileFor (file).existsAsFile());
    }
}

TEST_F (TreskPanelFilesTest, SaveDialogProposesANameAndAddsTheExtension)
{
    // Needs the recording panel, because the failed dialog further down is checked through its
    // notification.
    auto& panel = makeRecordedPanel ("Drums");
    panel.setProperty (TreskIds::panelVersionMinor, 4);

    struct Case { bool xml, compressed; const char* title; const char* extension; };
    const Case cases[] = {
        { true,  false, "Panel file XML",               "panel" },
        { true,  true,  "Panel file XML compressed",    "panelz" },
        { false, false, "Panel file binary",            "bpanel" },
        { false, true,  "Panel file binary compressed", "bpanelz" },
    };

    const auto folder = home.getChildFile ("chosen");
    // The name holds the current date and time, so only its shape can be matched. The dots and
    // digits before it are fixed, and the one group captures the extension.
    const std::regex proposedName ("Drums_1_4_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d\\.([a-z]+)");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        dialogs().records.clear();
        // Queues the answer for the next dialog; one is added for each call of the loop.
        dialogs().files.push_back (folder.getChildFile ("name.txt"));

        const auto chosen = TreskPanel::askForPanelFile (&panel, folder.getFullPathName(), c.xml, c.compressed);
        // The extension is appended, not swapped: for the first case "name.txt" becomes
        // "name.txt.panel".
        EXPECT_EQ (chosen, folder.getChildFile (juce::String ("name.txt.") + c.extension));

        ASSERT_EQ (dialogs().records.size(), 1u);
        const auto& record = dialogs().records[0];
        EXPECT_EQ (record.kind, "save");
        EXPECT_EQ (record.title, c.title);
        EXPECT_EQ (record.patterns, juce::String ("*.") + c.extension);
        EXPECT_EQ (record.initialFile.getParentDirectory(), folder);

        std::smatch match;
        const auto name = record.initialFile.getFileName().toStdString();
        ASSERT_TRUE (std::regex_match (name, match, proposedName)) << name;
        EXPECT_EQ (match[1].str(), c.extension);
    }

    // No absolute folder: the documents folder. Without a panel: a fixed name.
    dialogs().records.clear();
    // No answer is queued this time, so the dialog yields nothing and the result is an empty file.
    EXPECT_EQ (TreskPanel::askForPanelFile (&panel, "relative/dir", true, false), juce::File());
    EXPECT_EQ (dialogs().records[0].initialFile.getParentDirectory(), TreskHostEnvironment::get().getDocumentsFolder());
    // The list covers the whole test so far, so a single text also means that the four successful
    // choices sent none.
    EXPECT_EQ (notifications, juce::StringArray ("Save file dialog failed"));

    dialogs().records.clear();
    TreskPanel::askForPanelFile (nullptr, folder.getFullPathName(), false, true);
    EXPECT_EQ (dialogs().records[0].initialFile, folder.getChildFile ("Tresk Panel.bpanelz"));

    // Names from the panel lose what a file name cannot hold.
    dialogs().records.clear();
    // The slashes and the colon are dropped and the dots stay, so "../a/b:c" becomes "..abc"; in
    // the version name below, "x\y" becomes "xy".
    panel.setProperty (TreskIds::name, "../a/b:c");
    panel.setProperty (TreskIds::panelVersionName, "x\\y");
    TreskPanel::askForPanelFile (&panel, folder.getFullPathName(), true, false);
    const auto proposed = dialogs().records[0].initialFile;
    // Without its slashes the leading ".." is just part of the name and cannot lead out of the
    // chosen folder.
    EXPECT_EQ (proposed.getParentDirectory(), folder);
    EXPECT_TRUE (proposed.getFileName().startsWith ("..abc_1_4_xy_")) << proposed.getFileName();
}

TEST_F (TreskPanelFilesTest, BeforeWritingTheScriptHearsAndPendingValuesLand)
{
    auto& panel = makePanel ("Drums");
    auto* slider = panel.createNewModulator (TreskIds::uiSlider);

    auto& methods = panel.getLuaManager()->getMethodManager();
    methods.addMethod ({}, "onSave", {}, {}, juce::Uuid(), false);
    methods.getMethod ("onSave")->setValid (true);
    // The property holds the method's name, which is how the panel finds what to call on saving.
    panel.setProperty (TreskIds::luaPanelSaved, "onSave");

    juce::Array<juce::var> heard;
    methods.callObserver = [&] (TreskLuaMethod* m, const juce::Array<juce::var>& args)
    {
        // The observer sees calls of other methods too, so they are filtered by name. Each call of
        // onSave adds two entries, and the size of 2 expected below therefore means exactly one
        // call.
        if (m->getName() == "onSave")
            heard.add (args[0], args[1]);
        return juce::var();
    };

    // A value whose update is still pending when the save begins.
    slider->getProcessor().setValueGeneric ({ 55.0, changedByGUI });

    const auto file = home.getChildFile ("Drums.bpanelz");
    ASSERT_EQ (TreskPanel::savePanelBin (file, &panel, true), "");

    ASSERT_EQ (heard.size(), 2);
    EXPECT_EQ ((int) heard[0], (int) PanelFileBinaryCompressed);
    EXPECT_EQ (heard[1].toString(), file.getFullPathName());

    // Read from the file and not from the panel, so a value that arrived only after writing would
    // be missed here and fail the test.
    const auto saved = TreskPanel::openPanel (file).getChildWithProperty (TreskIds::name, slider->getName());
    EXPECT_EQ ((int) saved[TreskIds::modulatorValue], 55);
}

TEST_F (TreskPanelFilesTest, PanelFolderIsTheSiblingNamedLikeTheFile)
{
    auto& panel = makePanel ("Drums");

    struct Case { const char* path; const char* folder; };
    // Only the last extension is cut: "Drums.v2.bpanelz" gives "Drums.v2", and the dot in the
    // folder "My.Synth" is left alone. An empty or relative path gives no folder at all.
    const Case cases[] = {
        { "/p/My.Synth/Drums.panel",  "/p/My.Synth/Drums" },
        { "/p/Drums.v2.bpanelz",      "/p/Drums.v2" },
        { "/p/NoExtension",           "/p/NoExtension" },
        { "",                         "" },
        { "relative/Drums.panel",     "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        // Set as a plain property; the paths need not exist, since only the names are worked out.
        panel.setProperty (TreskIds::panelFilePath, c.path);
        EXPECT_EQ (panel.getPanelDirectory().getFullPathName(), c.folder);
        // Tests the first character for an empty folder. In that case the Lua folder must be empty
        // as well, and not "/lua" at the root.
        EXPECT_EQ (panel.getLuaDirectory().getFullPathName(), *c.folder != 0 ? juce::String (c.folder) + "/lua" : juce::String());
    }
}
