#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** A wildcard pattern as the framework matches one ('*' any run of
    characters, '?' any one character, case folded when asked), matched
    without recursion in time proportional to the text times the pattern.
    The framework's own matcher recurses once per '*' and backtracks through
    every split of the text. */
class TreskWildcardPattern
{
public:
    /** Raises the Lua error "<where>: pattern out of range (<length>)" for a
        pattern longer than TreskLuaLimits::maxWildcardLength. */
    TreskWildcardPattern (const juce::String& pattern, const char* where);

    bool matches (const juce::String& text, bool ignoreCase) const;

private:
    std::vector<juce::juce_wchar> pattern;
};
