/*
 * Splits Lua source into typed tokens, one per call, for a code editor to colour. readNextToken
 * skips white space, picks a branch from the next character and passes numbers, strings and
 * comments to helpers that move the same iterator. The number parsers may move it even when they
 * fail, so readNumber sets it back to the start before the next attempt. Identifiers are gathered
 * in a small buffer and looked up in keyword lists grouped by length. The type returned is also
 * the index of the token's name and colour.
 */
#include "lua_editor/TreskLuaCodeTokeniser.h"

#include <cwctype>

namespace
{
    using Iterator = juce::CodeDocument::Iterator;

    // Counting '@' as a letter lets words such as "@interface" be read as one token, which the
    // keyword lists rely on.
    bool isLuaLetter (juce::juce_wchar c) noexcept
    {
        return c == '_' || c == '@' || juce::CharacterFunctions::isLetter (c);
    }

    bool isLuaIdentifierChar (juce::juce_wchar c) noexcept
    {
        return isLuaLetter (c) || juce::CharacterFunctions::isDigit (c);
    }

    bool isDecimalDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }
    bool isOctalDigit (juce::juce_wchar c) noexcept   { return c >= '0' && c <= '7'; }

    bool isHexDigit (juce::juce_wchar c) noexcept
    {
        return isDecimalDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    void skipOptionalMinus (Iterator& source) noexcept
    {
        if (source.peekNextChar() == '-')
            source.skip();
    }

    int skipDigits (Iterator& source, bool (*isDigit) (juce::juce_wchar) noexcept) noexcept
    {
        int count = 0;
        while (isDigit (source.peekNextChar()))
        {
            source.skip();
            ++count;
        }
        return count;
    }

    // Succeeds only when something marks the number as a float: a point, an exponent or an "f"
    // suffix. "1.5", ".5", "1e-3" and "2f" pass, while "12" fails here and is left to the integer
    // parsers. On failure the iterator stays wherever the reading stopped.
    bool parseFloat (Iterator& source) noexcept
    {
        skipOptionalMinus (source);
        int digits = skipDigits (source, isDecimalDigit);

        const bool hasPoint = source.peekNextChar() == '.';
        if (hasPoint)
        {
            source.skip();
            digits += skipDigits (source, isDecimalDigit);
        }

        // A lone "." has a point but no digits and must not pass as a number.
        if (digits == 0)
            return false;

        const auto c = source.peekNextChar();
        if (c == 'e' || c == 'E')
        {
            source.skip();
            const auto sign = source.peekNextChar();
            if (sign == '+' || sign == '-')
                source.skip();

            // An exponent needs at least one digit, so "1e" is no float.
            if (skipDigits (source, isDecimalDigit) == 0)
                return false;

            const auto suffix = source.peekNextChar();
            if (suffix == 'f' || suffix == 'F')
                source.skip();

            return true;
        }

        if (c == 'f' || c == 'F')
        {
            source.skip();
            return true;
        }

        return hasPoint;
    }

    bool parseHex (Iterator& source) noexcept
    {
        skipOptionalMinus (source);
        if (source.nextChar() != '0')
            return false;

        const auto x = source.nextChar();
        if (x != 'x' && x != 'X')
            return false;

        return skipDigits (source, isHexDigit) > 0 && TreskLuaCodeTokeniser::isNumberEnd (source);
    }

    bool parseOctal (Iterator& source) noexcept
    {
        skipOptionalMinus (source);
        if (source.nextChar() != '0' || ! isOctalDigit (source.peekNextChar()))
            return false;

        // Octal digits stop before an 8 or 9. For "018" the reading halts at the 8, the end test
        // fails, and the decimal parser later takes the whole number.
        skipDigits (source, isOctalDigit);
        return TreskLuaCodeTokeniser::isNumberEnd (source);
    }

    bool parseDecimal (Iterator& source) noexcept
    {
        skipOptionalMinus (source);
        return skipDigits (source, isDecimalDigit) > 0 && TreskLuaCodeTokeniser::isNumberEnd (source);
    }

    /** A quoted string; it may run over lines and ends at the end of the text. */
    void skipQuotedString (Iterator& source) noexcept
    {
        const auto quote = source.nextChar();

        for (;;)
        {
            const auto c = source.nextChar();
            if (c == quote || c == 0)
                break;

            // The character after a backslash is dropped unseen, so an escaped quote does not end
            // the string and the second of two backslashes does not escape what follows.
            if (c == '\\')
                source.skip();
        }
    }

    /** A comment after its "--": a long one up to "]]" or one to the line end. */
    void skipComment (Iterator& source) noexcept
    {
        // Looks for "[[" on a copy, so that a comment such as "--[x" leaves the real iterator in
        // place and is skipped to the line end instead.
        auto ahead = source;
        if (ahead.nextChar() == '[' && ahead.nextChar() == '[')
        {
            source = ahead;
            juce::juce_wchar last = 0;

            for (;;)
            {
                const auto c = source.nextChar();
                if (c == 0 || (c == ']' && last == ']'))
                    break;
                last = c;
            }
            return;
        }

        source.skipToEndOfLine();
    }

    void skipIfNext (Iterator& source, juce::juce_wchar c) noexcept
    {
        if (source.peekNextChar() == c)
            source.skip();
    }
}

//==============================================================================
bool TreskLuaCodeTokeniser::isKeyword (const juce::juce_wchar* token, int length) noexcept
{
    static const char* const keywords2[] = { "if", "or", "in", "do", nullptr };
    static const char* const keywords3[] = { "and", "end", "for", "nil", "not", nullptr };
    static const char* const keywords4[] = { "then", "true", "self", "else", nullptr };
    static const char* const keywords5[] = { "false", "local", "until", "while", "break", nullptr };
    static const char* const keywords6[] = { "repeat", "rawget", "rawset", "unpack", "return", "elseif", nullptr };
    static const char* const keywordsOther[] = { "function", "setmetatable", "getmetatable", "@interface", "@synthesize",
                                                 "@dynamic", "@private", "@property", "@protected", nullptr };

    // This test must come before any read of the token: the caller counts characters past its
    // 20-character buffer, so a longer length does not mean that many are stored.
    if (length < 2 || length > 16)
        return false;

    // Names with two leading underscores count as keywords whatever follows, so "__index" passes,
    // but "__" alone is too short.
    if (length >= 3 && token[0] == '_' && token[1] == '_')
        return true;

    const char* const* list = nullptr;
    switch (length)
    {
        case 2:  list = keywords2; break;
        case 3:  list = keywords3; break;
        case 4:  list = keywords4; break;
        case 5:  list = keywords5; break;
        case 6:  list = keywords6; break;
        case 7:  return false;
        // This list mixes lengths from 8 to 12, so here the length alone does not narrow the match
        // as it does for the shorter words.
        default: list = keywordsOther; break;
    }

    for (int i = 0; list[i] != nullptr; ++i)
    {
        const char* keyword = list[i];
        int k = 0;
        while (k < length && keyword[k] != 0 && (juce::juce_wchar) (unsigned char) keyword[k] == token[k])
            ++k;

        // Both must end together. For "functions" the loop stops at k = 8 where "function" ends,
        // but the length is 9, so it is no match.
        if (k == length && keyword[k] == 0)
            return true;
    }

    return false;
}

// Keeps a number from ending inside a word: "10L" and "10+" end properly, "10x" does not. The
// suffix is taken even when the answer is false, so a caller that fails must be rewound.
bool TreskLuaCodeTokeniser::isNumberEnd (juce::CodeDocument::Iterator& source) noexcept
{
    const auto c = source.peekNextChar();
    if (c == 'l' || c == 'L' || c == 'u' || c == 'U')
        source.skip();

    return ! isLuaIdentifierChar (source.peekNextChar());
}

int TreskLuaCodeTokeniser::readNumber (juce::CodeDocument::Iterator& source) noexcept
{
    const auto start = source;

    // The float attempt has to come first. The decimal parser would accept the "1" of "1.5", since
    // a point is no identifier character, and the rest would become a second token.
    if (parseFloat (source))   return tokenType_float;
    source = start;

    if (parseHex (source))     return tokenType_integer;
    source = start;

    if (parseOctal (source))   return tokenType_integer;
    source = start;

    if (parseDecimal (source)) return tokenType_integer;
    source = start;

    return 0;
}

int TreskLuaCodeTokeniser::readNextToken (juce::CodeDocument::Iterator& source)
{
    while (std::iswspace ((wint_t) source.peekNextChar()))
        source.skip();

    const auto c = source.peekNextChar();

    switch (c)
    {
        case 0:
            source.skip();
            return tokenType_error;

        case '.': case '0': case '1': case '2': case '3': case '4':
        case '5': case '6': case '7': case '8': case '9':
        {
            if (const auto type = readNumber (source))
                return type;

            // Nothing was taken, so one character is skipped here to keep the tokeniser moving.
            // "12abc" gives an error token for the 1, another for the 2, and then the identifier
            // "abc".
            source.skip();
            return c == '.' ? tokenType_punctuation : tokenType_error;
        }

        case ',': case ':': case ';':
            source.skip();
            return tokenType_punctuation;

        case '(': case ')': case '[': case ']': case '{': case '}':
            source.skip();
            return tokenType_bracket;

        case '"': case '\'':
            skipQuotedString (source);
            return tokenType_string;

        case '+':
        {
            source.skip();
            const auto next = source.peekNextChar();
            if (next == '+' || next == '=')
                source.skip();
            return tokenType_operator;
        }

        case '!': case '%': case '*': case '/': case '=':
            source.skip();
            skipIfNext (source, '=');
            return tokenType_operator;

        case '?': case '~':
            source.skip();
            return tokenType_operator;

        // Takes the doubled and the assigning forms as one token: for "<<=" the first skip takes
        // "<", the next the second "<" and the last the "=".
        case '&': case '<': case '>': case '^': case '|':
            source.skip();
            skipIfNext (source, c);
            skipIfNext (source, '=');
            return tokenType_operator;

        case '-':
        {
            source.skip();
            const auto number = readNumber (source);

            if (source.peekNextChar() == '-')
            {
                source.skip();
                skipComment (source);
                return tokenType_comment;
            }

            // The minus was skipped before the number was read, so it belongs to the same token:
            // "-5" is one integer.
            if (number != 0)
                return number;

            skipIfNext (source, '=');
            return tokenType_operator;
        }

        default:
            break;
    }

    if (isLuaLetter (c))
    {
        juce::juce_wchar token[20] = {};
        int length = 0;

        while (isLuaIdentifierChar (source.peekNextChar()))
        {
            const auto next = source.nextChar();
            // Characters past the twentieth are counted but not stored. A 25-letter name reaches
            // isKeyword with length 25 and is turned down there by its length.
            if (length < 20)
                token[length] = next;
            ++length;
        }

        return isKeyword (token, length) ? tokenType_keyword : tokenType_identifier;
    }

    source.skip();
    return tokenType_error;
}

//==============================================================================
juce::StringArray TreskLuaCodeTokeniser::getTokenTypeNames()
{
    return { "Error", "Comment", "Keyword", "Operator", "Identifier",
             "Integer", "Float", "String", "Bracket", "Punctuation" };
}

juce::CodeEditorComponent::ColourScheme TreskLuaCodeTokeniser::getDefaultColourScheme()
{
    static const juce::uint32 colours[] = { 0xffcc0000, 0xff008000, 0xff0000cc, 0xff225500, 0xff000000,
                                            0xff880000, 0xff885500, 0xff990099, 0xff000055, 0xff004400 };

    juce::CodeEditorComponent::ColourScheme scheme;
    const auto names = getTokenTypeNames();

    // Names and colours pair up by index, and the loop runs over the names. A new name needs a
    // colour at the same place, or the read goes past the end of the array.
    for (int i = 0; i < names.size(); ++i)
        scheme.set (names[i], juce::Colour (colours[i]));

    return scheme;
}
