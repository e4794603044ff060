/*
 * Converts one list of numbers between three notations and keeps the fields that show them in
 * step. A change in a field, the format choice or the switch arrives as a listener callback, which
 * picks a source field and hands its kind to convertFrom. That reads the source text, passes it
 * through the static convert and writes the result into the other two fields. In between, each
 * item becomes one 32-bit pattern, from which its three texts are printed.
 */
#include "midi_devices/TreskMIDICalculator.h"

#include "foundation/TreskFontManager.h"
#include "midi_devices/TreskMIDIProgram.h"

#include <cstdint>
#include <cstdio>

namespace
{
    // The longest result here, "0x%.2x, " with eight digits, takes 12 characters and so fits the
    // buffer; snprintf would cut a longer one short.
    juce::String printed (const char* format, std::uint32_t value)
    {
        char buffer[32] = {};
        std::snprintf (buffer, sizeof (buffer), format, value);
        return buffer;
    }

    // Separate from printed because %d needs a signed argument. The precision counts digits
    // without the sign, so -5 comes out as "-005" with "%.3d ".
    juce::String printedSigned (const char* format, std::int32_t value)
    {
        char buffer[32] = {};
        std::snprintf (buffer, sizeof (buffer), format, value);
        return buffer;
    }

    /** Every hexadecimal digit in order, other characters skipped; the low 32 bits. */
    std::uint32_t readHexadecimal (const juce::String& item)
    {
        std::uint32_t v = 0;

        for (auto p = item.getCharPointer(); ! p.isEmpty(); ++p)
        {
            // Characters that are no digit give a negative value. "0xF0" therefore reads like
            // "F0": the leading 0 adds nothing, the x is skipped, and 15 * 16 + 0 gives 240. A
            // ninth digit pushes the first one out at the top.
            const int digit = juce::CharacterFunctions::getHexDigitValue (*p);
            if (digit >= 0)
                v = v * 16u + (std::uint32_t) digit;
        }

        return v;
    }

    /** White space, an optional sign, then digits up to the first other
        character; the low 32 bits. */
    std::uint32_t readDecimal (const juce::String& item)
    {
        auto p = item.getCharPointer();

        while (! p.isEmpty() && juce::CharacterFunctions::isWhitespace (*p))
            ++p;

        bool negative = false;
        // At the end of the text *p is the terminating zero, which matches neither sign and ends
        // the digit loop below, so an empty item reads as 0.
        if (*p == '-' || *p == '+')
        {
            negative = *p == '-';
            ++p;
        }

        std::uint32_t v = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
            v = v * 10u + (std::uint32_t) (*p - '0');

        // Unsigned subtraction wraps by definition: "-1" becomes 0xffffffff, which convert casts
        // back to -1.
        return negative ? 0u - v : v;
    }

    /** The digits 0 and 1 in order, other characters skipped; the low bits of the width. */
    std::uint32_t readBinary (const juce::String& item, int bitWidth)
    {
        // Shifting a 32-bit value by 32 is undefined, so the full width has a mask of its own. A
        // width of 8 gives 0xff, and the nine digits 111110000 then lose their first 1 and read as
        // 11110000.
        const std::uint32_t mask = bitWidth >= 32 ? 0xffffffffu : ((1u << bitWidth) - 1u);
        std::uint32_t v = 0;

        for (auto p = item.getCharPointer(); ! p.isEmpty(); ++p)
            if (*p == '0' || *p == '1')
                v = ((v << 1) | (std::uint32_t) (*p - '0')) & mask;

        return v;
    }

    /** The magnitude's binary digits, padded to the width, "-" in front when negative. */
    juce::String binaryText (std::int32_t v, int bitWidth)
    {
        // The magnitude of the smallest value does not fit 32 signed bits.
        const auto magnitude = (std::uint64_t) (v < 0 ? -(std::int64_t) v : (std::int64_t) v);

        juce::String digits;
        // Takes the lowest bit first and puts each new digit in front. Zero leaves the text empty,
        // and the padding below supplies its digits.
        for (auto m = magnitude; m != 0; m >>= 1)
            digits = juce::String::charToString ((m & 1) != 0 ? '1' : '0') + digits;

        // Padded before the sign goes on, so the sign comes on top of the width: -5 at width 8 is
        // "-00000101".
        digits = digits.paddedLeft ('0', bitWidth);
        return v < 0 ? "-" + digits : digits;
    }
}

TreskMIDICalculator::TreskMIDICalculator (TreskMIDIProgram& o) : owner (o)
{
    const auto monospaced = owner.getFontManager().getDefaultMonospacedFontName();

    auto makeField = [&] (bool multiLine, float height, const juce::String& text)
    {
        auto field = std::make_unique<juce::TextEditor>();
        field->setMultiLine (multiLine, multiLine);
        field->setReturnKeyStartsNewLine (false);
        field->setReadOnly (false);
        field->setScrollbarsShown (true);
        field->setCaretVisible (true);
        field->setPopupMenuEnabled (true);
        field->setInputRestrictions (maxFieldLength);
        field->setFont (juce::Font (monospaced, height, juce::Font::plain));
        field->setText (text, false);
        addAndMakeVisible (*field);
        return field;
    };

    auto makeCaption = [this] (const juce::String& text)
    {
        auto caption = std::make_unique<juce::Label> ("new label", text);
        caption->setFont (juce::Font (24.0f, juce::Font::plain));
        caption->setJustificationType (juce::Justification::centredLeft);
        caption->setEditable (false, false, false);
        addAndMakeVisible (*caption);
        return caption;
    };

    // Set before listening, so they are not converted.
    hexField = makeField (false, 24.0f, "F0");
    hexCaption = makeCaption ("Hexadecimal");
    binaryCaption = makeCaption ("Binary");
    binaryField = makeField (true, 16.0f, "11110000");
    decimalCaption = makeCaption ("Decimal");
    decimalField = makeField (false, 24.0f, "240");

    formatChoice = std::make_unique<juce::ComboBox>();
    formatChoice->setEditableText (false);
    formatChoice->setJustificationType (juce::Justification::centredLeft);
    formatChoice->setTextWhenNothingSelected ("Plain text");
    formatChoice->setTextWhenNoChoicesAvailable ("(no choices)");
    formatChoice->addItem ("Plain text", plainText);
    formatChoice->addItem ("LUA table format", luaTable);
    formatChoice->addItem ("HEX string format", hexString);
    addAndMakeVisible (*formatChoice);

    wideSwitch = std::make_unique<juce::ToggleButton> ("16bit");
    addAndMakeVisible (*wideSwitch);

    // Listening starts once all the children exist, because the callbacks lead to convertFrom,
    // which dereferences the fields, the format choice and the switch.
    hexField->addListener (this);
    binaryField->addListener (this);
    decimalField->addListener (this);
    formatChoice->addListener (this);
    wideSwitch->addListener (this);

    // Stays last: a change of size calls resized, which places every child and would meet null
    // pointers earlier.
    setSize (400, 256);
}

TreskMIDICalculator::~TreskMIDICalculator()
{
    // The children go in the reverse order of their creation; each leaves its parent as it is
    // destroyed.
    wideSwitch = nullptr;
    formatChoice = nullptr;
    decimalField = nullptr;
    decimalCaption = nullptr;
    binaryField = nullptr;
    binaryCaption = nullptr;
    hexCaption = nullptr;
    hexField = nullptr;
}

// Works on its arguments alone and touches no component. The decimal source "240 16" at width 8 in
// plain format gives "0f0 010", "11110000 00010000" and "240 016". An empty source has no items
// and gives three empty texts, or "{}" for the table format.
TreskMIDICalculator::Texts TreskMIDICalculator::convert (const juce::String& source, SourceKind kind,
                                                         int bitWidth, int format)
{
    // Keeps the shift in readBinary within its defined range whatever width a caller passes.
    bitWidth = juce::jlimit (1, 32, bitWidth);

    juce::StringArray items;
    // The comma is no separator, but it needs none in a table text: "{0xf0, 0x10}" splits at the
    // space, and the hexadecimal reader skips braces and commas.
    items.addTokens (source, " ;:\t", "\"'");

    // The precision is the least number of digits: 240 prints as "0xf0, ", "f0 " or "0f0 ". A
    // format of 0, with nothing chosen, takes the plain form.
    const char* hexFormat = format == luaTable ? "0x%.2x, " : (format == hexString ? "%.2x " : "%.3x ");

    Texts texts;

    for (const auto& item : items)
    {
        const std::uint32_t bits = kind == hexadecimal ? readHexadecimal (item)
                                 : kind == decimal     ? readDecimal (item)
                                                       : readBinary (item, bitWidth);
        // The same 32 bits seen as signed, for the binary and decimal texts; the hexadecimal text
        // prints them unsigned, so -1 shows as ffffffff there.
        const auto v = (std::int32_t) bits;

        texts.binary << binaryText (v, bitWidth) << ' ';
        texts.decimal << printedSigned ("%.3d ", v);
        texts.hexadecimal << printed (hexFormat, bits);
    }

    texts.hexadecimal = texts.hexadecimal.trim();
    texts.binary = texts.binary.trim();
    texts.decimal = texts.decimal.trim();

    // The trim has removed the last space but left the comma before it, so "0xf0, 0x10," loses one
    // character before the braces go on.
    if (format == luaTable)
        texts.hexadecimal = "{" + texts.hexadecimal.dropLastCharacters (1) + "}";

    return texts;
}

juce::TextEditor& TreskMIDICalculator::fieldOf (SourceKind kind)
{
    return kind == hexadecimal ? *hexField : (kind == binary ? *binaryField : *decimalField);
}

// The source field is left as typed, so an unfinished entry is not reformatted under the user's
// caret.
void TreskMIDICalculator::convertFrom (SourceKind kind)
{
    const auto texts = convert (fieldOf (kind).getText(), kind, wideSwitch->getToggleState() ? 16 : 8,
                                formatChoice->getSelectedId());

    // Without notifying: the rewrite is not converted again.
    if (kind != hexadecimal)
        hexField->setText (texts.hexadecimal, false);

    if (kind != binary)
        binaryField->setText (texts.binary, false);

    if (kind != decimal)
        decimalField->setText (texts.decimal, false);
}

void TreskMIDICalculator::resized()
{
    const int w = getWidth();

    hexCaption->setBounds (8, 8, 150, 24);
    formatChoice->setBounds (168, 8, 150, 24);
    wideSwitch->setBounds (318, 8, 64, 24);
    hexField->setBounds (8, 40, w - 16, 32);
    binaryCaption->setBounds (8, 80, 150, 24);
    binaryField->setBounds (8, 112, w - 16, 64);
    decimalCaption->setBounds (8, 184, 150, 24);
    decimalField->setBounds (8, 216, w - 16, 32);
}

void TreskMIDICalculator::textEditorTextChanged (juce::TextEditor& editor)
{
    if (&editor == hexField.get())
        convertFrom (hexadecimal);
    else if (&editor == binaryField.get())
        convertFrom (binary);
    else if (&editor == decimalField.get())
        convertFrom (decimal);
}

// Converts from the binary field because convertFrom leaves its source alone, and the hexadecimal
// text is the one that must take the new format.
void TreskMIDICalculator::comboBoxChanged (juce::ComboBox* box)
{
    if (box == formatChoice.get())
        convertFrom (binary);
}

// Starts from the hexadecimal field so that the binary one is rewritten at the new width: F0
// changes from 11110000 to 0000000011110000.
void TreskMIDICalculator::buttonClicked (juce::Button* button)
{
    if (button == wideSwitch.get())
        convertFrom (hexadecimal);
}
