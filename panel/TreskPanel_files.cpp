/*
 * Opens and saves panel files in four forms, XML or binary tree, each plain or compressed, with
 * the file extension choosing the form. Opening loads a size-limited file, inflates it if needed
 * and parses it into a tree, which is invalid on failure. Saving prepares the panel, serialises it
 * in memory and hands the finished bytes to writeFile, so the target is not touched until they are
 * complete. Save functions return an empty string for success and a message otherwise. Both save
 * paths leave the certificate pass code out of the root.
 */
#include "panel/TreskPanel.h"

#include "foundation/TreskDialogs.h"
#include "foundation/TreskHostEnvironment.h"
#include "foundation/TreskLog.h"
#include "foundation/TreskBinaryTreeReader.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskText.h"
#include "foundation/TreskUtilities.h"
#include "foundation/TreskZlib.h"
#include "manager/TreskManager.h"

namespace
{
    constexpr int xmlCompressionLevel = 9;
    constexpr int binaryCompressionLevel = -1;   // zlib's default
    // The semicolons separate alternatives for hasFileExtension, which ignores case.
    const char* const panelFileExtensions = "panel;panelz;bpanel;bpanelz";

    /** The whole file, when it can be opened and is not too large to be a panel. */
    bool loadBounded (const juce::File& file, juce::MemoryBlock& result)
    {
        // Drops old contents first. A short read still leaves a sized block behind, so callers
        // must go by the return value and not by the block's size.
        result.reset();

        juce::FileInputStream in (file);
        if (! in.openedOk())
            return false;

        const auto size = in.getTotalLength();
        // Tested before memory is allocated. The negative case comes first because the cast would
        // turn it into a huge number, and the int casts below rely on the limit staying within the
        // range of int.
        if (size < 0 || (juce::uint64) size > TreskFileLimits::maxFileSize)
            return false;

        result.setSize ((size_t) size);
        return in.read (result.getData(), (int) size) == (int) size;
    }

    /** The text of a panel file: UTF-8 up to the first zero byte, ill-formed
        sequences repaired; a byte-order mark is honoured. */
    juce::String textOf (const juce::MemoryBlock& block)
    {
        const auto* data = static_cast<const juce::uint8*> (block.getData());
        const auto size = block.getSize();

        // FF FE marks little-endian and FE FF big-endian UTF-16; the framework call reads the mark
        // itself, so the data is passed whole. The size test must come first, as a shorter block
        // has no second byte.
        if (size >= 2 && ((data[0] == 0xff && data[1] == 0xfe) || (data[0] == 0xfe && data[1] == 0xff)))
            return TreskText::valid (juce::String::createStringFromData (data, (int) size));

        // The three bytes of the UTF-8 mark are skipped so that the text starts with the document
        // itself.
        if (size >= 3 && data[0] == 0xef && data[1] == 0xbb && data[2] == 0xbf)
            return TreskText::fromUtf8 (data + 3, size - 3);

        return TreskText::fromUtf8 (data, size);
    }

    // An invalid tree stands for each kind of failure: no text, a cut text, or one the limited
    // parser returns nothing for. A text cut to <a b="1" ends in a quote and is refused, while
    // line breaks after the final ">" are trimmed and do no harm.
    juce::ValueTree parsePanelXml (const juce::String& text)
    {
        // The framework's parser takes a text cut inside the root's start tag
        // as a whole element; a whole document ends with a closing ">".
        if (text.isEmpty() || ! text.trimEnd().endsWithChar ('>'))
            return {};

        auto element = TreskXmlLimits::parse (text, TreskFileLimits::maxDepth, TreskFileLimits::maxFileSize);
        if (element == nullptr)
            return {};

        return juce::ValueTree::fromXml (*element);
    }

    /** The panel tree as XML, without what must never leave the program. */
    std::unique_ptr<juce::XmlElement> panelXml (const juce::ValueTree& tree)
    {
        auto xml = tree.createXml();
        // Removed from the XML just created, so the open panel keeps its pass code. Only the root
        // element is treated. A null result is passed on, and writePanelXml reports it.
        if (xml != nullptr)
            xml->removeAttribute (TreskIds::panelCertificateWinPassCode);
        return xml;
    }

    // Follows the layout of ValueTree::writeToStream by hand, because that call offers no way to
    // leave out a property: type, property count, name and value pairs, child count, children. Any
    // change here must keep to what the reader expects.
    void writeBinaryTree (juce::OutputStream& out, const juce::ValueTree& tree)
    {
        if (! tree.isValid())
        {
            tree.writeToStream (out);
            return;
        }

        // The count stands before the properties in the stream, so it must be known in advance and
        // leave out the skipped one. With five properties including the pass code, 4 is written;
        // writing 5 would make a reader take the child count for another property.
        int numProperties = 0;
        for (int i = 0; i < tree.getNumProperties(); ++i)
            if (tree.getPropertyName (i) != TreskIds::panelCertificateWinPassCode)
                ++numProperties;

        out.writeString (tree.getType().toString());
        out.writeCompressedInt (numProperties);

        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName (i);
            // Must skip exactly what the counting loop skipped, or the count and the pairs no
            // longer agree.
            if (name == TreskIds::panelCertificateWinPassCode)
                continue;

            out.writeString (name.toString());
            tree.getProperty (name).writeToStream (out);
        }

        // Children go through the framework's own writer, so the filter above applies to the root
        // alone.
        out.writeCompressedInt (tree.getNumChildren());
        for (const auto& child : tree)
            child.writeToStream (out);
    }

    // The writer argument is the name of the calling function and begins the returned message.
    juce::String writeFile (const juce::File& file, const juce::MemoryBlock& bytes, const juce::String& writer)
    {
        const auto path = file.getFullPathName();

        // Only an existing file is tested; a new one has no access rights to ask about yet. The
        // box is asynchronous, so the caller gets the message while it may still be open.
        if (path.isNotEmpty() && file.existsAsFile() && ! TreskFiles::hasWriteAccess (file))
        {
            TreskDialogs::get().showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Can't save panel",
                                                     "I can't write to the specified file", "OK");
            return writer + " now write access to file: " + path;
        }

        // A folder the chooser offered need not exist yet (a fresh home has
        // no documents folder).
        const auto folder = file.getParentDirectory();
        // createDirectory also makes missing parent folders. Its result is not looked at here; the
        // outcome is decided by the write below.
        if (path.isNotEmpty() && ! folder.exists())
            folder.createDirectory();

        if (! TreskFiles::replaceWithData (file, bytes.getData(), bytes.getSize()))
            return writer + " replaceWithData() failed on destination file " + path;

        return {};
    }
}

//==============================================================================
juce::ValueTree TreskPanel::openPanel (const juce::File& file)
{
    juce::ValueTree tree;

    // An unknown extension matches neither branch and gives an invalid tree without a log entry.
    if (file.hasFileExtension ("panelz;panel"))
        tree = openXmlPanel (file);
    else if (file.hasFileExtension ("bpanelz;bpanel"))
        tree = openBinPanel (file);

    // Replaces any path stored in the file, which is out of date once the file has been moved or
    // copied.
    if (tree.isValid())
        tree.setProperty (TreskIds::panelFilePath, file.getFullPathName(), nullptr);

    return tree;
}

juce::ValueTree TreskPanel::openXmlPanel (const juce::File& file)
{
    // Logs the general closing line; the branches that know a more exact reason log it before
    // calling this.
    auto fail = []
    {
        TreskLog::log ("TreskPanel::openXmlPanel can't open panel", TreskLog::Error);
        return juce::ValueTree();
    };

    juce::String text;

    // The size limit applies twice, to the file and to the inflated result, so a small file cannot
    // expand without bound.
    if (file.hasFileExtension ("panelz"))
    {
        juce::MemoryBlock compressed, inflated;

        // Neither failure returns here. The text stays empty, parsePanelXml refuses it, and the
        // common error path below reports it.
        if (! loadBounded (file, compressed))
            TreskLog::log ("TreskPanel::openXmlPanel can't create input stream for file: " + file.getFullPathName(),
                           TreskLog::Error);
        else if (TreskZlib::decompress (compressed.getData(), compressed.getSize(), inflated, TreskFileLimits::maxFileSize))
            text = textOf (inflated);
    }
    else if (file.hasFileExtension ("panel"))
    {
        juce::MemoryBlock bytes;
        if (loadBounded (file, bytes))
            text = textOf (bytes);
    }
    else
    {
        TreskLog::log ("TreskPanel::openXmlPanel unknown file type", TreskLog::Error);
        return fail();
    }

    // Both forms meet here as plain text, so parsing and error reporting are the same for them.
    auto tree = parsePanelXml (text);

    if (! tree.isValid())
    {
        // A reason first: of a burst of errors the first is shown in a box.
        const auto refusal = TreskXmlLimits::entityRefusal (text, TreskFileLimits::maxDepth, TreskFileLimits::maxFileSize);
        if (refusal.isNotEmpty())
            TreskLog::log ("TreskPanel::openXmlPanel refused the file: " + refusal, TreskLog::Error);

        TreskLog::log ("TreskPanel::openXmlPanel can't parse file contents as XML", TreskLog::Error);
        return fail();
    }

    return tree;
}

juce::ValueTree TreskPanel::openBinPanel (const juce::File& file)
{
    const bool compressed = file.hasFileExtension ("bpanelz");
    if (! compressed && ! file.hasFileExtension ("bpanel"))
        return {};

    // A refused file is reported as the XML reader reports one.
    auto fail = [] (const juce::String& reason)
    {
        TreskLog::log ("TreskPanel::openBinPanel " + reason, TreskLog::Error);
        TreskLog::log ("TreskPanel::openBinPanel can't open panel", TreskLog::Error);
        return juce::ValueTree();
    };

    juce::MemoryBlock bytes;
    if (! loadBounded (file, bytes))
        return fail ("can't create input stream for file: " + file.getFullPathName());

    juce::MemoryBlock inflated;
    // For a plain file the test stops at the first operand and nothing is inflated; the read below
    // then takes the raw bytes.
    if (compressed && ! TreskZlib::decompress (bytes.getData(), bytes.getSize(), inflated, TreskFileLimits::maxFileSize))
        return fail ("can't inflate file contents");

    auto tree = TreskBinaryTreeReader::read (compressed ? inflated : bytes);
    if (! tree.isValid())
        return fail ("can't read file contents as a property tree");

    return tree;
}

//==============================================================================
juce::String TreskPanel::writePanelXml (juce::OutputStream& output, TreskPanel* panel, bool compressed)
{
    // Writes the tree as it stands and does not prepare the panel; savePanelXml does that before
    // calling.
    if (panel == nullptr)
        return "Invalid panel pointer";

    auto xml = panelXml (panel->getObjectTree());
    if (xml == nullptr)
        return "Invalid panel pointer";

    // Line ends are set explicitly, so the written text does not depend on the platform.
    juce::XmlElement::TextFormat format;
    format.newLineChars = "\r\n";
    format.lineWrapLength = 60;

    if (! compressed)
    {
        xml->writeTo (output, format);
        return {};
    }

    juce::MemoryOutputStream text;
    xml->writeTo (text, format);
    // The compressed form carries a closing zero byte inside the packed text. textOf stops at the
    // first zero, so it does not show up when the file is read back.
    text.writeByte (0);

    const auto packed = TreskZlib::compress (text.getData(), text.getDataSize(), xmlCompressionLevel);
    output.write (packed.getData(), packed.getSize());
    return {};
}

juce::String TreskPanel::savePanelXml (const juce::File& file, TreskPanel* panel, bool compressed)
{
    if (panel == nullptr)
        return "Invalid panel pointer";

    // Must come before serialising, so that changes it makes to the panel tree reach the file.
    panel->prepareForSave (compressed ? PanelFileXMLCompressed : PanelFileXML, file);

    juce::MemoryOutputStream bytes;
    const auto error = writePanelXml (bytes, panel, compressed);
    // Leaves before writeFile, so a failure to produce the XML keeps an existing file as it was.
    if (error.isNotEmpty())
        return error;

    return writeFile (file, bytes.getMemoryBlock(), "savePanelXml");
}

juce::String TreskPanel::savePanelBin (const juce::File& file, TreskPanel* panel, bool compressed)
{
    if (panel == nullptr)
        return "Invalid panel pointer";

    // The file kind passed here and the compressed flag tested below must agree, as the flag alone
    // decides which bytes are written.
    panel->prepareForSave (compressed ? PanelFileBinaryCompressed : PanelFileBinary, file);

    juce::MemoryOutputStream bytes;
    writeBinaryTree (bytes, panel->getObjectTree());

    if (! compressed)
        return writeFile (file, bytes.getMemoryBlock(), "savePanelBin");

    const auto packed = TreskZlib::compress (bytes.getData(), bytes.getDataSize(), binaryCompressionLevel);
    return writeFile (file, packed, "savePanelBin");
}

//==============================================================================
juce::String TreskPanel::getPanelFileExtension (bool xml, bool compressed)
{
    if (xml)
        return compressed ? "panelz" : "panel";

    return compressed ? "bpanelz" : "bpanel";
}

// Returns an empty File when the user cancels either the chooser or the overwrite question;
// exportPanel recognises this by the empty path. A null panel is allowed and gives a neutral file
// name and the non-native chooser.
juce::File TreskPanel::askForPanelFile (TreskPanel* panel, const juce::String& initialFolder, bool xml, bool compressed)
{
    const auto extension = getPanelFileExtension (xml, compressed);

    const auto name = panel != nullptr
                        ? panel->getProperty (TreskIds::name).toString() + "_" + panel->getVersionString (true, true)
                        : juce::String ("Tresk Panel");

    // An empty or relative folder falls back to the documents folder, because a File needs an
    // absolute path.
    const auto folder = juce::File::isAbsolutePath (initialFolder) ? juce::File (initialFolder)
                                                                    : TreskHostEnvironment::get().getDocumentsFolder();
    // Characters such as "/" and ":" are dropped from the name, so a panel called "A/B" proposes a
    // file and not a subfolder.
    const auto proposed = TreskFiles::childOf (folder, juce::File::createLegalFileName (name + "." + extension));

    juce::String title, pattern = "*." + extension;
    if (xml)
        title = compressed ? "Panel file XML compressed" : "Panel file XML";
    else
        title = compressed ? "Panel file binary compressed" : "Panel file binary";

    // The setting belongs to the owning manager, not to the panel; when it is missing it reads as
    // false.
    const bool native = panel != nullptr
                     && (bool) panel->getOwner().getManagerTree().getProperty (TreskIds::treskNativeFileDialogs);
    const auto chosen = TreskDialogs::get().browseForFileToSave (title, proposed, pattern, true, native);

    auto cancelled = [panel]
    {
        if (panel != nullptr)
            panel->notify ("Save file dialog failed", 1);
        return juce::File();
    };

    if (chosen.getFullPathName().isEmpty())
        return cancelled();

    // Any of the four extensions is accepted, even one that differs from the form asked for.
    // Typing "x.bpanelz" in the XML chooser returns that name, and savePanelByExtension would then
    // write a compressed binary file.
    if (chosen.hasFileExtension (panelFileExtensions))
        return chosen;

    // The chooser asked only about the name as typed.
    const auto file = chosen.getSiblingFile (chosen.getFileName() + "." + extension);

    // The extension is appended and not exchanged: "lead.v2" becomes "lead.v2.panel". That file
    // may exist although the typed name did not, so overwriting it needs a question of its own.
    if (file.exists()
        && ! TreskDialogs::get().showOkCancelBox (juce::MessageBoxIconType::WarningIcon, "File already exists",
                                                  "There's already a file called: " + file.getFullPathName()
                                                      + "\n\nAre you sure you want to overwrite it?",
                                                  "Overwrite", "Cancel"))
        return cancelled();

    return file;
}

// hasFileExtension compares the whole extension, so "panel" does not match a "panelz" file and the
// order of these tests does not matter. An unknown extension returns a message before the panel is
// prepared or a file touched.
juce::String TreskPanel::savePanelByExtension (const juce::File& file, TreskPanel* panel)
{
    if (file.hasFileExtension ("panel"))    return savePanelXml (file, panel, false);
    if (file.hasFileExtension ("panelz"))   return savePanelXml (file, panel, true);
    if (file.hasFileExtension ("bpanel"))   return savePanelBin (file, panel, false);
    if (file.hasFileExtension ("bpanelz"))  return savePanelBin (file, panel, true);

    return "TreskPanel::savePanel unknown file type: " + file.getFullPathName();
}

// Derived from the panel's directory on each call, so it follows that directory.
// getPanelTreeForExport passes it on when loading script methods into the exported copy.
juce::File TreskPanel::getLuaDirectory() const
{
    return TreskFiles::childOf (getPanelDirectory(), "lua");
}
