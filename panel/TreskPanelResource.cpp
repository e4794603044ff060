/*
 * Ties one data file to a property tree and turns the file's content into an image, font, text,
 * XML, audio reader or raw block on request. The constructor settles the type from the source file
 * first, since load reads the bytes into memory for the type Data alone, and then records hash,
 * size and source in the tree. Text, XML and fonts are read from disk at each call, while the
 * image, the audio reader and the raw bytes are held between calls. Replacing the data file
 * therefore goes through reloadIfSourceChanged, which drops the held image and reader and loads
 * again.
 */
#include "panel/TreskPanelResource.h"

#include "foundation/TreskAudioReaders.h"
#include "foundation/TreskBinaryTreeReader.h"
#include "foundation/TreskFontData.h"
#include "foundation/TreskImageFiles.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "foundation/TreskText.h"
#include "foundation/TreskUtilities.h"
#include "panel/TreskPanelResourceManager.h"

namespace
{
    /** The file parsed as one XML document, within the limits for text from
        outside; null when it is not one. */
    std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file)
    {
        // The size is checked before reading, so an oversized file never gets into memory. Bytes
        // can be measured against a text length because UTF-8 never has more characters than
        // bytes.
        if (! file.existsAsFile() || file.getSize() > TreskXmlLimits::maxTextLength)
            return {};

        juce::MemoryBlock bytes;
        if (! file.loadFileAsData (bytes))
            return {};

        return TreskXmlLimits::parse (TreskText::fromUtf8 (bytes.getData(), bytes.getSize()));
    }

    /** The image the framework's cache holds for the file, keyed as its
        getFromFile keys it; decoded when the header fits the file limit. */
    juce::Image cachedImageOf (const juce::File& file)
    {
        // The key comes from the path alone, not from the content.
        const auto hashCode = file.hashCode64();
        auto image = juce::ImageCache::getFromHashCode (hashCode);

        if (image.isNull())
        {
            // A file that can't be decoded gives a null image, which the cache doesn't keep, so
            // the next call tries again.
            image = TreskImageFiles::load (file, TreskFileLimits::maxFileSize);
            juce::ImageCache::addImageToCache (image, hashCode);
        }

        return image;
    }

    /** The folder names of a stored source text, either separator. */
    juce::StringArray sourceParts (const juce::String& text)
    {
        // "img\.\a.png" gives "img" and "a.png". A ".." part stays in the list, where
        // isConfinedSourceText looks for it.
        juce::StringArray parts;
        parts.addTokens (text.replaceCharacter ('\\', '/'), "/", {});
        parts.removeEmptyStrings();
        parts.removeString (".");
        return parts;
    }
}

TreskPanelResource::TreskPanelResource (TreskPanelResourceManager& o, const juce::File& file,
                                        const juce::File& sourceFile, const juce::String& resourceName)
    : owner (o), resourceTree (TreskIds::resource), dataFile (file), name (resourceName)
{
    // Without a name, "kick.wav" becomes "kick", the same base name the manager compares when it
    // looks for a clash.
    if (name.isEmpty())
        name = sourceFile.getFileNameWithoutExtension();

    type = findType (sourceFile, owner.getAudioFormatManager());
    load();
    setProperty (TreskIds::resourceFile, dataFile.getFileName());
    loadSourceFile (sourceFile);
    setProperty (TreskIds::resourceName, name);
    setProperty (TreskIds::resourceSize, resourceTree.getProperty (TreskIds::resourceSize));
    setProperty (TreskIds::resourceType, typeToString (type));
    resourceTree.addListener (this);
}

// Script handles go first, while the members are still whole. Clearing the master reference turns
// weak references to this resource, such as the manager's lastUsed, into null.
TreskPanelResource::~TreskPanelResource()
{
    releaseScriptHandles();
    resourceTree.removeListener (this);
    masterReference.clear();
}

juce::String TreskPanelResource::typeToString (int t)
{
    switch (t)
    {
        case Image: return "Image";
        case Audio: return "Audio";
        case Text:  return "Text";
        case Xml:   return "Xml";
        case Font:  return "Font";
        default:    return "Data";
    }
}

// The first test that fits wins, so the order matters: content that decodes as an image or audio
// beats the extension, and a ".txt" file holding well-formed XML is Xml, not Text. Fonts and plain
// text are told by extension only; whatever is left is Data.
int TreskPanelResource::findType (const juce::File& file, juce::AudioFormatManager& formats)
{
    if (cachedImageOf (file).isValid())
        return Image;

    if (TreskAudioReaders::readerFor (formats, file) != nullptr)
        return Audio;

    const auto extension = file.getFileExtension().toLowerCase();
    if (extension == ".ttf" || extension == ".otf")
        return Font;

    if (parseXmlFile (file) != nullptr)
        return Xml;

    if (extension == ".txt")
        return Text;

    return Data;
}

//==============================================================================
void TreskPanelResource::load()
{
    updateHash();
    image = {};

    if (! loaded && type == Data)
    {
        // loadFileAsData appends to the block, so without the reset a reload would put the new
        // bytes behind the old ones.
        data.reset();
        dataFile.loadFileAsData (data);
    }

    setProperty (TreskIds::resourceLoadedTime, juce::Time::currentTimeMillis());
    setProperty (TreskIds::resourceSize, getSize());
    loaded = true;
}

void TreskPanelResource::loadIfNeeded()
{
    if (! loaded)
        load();
}

// Mixes path and modification time, so the value changes when the file is moved or rewritten
// later, without reading its content. The sum is unsigned because signed overflow is undefined in
// C++.
void TreskPanelResource::updateHash()
{
    // Wraps like the 64-bit sum it stands for.
    const auto hash = (juce::uint64) dataFile.getFullPathName().hashCode64()
                    + (juce::uint64) dataFile.getLastModificationTime().toMilliseconds();
    setProperty (TreskIds::resourceHash, (juce::int64) hash);
}

juce::int64 TreskPanelResource::getHashCode() const
{
    return TreskNumbers::toInt64 (resourceTree.getProperty (TreskIds::resourceHash), 0);
}

juce::int64 TreskPanelResource::getLoadedTime() const
{
    return TreskNumbers::toInt64 (resourceTree.getProperty (TreskIds::resourceLoadedTime), 0);
}

juce::int64 TreskPanelResource::getSize() const
{
    return dataFile.getSize();
}

void TreskPanelResource::setProperty (const juce::Identifier& id, const juce::var& value)
{
    resourceTree.setProperty (id, value, nullptr);
}

//==============================================================================
bool TreskPanelResource::isAbsoluteSourceText (const juce::String& text)
{
    return text.startsWithChar ('/') || text.startsWithChar ('\\')
        || (text.length() > 1 && text[1] == ':');
}

bool TreskPanelResource::isConfinedSourceText (const juce::String& text)
{
    // Whole parts are compared: "a..b/c" passes, while "a/../b" is refused even though it would
    // end up inside the folder. An empty text passes.
    return ! isAbsoluteSourceText (text) && ! sourceParts (text).contains ("..");
}

juce::File TreskPanelResource::resolveRelativeSource (const juce::File& resourcesFolder, const juce::String& text)
{
    if (resourcesFolder.getFullPathName().isEmpty() || ! isConfinedSourceText (text))
        return {};

    const auto kept = sourceParts (text);

    // An empty text or "." names the folder itself, so callers that want a file still have to
    // check for one.
    if (kept.isEmpty())
        return resourcesFolder;

    return TreskFiles::childOf (resourcesFolder, kept.joinIntoString ("/"));
}

// A leading "/" is tested first, because isAbsoluteSourceText is true for it as well and would
// otherwise turn a usable path into none.
juce::File TreskPanelResource::getSourceFile() const
{
    const auto text = resourceTree.getProperty (TreskIds::resourceSourceFile).toString();

    if (text.startsWithChar ('/'))
        return juce::File (text);

    // The Windows forms name nothing on this system.
    if (isAbsoluteSourceText (text))
        return {};

    return resolveRelativeSource (owner.getResourcesFolder(), text);
}

// A source at any depth inside the resources folder is stored relative and with backslashes, for
// example "img\a.png", which sourceParts splits again on reading. Any other source keeps its full
// path.
void TreskPanelResource::loadSourceFile (const juce::File& source)
{
    const auto folder = owner.getResourcesFolder();

    if (folder.getFullPathName().isNotEmpty() && source.isAChildOf (folder))
        setProperty (TreskIds::resourceSourceFile, source.getRelativePathFrom (folder).replaceCharacter ('/', '\\'));
    else
        setProperty (TreskIds::resourceSourceFile, source.getFullPathName());
}

// Compares no times or hashes: the copy is made whenever the source exists. A missing source
// counts as success and leaves the present data in use; a failed copy returns before the held
// reader and image are dropped.
bool TreskPanelResource::reloadIfSourceChanged()
{
    const auto source = getSourceFile();

    if (source.getFullPathName().isEmpty() || ! source.existsAsFile())
        return true;

    if (! TreskFiles::copyReplacing (source, dataFile))
        return false;

    // Readers handed out before read the old content until the resource goes.
    audioReader = nullptr;
    // Without this, load would only refresh the hash, time and size and keep the old bytes.
    loaded = false;
    load();
    return true;
}

juce::ValueTree TreskPanelResource::getExportTree()
{
    if (dataFile.getFullPathName().isEmpty() || ! dataFile.existsAsFile())
        return {};

    auto copy = resourceTree.createCopy();

    // The held bytes are reused when their count matches the file. For types other than Data the
    // block starts empty, so the first export fills it.
    if ((juce::int64) data.getSize() != dataFile.getSize())
    {
        data.reset();
        dataFile.loadFileAsData (data);
    }

    // Set on the deep copy only, so the encoded bytes never enter the live tree that the panel
    // stores.
    copy.setProperty (TreskIds::resourceData, data.toBase64Encoding(), nullptr);
    return copy;
}

//==============================================================================
juce::Image TreskPanelResource::asImage()
{
    // Kept per resource and dropped by every load: a file rewritten within
    // the same clock tick keeps its hash, so a cache keyed on it would hand
    // back the old picture.
    if (image.isNull())
        image = TreskImageFiles::load (dataFile, TreskFileLimits::maxFileSize);

    return image;
}

//==============================================================================
juce::Font TreskPanelResource::asFont()
{
    juce::MemoryBlock bytes;
    dataFile.loadFileAsData (bytes);

    // Judged by the bytes, not by the stored type, before they are handed to the typeface loader.
    if (! TreskFontData::isFontData (bytes))
        return {};

    return juce::Font (juce::Typeface::createSystemTypefaceFor (bytes.getData(), bytes.getSize()));
}

juce::String TreskPanelResource::asText()
{
    return TreskText::valid (dataFile.loadFileAsString());
}

juce::String TreskPanelResource::asGzipText()
{
    auto in = std::make_unique<juce::FileInputStream> (dataFile);
    if (! in->openedOk())
        return {};

    // Takes over the released file stream and deletes it with itself. It expects a zlib header,
    // not that of a .gz file.
    juce::GZIPDecompressorInputStream unzipped (in.release(), true, juce::GZIPDecompressorInputStream::zlibFormat);
    return TreskText::valid (unzipped.readEntireStreamAsString());
}

std::unique_ptr<juce::XmlElement> TreskPanelResource::asXml()
{
    return parseXmlFile (dataFile);
}

juce::MemoryBlock& TreskPanelResource::asData()
{
    loadIfNeeded();
    return data;
}

juce::AudioFormatReader* TreskPanelResource::asAudioFormat()
{
    // One reader, and one open file, however often scripts ask; a new one
    // once a waveform took the last.
    if (audioReader == nullptr || ! audioReaders.holds (audioReader))
    {
        auto reader = TreskAudioReaders::readerFor (owner.getAudioFormatManager(), dataFile);
        // The list owns the reader and callers get a plain pointer. A failed attempt stores null,
        // so the next call tries again.
        audioReader = reader != nullptr ? audioReaders.add (std::move (reader)) : nullptr;
    }

    return audioReader;
}

// Each call opens the file anew, so streams have their own read positions; the caller owns the
// result, which is null when the file can't be opened.
std::unique_ptr<juce::InputStream> TreskPanelResource::createInputStream()
{
    auto in = std::make_unique<juce::FileInputStream> (dataFile);
    if (! in->openedOk())
        return {};

    return in;
}
