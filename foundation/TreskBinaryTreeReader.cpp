/*
 * Parses a byte range by recursive descent: readTree takes a type, a counted list of properties
 * and a counted list of child trees, and readValue takes the property values, calling itself for
 * arrays. All of them advance the shared pos and measure what remains against end, which an array
 * narrows to its own bytes while its elements are read. A false from any step travels up through
 * every level, and read then returns an invalid tree, so a partly read tree is never handed out.
 */
#include "foundation/TreskBinaryTreeReader.h"

#include <cmath>
#include <cstring>

#include "foundation/TreskText.h"

namespace
{
    // The framework's value markers.
    enum Marker
    {
        markerInt = 1, markerBoolTrue = 2, markerBoolFalse = 3, markerDouble = 4,
        markerString = 5, markerInt64 = 6, markerArray = 7, markerBinary = 8
    };

    // The fewest bytes a property (name with its zero, and a value) or a child
    // tree (type with its zero, and two counts) can take.
    constexpr size_t minPropertyBytes = 3;
    constexpr size_t minChildBytes = 4;
}

juce::ValueTree TreskBinaryTreeReader::read (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0 || numBytes > TreskFileLimits::maxFileSize)
        return {};

    TreskBinaryTreeReader reader (static_cast<const juce::uint8*> (data), numBytes);
    juce::ValueTree result;

    if (! reader.readTree (result, 1, true))
        return {};

    return result;
}

bool TreskBinaryTreeReader::readByte (juce::uint8& result)
{
    if (pos >= end)
        return false;

    result = *pos++;
    return true;
}

// A size byte comes first, its top bit the sign and the rest the number of bytes that follow,
// lowest first. The bytes 02 2C 01 give 300 and 82 2C 01 give -300; a size of 0 gives 0.
bool TreskBinaryTreeReader::readCompressedInt (int& result)
{
    juce::uint8 sizeByte = 0;
    if (! readByte (sizeByte))
        return false;

    const size_t numBytes = sizeByte & 0x7f;
    if (numBytes > 4 || numBytes > left())
        return false;

    juce::uint32 value = 0;
    for (size_t i = 0; i < numBytes; ++i)
        value |= (juce::uint32) pos[i] << (8 * i);

    pos += numBytes;

    // Four bytes can hold up to 4294967295, so the sign is applied in 64 bits: -2147483648 still
    // fits an int, while +2147483648 is refused.
    const auto magnitude = (juce::int64) value;
    const auto signedValue = (sizeByte & 0x80) != 0 ? -magnitude : magnitude;

    if (signedValue < std::numeric_limits<int>::min() || signedValue > std::numeric_limits<int>::max())
        return false;

    result = (int) signedValue;
    return true;
}

// Reads a name up to its zero byte. An empty name is reported through isEmpty with a true return,
// and each caller decides whether it is allowed. The stored keys are views into the input, which
// must therefore stay in place for the whole read.
bool TreskBinaryTreeReader::readIdentifier (juce::Identifier& result, bool& isEmpty)
{
    const auto* zero = static_cast<const juce::uint8*> (std::memchr (pos, 0, left()));
    if (zero == nullptr)
        return false;

    const std::string_view key (reinterpret_cast<const char*> (pos), (size_t) (zero - pos));
    pos = zero + 1;
    isEmpty = key.empty();

    if (isEmpty)
        return true;

    // After the names T, a, b, a second T misses the guess and is found in the table at index 0;
    // the guess then moves to 1, and a and b match without a table lookup.
    if (nextGuess < seenNames.size() && seenNames[nextGuess].first == key)
    {
        result = seenNames[nextGuess++].second;
        return true;
    }

    auto found = nameIndex.find (key);
    if (found == nameIndex.end())
    {
        const auto text = TreskText::fromUtf8 (key.data(), key.size());
        // An Identifier must not be made from an empty string, so a name whose text comes out
        // empty counts as empty.
        if (text.isEmpty())
        {
            isEmpty = true;
            return true;
        }

        seenNames.emplace_back (key, juce::Identifier (text));
        // The table holds an index, not a pointer, because seenNames moves its elements as it
        // grows.
        found = nameIndex.emplace (key, seenNames.size() - 1).first;
    }

    nextGuess = found->second + 1;
    result = seenNames[found->second].second;
    return true;
}

// A length comes first and covers the marker byte and the payload; a length of 0 is a void value.
// The bytes 01 05 01 2A 00 00 00 give length 5, the marker for an int, and 42 from the four
// payload bytes.
bool TreskBinaryTreeReader::readValue (juce::var& result, int depth)
{
    int numBytes = 0;
    if (! readCompressedInt (numBytes) || numBytes < 0 || (size_t) numBytes > left())
        return false;

    result = juce::var();
    if (numBytes == 0)
        return true;

    // The length was checked against left(), so valueEnd cannot lie past end; the reads below rely
    // on this.
    const auto* valueEnd = pos + numBytes;
    const auto marker = *pos++;
    const auto payload = (size_t) numBytes - 1;

    // Reads lowest byte first without a bounds check, so each case compares the payload size
    // before calling it.
    auto little = [this] (int count)
    {
        juce::uint64 v = 0;
        for (int i = 0; i < count; ++i)
            v |= (juce::uint64) pos[i] << (8 * i);
        pos += count;
        return v;
    };

    switch (marker)
    {
        case markerInt:
            if (payload != 4) return false;
            result = (int) (juce::uint32) little (4);
            return true;

        case markerInt64:
            if (payload != 8) return false;
            result = (juce::int64) little (8);
            return true;

        case markerDouble:
        {
            if (payload != 8) return false;
            const auto bits = little (8);
            double d;
            std::memcpy (&d, &bits, sizeof (d));

            // The framework cannot write a NaN as text: it is kept as its text.
            result = std::isnan (d) ? juce::var ("nan") : juce::var (d);
            return true;
        }

        case markerBoolTrue:
        case markerBoolFalse:
            if (payload != 0) return false;
            result = marker == markerBoolTrue;
            return true;

        case markerString:
            // Ill-formed UTF-8 is repaired here: later code walks these texts.
            result = TreskText::fromUtf8 (pos, payload);
            pos = valueEnd;
            return true;

        case markerBinary:
            result = juce::MemoryBlock (pos, payload);
            pos = valueEnd;
            return true;

        case markerArray:
        {
            // Arrays carry on from the depth of the tree that holds them: in a tree at depth 250,
            // arrays may nest 6 deep.
            if (depth >= TreskFileLimits::maxDepth)
                return false;

            // The elements must fill the value's own bytes exactly.
            const auto* outerEnd = end;
            end = valueEnd;

            int count = 0;
            // Each element takes at least its size byte, so a count above the bytes left cannot be
            // true and is refused before storage is reserved.
            bool ok = readCompressedInt (count) && count >= 0 && (size_t) count <= left();
            juce::Array<juce::var> elements;

            if (ok)
            {
                elements.ensureStorageAllocated (count);

                for (int i = 0; ok && i < count; ++i)
                {
                    juce::var element;
                    ok = readValue (element, depth + 1);
                    elements.add (std::move (element));
                }
            }

            ok = ok && pos == valueEnd;
            // Restored on failure as well as success, before either return.
            end = outerEnd;

            if (! ok)
                return false;

            result = std::move (elements);
            return true;
        }

        default:
            // Values the form has no reader for (the undefined value) read as void.
            pos = valueEnd;
            return true;
    }
}

bool TreskBinaryTreeReader::readTree (juce::ValueTree& result, int depth, bool isRoot)
{
    if (depth > TreskFileLimits::maxDepth)
        return false;

    juce::Identifier type;
    bool emptyType = false;
    if (! readIdentifier (type, emptyType))
        return false;

    if (emptyType)
    {
        // An invalid root is written as an empty type and two zero counts;
        // an empty child type only comes from damage.
        result = {};
        return isRoot;
    }

    juce::ValueTree tree { type };

    int numProperties = 0;
    // With 30 bytes left, at most 10 properties can follow; a larger count is refused before the
    // loop starts.
    if (! readCompressedInt (numProperties) || numProperties < 0 || (size_t) numProperties > left() / minPropertyBytes)
        return false;

    for (int i = 0; i < numProperties; ++i)
    {
        juce::Identifier name;
        bool emptyName = false;
        juce::var value;

        if (! readIdentifier (name, emptyName) || emptyName || ! readValue (value, depth))
            return false;

        // A name that occurs twice in one tree keeps the later value.
        tree.setProperty (name, std::move (value), nullptr);
    }

    int numChildren = 0;
    if (! readCompressedInt (numChildren) || numChildren < 0 || (size_t) numChildren > left() / minChildBytes)
        return false;

    for (int i = 0; i < numChildren; ++i)
    {
        juce::ValueTree child;
        if (! readTree (child, depth + 1, false))
            return false;

        tree.appendChild (child, nullptr);
    }

    // Only the root can ask for the end of the data, since a child may be followed by its
    // siblings.
    if (isRoot && pos != end)
        return false;

    result = tree;
    return true;
}
