#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Which values TreskXmlReader decodes itself. */
enum class TreskXmlDecoding
{
    whereCheaper,   // the values that would cost the parser more than putting them in place
    everywhere,     // every value that holds a reference
    never           // the parser alone, whatever it costs
};

namespace TreskXmlLimits
{
    std::unique_ptr<juce::XmlElement> parse (const juce::String& xml, int limit, size_t maxLength,
                                             TreskXmlDecoding decoding);
}

/** Reads an XML text into elements exactly as the framework's parser
    (XmlDocument) does, in time close to linear in its length.

    The parser appends each character reference of an attribute value to the
    value on its own, and every append copies the whole value: a value of
    300,000 references takes it a minute and gigabytes. Here each such value
    is first decoded the way the parser decodes it (byte for byte, its
    errors and its oddities included), the parser is handed a short mark in
    its place, and the decoded value is put where the mark landed in the
    elements it builds. Values whose appends cost less than that stay with
    the parser. The walk also refuses a binary value that the framework's
    tree conversion would size past its text.

    It is no parse of its own: only TreskXmlLimits::parse reads with it, after
    the checks that the reader relies on (length, nesting, entities, cut
    tags). */
class TreskXmlReader
{
public:
    using Decoding = TreskXmlDecoding;

    /** The text the parser puts in place of a reference to a name that the
        document type declares; false when it declares none (the name then
        stands for itself). */
    using EntityLookup = std::function<bool (const juce::String& name, juce::String& text)>;

    /** The most work a text may ask for, in bytes the parser copies and
        attributes walked to put values in place (16 bytes each): a few
        seconds. */
    static constexpr double maxWork = 2.0e9;

private:
    friend std::unique_ptr<juce::XmlElement> TreskXmlLimits::parse (const juce::String&, int, size_t, TreskXmlDecoding);

    /** The document element as XmlDocument (text).getDocumentElement() gives
        it. Null where that gives none, and for a text that the parser would
        read past its end, that stops inside a value, that would take more
        than maxWork, or whose attribute named "base64:..." holds a byte count
        larger than its digits (ValueTree::fromXml sizes the block by the
        count: a negative one throws, a large one takes gigabytes). */
    static std::unique_ptr<juce::XmlElement> read (const juce::String& text, const EntityLookup& entities,
                                                   Decoding decoding);
};
