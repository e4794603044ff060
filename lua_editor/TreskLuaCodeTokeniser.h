#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/** Colours Lua code in the method code editors. Stateless: each code editor
    makes its own. */
class TreskLuaCodeTokeniser : public juce::LuaTokeniser
{
public:
    TreskLuaCodeTokeniser() = default;
    ~TreskLuaCodeTokeniser() override = default;

    /** Reads one token and leaves the iterator after it; the token type. */
    int readNextToken (juce::CodeDocument::Iterator& source) override;

    /** The ten token types in number order, with their names and colours. */
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;

    /** "Error" .. "Punctuation", in number order. */
    static juce::StringArray getTokenTypeNames();

    /** The keyword test on an identifier (its first 20 characters) of that
        length. */
    static bool isKeyword (const juce::juce_wchar* token, int length) noexcept;

    /** A number at the iterator: its type, or 0 with nothing taken. */
    static int readNumber (juce::CodeDocument::Iterator& source) noexcept;

    /** Takes an "L" or "U" suffix; true when no identifier character follows. */
    static bool isNumberEnd (juce::CodeDocument::Iterator& source) noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE (TreskLuaCodeTokeniser)
};
