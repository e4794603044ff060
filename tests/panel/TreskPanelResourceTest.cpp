/*
 * Checks how a panel's resources behave from the moment a source file is added until it is
 * changed, exported or removed. The tests write source files below the fixture's home folder, hand
 * them to a panel's resource manager and then inspect the resource's data file, its property tree
 * and its conversions to image, text, XML, audio reader or font. Source, data file and loaded
 * state are kept apart: load() looks at the data file again, while reloadIfSourceChanged() brings
 * over the source first. Several tests therefore change just one of them and look at which results
 * follow.
 */
#include "TreskResourceFixture.h"

#include "BuiltInResources.h"
#include "lua/TreskLuaManager.h"

namespace
{
    // Puts a byte order mark in front, then one 16-bit unit per character without a terminator.
    // The euro sign U+20AC becomes 20 AC in big-endian order and AC 20 in little-endian order.
    // Dereferencing the UTF-16 pointer gives a whole code point, which the cast cuts to 16 bits,
    // so the text must stay below U+10000.
    juce::MemoryBlock utf16 (const juce::String& text, bool bigEndian)
    {
        juce::MemoryOutputStream out;
        out.writeByte ((char) (bigEndian ? 0xfe : 0xff));
        out.writeByte ((char) (bigEndian ? 0xff : 0xfe));
        auto p = text.toUTF16();
        for (; *p != 0; ++p)
            bigEndian ? out.writeShortBigEndian ((short) *p) : out.writeShort ((short) *p);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock zlib (const juce::String& text)
    {
        juce::MemoryOutputStream out;
        {
            // The inner scope matters: the compressor writes the end of its stream when it is
            // destroyed, so the block may be taken from out only after that.
            juce::GZIPCompressorOutputStream zipper (out);
            zipper.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        }
        return out.getMemoryBlock();
    }
}

//==============================================================================
// Types, names and sources

TEST_F (TreskResourceTest, TheTypeComesFromTheSourcesContentThenItsExtension)
{
    auto& resources = makePanel().getResourceManager();
    const auto src = home.getChildFile ("src");

    struct Case { juce::File file; int type; const char* name; };
    // Pairs of files set content against extension. PNG bytes make an Image under .txt and .jpg
    // alike, and an XML declaration makes an Xml out of a .txt file, but "< is less than" stays
    // Text because a leading bracket is not enough. The same WAV content is Audio as .wav and Data
    // as .bin. The last file nests 300 balanced elements and is still Data, so being well formed
    // does not suffice for Xml either.
    const Case cases[] = {
        { write (src.getChildFile ("picture.txt"), png()), TreskPanelResource::Image, "Image" },
        { write (src.getChildFile ("picture.jpg"), png()), TreskPanelResource::Image, "Image" },
        { write (src.getChildFile ("layout.txt"), "<?xml version=\"1.0\"?>\n<layout a=\"1\"><b/></layout>"),
          TreskPanelResource::Xml, "Xml" },
        { write (src.getChildFile ("face.TTF"), "not really a font"), TreskPanelResource::Font, "Font" },
        { write (src.getChildFile ("face.otf"), "<font/>"), TreskPanelResource::Font, "Font" },
        { write (src.getChildFile ("notes.txt"), "plain words"), TreskPanelResource::Text, "Text" },
        { write (src.getChildFile ("notes.TXT"), "< is less than"), TreskPanelResource::Text, "Text" },
        { wav (src.getChildFile ("drum.wav")), TreskPanelResource::Audio, "Audio" },
        { wav (src.getChildFile ("drum.bin")), TreskPanelResource::Data, "Data" },
        { write (src.getChildFile ("blob.bin"), "\x01\x02\x03"), TreskPanelResource::Data, "Data" },
        { write (src.getChildFile ("deep.xml"), juce::String::repeatedString ("<a>", 300)
                                                    + juce::String::repeatedString ("</a>", 300)),
          TreskPanelResource::Data, "Data" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        EXPECT_EQ (resources.guessResourceType (c.file), c.type);

        // The base names picture, face, notes and drum occur twice in the table, so later rounds
        // meet a name that is already taken.
        setOverwrite (true);
        ASSERT_TRUE (resources.addResource (c.file).wasOk());
        // Looked up by position because the names repeat; a newly added resource is expected at
        // the end of the list, also when it replaces one.
        auto* added = resources.getResource (resources.getNumResources() - 1);
        EXPECT_EQ (added->getType(), c.type);
        EXPECT_EQ (added->getTypeDescription(), c.name);
        EXPECT_EQ (added->getResourceTree().getProperty (TreskIds::resourceType).toString(), c.name);
    }

    // A missing file takes its type from its extension.
    EXPECT_EQ (resources.guessResourceType (src.getChildFile ("gone.ttf")), (int) TreskPanelResource::Font);
    EXPECT_EQ (resources.guessResourceType (src.getChildFile ("gone.txt")), (int) TreskPanelResource::Text);
    // Unlike fonts and texts, an image is not recognised by extension alone, so without content to
    // look at the answer is Data.
    EXPECT_EQ (resources.guessResourceType (src.getChildFile ("gone.png")), (int) TreskPanelResource::Data);

    // The position in this list is the type number, so the test also pins the numeric order of the
    // types. Numbers 5, 6 and 7 read as Data, as does -1 below.
    const char* names[] = { "Image", "Audio", "Text", "Xml", "Font", "Data", "Data", "Data" };
    for (int type = 0; type < 8; ++type)
        EXPECT_EQ (TreskPanelResource::typeToString (type), names[type]) << type;
    EXPECT_EQ (TreskPanelResource::typeToString (-1), "Data");
}

// The position of each property is compared, not just its presence, so adding a property or
// setting one earlier during construction shows up here.
TEST_F (TreskResourceTest, TheTreeHoldsItsPropertiesInTheSavedOrder)
{
    auto& resources = panelWithFile().getResourceManager();
    const auto source = write (home.getChildFile ("src/knob.png"), png());
    ASSERT_TRUE (resources.addResource (source, "My Knob").wasOk());

    auto* knob = resources.getResource ("My Knob");
    const auto& tree = knob->getResourceTree();
    EXPECT_TRUE (tree.hasType (TreskIds::resource));

    const juce::Identifier order[] = { TreskIds::resourceHash, TreskIds::resourceLoadedTime, TreskIds::resourceSize,
                                       TreskIds::resourceFile, TreskIds::resourceSourceFile, TreskIds::resourceName,
                                       TreskIds::resourceType };
    ASSERT_EQ (tree.getNumProperties(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (tree.getPropertyName (i), order[i]) << i;

    // The data file is stored as a bare name, to be found in the resource directory, while the
    // source lies outside the panel's resources folder and keeps its full path.
    EXPECT_EQ (tree.getProperty (TreskIds::resourceFile).toString(), "knob.png");
    EXPECT_EQ (tree.getProperty (TreskIds::resourceSourceFile).toString(), source.getFullPathName());
    EXPECT_EQ ((juce::int64) tree.getProperty (TreskIds::resourceSize), source.getSize());
    EXPECT_EQ (knob->getSizeDouble(), (double) source.getSize());
    EXPECT_EQ (knob->getFile(), resources.getResourceDirectory().getChildFile ("knob.png"));

    // The name is the member given at construction, whatever the tree says later.
    knob->setProperty (TreskIds::resourceName, "Renamed");
    EXPECT_EQ (knob->getName(), "My Knob");
}

// A source below the panel's resources folder is stored relative to it with backslashes, and one
// elsewhere as a full path; getSourceFile() has to turn both back into the file they came from.
TEST_F (TreskResourceTest, AnEmptyNameIsTheSourcesBaseNameAndSourcesReadBack)
{
    auto& panel = panelWithFile();
    auto& resources = panel.getResourceManager();
    const auto resourcesFolder = panel.getPanelDirectory().getChildFile ("resources");
    ASSERT_EQ (resourcesFolder, home.getChildFile ("p/Synth/resources"));

    const auto data = write (resources.getResourceDirectory().getChildFile ("stored.bin"), "bytes");
    const auto inside = write (resourcesFolder.getChildFile ("img/sub/knob.png"), png());
    const auto outside = write (home.getChildFile ("elsewhere/knob.png"), png());

    // Both resources are built directly on the same data file, so whatever differs between them
    // comes from the source path alone.
    TreskPanelResource fromInside (resources, data, inside, {});
    TreskPanelResource fromOutside (resources, data, outside, {});

    EXPECT_EQ (fromInside.getName(), "knob");
    EXPECT_EQ (fromInside.getResourceTree().getProperty (TreskIds::resourceSourceFile).toString(), "img\\sub\\knob.png");
    EXPECT_EQ (fromOutside.getResourceTree().getProperty (TreskIds::resourceSourceFile).toString(),
               outside.getFullPathName());
    EXPECT_EQ (fromInside.getSourceFile(), inside);
    EXPECT_EQ (fromOutside.getSourceFile(), outside);

    struct Case { const char* text; juce::File file; };
    // Slashes and backslashes are both accepted, and doubled separators and "." steps drop out.
    // Text that leaves the folder, starts at a root or names a drive gives an empty File. In
    // "img\..\..\secret" the first ".." returns to the resources folder and the second one leaves
    // it, so the whole path is refused. An empty text means the folder itself.
    const Case texts[] = {
        { "img/sub/knob.png", inside },
        { "img\\\\sub\\.\\knob.png", inside },
        { "", resourcesFolder },
        { "..\\secret", juce::File() },
        { "img\\..\\..\\secret", juce::File() },
        { "\\Windows\\x", juce::File() },
        { "D:x", juce::File() },
    };
    for (auto& c : texts)
    {
        fromInside.setProperty (TreskIds::resourceSourceFile, c.text);
        EXPECT_EQ (fromInside.getSourceFile(), c.file) << c.text;
    }

    // Without a panel file there is no resources folder to be relative to.
    panel.setProperty (TreskIds::panelFilePath, "");
    // The same text resolved to a real file while the panel had a path, so the empty result comes
    // from the cleared panel path and not from the text.
    fromInside.setProperty (TreskIds::resourceSourceFile, "img\\sub\\knob.png");
    EXPECT_EQ (fromInside.getSourceFile(), juce::File());
}

//==============================================================================
// Hash, data and export

TEST_F (TreskResourceTest, TheHashIsThePathHashPlusTheModificationTime)
{
    auto& resources = makePanel().getResourceManager();
    ASSERT_TRUE (resources.addResource (write (home.getChildFile ("src/blob.bin"), "12345")).wasOk());
    auto* blob = resources.getResource ("blob");
    const auto file = blob->getFile();
    // The full path is hashed, not the content, so two data files with equal bytes in different
    // places get different hashes.
    const auto pathHash = file.getFullPathName().hashCode64();

    // Months count from 0, so this is 5 May, and the final false means UTC. Whole seconds are used
    // so that a file system with coarse time stamps can return the time exactly, which the
    // assertion after it confirms.
    const juce::Time when (2021, 4, 5, 6, 7, 8, 0, false);
    ASSERT_TRUE (file.setLastModificationTime (when));
    ASSERT_EQ (file.getLastModificationTime(), when);
    blob->load();
    EXPECT_EQ (blob->getHashCode(), pathHash + when.toMilliseconds());
    EXPECT_EQ ((juce::int64) blob->getResourceTree().getProperty (TreskIds::resourceSize), 5);

    const auto before = juce::Time::currentTimeMillis();
    ASSERT_TRUE (file.deleteFile());
    // A file that is gone reports modification time 0, so the sum shrinks to the path hash alone.
    // The resource object itself stays usable: its size becomes 0, and the export tree and the
    // stream come back invalid and null.
    blob->load();
    EXPECT_EQ (blob->getHashCode(), pathHash);
    EXPECT_EQ ((juce::int64) blob->getResourceTree().getProperty (TreskIds::resourceSize), 0);
    EXPECT_EQ (blob->getSize(), 0);
    // The loaded time moves on even though there was nothing to read.
    EXPECT_GE (blob->getLoadedTime(), before);
    EXPECT_FALSE (blob->getExportTree().isValid());
    EXPECT_EQ (blob->createInputStream(), nullptr);
}

// The bytes of an image are not kept after adding, which saves memory; getExportTree() reads them
// in, and from then on asData() returns them. A Data resource has them from the start.
TEST_F (TreskResourceTest, OnlyDataResourcesHoldTheirBytesUntilAnExport)
{
    auto& resources = makePanel().getResourceManager();
    const auto image = write (home.getChildFile ("src/knob.png"), png());
    const auto blob = write (home.getChildFile ("src/blob.bin"), "\x07\x08\x09");
    ASSERT_TRUE (resources.addResource (image).wasOk());
    ASSERT_TRUE (resources.addResource (blob).wasOk());

    EXPECT_EQ (resources.getResource ("blob")->asData(), bytesOf (blob));

    auto* knob = resources.getResource ("knob");
    EXPECT_TRUE (knob->asData().isEmpty());

    const auto exported = knob->getExportTree();
    ASSERT_TRUE (exported.isValid());
    EXPECT_EQ (knob->asData(), bytesOf (image));

    // The export is a copy of the tree, its data in the memory-block text form.
    EXPECT_EQ (exported.getNumProperties(), 8);
    EXPECT_EQ (exported.getPropertyName (7), TreskIds::resourceData);
    // The resource's own tree still has 7 properties: the bytes go into the exported copy as an
    // eighth one, so an export does not change what is stored with the panel.
    EXPECT_EQ (knob->getResourceTree().getNumProperties(), 7);
    juce::MemoryBlock decoded;
    // This MemoryBlock text form begins with the byte count and a dot and uses its own alphabet,
    // so an ordinary Base64 decoder cannot replace this call.
    ASSERT_TRUE (decoded.fromBase64Encoding (exported.getProperty (TreskIds::resourceData).toString()));
    EXPECT_EQ (decoded, bytesOf (image));
    EXPECT_EQ (exported.getProperty (TreskIds::resourceName).toString(), "knob");
}

// Adding copies the source into a data file of its own. Later edits of the source therefore stay
// unseen by load(), which reads that copy, until reloadIfSourceChanged() copies again.
TEST_F (TreskResourceTest, AChangedSourceReachesADataResourceOnlyThroughAReload)
{
    auto& resources = makePanel().getResourceManager();
    const auto source = write (home.getChildFile ("src/blob.bin"), "old bytes");
    ASSERT_TRUE (resources.addResource (source).wasOk());
    auto* blob = resources.getResource ("blob");
    const auto oldBytes = bytesOf (source);

    write (source, "new bytes, longer");
    // An old time is put on the data file so that the copy made by the reload has a clearly
    // different one. Without it both writes could fall into the same clock tick and leave the
    // hash, which is path plus time, unchanged.
    ASSERT_TRUE (blob->getFile().setLastModificationTime (juce::Time (2020, 0, 1, 0, 0)));
    blob->load();
    const auto oldHash = blob->getHashCode();
    EXPECT_EQ (blob->asData(), oldBytes);

    EXPECT_TRUE (blob->reloadIfSourceChanged());
    EXPECT_EQ (blob->asData(), bytesOf (source));
    EXPECT_EQ (bytesOf (blob->getFile()), bytesOf (source));
    EXPECT_NE (blob->getHashCode(), oldHash);
    EXPECT_EQ ((juce::int64) blob->getResourceTree().getProperty (TreskIds::resourceSize), source.getSize());

    // A missing source changes nothing and answers yes.
    ASSERT_TRUE (source.deleteFile());
    EXPECT_TRUE (blob->reloadIfSourceChanged());
    EXPECT_EQ (blob->asData().toString(), "new bytes, longer");

    // A copy that fails answers no and leaves the data file as it was.
    const juce::File shrinking ("/proc/self/status");
    // A procfs file reports size 0 although reading it yields text, and that mismatch is what
    // makes the copy fail. Where no such file exists the test stops here, after the earlier checks
    // have already run.
    if (! shrinking.existsAsFile() || shrinking.getSize() != 0)
        GTEST_SKIP() << "no procfs";
    blob->setProperty (TreskIds::resourceSourceFile, shrinking.getFullPathName());
    EXPECT_FALSE (blob->reloadIfSourceChanged());
    EXPECT_EQ (blob->getFile().loadFileAsString(), "new bytes, longer");
    EXPECT_EQ (blob->asData().toString(), "new bytes, longer");
}

//==============================================================================
// Conversions

TEST_F (TreskResourceTest, ImagesComeFromTheCacheUntilTheFileChanges)
{
    auto& resources = makePanel().getResourceManager();
    ASSERT_TRUE (resources.addResource (write (home.getChildFile ("src/knob.png"), png (juce::Colours::red))).wasOk());
    auto* knob = resources.getResource ("knob");

    const auto first = knob->asImage();
    ASSERT_TRUE (first.isValid());
    EXPECT_EQ (first.getWidth(), 4);
    // Comparing two juce::Image objects compares their shared pixel data, not the colours, so
    // equality here means that the very same decoded image was returned.
    EXPECT_EQ (knob->asImage(), first);
    EXPECT_EQ (resources.getResourceAsImage ("knob"), first);

    // New content alone still gives the cached image; a new time decodes anew.
    write (knob->getFile(), png (juce::Colours::blue));
    ASSERT_TRUE (knob->getFile().setLastModificationTime (juce::Time (2019, 1, 1, 0, 0)));
    // The file already has new pixels and a new time, but the resource still carries the hash from
    // its last load(), so the cached image is found again. Only the load() that follows picks up
    // the 2019 time and with it a new hash.
    const auto stale = knob->asImage();
    EXPECT_EQ (stale, first);

    knob->load();
    const auto fresh = knob->asImage();
    EXPECT_NE (fresh, first);
    EXPECT_EQ (fresh.getPixelAt (1, 1), juce::Colours::blue);
    EXPECT_EQ (knob->asImage(), fresh);

    EXPECT_TRUE (resources.getResourceAsImage ("nothing").isNull());
    EXPECT_EQ (resources.getResourceAsFont ("nothing").getTypefaceName(), juce::Font().getTypefaceName());
}

TEST_F (TreskResourceTest, TextsDecodeUtf8AndUtf16AndZlibStreams)
{
    auto& resources = makePanel().getResourceManager();
    // The literal is split after \x9f because a hex escape takes in as many hex digits as follow,
    // and the letter e is one. The text has characters of one, two and three UTF-8 bytes.
    const juce::String text = juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f" "e, \xe2\x82\xac 5");
    const auto src = home.getChildFile ("src");

    struct Case { juce::File file; };
    const Case cases[] = {
        { write (src.getChildFile ("utf8.txt"), text) },
        { write (src.getChildFile ("utf16le.txt"), utf16 (text, false)) },
        { write (src.getChildFile ("utf16be.txt"), utf16 (text, true)) },
    };
    for (auto& c : cases)
    {
        ASSERT_TRUE (resources.addResource (c.file).wasOk());
        EXPECT_EQ (resources.getResource (c.file.getFileNameWithoutExtension())->asText(), text)
            << c.file.getFileName();
    }

    ASSERT_TRUE (resources.addResource (write (src.getChildFile ("packed.z"), zlib (text))).wasOk());
    EXPECT_EQ (resources.getResource ("packed")->asGzipText(), text);

    auto* missing = resources.getResource ("utf8");
    ASSERT_TRUE (missing->getFile().deleteFile());
    // This resource was decoded successfully above, so the empty result shows that the text is
    // read from the data file at each request and not remembered.
    EXPECT_EQ (missing->asText(), "");
    EXPECT_EQ (missing->asGzipText(), "");
}

// asXml() answers nullptr for whatever is not a complete document, so callers must test the
// pointer before use. The broken file has an attribute without its closing quote.
TEST_F (TreskResourceTest, XmlIsParsedOnlyFromAWholeBoundedDocument)
{
    auto& resources = makePanel().getResourceManager();
    const auto src = home.getChildFile ("src");
    ASSERT_TRUE (resources.addResource (write (src.getChildFile ("good.xml"), "<root><child x=\"1\"/></root>")).wasOk());
    ASSERT_TRUE (resources.addResource (write (src.getChildFile ("broken.xml"), "<root a=\"1></root>")).wasOk());
    // 100000 opening tags without a closing one. A parser that descends one call per element could
    // run out of stack here, so the test also demands that the call returns at all.
    ASSERT_TRUE (resources.addResource (write (src.getChildFile ("deep.xml"),
                                               juce::String::repeatedString ("<a>", 100000))).wasOk());

    auto good = resources.getResource ("good")->asXml();
    ASSERT_NE (good, nullptr);
    EXPECT_EQ (good->getTagName(), "root");
    EXPECT_EQ (good->getChildByName ("child")->getIntAttribute ("x"), 1);

    EXPECT_EQ (resources.getResource ("broken")->asXml(), nullptr);
    EXPECT_EQ (resources.getResource ("deep")->asXml(), nullptr);
}

// Callers get a plain pointer owned by the resource. It stays valid across a reload, when a second
// reader is made for the new content, and must not be used once the resource has been removed.
TEST_F (TreskResourceTest, EveryAudioReaderStaysUsableUntilTheResourceGoes)
{
    auto& resources = makePanel().getResourceManager();
    const auto source = wav (home.getChildFile ("src/drum.wav"), 64);
    ASSERT_TRUE (resources.addResource (source).wasOk());
    auto* drum = resources.getResource ("drum");

    // One reader however often it is asked for.
    auto* first = drum->asAudioFormat();
    auto* second = drum->asAudioFormat();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first, second);

    // A new data file gets a new reader; the one handed out before still reads the old content.
    wav (source, 128);
    ASSERT_TRUE (drum->reloadIfSourceChanged());
    auto* third = drum->asAudioFormat();
    ASSERT_NE (third, nullptr);
    EXPECT_NE (third, first);
    EXPECT_EQ (third->lengthInSamples, 128);

    // The old reader is used before and after the new one, so a reader that shared its position or
    // its file with the other would give wrong samples or lengths.
    for (auto* reader : { first, third, first })
    {
        const int n = (int) reader->lengthInSamples;
        juce::AudioBuffer<float> buffer (1, n);
        float* channels[] = { buffer.getWritePointer (0) };
        ASSERT_TRUE (reader->read (channels, 1, 0, n));
        // The tolerance leaves room for the rounding of 0.5 to a stored sample step.
        EXPECT_NEAR (buffer.getSample (0, n / 2), 0.5f, 0.001f);
    }
    EXPECT_EQ (first->lengthInSamples, 64);

    // Neither first nor third may be touched after this line, since removing the resource ends
    // their life.
    ASSERT_TRUE (resources.removeResource (drum).wasOk());

    // Not audio: no reader.
    ASSERT_TRUE (resources.addResource (write (home.getChildFile ("src/blob.bin"), "abc")).wasOk());
    EXPECT_EQ (resources.getResource ("blob")->asAudioFormat(), nullptr);
}

TEST_F (TreskResourceTest, ScriptsAskingForReadersKeepTheOpenFilesBounded)
{
    auto& panel = panelWithFile ("Loop");
    ASSERT_TRUE (panel.getResourceManager().addResource (wav (home.getChildFile ("src/drum.wav"), 64)).wasOk());

    // Lists one entry per open descriptor of this process. Counting opens the folder itself too,
    // but that happens in both counts and cancels out.
    const juce::File descriptors ("/proc/self/fd");
    auto openFiles = [&descriptors] { return descriptors.getNumberOfChildFiles (juce::File::findFilesAndDirectories); };
    const auto before = openFiles();

    // Asked again and again, by the program and by a script (on a timer, say).
    auto* drum = panel.getResourceManager().getResource ("drum");
    for (int i = 0; i < 2000; ++i)
        ASSERT_NE (drum->asAudioFormat(), nullptr);
    EXPECT_LE (openFiles(), before + 2);

    // pcall keeps an error raised inside the function from ending the loop, so all 2000 requests
    // are made and runCode() fails only if the loop itself does.
    ASSERT_TRUE (panel.getLuaManager()->runCode ("for i = 1, 2000 do "
                                                 "pcall(function() return resources:getResource('drum'):asAudioFormat() end) end"))
        << panel.getLuaManager()->getLastError();
    EXPECT_LE (openFiles(), before + 2);

    // With descriptors used up, neither saving nor opening could work, so a round trip through a
    // file shows that the process can still do both. savePanelXml() returns its error text, empty
    // on success.
    const auto file = home.getChildFile ("p/Loop.panel");
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    EXPECT_EQ (TreskPanel::savePanelXml (file, &panel, false), "");
    EXPECT_TRUE (TreskPanel::openPanel (file).isValid());
}

TEST_F (TreskResourceTest, FontsAreMadeFromTheDataFilesBytes)
{
    int size = 0;
    const auto* bytes = BuiltInResources::getNamedResource ("FONT_LCD_ttf", size);
    ASSERT_NE (bytes, nullptr);

    auto& resources = makePanel().getResourceManager();
    ASSERT_TRUE (resources.addResource (write (home.getChildFile ("src/lcd.ttf"), juce::MemoryBlock (bytes, (size_t) size))).wasOk());

    auto* lcd = resources.getResource ("lcd");
    EXPECT_EQ (lcd->getType(), (int) TreskPanelResource::Font);
    const auto font = lcd->asFont();
    // The name comes from inside the font data and not from the file name lcd, which shows that
    // the bytes were really used.
    EXPECT_TRUE (font.getTypefaceName().startsWith ("DSEG7")) << font.getTypefaceName();
    EXPECT_EQ (resources.getResourceAsFont ("lcd").getTypefaceName(), font.getTypefaceName());

    // Bytes that are no font, or none at all, give the default font.
    ASSERT_TRUE (resources.addResource (write (home.getChildFile ("src/fake.ttf"), "not a font")).wasOk());
    EXPECT_EQ (resources.getResourceAsFont ("fake").getTypefaceName(), juce::Font().getTypefaceName());
    // asFont() has already succeeded for this resource, yet deleting its data file brings back the
    // default font, so an earlier result must not outlive the file.
    ASSERT_TRUE (lcd->getFile().deleteFile());
    EXPECT_EQ (lcd->asFont().getTypefaceName(), juce::Font().getTypefaceName());
}
