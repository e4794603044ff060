// Zip archives built here and read in real Lua on a loaded panel, in the
// test's fresh temporary home (under AddressSanitizer: what a script keeps
// never outlives what it reads from).

#include "TreskScriptBindingsFixture.h"
#include "TreskScriptCases.h"

#include "panel/TreskPanelResourceManager.h"

namespace
{
    // Builds zip archives in memory, some with forged entry headers, writes them to the test's
    // home and reads them back through the ZipFile object that scripts use. SetUp leaves three Lua
    // globals, zipPath, dir and z, for the tests to start from, and the order in which it lists
    // the entries fixes the indexes 0 to 3 used below. Unpacking is checked twice: by the result
    // the script gets and by what then lies on disk.
    struct Stored { const char* name; juce::String content; int compression; };

    juce::MemoryBlock zipOf (std::initializer_list<Stored> entries)
    {
        juce::ZipFile::Builder builder;
        // The stream keeps its own copy of the text (true) and the builder owns the stream,
        // reading it when the archive is written. Zip times have two-second steps, so the even
        // second 10 is stored exactly.
        for (auto& e : entries)
            builder.addEntry (new juce::MemoryInputStream (e.content.toRawUTF8(), e.content.getNumBytesAsUTF8(), true),
                              e.compression, e.name, juce::Time (2020, 5, 6, 7, 8, 10));

        juce::MemoryOutputStream out;
        // EXPECT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE (builder.writeToStream (out, nullptr));
        return out.getMemoryBlock();
    }

    /** Marks the named entry of the archive as a link, as a hostile archive
        might, and optionally states another uncompressed size for it. */
    void markAsLink (juce::MemoryBlock& zip, const juce::String& name, juce::uint32 statedSize = 0)
    {
        auto* bytes = static_cast<juce::uint8*> (zip.getData());

        // Headers start at no fixed offset, so each byte is tried. Adding 46 on the left, not
        // subtracting it on the right, keeps the unsigned size of a very short block from
        // wrapping.
        for (size_t i = 0; i + 46 < zip.getSize(); ++i)
        {
            if (juce::ByteOrder::littleEndianInt (bytes + i) != 0x02014b50)
                continue;

            const auto nameLength = juce::ByteOrder::littleEndianShort (bytes + i + 28);
            if (juce::String::fromUTF8 ((const char*) bytes + i + 46, nameLength) != name)
                continue;

            bytes[i + 41] = 0xa1;   // the file type of the external attributes: a link

            // Low byte first: 0xfffffff0 is written as f0 ff ff ff. A stated size of 0 leaves the
            // real one in place, and the entry's data is not changed.
            for (int b = 0; statedSize != 0 && b < 4; ++b)
                bytes[i + 24 + (size_t) b] = (juce::uint8) (statedSize >> (8 * b));
        }
    }
}

class TreskZipBindingsTest : public TreskScriptBindingsTest
{
protected:
    void SetUp() override
    {
        TreskScriptBindingsTest::SetUp();
        // Two levels deep, so that ../evil.txt, or a name that climbs twice, would still land
        // inside home, where the tests can look for it.
        target = home.getChildFile ("out/inside");
        ASSERT_TRUE (target.createDirectory().wasOk());
        archive = home.getChildFile ("test.zip");

        // The link's text is 6,000 characters of repeated /x, and ../evil.txt names a place
        // outside the folder; both are stored uncompressed.
        auto zip = zipOf ({ { "a.txt", "first", 9 },
                            { "Sub/B.txt", juce::String::repeatedString ("b", 100000), 9 },
                            { "../evil.txt", "escaped", 0 },
                            { "link", juce::String::repeatedString ("/x", 3000), 0 } });
        markAsLink (zip, "link");
        ASSERT_TRUE (archive.replaceWithData (zip.getData(), zip.getSize()));

        ASSERT_TRUE (run ("zipPath = '" + archive.getFullPathName().toStdString() + "' "
                          "dir = File('" + target.getFullPathName().toStdString() + "') "
                          "z = ZipFile(File(zipPath))"));
    }

    void collect() { ASSERT_TRUE (run ("collectgarbage() collectgarbage()")); }

    void expectAll (const std::vector<TreskScriptCase>& cases)
    {
        expectScriptCases ([this] (const std::string& e) { return eval (e); }, cases);
    }

    juce::File target, archive;
};

TEST_F (TreskZipBindingsTest, EntriesAreFoundByExactNameAndIndex)
{
    // Names match in full and by case unless ignoring case is asked for. The row that sorts
    // reorders z itself, so the rows using an index must come before it. A missing file or nil
    // gives an archive with no entries, not an error.
    expectAll ({
        { "z:getNumEntries()",                                        "4" },
        { "z:getEntry('a.txt').filename",                            "a.txt" },
        { "z:getEntry('A.txt')",                                      "nil" },
        { "z:getEntry('Sub/B.txt').uncompressedSize",                "100000" },
        { "z:getEntry('B.txt')",                                      "nil" },
        { "z:getEntry(0).filename",                                   "a.txt" },
        { "z:getEntry(4)",                                            "nil" },
        { "z:getEntry(-1)",                                           "nil" },
        { "class_info(z:getEntry(0).fileTime).name",                  "Time" },
        { "z:getEntry(0).fileTime:getYear()",                         "2020" },
        { "z:getIndexOfFileName('SUB/b.txt', true)",                  "1" },
        { "z:getIndexOfFileName('SUB/b.txt', false)",                 "-1" },
        { "(function() z:sortEntriesByFilename() return z:getEntry(0).filename end)()", "../evil.txt" },
        { "ZipFile(File(zipPath .. '.missing')):getNumEntries()",     "0" },
        { "ZipFile(nil):getNumEntries()",                             "0" },
    });

    // An entry keeps its archive.
    ASSERT_TRUE (run ("kept = ZipFile(File(zipPath)):getEntry('a.txt')"));
    // Nothing in Lua but the entry still refers to the archive.
    collect();
    EXPECT_EQ (eval ("kept.filename"), "a.txt");
}

TEST_F (TreskZipBindingsTest, StreamsReadTheirEntryAfterTheArchiveIsDropped)
{
    // s opens its entry by index, t by an entry object; neither archive has a handle left when the
    // streams are first read.
    ASSERT_TRUE (run ("s = ZipFile(File(zipPath)):createStreamForEntry(1) "
                      "e = ZipFile(File(zipPath)) t = e:createStreamForEntry(e:getEntry('a.txt')) e = nil"));
    collect();

    expectAll ({
        { "#s:readEntireStreamAsString()",                            "100000" },
        { "t:readEntireStreamAsString()",                             "first" },
        { "z:createStreamForEntry(99)",                               "nil" },
    });

    // An archive read from a stream keeps the stream, whichever flag it got.
    const auto copy = home.getChildFile ("copy.zip");
    ASSERT_TRUE (archive.copyFileTo (copy));
    ASSERT_TRUE (panel->getResourceManager().addResource (copy, "zip").wasOk());
    // The second argument differs, but in both cases the stream has no other Lua reference and
    // must survive the collection below.
    ASSERT_TRUE (run ("held = ZipFile(resources:getResource('zip'):createInputStream()) "
                      "taken = ZipFile(resources:getResource('zip'):createInputStream(), true)"));
    collect();
    expectAll ({
        { "held:getNumEntries()",                                    "4" },
        { "held:createStreamForEntry(0):readEntireStreamAsString()", "first" },
        { "taken:createStreamForEntry(0):readEntireStreamAsString()", "first" },
    });
}

TEST_F (TreskZipBindingsTest, UnpackingStaysInsideTheFolder)
{
    // Entries 0 and 1 unpack, entry 2 would leave the folder and entry 3 is the overlong link.
    // Failures come back as a result object, not a script error, and unpacking the whole archive
    // fails because it includes the refused entries.
    expectAll ({
        { "z:uncompressEntry(99, dir, true):failed()",                "true" },
        { "z:uncompressEntry(99, dir, true):getErrorMessage()",       "Entry index out of range: 99" },
        { "z:uncompressEntry(-1, dir, true):getErrorMessage()",       "Entry index out of range: -1" },
        { "z:uncompressEntry(0, dir, true):wasOk()",                  "true" },
        { "z:uncompressEntry(1, dir, true):wasOk()",                  "true" },
        { "z:uncompressEntry(2, dir, true):failed()",                 "true" },
        { "z:uncompressEntry(3, dir, true):getErrorMessage()",        "Entry link is a link to no path" },
        { "z:uncompressTo(dir, true):failed()",                       "true" },
    });

    EXPECT_EQ (target.getChildFile ("a.txt").loadFileAsString(), "first");
    EXPECT_EQ (target.getChildFile ("Sub/B.txt").getSize(), 100000);
    EXPECT_FALSE (target.getParentDirectory().getChildFile ("evil.txt").exists());
    EXPECT_FALSE (target.getChildFile ("link").exists());

    // The check above covers where ../evil.txt leads from out/inside; this one searches the whole
    // home in case it landed elsewhere.
    juce::Array<juce::File> outside;
    home.findChildFiles (outside, juce::File::findFiles, true, "evil.txt");
    EXPECT_TRUE (outside.isEmpty());
}

TEST_F (TreskZipBindingsTest, AScriptChangesTheArchivesOwnEntries)
{
    // e stands for the archive's entry, not a copy, so these writes must show through z. The size
    // stays 5, the true length of "first", so reading and unpacking still fit.
    ASSERT_TRUE (run ("e = z:getEntry('a.txt') e.filename = 'renamed.txt' "
                      "e.fileTime = Time(2001, 2, 3, 4, 5, 6, 0, true) e.uncompressedSize = 5"))
        << lua->getLastError();

    // rawequal holds for a plain Lua string but would not for a wrapped string object. Renaming
    // changes only the name: the stream still finds the data stored as a.txt.
    expectAll ({
        { "z:getEntry(0).filename",                                   "renamed.txt" },
        { "rawequal(z:getEntry('renamed.txt').filename, 'renamed.txt')", "true" },
        { "z:getEntry('a.txt')",                                      "nil" },
        { "z:getIndexOfFileName('renamed.txt', false)",               "0" },
        { "z:getEntry(0).fileTime:getYear()",                         "2001" },
        { "z:getEntry(0).uncompressedSize",                           "5" },
        { "z:createStreamForEntry(z:getEntry('renamed.txt')):readEntireStreamAsString()", "first" },
        { "z:uncompressEntry(0, dir, true):wasOk()",                  "true" },
    });

    const auto unpacked = target.getChildFile ("renamed.txt");
    EXPECT_EQ (unpacked.loadFileAsString(), "first");
    EXPECT_EQ (unpacked.getLastModificationTime().getYear(), 2001);
    EXPECT_FALSE (target.getChildFile ("a.txt").exists());

    // A new name still lands inside the folder, and a size is what an
    // archive can state.
    expectAll ({
        { "(function() e.filename = '../../escaped.txt' return z:uncompressEntry(0, dir, true):failed() end)()", "true" },
        { "(function() e.uncompressedSize = 2^32 - 1 return e.uncompressedSize end)()", "4294967295" },
    });
    // From out/inside, climbing twice leads to home.
    EXPECT_FALSE (home.getChildFile ("escaped.txt").exists());

    // The largest size is 2^32 - 1, what 32 bits can hold; the values tried are one above it, one
    // below zero and not a number.
    expectScriptErrors ([this] (const std::string& code) { return eval (code); }, {
        { "(function() e.uncompressedSize = 2^32 end)()",  "ZipEntry:uncompressedSize: size out of range (4294967296)" },
        { "(function() e.uncompressedSize = -1 end)()",    "ZipEntry:uncompressedSize: size out of range (-1)" },
        { "(function() e.uncompressedSize = 0/0 end)()",   "ZipEntry:uncompressedSize: size out of range (nan)" },
    });
    EXPECT_EQ (eval ("e.uncompressedSize"), "4294967295");
}

TEST_F (TreskZipBindingsTest, ALinkSaidToBeLongerThanAPathIsNotUnpacked)
{
    // A short target whose compressed entry states 4 GB: the framework would
    // make room for all of it before reading.
    auto zip = zipOf ({ { "short", "/tmp", 9 } });
    markAsLink (zip, "short", 0xfffffff0u);
    const auto forged = home.getChildFile ("forged.zip");
    ASSERT_TRUE (forged.replaceWithData (zip.getData(), zip.getSize()));

    ASSERT_TRUE (run ("f = ZipFile(File('" + forged.getFullPathName().toStdString() + "'))"));
    expectAll ({
        { "f:getEntry(0).uncompressedSize",                           "4294967280" },
        { "f:uncompressEntry(0, dir, true):getErrorMessage()",        "Entry short is a link to no path" },
        { "f:uncompressTo(dir, true):getErrorMessage()",              "Entry short is a link to no path" },
    });
    EXPECT_FALSE (target.getChildFile ("short").existsAsFile());
    // A link to a missing path does not exist as a file, hence the second check that no link was
    // made either.
    EXPECT_FALSE (target.getChildFile ("short").isSymbolicLink());
}
