#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** A property tree from XML text; invalid when the text does not parse or
    is too large or too deeply nested to be a tree of ours. */
juce::ValueTree valueTreeFromXmlString (const juce::String& xml);

/** The text with its control characters made visible: by their bracketed
    ASCII names ("[SOH]") when useNames is set, else by blanks. TAB, LF, VT
    and CR are kept. */
juce::String makeSafeString (const juce::String& text, bool useNames);

/** Four characters drawn from digits and letters. */
juce::String generateRandomId();

/** A 64-bit random number as the framework's memory-block base-64 text. The
    argument does not influence the result. */
juce::String generateUid (const juce::String& unused = {});

/** Copies the properties of source whose names start with prefix (all when
    it is empty) onto destination, last to first, without undo. */
void restoreProperties (const juce::ValueTree& source, juce::ValueTree destination,
                        const juce::String& prefix = {});

/** Limits that apply to XML text from outside. */
namespace TreskXmlLimits
{
    constexpr int maxTextLength = 64 * 1024 * 1024;
    constexpr int maxDepth = 256;

    /** The deepest element nesting of an XML text, counted without parsing it
        (comments, CDATA, processing instructions and quoted attribute values
        are skipped); -1 when it reaches the limit. */
    int nestingDepth (const juce::String& xml, int limit = maxDepth);
}
