#pragma once

#include <juce_core/juce_core.h>

struct lua_State;

/** The script classes "ZipEntry" and "ZipFile". Entries and entry streams
    keep their archive's Lua object alive, and an archive read from a stream
    keeps the stream's; nothing a script holds outlives what it reads from. */
struct LZipFile
{
    /** The first entry whose stored name is exactly the text, or null. */
    static const juce::ZipFile::ZipEntry* findEntry (const juce::ZipFile& zip, const juce::String& name);

    /** Unpacks one entry into the folder: a failed result for an index outside
        the archive, an entry that would land outside the folder, and a link
        entry longer than a path (or said to be). */
    static juce::Result uncompressEntry (juce::ZipFile& zip, int index, const juce::File& folder, bool overwrite);

    /** The largest uncompressed size a script may give an entry: the most an
        archive's own field can state. */
    static constexpr juce::int64 maxStatedSize = 0xffffffffLL;

    /** Registers "ZipEntry", then "ZipFile". */
    static void wrapForLua (lua_State* L);
};
