/*
 * Parses XML text with the framework's XmlDocument, but spares the parser the attribute values
 * whose many references would make it copy the growing value again and again. A first pass walks
 * the text with the parser's own steps, numbers elements and attributes, and decodes the costly
 * values itself. A copy of the text with a short mark in place of each such value is then parsed,
 * and the marks in the finished tree are exchanged for the decoded values. The scheme holds only
 * while the walk counts exactly as the parser does, so each mark is compared before it is
 * overwritten. A null result stands for a refused text as well as for one that does not parse.
 */
#include "foundation/TreskXmlReader.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
    using XmlPointer = juce::String::CharPointerType;

    // The parser's own test for the characters of names.
    bool isXmlNameChar (juce::juce_wchar c) noexcept
    {
        // One bit for each code from 0 to 159, 32 to a word. '-' is 45, so word 1, bit 13, which
        // 0x7ff6000 has set; '/' is 47, bit 15, which is clear.
        static const juce::uint32 legalChars[] = { 0, 0x7ff6000, 0x87fffffe, 0x7fffffe, 0 };

        // Code 0 falls in the table and its bit is clear, so the end of a text is no name
        // character and loops over names need no test of their own for it.
        if ((int) c < (int) juce::numElementsInArray (legalChars) * 32)
            return (legalChars[c >> 5] & (juce::uint32) (1 << (c & 31))) != 0;

        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
    }

    // Returns p itself when no name starts there; callers compare the two to notice a missing
    // name.
    XmlPointer endOfXmlName (XmlPointer p) noexcept
    {
        while (isXmlNameChar (*p))
            ++p;

        return p;
    }

    /** A value's bytes as the parser's appends make them. */
    struct ValueBytes
    {
        std::string data;

        // Copies the bytes between the two positions as they stand, without decoding them; both
        // must point into the same text.
        void append (XmlPointer start, XmlPointer end)  { data.append (start.getAddress(), end.getAddress()); }
        void append (const juce::String& text)     { data.append (text.toRawUTF8(), text.getNumBytesAsUTF8()); }

        // A character appended as a text of one: a zero appends nothing, any
        // other value is encoded the parser's way, whatever it is.
        void append (juce::juce_wchar c)
        {
            if (c == 0)
                return;

            // One character takes at most four bytes in UTF-8. write moves end past what it wrote,
            // so the difference is the encoded length: two bytes for 0xe9.
            char buffer[8] = {};
            juce::CharPointer_UTF8 end (buffer);
            end.write (c);
            data.append (buffer, (size_t) (end.getAddress() - buffer));
        }

        juce::String toString() const
        {
            return juce::String (juce::CharPointer_UTF8 (data.data()), juce::CharPointer_UTF8 (data.data() + data.size()));
        }
    };

    /** Whether the block that the framework's tree conversion makes of an
        attribute named "base64:..." fits in its text: it reads the value as
        a byte count (blanks, a minus and digits, modulo 2^32, as an int), a
        point and base-64 digits, and sizes the block by the count alone. A
        negative count asks for all memory and throws, a large one takes
        gigabytes; a count no larger than the number of its digits is read
        as before. A value without a point stays a text. */
    bool binaryValueFits (const std::string& value)
    {
        // The first point ends the count; later ones belong to the characters after it.
        const auto dot = value.find ('.');
        if (dot == std::string::npos)
            return true;

        // Kept in a named string because p points into it until the digits are read.
        const juce::String count (juce::CharPointer_UTF8 (value.data()), juce::CharPointer_UTF8 (value.data() + dot));
        auto p = count.getCharPointer().findEndOfWhitespace();
        const bool negative = *p == '-';
        if (negative)
            ++p;

        juce::uint32 digits = 0;
        // Stops at the first character that is no digit, the closing zero included, so "12x"
        // counts as 12 and an empty count as 0. The unsigned type makes overflow wrap: 4294967297
        // becomes 1.
        for (auto c = p.getAndAdvance(); c >= '0' && c <= '9'; c = p.getAndAdvance())
            digits = digits * 10 + (juce::uint32) (c - '0');

        // Negated while unsigned, then read as an int: "-5" gives -5 and "4294967295" gives -1,
        // both refused below, whereas "-4294967295" wraps round to 1.
        const auto bytes = (juce::int64) (int) (negative ? 0u - digits : digits);
        // Counts characters, not bytes, after the point. "3.abcd" has four for a count of 3 and
        // fits; "100.abcd" does not. The test bounds the block by the text's length and does not
        // check that the digits decode to exactly that many bytes.
        const auto characters = (juce::int64) juce::String (juce::CharPointer_UTF8 (value.data() + dot + 1),
                                                            juce::CharPointer_UTF8 (value.data() + value.size())).length();

        return bytes >= 0 && bytes <= characters;
    }

    /** An attribute value that the parser is given as a mark. */
    struct MarkedValue
    {
        // The end is exclusive: just past the closing quote, or at the "&" when the value is cut
        // there.
        size_t start = 0, end = 0;   // bytes of the text it replaces, from the opening quote
        // Counts from 1, elements made from entity text included.
        int element = 0;             // its element, counted in the order the parser makes them
        // Counts from 0 and includes the attributes that get no mark, so that it serves as an
        // index into the finished element.
        int attribute = 0;           // its place among the element's attributes
        bool error = false;          // the parser notes a (minor) error while it reads the value
        bool cutAtAmpersand = false; // the value ends at an "&" with no ";" after it: the text from there is kept
        juce::String value;
    };

    /** Walks the text the way XmlDocument::parseDocumentElement does,
        without building anything: the same steps over the same characters,
        so that it finds the attribute values the parser will read, and reads
        them as it will. Each function mirrors the parser's one of that name. */
    class DocumentWalker
    {
    public:
        // Holds the text and the lookup by reference, and base points at the text's own bytes, so
        // both arguments must outlive the walker and stay unchanged.
        DocumentWalker (const juce::String& t, const TreskXmlReader::EntityLookup& e, TreskXmlReader::Decoding d)
            : text (t), entities (e), decoding (d), base (t.toRawUTF8())
        {
        }

        /** False when the text is refused. */
        bool walk()
        {
            // Resets the position only; the element count, the work and the replacements carry on,
            // so one walker serves one walk.
            input = text.getCharPointer();
            outOfData = false;

            // Where the parser gives up before any element, it reads no value.
            if (! parseHeader() || ! parseDTD())
                return true;

            readNextElement();
            // The work is summed over the whole document, so many middling values can exceed the
            // limit together although none does alone.
            return ! refused && work <= TreskXmlReader::maxWork;
        }

        // In ascending text order, because values are added as they are read. The splicing and the
        // later search through the tree both rely on that order.
        std::vector<MarkedValue> replacements;

    private:
        // At the end of the text it steps back onto the closing zero, so input does not run past
        // it and a further call meets the same end.
        juce::juce_wchar readNextChar() noexcept
        {
            const auto c = input.getAndAdvance();

            if (c == 0)
            {
                outOfData = true;
                --input;
            }

            return c;
        }

        // Comments and processing instructions count as blanks here. Reaching the end of the text,
        // or one of these left open, sets outOfData, which callers must look at before they trust
        // input.
        void skipNextWhiteSpace()
        {
            for (;;)
            {
                input.incrementToEndOfWhitespace();

                if (input.isEmpty())
                {
                    outOfData = true;
                    break;
                }

                if (*input == '<')
                {
                    if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                    {
                        input += 4;
                        // indexOf gives a number of characters, and input also advances by
                        // characters, so the sum stays right in text beyond ASCII; the 3 steps
                        // over "-->".
                        const auto closeComment = input.indexOf (juce::CharPointer_ASCII ("-->"));

                        if (closeComment < 0)
                        {
                            outOfData = true;
                            break;
                        }

                        input += closeComment + 3;
                        continue;
                    }

                    if (input[1] == '?')
                    {
                        input += 2;
                        const auto closeBracket = input.indexOf (juce::CharPointer_ASCII ("?>"));

                        if (closeBracket < 0)
                        {
                            outOfData = true;
                            break;
                        }

                        input += closeBracket + 2;
                        continue;
                    }
                }

                break;
            }
        }

        bool parseHeader()
        {
            skipNextWhiteSpace();

            if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<?xml"), 5) == 0)
            {
                const auto headerEnd = juce::CharacterFunctions::find (input, juce::CharPointer_ASCII ("?>"));

                if (headerEnd.isEmpty())
                    return false;

                input = headerEnd + 2;
                skipNextWhiteSpace();
            }

            return true;
        }

        bool parseDTD()
        {
            if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<!DOCTYPE"), 9) == 0)
            {
                input += 9;

                // Counts angle brackets, starting at 1 for the one before "!DOCTYPE". In <!DOCTYPE
                // a [<!ENTITY b "c">]> the count goes 1, 2, 1, 0. Brackets inside quotes count
                // too.
                for (int n = 1; n > 0;)
                {
                    const auto c = readNextChar();

                    if (outOfData)
                        return false;

                    if (c == '<')
                        ++n;
                    else if (c == '>')
                        --n;
                }
            }

            return true;
        }

        /** True where the parser makes an element. */
        bool readNextElement()
        {
            skipNextWhiteSpace();

            if (outOfData || *input != '<')
                return false;

            ++input;
            auto endOfToken = endOfXmlName (input);

            // No name directly after "<": blanks and comments may stand between, so it looks once
            // more behind them before giving up.
            if (endOfToken == input)
            {
                skipNextWhiteSpace();
                endOfToken = endOfXmlName (input);

                if (endOfToken == input)
                    return false;
            }

            // Numbered before its attributes and children are read, so a parent comes before its
            // children and they before its next sibling. forEachXmlElement must visit in this same
            // order.
            const int element = ++numElements;
            int attribute = 0;
            input = endOfToken;

            for (;;)
            {
                skipNextWhiteSpace();
                const auto c = *input;

                if (c == '/' && input[1] == '>')
                {
                    input += 2;
                    break;
                }

                if (c == '>')
                {
                    ++input;
                    // Calls back into readNextElement for each child, so the call stack grows with
                    // the nesting of the elements.
                    readChildElements();
                    break;
                }

                if (isXmlNameChar (c))
                {
                    const auto attNameEnd = endOfXmlName (input);

                    if (attNameEnd != input)
                    {
                        // The length test comes first so that memcmp stays inside the name. The
                        // prefix is compared by bytes, so case matters.
                        const bool binary = attNameEnd.getAddress() - input.getAddress() >= 7
                                             && std::memcmp (input.getAddress(), "base64:", 7) == 0;
                        input = attNameEnd;
                        skipNextWhiteSpace();

                        if (readNextChar() == '=')
                        {
                            skipNextWhiteSpace();
                            const auto nextChar = *input;

                            if (nextChar == '"' || nextChar == '\'')
                            {
                                // The index advances for every quoted value, marked or not, which
                                // keeps it equal to the attribute's place in the element.
                                readQuotedString (element, attribute++, binary);

                                if (refused)
                                    return true;

                                continue;
                            }
                        }
                        else
                        {
                            // The element was already made when its name was read, so a missing
                            // "=" still reports one; it merely ends its attributes and gets no
                            // children.
                            return true;
                        }
                    }
                }

                // Reached for a character that starts no attribute and for a value without quotes:
                // the element ends here without its children being read.
                break;
            }

            return true;
        }

        void readChildElements()
        {
            for (;;)
            {
                const auto preWhitespaceInput = input;
                skipNextWhiteSpace();

                if (outOfData || refused)
                    break;

                if (*input == '<')
                {
                    const auto c1 = input[1];

                    if (c1 == '/')
                    {
                        // The name in the closing tag is not compared with the opening one.
                        // Without a ">" input stays on the "<", so each enclosing level meets the
                        // same tag and ends as well.
                        const auto closeTag = input.indexOf ((juce::juce_wchar) '>');

                        if (closeTag >= 0)
                            input += closeTag + 1;

                        break;
                    }

                    if (c1 == '!' && juce::CharacterFunctions::compareUpTo (input + 2, juce::CharPointer_ASCII ("[CDATA["), 7) == 0)
                    {
                        // Nine characters are "<![CDATA[". Up to "]]>" neither "<" nor "&" has a
                        // meaning, so the section is stepped over without looking for elements or
                        // references.
                        input += 9;

                        for (;;)
                        {
                            const auto c0 = *input;

                            if (c0 == 0)
                            {
                                outOfData = true;
                                break;
                            }

                            if (c0 == ']' && input[1] == ']' && input[2] == '>')
                            {
                                input += 3;
                                break;
                            }

                            ++input;
                        }
                    }
                    else if (! readNextElement())
                    {
                        // A "<" that no name follows ends the whole list of children, not just
                        // this one.
                        break;
                    }
                }
                else
                {
                    input = preWhitespaceInput;

                    for (;;)
                    {
                        const auto c = *input;

                        if (c == '<')
                        {
                            if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                            {
                                input += 4;
                                const auto closeComment = input.indexOf (juce::CharPointer_ASCII ("-->"));

                                if (closeComment < 0)
                                {
                                    outOfData = true;
                                    return;
                                }

                                input += closeComment + 3;
                                // A comment does not end the character data, which goes on behind
                                // it. Other markup leaves this loop and is sorted out by the outer
                                // one.
                                continue;
                            }

                            break;
                        }

                        if (c == 0)
                        {
                            outOfData = true;
                            return;
                        }

                        if (c == '&')
                        {
                            // Text between tags gets no marks, so the decoded bytes and the error
                            // flag are dropped; only an expansion that holds elements matters. The
                            // size test below keeps "&lt;" as text, since it decodes to a lone
                            // "<", while "<b/>" from a declared entity is read as an element.
                            ValueBytes entity;
                            bool error = false;
                            readEntity (entity, error);

                            if (refused)
                                return;

                            // An entity whose text is markup is read as elements, from
                            // its own text: they count among the elements made.
                            if (entity.data.size() >= 2 && entity.data[0] == '<')
                                readEntityElements (entity.toString());

                            if (refused)
                                return;
                        }
                        else
                        {
                            // Runs to the next "<" or "&"; the line-end handling follows the
                            // parser and does not change where the run stops.
                            for (;; ++input)
                            {
                                auto nextChar = *input;

                                if (nextChar == '\r')
                                {
                                    nextChar = '\n';

                                    if (input[1] == '\n')
                                        continue;
                                }

                                if (nextChar == '<' || nextChar == '&')
                                    break;

                                if (nextChar == 0)
                                {
                                    outOfData = true;
                                    return;
                                }
                            }
                        }
                    }
                }
            }
        }

        // Points input into the entity's text for a while, so that string must live until the call
        // returns. The element count, the work and a refusal carry over to the document; position
        // and outOfData are put back, since the end of the entity is not the end of the document.
        // Saving inEntityText lets such calls nest.
        void readEntityElements (const juce::String& entityText)
        {
            const auto oldInput = input;
            const auto oldOutOfData = outOfData;
            const auto oldInEntity = inEntityText;

            input = entityText.getCharPointer();
            outOfData = false;
            inEntityText = true;

            while (! refused && readNextElement())
            {
            }

            input = oldInput;
            outOfData = oldOutOfData;
            inEntityText = oldInEntity;
        }

        // Expects input on the opening quote and leaves it behind the closing one. The value is
        // built from whole runs of plain text and the expansion of each reference, then either
        // left to the parser or recorded for a mark.
        void readQuotedString (int element, int attribute, bool binary)
        {
            const auto start = input;
            ValueBytes value;
            int references = 0;
            bool error = false;
            // The start of the latest reference, needed when that reference has no end and the
            // value must be cut there.
            XmlPointer ampersand (nullptr);

            const auto quote = readNextChar();

            while (! outOfData)
            {
                const auto c = readNextChar();

                if (c == quote)
                    break;

                // Steps back so that the branches below see the character again, a reference from
                // its "&" and a run from its first character.
                --input;

                if (c == '&')
                {
                    ampersand = input;
                    ++references;
                    readEntity (value, error);

                    if (refused)
                        return;
                }
                else
                {
                    const auto runStart = input;
                    bool closed = false;

                    for (;;)
                    {
                        const auto character = *input;

                        if (character == quote)
                        {
                            value.append (runStart, input);
                            ++input;
                            closed = true;
                            break;
                        }

                        if (character == '&')
                        {
                            // The run is appended in one piece and input stays on the "&", which
                            // the next round of the outer loop reads.
                            value.append (runStart, input);
                            break;
                        }

                        if (character == 0)
                        {
                            // Unmatched quotes: in the document's own text the
                            // parser then gives no element.
                            if (! inEntityText)
                            {
                                refused = true;
                                return;
                            }

                            outOfData = true;
                            break;
                        }

                        ++input;
                    }

                    if (closed)
                        break;
                }
            }

            // Tested on the decoded value, so a count written with character references is judged
            // by what it decodes to. It also applies to values without references, which is why
            // read looks for "base64:" as well as for "&".
            if (binary && ! binaryValueFits (value.data))
            {
                refused = true;
                return;
            }

            if (references == 0)
                return;

            // Each append of the parser copies the value so far; putting a
            // value in place walks the attributes before it. A value of an
            // entity's text is the parser's own.
            const double appends = (double) references * (double) value.data.size();
            // With 1000 references and 5000 bytes in a first attribute, appending costs 5,000,000
            // against 16 + 5000 = 5016 here, so the value is marked. With a single reference the
            // appends equal the size and stay below this, so whereCheaper leaves the value to the
            // parser.
            const double putting = 16.0 * (attribute + 1) + (double) value.data.size();

            if (inEntityText || (decoding == TreskXmlReader::Decoding::whereCheaper && appends <= putting))
            {
                // Values left to the parser count towards the limit too, with the cost that its
                // own appends will have.
                work += appends;
                return;
            }

            work += putting;

            MarkedValue r;
            // A byte offset from base holds only while input points into the document; values in
            // entity text have returned above.
            r.start = (size_t) (start.getAddress() - base);
            r.element = element;
            r.attribute = attribute;
            r.error = error;

            // A reference that never ends stops the parser inside the value: from
            // there on the text stays as it is, and the parser stops there again.
            r.cutAtAmpersand = outOfData;
            r.end = (size_t) ((outOfData ? ampersand : input).getAddress() - base);
            r.value = value.toString();
            replacements.push_back (std::move (r));
        }

        // Expects input on the "&", appends what the reference stands for, and leaves input behind
        // it. It sets error but does not clear it, so one flag serves all references of a value.
        void readEntity (ValueBytes& result, bool& error)
        {
            ++input;

            // The five predefined names are matched without regard to case, so "&AMP;" works, and
            // before the lookup is asked, so a declaration cannot redefine them here.
            if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("amp;"), 4) == 0)
            {
                input += 4;
                result.append ((juce::juce_wchar) '&');
            }
            else if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("quot;"), 5) == 0)
            {
                input += 5;
                result.append ((juce::juce_wchar) '"');
            }
            else if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("apos;"), 5) == 0)
            {
                input += 5;
                result.append ((juce::juce_wchar) '\'');
            }
            else if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("lt;"), 3) == 0)
            {
                input += 3;
                result.append ((juce::juce_wchar) '<');
            }
            else if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("gt;"), 3) == 0)
            {
                input += 3;
                result.append ((juce::juce_wchar) '>');
            }
            else if (*input == '#')
            {
                juce::int64 charCode = 0;
                ++input;

                if (*input == 'x' || *input == 'X')
                {
                    ++input;
                    int numChars = 0;

                    while (input[0] != ';')
                    {
                        const auto hexValue = juce::CharacterFunctions::getHexDigitValue (input[0]);

                        // At most eight digits, 32 bits. A ninth digit or a character that is no
                        // hex digit is an error, yet the digits read so far still count: "&#x41;"
                        // gives 4, then 4 * 16 + 1 = 65, an "A".
                        if (hexValue < 0 || ++numChars > 8)
                        {
                            error = true;
                            break;
                        }

                        charCode = (charCode << 4) | hexValue;
                        ++input;
                    }

                    // The parser steps over the character that ends the
                    // reference, even over the end of the text.
                    if (input.isEmpty())
                    {
                        refused = true;
                        return;
                    }

                    ++input;
                }
                else if (input[0] >= '0' && input[0] <= '9')
                {
                    int numChars = 0;

                    for (;;)
                    {
                        const auto firstChar = input[0];

                        if (firstChar == 0)
                        {
                            // The text ends inside the number: nothing is appended, and input
                            // stays at the end for the caller to notice.
                            error = true;
                            return;
                        }

                        if (firstChar == ';')
                            break;

                        // Twelve characters at most, which keeps the sum well inside 64 bits;
                        // "&#65;" goes 6, then 65. A thirteenth is an error, and the step after
                        // the loop passes over it just as over a ";".
                        if (++numChars > 12)
                        {
                            error = true;
                            break;
                        }

                        charCode = charCode * 10 + ((int) firstChar - '0');
                        ++input;
                    }

                    ++input;
                }
                else
                {
                    // The "#" has been passed already, so "&#z" reads as "&z".
                    error = true;
                    result.append ((juce::juce_wchar) '&');
                    return;
                }

                result.append ((juce::juce_wchar) charCode);
            }
            else
            {
                const auto entityNameStart = input;
                // Looks for the ";" in all the remaining text, even beyond the value's closing
                // quote, so the name may contain quotes and markup. The walk must land where the
                // parser does, so the search may not be narrowed here alone.
                const auto closingSemiColon = input.indexOf ((juce::juce_wchar) ';');

                if (closingSemiColon < 0)
                {
                    // Input stays just behind the "&". In a quoted value, outOfData ends the
                    // reading loop and makes the value a cut one.
                    outOfData = true;
                    result.append ((juce::juce_wchar) '&');
                }
                else
                {
                    input += closingSemiColon + 1;
                    const juce::String name (entityNameStart, (size_t) closingSemiColon);
                    juce::String expanded;

                    // The lookup may be unset. An unknown name is kept as text without its "&" and
                    // ";", so "&foo;" becomes "foo", and is noted as an error.
                    if (entities != nullptr && entities (name, expanded))
                    {
                        result.append (expanded);
                    }
                    else
                    {
                        error = true;
                        result.append (name);
                    }
                }
            }
        }

        const juce::String& text;
        const TreskXmlReader::EntityLookup& entities;
        const TreskXmlReader::Decoding decoding;
        const char* const base;

        // Points into the document's text or, during readEntityElements, into an entity's.
        XmlPointer input { (const char*) nullptr };
        bool outOfData = false;
        bool inEntityText = false;
        // Once set it stays set; the loops test it after each call that may set it, so the walk
        // unwinds without reading on.
        bool refused = false;
        int numElements = 0;
        double work = 0.0;
    };

    /** A character that the text does not hold, to begin the marks with;
        0 when it holds every one there is. */
    juce::juce_wchar unusedXmlCharacter (const juce::String& text)
    {
        // One bit for each code point, about 136 KB in all, whatever the text's length.
        std::vector<bool> used (0x110000);

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = (juce::uint32) p.getAndAdvance();
            if (c < used.size())
                used[c] = true;
        }

        // Private use first, then anything past ASCII that is not a surrogate.
        for (juce::uint32 c = 0xe000; c < 0x110000; ++c)
            if (! used[c])
                return (juce::juce_wchar) c;

        for (juce::uint32 c = 0x80; c < 0xd800; ++c)
            if (! used[c])
                return (juce::juce_wchar) c;

        return 0;
    }

    // The unused character followed by the index in decimal. The character keeps a value of the
    // document from looking like a mark, and the index shows when a mark has landed on the wrong
    // value.
    juce::String markOfValue (juce::juce_wchar markCharacter, size_t index)
    {
        return juce::String::charToString (markCharacter) + juce::String ((juce::int64) index);
    }

    /** The elements of the tree in the order the parser made them. */
    template <typename Visitor>
    void forEachXmlElement (juce::XmlElement& root, Visitor&& visit)
    {
        // An explicit stack in place of recursion, so a deep tree takes heap and not call stack.
        // Entries may be null, for an element without a next sibling.
        std::vector<juce::XmlElement*> after;   // the next sibling of each element on the way down
        auto* e = &root;

        while (e != nullptr)
        {
            // Text nodes are passed over because the walker numbers elements only; counting them
            // would shift each later number.
            if (! e->isTextElement() && ! visit (*e))
                return;

            if (auto* child = e->getFirstChildElement())
            {
                after.push_back (e->getNextElement());
                e = child;
                continue;
            }

            e = e->getNextElement();

            // One step up may meet another last child, so levels are taken off until one has a
            // sibling left or none remain.
            while (e == nullptr && ! after.empty())
            {
                e = after.back();
                after.pop_back();
            }
        }
    }
}

std::unique_ptr<juce::XmlElement> TreskXmlReader::read (const juce::String& text, const EntityLookup& entities,
                                                        Decoding decoding)
{
    auto parse = [] (const juce::String& t)
    {
        juce::XmlDocument document (t);
        return document.getDocumentElement();
    };

    // The parser alone: without the walk, neither the check of binary values nor the work limit
    // applies.
    if (decoding == Decoding::never)
        return parse (text);

    // Without a reference every append is a whole run of text.
    if (! text.containsChar ('&') && ! text.contains ("base64:"))
        return parse (text);

    DocumentWalker walker (text, entities, decoding);
    if (! walker.walk())
        return {};

    const auto& replacements = walker.replacements;
    // The walk refused nothing and no value is worth a mark, so the text goes to the parser
    // unchanged.
    if (replacements.empty())
        return parse (text);

    const auto markCharacter = unusedXmlCharacter (text);
    if (markCharacter == 0)
        return {};

    // The text with each replaced value as its mark; a mark is followed by a
    // reference that the parser takes as the same minor error, where the
    // value gave one, and by the text it stops at, where it stops.
    std::string marked;
    // Only an estimate to save reallocations; longer marks or error references make the string
    // grow as usual.
    marked.reserve ((size_t) text.getNumBytesAsUTF8() + 16 * replacements.size());
    const auto* bytes = text.toRawUTF8();
    size_t copied = 0;

    for (size_t i = 0; i < replacements.size(); ++i)
    {
        const auto& r = replacements[i];
        // Copies what lies between the last replaced value and this opening quote. If b is marked
        // in <a b="x&amp;y"/>, bytes 0 to 4 are copied, the mark stands for bytes 5 to 13, and
        // copying resumes at 14.
        marked.append (bytes + copied, r.start - copied);
        marked += '"';
        marked += markOfValue (markCharacter, i).toStdString();

        // Nine zeros are one digit too many: the parser takes eight, notes the error and steps
        // over the ninth. The code is then 0, which adds nothing, so the value still equals the
        // mark.
        if (r.error)
            marked += "&#x000000000";

        // A cut value gets no closing quote: the text from its "&" on follows directly, and the
        // parser stops there as it would have in the original text.
        if (! r.cutAtAmpersand)
            marked += '"';

        copied = r.end;
    }

    // The rest of the text. The document type was copied as well, so references left in text and
    // in unmarked values still find their declarations.
    marked.append (bytes + copied, (size_t) text.getNumBytesAsUTF8() - copied);

    auto root = parse (juce::String::fromUTF8 (marked.data(), (int) marked.size()));
    if (root == nullptr)
        return {};

    // Each mark lies where the walk expects it, or the text is refused.
    size_t next = 0;
    // Incremented before it is compared, so the root is 1, as in the walk.
    int element = 0;
    bool placed = true;

    forEachXmlElement (*root, [&] (juce::XmlElement& e)
    {
        ++element;

        // An element may have several marked values; they follow one another in replacements, so a
        // single index moves through the list and the tree together.
        for (; next < replacements.size() && replacements[next].element == element; ++next)
        {
            const auto& r = replacements[next];
            // Refers to the string stored in the element, so the assignment below changes the tree
            // itself. An index past the last attribute yields an empty string, which differs from
            // every mark and is rejected before anything is written.
            auto& value = const_cast<juce::String&> (e.getAttributeValue (r.attribute));

            // The parser adds an "&" of its own to a cut value when it finds no ";", and the
            // decoded value already ends with one.
            if (value != markOfValue (markCharacter, next) + (r.cutAtAmpersand ? "&" : ""))
            {
                placed = false;
                return false;
            }

            value = r.value;
        }

        // Ends the visit once the last mark is exchanged; the rest of the tree needs no look.
        return next < replacements.size();
    });

    // The second test catches marks whose element the parser did not make. The tree is dropped
    // then, as it could still hold marks in place of values.
    if (! placed || next != replacements.size())
    {
        jassertfalse;
        return {};
    }

    return root;
}
