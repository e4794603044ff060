/*
 * Tests how a panel travels inside a copy of the Linux program: blocks are placed behind the ELF
 * image, read back, damaged on purpose, written by the instance export and picked up again at
 * start-up. The later tests turn to the desktop, where file types are registered through XDG files
 * and helper tools. Dialog answers, launched processes, notifications and the module file are
 * state shared with the fixture, so a test scripts them before the call it checks and clears old
 * records first. Payload checks go through TreskLinux::readBlock, which reports damage as an error
 * text.
 */
#include "TreskExportFixture.h"

#include "TreskScriptedLauncher.h"
#include "app/TreskProgramShell.h"

#include <regex>
#include <sys/stat.h>

// Adds byte-level access to the payload and a reader for the export log to the export fixture. The
// byte helpers are static and check no bounds, so callers must pass offsets that lie inside the
// block.
class TreskLinuxNativeTest : public TreskExportTest
{
protected:
    using Block = TreskExecutablePayload::Block;

    // Reads a little-endian number by walking from the highest byte down, shifting what it has by
    // eight bits each time. With size 2 the bytes 10 04 (hex) give 0x04 first, then 0x0410, which
    // is 1040. Sizes above 8 would push the high bytes out of the result.
    static juce::uint64 get (const juce::MemoryBlock& b, size_t at, int size)
    {
        juce::uint64 v = 0;
        // The cast to an unsigned byte matters: a plain char of 0x80 or more can be negative, and
        // its sign bits would then overwrite the higher bytes already collected.
        for (int i = size - 1; i >= 0; --i)
            v = (v << 8) | (juce::uint8) b[at + (size_t) i];
        return v;
    }

    // Counterpart of get(): writes the lowest byte first and drops bits that don't fit into size
    // bytes. It overwrites in place and doesn't grow the block. For example 1000000000 is
    // 0x3B9ACA00 and is stored in four bytes as 00 CA 9A 3B.
    static void put (juce::MemoryBlock& b, size_t at, int size, juce::uint64 v)
    {
        for (int i = 0; i < size; ++i, v >>= 8)
            b[at + (size_t) i] = (char) (v & 0xff);
    }

    /** Where index entry i of the copy lies. */
    static size_t entryAt (const juce::MemoryBlock& b, int i)
    {
        // The trailer sits at the very end of the file, and its first eight bytes give the index
        // position counted from the start of the file. This needs an undamaged copy; a block
        // shorter than the trailer would wrap the subtraction.
        const auto trailer = b.getSize() - TreskExecutablePayload::trailerSize;
        // Entries have a fixed size, so entry i is found by multiplication. Inside an entry the
        // tests use the block's offset at +4 and its size at +12, eight bytes each.
        return (size_t) get (b, trailer, 8) + (size_t) i * TreskExecutablePayload::indexEntrySize;
    }

    // Gives just the error text of a read and drops the data. An empty string therefore means that
    // the block was read successfully.
    static juce::String readText (const juce::File& file, int id)
    {
        juce::MemoryBlock data;
        return TreskLinux::readBlock (file, id, data).getErrorMessage();
    }

    juce::File log() const
    {
        return TreskHostEnvironment::get().getDesktopFolder().getChildFile ("TreskX_export_log.txt");
    }

    /** The log's messages without their time stamps; every line must carry one. */
    juce::StringArray logLines() const
    {
        // A missing log loads as an empty text and gives an empty list, so a test can tell
        // "nothing logged" from a wrong line.
        juce::StringArray lines;
        const auto text = log().loadFileAsString();
        EXPECT_TRUE (text.isEmpty() || text.endsWith ("\r\n"));
        const std::regex stamped (R"(^\d{1,2} [A-Z][a-z]{2} \d{4} \d{1,2}:\d{2}:\d{2}: (.*)$)");

        // Both characters of "\r\n" act as separators on their own, so "a\r\nb" splits into "a",
        // an empty token and "b". The empty token is skipped in the loop.
        for (const auto& line : juce::StringArray::fromTokens (text.trimCharactersAtEnd ("\r\n"), "\r\n", ""))
        {
            if (line.isEmpty())
                continue;
            std::smatch match;
            // Needs to be a named string: the match keeps iterators into it, and they are still
            // used when the captured message is taken out.
            const std::string s = line.toStdString();
            // A line without a valid stamp is kept under a prefix and not dropped, so the
            // comparison in the calling test fails and shows the offending text.
            if (std::regex_match (s, match, stamped))
                lines.add (match[1].str());
            else
                lines.add ("UNSTAMPED " + line);
        }
        return lines;
    }

    // The cast to a reference throws std::bad_cast if the current launcher isn't a scripted one.
    // An override that should work with this helper has to derive from TreskScriptedLauncher.
    static TreskScriptedLauncher& launcher() { return dynamic_cast<TreskScriptedLauncher&> (TreskLauncher::get()); }
};

//==============================================================================
TEST_F (TreskLinuxNativeTest, BlocksComeBackByteForByteAndARewriteReplacesThem)
{
    const auto first = carrying (home.getChildFile ("a/First"), { { 1040, bytes ("panel one") }, { 1041, bytes ("res one") },
                                                                  { 1042, bytes ("data") } });

    // Pairs a block id with the text expected under it; the same type serves the checks on both
    // copies.
    struct Read { int id; const char* bytes; };
    for (const auto& r : { Read { 1040, "panel one" }, Read { 1041, "res one" }, Read { 1042, "data" } })
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (TreskLinux::readBlock (first, r.id, data).wasOk()) << r.id;
        EXPECT_EQ (data.toString(), r.bytes);
    }

    // A copy made from a copy keeps only the image, takes the new blocks and
    // carries 1042 over.
    juce::MemoryBlock again;
    juce::String reason;
    // The new texts differ in length from the old ones, 10 bytes for 9 and 2 for 7, so sizes left
    // over from the first payload would show in the reads below. The last argument lists the ids
    // to take over from the source file.
    ASSERT_TRUE (TreskExecutablePayload::build (first, { { 1040, bytes ("panel two!") }, { 1041, bytes ("r2") } }, again,
                                                reason, { 1042 }));
    const auto second = home.getChildFile ("a/Second");
    ASSERT_TRUE (second.replaceWithData (again.getData(), again.getSize()));

    // Encodes the three expected blocks from scratch, placed right behind the image, to get the
    // size of a single payload. If the rewrite had been stacked on top of the first payload, the
    // file would be longer than image plus this.
    const auto payload = TreskExecutablePayload::encode (
        (juce::uint64) tinyProgram().getSize(), { { 1040, bytes ("panel two!") }, { 1041, bytes ("r2") }, { 1042, bytes ("data") } });
    EXPECT_EQ (second.getSize(), tinyProgram().getSize() + (juce::int64) payload.getSize());

    for (const auto& r : { Read { 1040, "panel two!" }, Read { 1041, "r2" }, Read { 1042, "data" } })
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (TreskLinux::readBlock (second, r.id, data).wasOk()) << r.id;
        EXPECT_EQ (data.toString(), r.bytes);
    }

    // The image itself is the program's, byte for byte.
    auto image = bytesOf (second);
    // Cuts off the payload so that the remaining bytes can be compared with the plain program as a
    // whole.
    image.setSize ((size_t) tinyProgram().getSize());
    EXPECT_EQ (image, bytesOf (tinyProgram()));
}

// Changes one thing at a time in a good copy and expects an exact message for it, then checks that
// a program without a payload gets a different answer from a damaged one.
TEST_F (TreskLinuxNativeTest, DamagedCopiesSaySoAndPlainProgramsCarryNothing)
{
    // 19 characters repeated 10 times make 190 bytes, long enough for a cut 100 bytes into the
    // block to land inside it.
    const auto resourceBlock = juce::String::repeatedString ("the resource block ", 10);
    const auto good = bytesOf (carrying (home.getChildFile ("good"), { { 1040, bytes ("the panel block") },
                                                                       { 1041, bytes (resourceBlock.toRawUTF8()) } }));
    const auto image = (size_t) tinyProgram().getSize();
    // These positions are read from the good copy and captured by the rows below. They stay right
    // for each row because each one damages a fresh duplicate of that same copy.
    const auto entry0 = entryAt (good, 0), entry1 = entryAt (good, 1);
    const auto offset1041 = (size_t) get (good, entry1 + 4, 8);
    const auto trailer = good.getSize() - TreskExecutablePayload::trailerSize;

    // One kind of damage: the change to make, the block to ask for afterwards and the end of the
    // message that must come back.
    struct Row
    {
        const char* what;
        std::function<void (juce::MemoryBlock&)> damage;
        int id;
        const char* text;
    };

    // Common start of the messages. It ends with the open parenthesis that the text of each row
    // closes.
    const juce::String damaged = "Linux Native: the embedded data is damaged (";
    // Some rows ask for one block while the other one is broken: a bad offset for 1040 is reported
    // when 1041 is read, so the whole index is checked, not just the wanted entry. In the trailer
    // the index position is at +0, the count at +8 and the version at +12. Block 1040 starts
    // directly at the end of the image and is 15 bytes long, so moving 1041 to image + 2 makes
    // them overlap. The "missing block" row changes nothing and asks for an id that wasn't stored.
    const Row rows[] = {
        { "cut inside 1041", [&] (auto& b) { b.setSize (offset1041 + 100); }, 1040, "no valid trailer)" },
        { "cut inside the trailer", [&] (auto& b) { b.setSize (b.getSize() - 7); }, 1040, "no valid trailer)" },
        { "flipped byte in 1040", [&] (auto& b) { b[image + 3] ^= 0x20; }, 1040, "CRC mismatch in block 1040)" },
        { "offset past the end", [&] (auto& b) { put (b, entry0 + 4, 8, b.getSize() + 100); }, 1041, "block 1040 out of bounds)" },
        { "count of 10^9", [&] (auto& b) { put (b, trailer + 8, 4, 1000000000); }, 1040, "block count 1000000000 out of bounds)" },
        { "size of 2^63", [&] (auto& b) { put (b, entry1 + 12, 8, 1ull << 63); }, 1040, "block 1041 size out of bounds)" },
        { "overlapping blocks", [&] (auto& b) { put (b, entry1 + 4, 8, image + 2); }, 1040, "blocks 1040 and 1041 overlap)" },
        { "index before the payload", [&] (auto& b) { put (b, trailer, 8, 16); }, 1040, "index out of bounds)" },
        { "junk without a trailer", [&] (auto& b) { b.setSize (image); b.append ("junk junk junk junk junk junk junk junk junk", 44); },
          1040, "no valid trailer)" },
        { "a missing block", [&] (auto&) {}, 1042, "block 1042 is missing)" },
        { "another version", [&] (auto& b) { put (b, trailer + 12, 4, 7); }, 1040, "unknown version 7)" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // Starts again from the good bytes, so that damage from one row can't carry over into the
        // next.
        auto copy = good;
        row.damage (copy);
        const auto file = home.getChildFile ("damaged");
        ASSERT_TRUE (file.replaceWithData (copy.getData(), copy.getSize()));
        EXPECT_EQ (readText (file, row.id), damaged + row.text);
    }

    // Plain builds, the running test program included, carry nothing.
    for (const auto& plain : { tinyProgram(), juce::File::getSpecialLocation (juce::File::currentExecutableFile) })
        EXPECT_EQ (readText (plain, 1040), "Linux Native: this program carries no panel") << plain.getFullPathName();

    // A file that is no ELF64 little-endian image is damaged too.
    auto elf32 = bytesOf (tinyProgram());
    // Byte 4 of an ELF header holds the class, where 1 means 32-bit and 2 means 64-bit. This file
    // has no payload either, so the message shows that the header is judged before the answer
    // "carries no panel" is given.
    elf32[4] = 1;
    const auto odd = home.getChildFile ("elf32");
    ASSERT_TRUE (odd.replaceWithData (elf32.getData(), elf32.getSize()));
    EXPECT_EQ (readText (odd, 1040), damaged + "not an ELF64 little-endian image)");
}

//==============================================================================
TEST_F (TreskLinuxNativeTest, InstanceExportWritesTheCopyAndTheLog)
{
    auto& panel = drums();
    // The dot in the name is deliberate input: the copy is expected at exactly this path, with
    // "Synth" neither cut off nor replaced as if it were an extension.
    const auto target = home.getChildFile ("apps/My.Synth");
    // The scripted chooser hands back this path. It has to be set before the export, because the
    // dialog opens during that call.
    dialogs().files = { target };
    dialogs().answers = { 0 };

    TreskLinux native (*manager);
    ASSERT_TRUE (native.exportWithDefaultPanel (&panel, false).wasOk());

    // Refers into the list of recorded dialogs, which is cleared further down, so checks that use
    // it have to stay above that point.
    const auto& chooser = dialogs().records[0];
    EXPECT_EQ (chooser.title, "Write new instance here");
    EXPECT_EQ (chooser.patterns, "*");
    EXPECT_TRUE (chooser.warnAboutOverwriting);
    // Proposed in the user's home, not next to the program.
    EXPECT_EQ (chooser.initialFile, juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Drums"));
    EXPECT_NE (chooser.initialFile.getParentDirectory(), tinyProgram().getParentDirectory());

    // The log is compared as a whole and in order, so an added, missing or moved message in the
    // export makes this test fail.
    juce::StringArray expected;
    for (const auto& line : { juce::String ("Starting exportWithDefaultPanel"), juce::String ("TreskX source fileExtension is :"),
                              "File selected: " + target.getFullPathName(), juce::String ("Executable copied successfully."),
                              juce::String ("Exported file is not vst3."),
                              juce::String ("Code signing skipped: no certificate path set."), juce::String ("Result: OK") })
        expected.add (line);
    EXPECT_EQ (logLines(), expected);

    ASSERT_TRUE (target.existsAsFile());
    struct stat info {};
    ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
    // The mask removes the file type bits: a regular file with mode 0100755 compares as 0755.
    // Without the execute bits the exported instance couldn't be started.
    EXPECT_EQ (info.st_mode & 07777, 0755u);

    juce::MemoryBlock data;
    ASSERT_TRUE (TreskLinux::readBlock (target, 1040, data).wasOk());
    EXPECT_EQ (unpack (data)[TreskIds::name].toString(), "Drums");
    ASSERT_TRUE (TreskLinux::readBlock (target, 1041, data).wasOk());
    EXPECT_TRUE (unpack (data).hasType (TreskIds::resourceExportList));

    for (const auto& file : { target, log() })
        EXPECT_FALSE (fileHolds (file, "s3cr3t")) << file.getFullPathName();

    // The next export starts where the last one went.
    dialogs().records.clear();
    // With no file scripted the chooser counts as cancelled and the export fails, but the dialog
    // has been recorded by then, and its proposed path is what the next check needs.
    dialogs().files = {};
    EXPECT_FALSE (native.exportWithDefaultPanel (&panel, false).wasOk());
    ASSERT_FALSE (dialogs().records.empty());
    EXPECT_EQ (dialogs().records[0].initialFile, target.getSiblingFile ("Drums"));
}

// Covers a cancelled dialog, a copy that can't be created and a requested signature, and then a
// write that breaks off halfway. The result fails in all of these, but the signature case still
// leaves a finished file.
TEST_F (TreskLinuxNativeTest, InstanceExportFailures)
{
    // A regular file used as a parent folder makes the path impossible for any user, whereas
    // missing write permission wouldn't stop a test run as root.
    const auto blocker = write ("blocker", "a file, not a folder");

    struct Row
    {
        const char* what;
        juce::File target;      // none: the dialog cancels
        const char* certificate;
        // Whether the file must exist afterwards. It is separate from the result because an export
        // with a certificate path writes the copy and still reports a failure.
        bool written;
        juce::String result;
        // Expected end of the log, in order; earlier lines aren't compared.
        std::vector<juce::String> lastLines;
    };

    const auto unsignedText = juce::String ("Linux Native: code signing is not available on this system, the instance was written unsigned");
    const auto inFile = blocker.getChildFile ("Drums");
    const Row rows[] = {
        { "cancelled", {}, "", false, "User cancelled the export operation.",
          { "TreskX source fileExtension is :", "Error: File selection dialog failed" } },
        { "unwritable folder", inFile, "", false,
          "Linux Native: exportMeWithNewResource can't copy \"" + tinyProgram().getFullPathName() + "\" to \""
              + inFile.getFullPathName() + "\"",
          { "File selected: " + inFile.getFullPathName(), "Error: Failed to copy executable" } },
        { "certificate path", home.getChildFile ("apps/Signed"), "/certs/me.pfx", true, unsignedText,
          { "Exported file is not vst3.", "Result: FAIL - " + unsignedText } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // Starts each row with no log, so the last lines read below come from this export and not
        // from the row before.
        log().deleteFile();
        auto& panel = drums();
        panel.setProperty (TreskIds::panelCertificateWinPath, row.certificate);
        dialogs().files.clear();
        if (row.target != juce::File())
            dialogs().files.push_back (row.target);
        dialogs().answers = { 0 };

        TreskLinux native (*manager);
        const auto result = native.exportWithDefaultPanel (&panel, false);
        EXPECT_EQ (result.getErrorMessage(), row.result);
        EXPECT_TRUE (result.failed());

        const auto lines = logLines();
        // Guards the indexing below: with fewer lines than expected, the computed position would
        // be negative.
        ASSERT_GE (lines.size(), (int) row.lastLines.size());
        // Aligns the two lists at their ends. With five lines logged and two expected, entries 3
        // and 4 of the log are compared.
        for (size_t i = 0; i < row.lastLines.size(); ++i)
            EXPECT_EQ (lines[lines.size() - (int) row.lastLines.size() + (int) i], row.lastLines[i]);

        // A cancelled export has no target to look for, so the check is that no copy under the
        // default name appeared next to the program.
        if (row.target != juce::File())
            EXPECT_EQ (row.target.existsAsFile(), row.written);
        else
            EXPECT_FALSE (tinyProgram().getSiblingFile ("Drums").exists());
        EXPECT_FALSE (fileHolds (log(), "s3cr3t"));
    }

    // A disk that fills up part-way leaves no file either.
    TreskFailingFileWriter::Scope writer;
    // Lets the write fail after 1000 bytes, when part of the copy has already gone out. The scope
    // object keeps this writer in place until the test ends.
    writer->failAfterBytes = 1000;
    const auto full = home.getChildFile ("apps/Full");
    dialogs().files = { full };
    dialogs().answers = { 0 };
    TreskLinux native (*manager);
    EXPECT_TRUE (native.exportWithDefaultPanel (&drums(), false).getErrorMessage().contains ("can't copy"));
    EXPECT_FALSE (full.exists());
    // The wildcard on both sides also finds partial or temporary files whose names merely contain
    // the target's name, which the check on the exact path would miss.
    EXPECT_EQ (home.getChildFile ("apps").findChildFiles (juce::File::findFilesAndDirectories, false, "*Full*").size(), 0);
}

// Goes through savePanelAs instead of calling the export directly, so what is tested is the
// reporting to the user: one final notification, and an alert unless the user cancelled.
TEST_F (TreskLinuxNativeTest, InstanceExportCommandsReportEachOutcome)
{
    // The note and the alert text are compared as beginnings only, because the failure texts go on
    // with paths. Both alert fields are null together, since the start is read only when a title
    // is given.
    struct Row
    {
        const char* what;
        int command;
        juce::File target;
        const char* note;
        const char* alertTitle;     // nullptr: no alert
        const char* alertStart;
    };

    const auto blocker = write ("blocker", "a file");
    const Row rows[] = {
        { "written", 0x4006, home.getChildFile ("apps/Plain"), "Panel instance export: Wrote new panel instance.",
          "Panel export", "Wrote new panel instance" },
        { "cancelled", 0x4006, {}, "Panel instance export: Cancelled by user.", nullptr, nullptr },
        { "failed", 0x4008, blocker.getChildFile ("x"), "Panel instance export: [Linux Native: exportMeWithNewResource can't copy",
          "Panel export", "Failed to export panel as standalone instance.\nLinux Native: exportMeWithNewResource can't copy" },
        { "restricted", 0x4008, home.getChildFile ("apps/Locked"), "Panel instance export: Wrote new panel instance.",
          "Panel export", "Wrote new panel instance" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        auto& panel = drums();
        // Notifications and dialog records are emptied per row, so the last notification and the
        // alert count belong to this command alone.
        notifications.clear();
        dialogs().records.clear();
        dialogs().files.clear();
        if (row.target != juce::File())
            dialogs().files.push_back (row.target);
        dialogs().answers = { 0 };

        panel.savePanelAs (row.command);

        ASSERT_FALSE (notifications.isEmpty());
        EXPECT_TRUE (notifications[notifications.size() - 1].startsWith (row.note)) << notifications[notifications.size() - 1];

        const auto alerts = dialogs().count ("async");
        EXPECT_EQ (alerts, row.alertTitle != nullptr ? 1 : 0);
        // The count is tested again because the expectation above doesn't stop the test. Only with
        // one alert present may the last record be taken for it; the file chooser is recorded in
        // the same list.
        if (row.alertTitle != nullptr && alerts == 1)
        {
            EXPECT_EQ (dialogs().records.back().title, row.alertTitle);
            EXPECT_TRUE (dialogs().records.back().message.startsWith (row.alertStart)) << dialogs().records.back().message;
        }
    }

    // Only the restricted command locks the copy.
    juce::MemoryBlock data;
    ASSERT_TRUE (TreskLinux::readBlock (home.getChildFile ("apps/Plain"), 1040, data).wasOk());
    // Tests for absence, not for a zero value: a plain copy must not carry the property at all.
    EXPECT_FALSE (unpack (data).hasProperty (TreskIds::restricted));
    ASSERT_TRUE (TreskLinux::readBlock (home.getChildFile ("apps/Locked"), 1040, data).wasOk());
    EXPECT_EQ ((int) unpack (data)[TreskIds::restricted], 2);
}

//==============================================================================
TEST_F (TreskLinuxNativeTest, StartUpFromACarriedPanel)
{
    // The capture is attached to the log and is declared after it, so it is destroyed first.
    TreskLog log (false);
    TreskLogCapture capture (log);

    auto& source = drums (false);
    juce::MemoryBlock panelBlock, resourceBlock;
    dialogs().answers = { 0 };
    // An empty string means success here. The call fills the two blocks, which are then embedded
    // under 1040 and 1041 as a real export would do.
    ASSERT_EQ (TreskPanel::exportPanel (&source, {}, home.getChildFile ("x").getFullPathName(), &panelBlock, &resourceBlock, true), "");

    const auto locked = carrying (home.getChildFile ("bin/Locked"), { { 1040, panelBlock }, { 1041, resourceBlock } });
    auto cut = bytesOf (locked);
    // Taking 60 bytes off the end ruins the trailer but leaves the ELF image whole, so start-up
    // meets a valid program with a broken payload.
    cut.setSize (cut.getSize() - 60);
    const auto broken = home.getChildFile ("bin/Broken");
    ASSERT_TRUE (broken.replaceWithData (cut.getData(), cut.getSize()));

    // The damaged and the plain program end in the same state, mode 1 with the name "TreskX" and
    // no panel. What tells them apart is errorLogged: damage must be reported, a plain program
    // must stay quiet.
    struct Row { const char* what; juce::File module; int mode; const char* name; bool errorLogged; };
    const Row rows[] = {
        { "restricted payload", locked, 2, "Drums", false },
        { "damaged", broken, 1, "TreskX", true },
        { "plain", tinyProgram(), 1, "TreskX", false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        capture.messages.clear();
        // Has to be set before the manager is created and initialised, since this is the file in
        // which the embedded panel is looked for.
        host().moduleFile = row.module;

        auto m = std::make_unique<TreskManager> (TreskProgramShell::create());
        // InitEmbeddedInstance leaves the fallback to its caller: when it returns an error text,
        // setDefaults() has to follow to give the manager a usable state.
        const auto error = m->InitEmbeddedInstance();
        if (error.isNotEmpty())
            m->setDefaults();

        EXPECT_EQ (m->getInstanceMode(), row.mode);
        EXPECT_EQ (m->getInstanceName(), row.name);
        EXPECT_EQ (m->getNumPanels(), row.mode == 2 ? 1 : 0);

        // Log messages arrive with a delay, so a marker is logged last and the message loop runs
        // until it shows up. The row's name is part of it, which keeps markers of different rows
        // apart.
        const auto marker = "-- end of " + juce::String (row.what);
        TreskLog::log (marker);
        ASSERT_TRUE (pumpUntil ([&] { return ! capture.messages.empty() && capture.messages.back().message == marker; }));

        juce::StringArray errors;
        for (const auto& message : capture.messages)
            if (message.level == TreskLog::Error)
                errors.add (message.message);

        if (row.errorLogged)
            EXPECT_EQ (errors, juce::StringArray ("Linux Native: the embedded data is damaged (no valid trailer)"));
        else
            EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("|");

        m.reset();
    }
}

//==============================================================================
TEST_F (TreskLinuxNativeTest, FileTypesRegisterThroughXdgFiles)
{
    const auto dataHome = home.getChildFile ("data");
    // The space and the dollar sign are there to test the quoting of the Exec line; "$HOME" must
    // come through as literal text and not be expanded.
    host().moduleFile = juce::File ("/opt/my apps/$HOME/TreskX");
    launcher().processes.clear();

    TreskLinux native (*manager);
    ASSERT_TRUE (native.registerFileHandler().wasOk());

    for (const auto& ext : { "panel", "panelz", "bpanel", "bpanelz" })
    {
        SCOPED_TRACE (ext);
        const auto package = dataHome.getChildFile ("mime/packages/treskx-" + juce::String (ext) + ".xml");
        // The XML is parsed rather than compared as text, so layout may change freely as long as
        // the type, the comment and the pattern stay right.
        auto xml = TreskXmlLimits::parse (package.loadFileAsString());
        ASSERT_NE (xml, nullptr);
        auto* type = xml->getChildByName ("mime-type");
        ASSERT_NE (type, nullptr);
        EXPECT_EQ (type->getStringAttribute ("type"), "application/x-tresk-" + juce::String (ext));
        EXPECT_EQ (type->getChildElementAllSubText ("comment", {}), "Tresk panel file (." + juce::String (ext) + ")");
        EXPECT_EQ (type->getChildByName ("glob")->getStringAttribute ("pattern"), "*." + juce::String (ext));
    }

    const auto entry = juce::StringArray::fromLines (dataHome.getChildFile ("applications/treskx.desktop").loadFileAsString());
    EXPECT_TRUE (entry.contains ("[Desktop Entry]"));
    // Unescaped, the line reads "/opt/my apps/\\$HOME/TreskX" %f. Quoting puts one backslash
    // before the dollar sign, and the escaping of string values in desktop files doubles it. The
    // %f stands outside the quotes because it is a placeholder for the opened file.
    EXPECT_TRUE (entry.contains ("Exec=\"/opt/my apps/\\\\$HOME/TreskX\" %f")) << entry.joinIntoString ("\n");
    EXPECT_TRUE (entry.contains ("MimeType=application/x-tresk-panel;application/x-tresk-panelz;"
                                 "application/x-tresk-bpanel;application/x-tresk-bpanelz;"));

    juce::StringArray tools;
    tools.add ("update-mime-database\x1f" + dataHome.getChildFile ("mime").getFullPathName());
    tools.add ("update-desktop-database\x1f" + dataHome.getChildFile ("applications").getFullPathName());
    // Arguments are recorded joined by the character 0x1f. The literals are split after it because
    // a hex escape takes in all hex digits that follow: "\x1fdefault" would be read as \x1fdef and
    // "ault". The order of the three tools is checked too.
    tools.add ("xdg-mime\x1f" "default\x1f" "treskx.desktop\x1f" "application/x-tresk-panel\x1f"
               "application/x-tresk-panelz\x1f" "application/x-tresk-bpanel\x1f" "application/x-tresk-bpanelz");
    EXPECT_EQ (launcher().processes, tools);
}

TEST_F (TreskLinuxNativeTest, DesktopEntryQuotingTable)
{
    struct Row { const char* path; const char* exec; };
    // Spaces need nothing beyond the surrounding quotes. Dollar sign, quote and backtick get two
    // backslashes, one from quoting and its double from string escaping. A backslash in the path
    // becomes two and then four. A percent sign is doubled, as a single one would start a field
    // code.
    const Row rows[] = {
        { "/usr/bin/TreskX",       "\"/usr/bin/TreskX\"" },
        { "/a b/T",                "\"/a b/T\"" },
        { "/a$b/T",                "\"/a\\\\$b/T\"" },
        { "/a\"b/T",               "\"/a\\\\\"b/T\"" },
        { "/a`b/T",                "\"/a\\\\`b/T\"" },
        { "/a\\b/T",               "\"/a\\\\\\\\b/T\"" },
        { "/50%/T",                "\"/50%%/T\"" },
    };

    for (const auto& row : rows)
        EXPECT_EQ (TreskLinux::quoteForDesktopEntry (row.path), row.exec) << row.path;
}

TEST_F (TreskLinuxNativeTest, FileTypeFailuresAndHosts)
{
    const auto dataHome = home.getChildFile ("data");

    // A launcher that refuses every tool: a warning each, still success.
    {
        // Derives from the scripted launcher so that launcher() can still cast it while it is
        // installed. The override ends with this block, and the steps below use the fixture's
        // launcher again.
        struct Refusing : TreskScriptedLauncher
        {
            bool startProcess (const juce::StringArray&) override { return false; }
        };
        TreskLauncher::ScopedOverride refusing (std::make_unique<Refusing>());
        TreskLog log (false);
        TreskLogCapture capture (log);

        TreskLinux native (*manager);
        EXPECT_TRUE (native.registerFileHandler().wasOk());
        TreskLog::log ("-- end");
        ASSERT_TRUE (pumpUntil ([&] { return ! capture.messages.empty() && capture.messages.back().message == "-- end"; }));

        // Counts only warnings about tools that couldn't be started. Three are expected, one for
        // each tool in the successful registration above, so a refused tool must not keep the next
        // one from being tried.
        int warnings = 0;
        for (const auto& m : capture.messages)
            warnings += m.level == TreskLog::Warn && m.message.contains ("can't start") ? 1 : 0;
        EXPECT_EQ (warnings, 3);
        EXPECT_TRUE (dataHome.getChildFile ("applications/treskx.desktop").existsAsFile());
    }

    // A packages folder that cannot be made: its parent is a file.
    dataHome.deleteRecursively();
    write ("data/mime", "not a folder");
    {
        TreskLinux native (*manager);
        // The message names the first extension, so registration stops there. The missing
        // applications folder shows that the desktop entry is written after the MIME packages and
        // not at all once these fail.
        EXPECT_EQ (native.registerFileHandler().getErrorMessage(), "Can't register [.panel] file extension");
        EXPECT_FALSE (dataHome.getChildFile ("applications").exists());
    }

    // Inside a host nothing is written and nothing fails.
    dataHome.deleteRecursively();
    host().standalone = false;
    launcher().processes.clear();
    TreskLinux native (*manager);
    EXPECT_TRUE (native.registerFileHandler().wasOk());
    // The folder was deleted just before, so its absence proves that the call created nothing.
    EXPECT_FALSE (dataHome.exists());
    EXPECT_TRUE (launcher().processes.isEmpty());

    // Key presses to other windows do not exist here.
    const juce::String keys = "Linux Native: sending key presses to other windows is not supported on this system";
    EXPECT_EQ (native.sendKeyPressEvent (juce::KeyPress ('a')).getErrorMessage(), keys);
    EXPECT_EQ (native.sendKeyPressEvent (juce::KeyPress ('a'), "Editor").getErrorMessage(), keys);
}
