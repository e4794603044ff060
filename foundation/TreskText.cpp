/*
 * Checks, repairs, measures and cuts UTF-8 text. The rules of the encoding sit in sequenceAt():
 * isValidUtf8() stops at its first negative answer, while fromUtf8() turns each one into a
 * replacement character, and valid() joins the two so that a well-formed text comes back as it is.
 * The cut in forDisplay() walks raw bytes and passes the kept part through fromUtf8();
 * withLinesCut() applies that cut line by line.
 */
#include "foundation/TreskText.h"

#include <string>

namespace
{
    /** The length of the well-formed sequence at p (at most left bytes), or
        minus the length of its longest ill-formed start (at least 1). */
    int sequenceAt (const juce::uint8* p, size_t left) noexcept
    {
        // Read without a test, so left must be at least 1.
        const auto b = p[0];

        if (b < 0x80)
            return 1;

        int length = 0;
        // Narrowed for the second byte only: e0 needs at least a0 and f0 at least 90 to exclude
        // overlong forms, ed at most 9f to exclude surrogates, f4 at most 8f to stay within
        // U+10FFFF.
        juce::uint8 low = 0x80, high = 0xbf;

        if (b >= 0xc2 && b <= 0xdf)       length = 2;
        else if (b == 0xe0)               { length = 3; low = 0xa0; }
        else if (b == 0xed)               { length = 3; high = 0x9f; }
        else if (b >= 0xe1 && b <= 0xef)  length = 3;
        else if (b == 0xf0)               { length = 4; low = 0x90; }
        else if (b == 0xf4)               { length = 4; high = 0x8f; }
        else if (b >= 0xf1 && b <= 0xf3)  length = 4;
        else                              return -1;

        for (int i = 1; i < length; ++i)
        {
            if ((size_t) i >= left)
                return -i;

            const auto c = p[i];
            // For the bytes e2 82 41 this returns -2: the two that began well make one fault
            // together, and 41 is then read afresh as a letter by fromUtf8().
            if (c < low || c > high)
                return -i;

            low = 0x80;
            high = 0xbf;
        }

        return length;
    }
}

bool TreskText::isValidUtf8 (const char* data, size_t numBytes) noexcept
{
    const auto* p = reinterpret_cast<const juce::uint8*> (data);
    const auto* end = p + numBytes;

    while (p < end)
    {
        if (*p < 0x80)
        {
            ++p;
            continue;
        }

        const int n = sequenceAt (p, (size_t) (end - p));
        if (n < 0)
            return false;

        p += n;
    }

    return true;
}

juce::String TreskText::fromUtf8 (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return {};

    const auto* start = static_cast<const char*> (data);
    if (const auto* zero = static_cast<const char*> (std::memchr (start, 0, numBytes)))
        numBytes = (size_t) (zero - start);

    if (numBytes == 0)
        return {};

    if (isValidUtf8 (start, numBytes))
        return juce::String (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (start + numBytes));

    std::string repaired;
    repaired.reserve (numBytes + 16);

    const auto* p = reinterpret_cast<const juce::uint8*> (start);
    const auto* end = p + numBytes;

    while (p < end)
    {
        const int n = sequenceAt (p, (size_t) (end - p));

        if (n > 0)
        {
            repaired.append (reinterpret_cast<const char*> (p), (size_t) n);
            p += n;
        }
        else
        {
            repaired.append ("\xef\xbf\xbd");
            p += -n;
        }
    }

    return juce::String (juce::CharPointer_UTF8 (repaired.data()), juce::CharPointer_UTF8 (repaired.data() + repaired.size()));
}

juce::String TreskText::valid (const juce::String& text)
{
    const auto* raw = text.toRawUTF8();
    const auto numBytes = std::strlen (raw);

    if (isValidUtf8 (raw, numBytes))
        return text;

    return fromUtf8 (raw, numBytes);
}

int TreskText::longestLine (const juce::String& text)
{
    int longest = 0, current = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c == '\n' || c == '\r')
            current = 0;
        else
            longest = juce::jmax (longest, ++current);
    }

    return longest;
}

int TreskText::longestWord (const juce::String& text)
{
    int longest = 0, current = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        if (juce::CharacterFunctions::isWhitespace (p.getAndAdvance()))
            current = 0;
        else
            longest = juce::jmax (longest, ++current);
    }

    return longest;
}

juce::String TreskText::withLinesCut (const juce::String& text, int longest)
{
    if (longestLine (text) <= longest)
        return text;

    // The rebuilt text has "\n" between its lines, whichever line ends it came with.
    juce::StringArray lines;
    lines.addLines (text);

    for (auto& line : lines)
        line = forDisplay (line, longest);

    return lines.joinIntoString ("\n") + (text.endsWithChar ('\n') ? "\n" : "");
}

juce::String TreskText::forDisplay (const juce::String& text, int maxChars)
{
    // The step back below needs at least one character walked, which a limit of zero would not
    // give.
    if (maxChars <= 0)
        return {};

    // Counted over raw bytes: the text may be huge, and only its start matters.
    const auto* raw = reinterpret_cast<const juce::uint8*> (text.toRawUTF8());
    const auto* p = raw;
    int chars = 0;

    while (*p != 0 && chars < maxChars)
    {
        ++p;
        // The terminating zero is no continuation byte, so this stops there even when the last
        // sequence is cut short.
        while ((*p & 0xc0) == 0x80)
            ++p;
        ++chars;
    }

    // A text of exactly maxChars characters has ended here too and stays uncut.
    if (*p == 0)
        return text;

    // Step back one character to make room for the ellipsis.
    do { --p; } while (p > raw && (*p & 0xc0) == 0x80);

    // With maxChars 4, "abcdef" was walked as far as "abcd" and stepped back to "abc", so the
    // result is three letters and the ellipsis.
    return fromUtf8 (raw, (size_t) (p - raw)) + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
}

int TreskText::toInt (const juce::String& text) noexcept
{
    const auto* p = text.toRawUTF8();

    while (*p == ' ' || (*p >= 9 && *p <= 13))
        ++p;

    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;

    juce::int64 n = 0;
    while (*p >= '0' && *p <= '9')
    {
        // The clamp at 2^32 keeps n * 10 well inside 64 bits however many digits follow. As 2^32
        // is beyond the range of int with either sign, the last step still picks the right end:
        // "-99999999999" becomes -2147483648.
        n = juce::jmin ((juce::int64) 1 << 32, n * 10 + (*p++ - '0'));
    }

    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(), (juce::int64) std::numeric_limits<int>::max(),
                               negative ? -n : n);
}
