#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <string_view>
#include <unordered_map>
#include <vector>

/** Limits that apply to every tree file read from outside. */
namespace TreskFileLimits
{
    /** The largest file, and the largest inflated content, that is read. */
    constexpr size_t maxFileSize = (size_t) 256 * 1024 * 1024;

    /** The deepest nesting of trees (and of arrays inside values). */
    constexpr int maxDepth = 256;
}

/** Reads the framework's binary property-tree form from memory without
    trusting it: every count and length is checked against the bytes left
    before anything is allocated, nesting stops at TreskFileLimits::maxDepth,
    and bytes after the root tree are refused. A valid stream gives exactly
    what ValueTree::readFromStream gives, except that a double that is not a
    number is read as the text "nan" (the framework's text of one is
    undefined); anything else an invalid tree. */
class TreskBinaryTreeReader
{
public:
    static juce::ValueTree read (const void* data, size_t numBytes);
    static juce::ValueTree read (const juce::MemoryBlock& block) { return read (block.getData(), block.getSize()); }

private:
    TreskBinaryTreeReader (const juce::uint8* data, size_t numBytes) noexcept : pos (data), end (data + numBytes) {}

    size_t left() const noexcept { return (size_t) (end - pos); }
    bool readByte (juce::uint8& result);
    bool readCompressedInt (int& result);
    bool readIdentifier (juce::Identifier& result, bool& isEmpty);
    bool readValue (juce::var& result, int depth);
    bool readTree (juce::ValueTree& result, int depth, bool isRoot);

    const juce::uint8* pos;
    const juce::uint8* end;

    // Names repeat from tree to tree, mostly in the same order: each is looked
    // up in the framework's pool once per read, and the name that followed
    // the last one is tried before the table.
    std::vector<std::pair<std::string_view, juce::Identifier>> seenNames;
    std::unordered_map<std::string_view, size_t> nameIndex;
    size_t nextGuess = 0;
};
