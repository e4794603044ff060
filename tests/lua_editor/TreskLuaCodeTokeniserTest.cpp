/*
 * Checks how the Lua tokeniser cuts text into typed pieces, which words it takes as keywords and
 * which colour goes with each type. tokensOf puts a text in a juce::CodeDocument and lets the
 * tokeniser move one iterator through it, taking what lies between the token's start and the
 * position after the read as the token's text. The type numbers in the tables are positions in the
 * colour scheme and in the name list that the last test checks, so a reordering there changes what
 * the numbers here mean.
 */
#include <gtest/gtest.h>

#include "lua_editor/TreskLuaCodeTokeniser.h"

namespace
{
    // The comparison takes the text as well as the type, so a token that ends one character early
    // or late fails even when its type is right.
    struct Token
    {
        int type;
        juce::String text;

        bool operator== (const Token& other) const { return type == other.type && text == other.text; }
    };

    // googletest finds this overload by argument-dependent lookup and prints a differing token as,
    // for example, 4 "x" instead of its raw bytes.
    void PrintTo (const Token& t, std::ostream* os) { *os << t.type << " \"" << t.text.toStdString() << "\""; }

    /** Every token of the text, with its text as the document holds it. */
    std::vector<Token> tokensOf (const juce::String& text)
    {
        juce::CodeDocument document;
        document.replaceAllContent (text);
        TreskLuaCodeTokeniser tokeniser;

        std::vector<Token> tokens;
        juce::CodeDocument::Iterator source (document);

        for (;;)
        {
            // A copy looks past the whitespace, so that source still stands before it and the
            // tokeniser has to skip it by itself. The copy also ends the loop on trailing
            // whitespace, where one more read would add the type 0 token of the text's end.
            auto ahead = source;
            while (std::iswspace ((wint_t) ahead.peekNextChar()))
                ahead.skip();
            if (ahead.isEOF())
                break;

            const int start = ahead.getPosition();
            const int type = tokeniser.readNextToken (source);
            // The token ends wherever the read left source, so a line end that was read belongs to
            // it: "--[=x\ny" gives the comment "--[=x\n" and then "y".
            tokens.push_back ({ type, document.getTextBetween (juce::CodeDocument::Position (document, start),
                                                               juce::CodeDocument::Position (document, source.getPosition())) });
        }

        return tokens;
    }
}

TEST (TreskLuaCodeTokeniserTest, ReadsTokensAsLuaCodeIsWritten)
{
    struct Case
    {
        const char* text;
        std::vector<Token> tokens;
    };

    // A long comment left open runs to the end of the text: "--[[open\nend" is one token, while
    // "--[=x" opens none and stops after its own line. Operators are joined where a longer one
    // exists: "<<=" is one token, "//" is two.
    const Case cases[] = {
        { "local x = 1.5e3",  { { 2, "local" }, { 4, "x" }, { 3, "=" }, { 6, "1.5e3" } } },
        { "0x1F",             { { 5, "0x1F" } } },
        { "0755",             { { 5, "0755" } } },
        { "1e",               { { 0, "1" }, { 4, "e" } } },
        { "1..2",             { { 6, "1." }, { 6, ".2" } } },
        { "x = 1-2",          { { 4, "x" }, { 3, "=" }, { 5, "1" }, { 5, "-2" } } },
        { "x = -1-2\ny",      { { 4, "x" }, { 3, "=" }, { 1, "-1-2\n" }, { 4, "y" } } },
        { "--[[a\nb]] c",     { { 1, "--[[a\nb]]" }, { 4, "c" } } },
        { "--[=x\ny",         { { 1, "--[=x\n" }, { 4, "y" } } },
        { "--[[open\nend",    { { 1, "--[[open\nend" } } },
        { "--1",              { { 5, "--1" } } },
        { "//",               { { 3, "/" }, { 3, "/" } } },
        { "/=",               { { 3, "/=" } } },
        { "a+=b ++ <<= ~ ^^", { { 4, "a" }, { 3, "+=" }, { 4, "b" }, { 3, "++" }, { 3, "<<=" }, { 3, "~" }, { 3, "^^" } } },
        { "x -= 1",           { { 4, "x" }, { 3, "-=" }, { 5, "1" } } },
        { "__index",          { { 2, "__index" } } },
        { "self",             { { 2, "self" } } },
        { "@property",        { { 2, "@property" } } },
        { "Self",             { { 4, "Self" } } },
        { "__",               { { 4, "__" } } },
        { "setmetatable",     { { 2, "setmetatable" } } },
        { "#",                { { 0, "#" } } },
        { "'abc",             { { 7, "'abc" } } },
        { "'a\\'b\nc' d",     { { 7, "'a\\'b\nc'" }, { 4, "d" } } },
        { "f(a, b);",         { { 4, "f" }, { 8, "(" }, { 4, "a" }, { 9, "," }, { 4, "b" }, { 8, ")" }, { 9, ";" } } },
        { "t.x",              { { 4, "t" }, { 9, "." }, { 4, "x" } } },
        { "2.5f 10L 3e+2",    { { 6, "2.5f" }, { 5, "10L" }, { 6, "3e+2" } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (tokensOf (c.text), c.tokens);
    }
}

TEST (TreskLuaCodeTokeniserTest, TheEndOfTheTextIsOneErrorStep)
{
    juce::CodeDocument document;
    document.replaceAllContent ("x");
    TreskLuaCodeTokeniser tokeniser;
    juce::CodeDocument::Iterator source (document);

    // The first read takes the whole text. The second has nothing left, returns 0 and leaves the
    // iterator at the end, so a loop over tokens has to test isEOF: 0 is also the type of a stray
    // "#".
    EXPECT_EQ (tokeniser.readNextToken (source), 4);
    EXPECT_EQ (tokeniser.readNextToken (source), 0);
    EXPECT_TRUE (source.isEOF());
}

TEST (TreskLuaCodeTokeniserTest, KeywordsAreExactAndBoundedInLength)
{
    auto keyword = [] (const juce::String& text)
    {
        std::vector<juce::juce_wchar> chars;
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
            chars.push_back (p.getAndAdvance());
        // isKeyword gets a bare pointer and a length. The longest word tried has 18 characters, so
        // growing to 20 only appends zeros and cuts nothing.
        chars.resize (20, 0);
        return TreskLuaCodeTokeniser::isKeyword (chars.data(), text.length());
    };

    // Two leading underscores make a keyword once something follows them: "___" counts and "__"
    // does not. The length has a limit too: the name of 16 characters passes and the one of 18 in
    // the next list is refused.
    for (auto* word : { "if", "or", "in", "do", "and", "end", "for", "nil", "not", "then", "true", "self", "else",
                        "false", "local", "until", "while", "break", "repeat", "rawget", "rawset", "unpack",
                        "return", "elseif", "function", "setmetatable", "getmetatable", "@interface",
                        "@synthesize", "@dynamic", "@private", "@property", "@protected", "___", "__sixteenchars__" })
        EXPECT_TRUE (keyword (word)) << word;

    for (auto* word : { "i", "If", "goto", "print", "pairs", "__", "__seventeenchars__", "functions", "@public" })
        EXPECT_FALSE (keyword (word)) << word;
}

TEST (TreskLuaCodeTokeniserTest, DefaultColourSchemeFollowsTheTokenTypes)
{
    TreskLuaCodeTokeniser tokeniser;
    const auto scheme = tokeniser.getDefaultColourScheme();

    const std::pair<const char*, juce::uint32> expected[] = {
        { "Error", 0xffcc0000 }, { "Comment", 0xff008000 }, { "Keyword", 0xff0000cc }, { "Operator", 0xff225500 },
        { "Identifier", 0xff000000 }, { "Integer", 0xff880000 }, { "Float", 0xff885500 }, { "String", 0xff990099 },
        { "Bracket", 0xff000055 }, { "Punctuation", 0xff004400 },
    };

    // A wrong count ends the test here, because the loop pairs by position: type 4 has to land on
    // "Identifier" in opaque black.
    ASSERT_EQ (scheme.types.size(), 10);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ (scheme.types[i].name, expected[i].first);
        EXPECT_EQ (scheme.types[i].colour.getARGB(), expected[i].second) << expected[i].first;
    }

    EXPECT_EQ (TreskLuaCodeTokeniser::getTokenTypeNames(),
               juce::StringArray ({ "Error", "Comment", "Keyword", "Operator", "Identifier", "Integer", "Float",
                                    "String", "Bracket", "Punctuation" }));
}
