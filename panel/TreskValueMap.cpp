/*
 * Parses lines of "text=number" into an ordered list of pairs and looks them up by position,
 * number or text. The pairs keep the order of the text, while numericValues holds the numbers
 * sorted, so the smallest and largest are read from its ends. Parsing trims a line, looks for its
 * separator outside quotes, then unquotes the name and reads the number. Searches run from the
 * front, so the first of several equal entries wins.
 */
#include "panel/TreskValueMap.h"

#include "foundation/TreskLog.h"
#include "foundation/TreskShownText.h"
#include "foundation/TreskText.h"

#include <algorithm>

namespace
{
    // Covers 9 to 13 as well as the space, so the carriage return left by a "\r\n" line end is
    // trimmed after the split on "\n".
    bool isTrimmed (juce::juce_wchar c) { return c == ' ' || (c >= 9 && c <= 13); }

    juce::String trim (const juce::String& text)
    {
        auto start = text.getCharPointer();
        // Adding to a character pointer moves by whole characters, not bytes, so this lands on the
        // terminator even in non-ASCII text.
        auto end = start + (int) text.length();

        while (start < end && isTrimmed (*start))
            ++start;
        while (end > start && isTrimmed (*(end - 1)))
            --end;

        return juce::String (start, end);
    }

    /** Position of the first "=" outside quotes; a backslash escapes one character. */
    int findSeparator (const juce::String& line)
    {
        // In "a=b"=5, with the quotes, the "=" at 2 is skipped and the one at 5 is returned.
        bool inSingle = false, inDouble = false;
        auto p = line.getCharPointer();

        // One pass: indexing the text character by character would walk it
        // from the start every time.
        for (int i = 0; ! p.isEmpty(); ++i)
        {
            const auto c = p.getAndAdvance();

            if (c == '\\')
            {
                if (p.isEmpty())
                    break;
                p.getAndAdvance();
                // The escaped character counts too: the result must be a character position that
                // substring() can use.
                ++i;
            }
            else if (c == '\'' && ! inDouble)
                inSingle = ! inSingle;
            else if (c == '"' && ! inSingle)
                inDouble = ! inDouble;
            else if (c == '=' && ! inSingle && ! inDouble)
                return i;
        }

        return -1;
    }

    /** Leading blanks, a sign and digits, the rest ignored. */
    int readInteger (const juce::String& text)
    {
        auto p = text.getCharPointer();
        while (isTrimmed (*p))
            ++p;

        bool negative = false;
        if (*p == '-' || *p == '+')
            negative = (*p++ == '-');

        juce::int64 n = 0;
        while (*p >= '0' && *p <= '9')
        {
            n = n * 10 + (*p++ - '0');
            // Capping after each digit keeps the next multiplication by ten within 64 bits,
            // however long the run of digits is.
            if (n > 0xffffffffLL)
                n = 0xffffffffLL;
        }

        return (int) (negative ? -n : n);
    }
}

juce::String TreskValueMap::unquote (const juce::String& text)
{
    const auto t = trim (TreskText::valid (text));

    // Only a matching pair of quotes is removed, and a lone quote stays as text. Escapes are
    // resolved only inside quotes: 'it\'s' becomes it's, while unquoted text keeps its
    // backslashes.
    if (t.length() >= 2
        && ((t.startsWithChar ('"') && t.endsWithChar ('"')) || (t.startsWithChar ('\'') && t.endsWithChar ('\''))))
        return t.substring (1, t.length() - 1)
                .replace ("\\'", "'")
                .replace ("\\\"", "\"")
                .replace ("\\\\", "\\");

    return t;
}

void TreskValueMap::parseString (const juce::String& text)
{
    pairs.clearQuick();
    numericValues.clearQuick();
    markers.clear();

    const auto whole = trim (TreskText::valid (text));
    if (whole.isEmpty())
        return;

    juce::StringArray lines;
    lines.addTokens (whole, "\n", {});

    for (int lineNumber = 0; lineNumber < lines.size(); ++lineNumber)
    {
        const auto line = trim (lines[lineNumber]);

        if (line.isEmpty())
            continue;

        // A marker line makes no pair, and one of an unknown kind is dropped here too.
        if (line.startsWith ("__"))
        {
            addAdditionalData (lineNumber, line);
            continue;
        }

        int number;
        juce::String name;
        const int separator = findSeparator (line);

        if (separator >= 0)
        {
            name = unquote (line.substring (0, separator));
            number = readInteger (trim (line.substring (separator + 1)));
        }
        else
        {
            // Without a separator the line number serves as the number: "Off" and "On" on two
            // lines become 0 and 1.
            name = unquote (line);
            number = lineNumber;
        }

        pairs.add ({ number, name });
        numericValues.add (number);
    }

    // The minimum, the maximum and the binary search in insertNumber all rely on this order.
    std::stable_sort (numericValues.begin(), numericValues.end());
}

// Takes over the current position as well, which parseString leaves alone.
void TreskValueMap::copyFrom (const TreskValueMap& other)
{
    if (&other == this)
        return;

    pairs = other.pairs;
    numericValues = other.numericValues;
    currentIndex = other.currentIndex;
    markers = other.markers;
}

void TreskValueMap::clear()
{
    currentIndex = 0;
    pairs.clear();
    numericValues.clear();
    markers.clear();
}

// Inserts behind equal numbers, so the array stays sorted without a new sort: 3 goes into 1, 3, 3,
// 7 at index 3.
void TreskValueMap::insertNumber (int number)
{
    numericValues.insert ((int) (std::upper_bound (numericValues.begin(), numericValues.end(), number) - numericValues.begin()),
                          number);
}

// An index past the end appends at the next free position and leaves no gap: index 10 on a map of
// two pairs fills position 2.
void TreskValueMap::setPair (int index, int number, const juce::String& text)
{
    if (index >= 0 && index < pairs.size())
        pairs.set (index, { number, text });
    else if (index >= pairs.size())
        pairs.add ({ number, text });

    insertNumber (number);
}

void TreskValueMap::addAdditionalData (int index, const juce::String& line)
{
    if (line.startsWith ("__SECTION"))
    {
        const juce::String key ("__SECTION ");
        // "__SECTION Filters" stores "Filters"; a bare "__SECTION" stores an empty title, which
        // fillCombo shows as a plain separator. A later marker at the same index replaces the
        // earlier one.
        markers[index] = line.contains (key) ? line.fromFirstOccurrenceOf (key, false, false) : juce::String();
    }
    else if (line.startsWith ("__SEPARATOR"))
    {
        markers[index] = {};
    }
}

int TreskValueMap::getMappedMax() const { return numericValues.isEmpty() ? 0 : numericValues.getLast(); }
int TreskValueMap::getMappedMin() const { return numericValues.isEmpty() ? 0 : numericValues.getFirst(); }

int TreskValueMap::getIndexForValue (int number) const
{
    for (int i = 0; i < pairs.size(); ++i)
        if (pairs.getReference (i).numericValue == number)
            return i;

    return -1;
}

// A position outside the list, such as the -1 left by an unsuccessful setCurrentMappedValue, gives
// 0.
int TreskValueMap::getMappedValue (int position) const
{
    return juce::isPositiveAndBelow (position, pairs.size()) ? pairs.getReference (position).numericValue : 0;
}

int TreskValueMap::getMappedValue (const juce::String& text) const
{
    for (auto& pair : pairs)
        if (pair.textRepresentation == text)
            return pair.numericValue;

    return -1;
}

int TreskValueMap::getNonMappedValue (const juce::String& text) const
{
    for (int i = 0; i < pairs.size(); ++i)
        if (pairs.getReference (i).textRepresentation == text)
            return i;

    return -1;
}

juce::String TreskValueMap::getTextForIndex (int position) const
{
    return juce::isPositiveAndBelow (position, pairs.size()) ? pairs.getReference (position).textRepresentation : juce::String();
}

bool TreskValueMap::mappedValueExists (int number) const
{
    return getIndexForValue (number) >= 0;
}

void TreskValueMap::increment()
{
    // Wraps from the last position to the first; on an empty map position 0 stays 0.
    currentIndex = currentIndex >= pairs.size() - 1 ? 0 : currentIndex + 1;
}

void TreskValueMap::decrement()
{
    currentIndex = currentIndex == 0 ? pairs.size() - 1 : currentIndex - 1;
}

void TreskValueMap::fillCombo (juce::ComboBox& box, bool clearFirst) const
{
    if (clearFirst)
        box.clear (juce::sendNotification);

    for (int i = 0; i < pairs.size(); ++i)
    {
        const auto marker = markers.find (i);
        if (marker != markers.end())
        {
            if (marker->second.isEmpty())
                box.addSeparator();
            else
                box.addSectionHeading (TreskShownText::of (marker->second));
        }

        // A ComboBox keeps id 0 for "nothing selected", so ids start at 1.
        const int id = i + 1;
        if (id <= 0)
            TreskLog::log ("TreskValueMap::fillCombo trying to insert an item with newItemId=" + juce::String (id), TreskLog::Warn);

        const auto& text = pairs.getReference (i).textRepresentation;
        // An empty text adds no item but still uses up its id: "A", "" and "C" give ids 1 and 3,
        // so id - 1 remains the position.
        if (text.isNotEmpty() && id != 0)
            box.addItem (TreskShownText::of (text), id);
    }
}

juce::String TreskValueMap::toString() const
{
    juce::String s;
    s << "MAP: " << " mappedMax=" << getMappedMax() << ", mappedMin=" << getMappedMin() << ", values:\n";

    for (int i = 0; i < pairs.size(); ++i)
        s << "{" << i << "}: ( " << "\"" << pairs.getReference (i).textRepresentation << "\" [" << pairs.getReference (i).numericValue
          << "]" << " )\n";

    return s;
}
