#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include "foundation/TreskXmlReader.h"

/** A property tree from XML text; invalid when the text does not parse or
    is too large or too deeply nested to be a tree of ours. */
juce::ValueTree valueTreeFromXmlString (const juce::String& xml);

/** The text with its control characters made visible: by their bracketed
    ASCII names ("[SOH]") when useNames is set, else by blanks. TAB, LF, VT
    and CR are kept. */
juce::String makeSafeString (const juce::String& text, bool useNames);

/** Four characters drawn from digits and letters. */
juce::String generateRandomId();

/** A 64-bit random number as the framework's memory-block base-64 text. The
    argument does not influence the result. */
juce::String generateUid (const juce::String& unused = {});

/** Reads the framework's memory-block base-64 text (a byte count, a point,
    then the characters) into result. False, before anything is allocated and
    with result untouched, unless the count is plain decimal digits and the
    characters can hold that many bytes. */
bool decodeBase64 (const juce::String& text, juce::MemoryBlock& result);

/** Copies the properties of source whose names start with prefix (all when
    it is empty) onto destination, last to first, without undo. */
void restoreProperties (const juce::ValueTree& source, juce::ValueTree destination,
                        const juce::String& prefix = {});

/** Limits that apply to XML text from outside. */
namespace TreskXmlLimits
{
    constexpr int maxTextLength = 64 * 1024 * 1024;
    constexpr int maxDepth = 256;

    /** The deepest element nesting of an XML text, counted without parsing it
        (comments, CDATA, processing instructions and quoted attribute values
        are skipped); -1 when it reaches the limit. */
    int nestingDepth (const juce::String& xml, int limit = maxDepth);

    /** The document element of an XML text from outside; null when the text
        is empty, longer than maxLength bytes, nested to the limit, holds a
        processing instruction after the declaration, ends inside a tag,
        uses entities that entityRefusal refuses, or does not parse.
        Every XML text from outside is parsed through this. It reads as the
        framework's parser reads, in time close to linear in the text's
        length (TreskXmlReader). */
    std::unique_ptr<juce::XmlElement> parse (const juce::String& xml, int limit = maxDepth,
                                             size_t maxLength = (size_t) maxTextLength);

    /** The same, with the values the reader decodes itself chosen (tests
        compare the choices). */
    std::unique_ptr<juce::XmlElement> parse (const juce::String& xml, int limit, size_t maxLength,
                                             TreskXmlReader::Decoding decoding);

    /** Why parse refuses the entities that an XML text declares in its
        document type and uses ("its entities would expand to more than ...
        bytes"); empty when they are none or harmless. The parser puts an
        entity's text in place of every reference to it, so the references
        may make no more than maxLength bytes in all, nor refer to other
        entities, nor nest elements to the limit. */
    juce::String entityRefusal (const juce::String& xml, int limit = maxDepth,
                                size_t maxLength = (size_t) maxTextLength);
}

/** Files named from outside and files written in one step. */
namespace TreskFiles
{
    /** True when the text can name one entry of a folder: not empty, not "."
        or "..", no "/" or "\", no control characters, at most 255 bytes. */
    bool isSafeName (const juce::String& name);

    /** The entry of the folder with that name, taken as it is: a leading "~"
        is not a home folder. */
    juce::File childOf (const juce::File& folder, const juce::String& name);

    /** Writes the bytes to a temporary file beside the target (every byte
        checked, synced to the disk), then renames it over the target and
        syncs the folder. On any failure the target is left as it was and the
        temporary file is removed. A new file takes the mode given, else the
        mode of the file it replaces, else 0666 less the umask. */
    bool replaceWithData (const juce::File& target, const void* data, size_t numBytes, int mode = -1);

    /** The temporary file a save of the target goes through: a hidden file
        beside it. */
    juce::File temporaryFileFor (const juce::File& target);

    /** Copies the source over the target the same way. True without doing
        anything when both are the same file; false when the source is not a
        file or the copy fails, leaving the target as it was. */
    bool copyReplacing (const juce::File& source, const juce::File& target);
}

namespace TreskFiles
{
    /** Whether the system lets this process write the file (or create it in
        its folder), asked through the file writer (TreskFileWriter). */
    bool hasWriteAccess (const juce::File& file);
}
