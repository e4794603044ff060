/*
 * Covers the calculator that shows the same numbers as hexadecimal, binary and decimal text. The
 * conversion is tested first as a static function, without a window, from a table of sources, item
 * kinds, widths and formats. The window tests then type into one field and let the message loop
 * deliver the change before reading all three. Which text serves as the source depends on the
 * trigger: the edited field, the binary text for a format choice, or the hexadecimal text for the
 * width switch.
 */
#include "../panel/TreskPanelFixture.h"

#include "foundation/TreskFontManager.h"
#include "midi_devices/TreskMIDICalculator.h"

using Calc = TreskMIDICalculator;

//==============================================================================
// The conversion

TEST (TreskMIDICalculatorConversion, ConvertsEveryItemIntoTheThreeTexts)
{
    // One conversion: the source is cut into items, read as the given kind, and written out as
    // three texts. The width governs binary items and binary padding, while the format shapes the
    // hexadecimal text.
    struct Case
    {
        const char* source;
        Calc::SourceKind kind;
        int width;
        int format;
        const char* hex;       // null: not checked
        const char* binary;
        const char* decimal;
    };

    const auto hex = Calc::hexadecimal, bin = Calc::binary, dec = Calc::decimal;
    const int none = Calc::noFormat, plain = Calc::plainText, lua = Calc::luaTable, hexString = Calc::hexString;

    // Without a table or string format, hexadecimal items are padded to three digits, as decimal
    // ones are; the other two formats pad to two. Binary items are padded to the width. Padding
    // never shortens: 1F0 at width 8 still gives nine binary digits and 496. Negative values show
    // a sign in binary and decimal but two's complement in hexadecimal, so -5 gives fffffffb.
    // Spaces, tabs, semicolons and colons cut items, a comma does not, and two separators in a row
    // enclose an empty item that reads as 0.
    const Case cases[] = {
        { "F0 01",       hex, 8,  none,      "0f0 001",       "11110000 00000001", "240 001" },
        { "240 1",       dec, 8,  lua,       "{0xf0, 0x01}",  "11110000 00000001", "240 001" },
        { "",            dec, 8,  lua,       "{}",            "",                  "" },
        { "",            hex, 8,  none,      "",              "",                  "" },
        { "240 1",       dec, 8,  hexString, "f0 01",         nullptr,             nullptr },
        { "240 1",       dec, 8,  plain,     "0f0 001",       nullptr,             nullptr },
        { "240 1",       dec, 8,  none,      "0f0 001",       nullptr,             nullptr },
        // A trailing separator is one more item, read as 0.
        { "F0 ",         hex, 8,  none,      "0f0 000",       "11110000 00000000", "240 000" },
        { "F0  01",      hex, 8,  none,      nullptr,         nullptr,             "240 000 001" },
        { "F0;01:02\t3", hex, 8,  none,      nullptr,         nullptr,             "240 001 002 003" },
        // Quoted separators do not cut; the quotes are no digits.
        { "'F0 01'",     hex, 8,  none,      "f001",          nullptr,             "61441" },
        // Binary items keep the bits of the width.
        { "111111111",   bin, 8,  none,      "0ff",           nullptr,             "255" },
        { "111111111",   bin, 16, none,      "1ff",           nullptr,             "511" },
        { "1 0b101 x",   bin, 8,  none,      nullptr,         nullptr,             "001 005 000" },
        { "240",         dec, 16, none,      nullptr,         "0000000011110000",  nullptr },
        // Hexadecimal and decimal items are not cut to the width.
        { "1F0",         hex, 8,  none,      nullptr,         "111110000",         "496" },
        { "496",         dec, 8,  none,      "1f0",           "111110000",         nullptr },
        { "-5",          dec, 8,  hexString, "fffffffb",      "-00000101",         "-005" },
        { "-5",          dec, 8,  lua,       "{0xfffffffb}",  nullptr,             nullptr },
        { "\n+7x9",      dec, 8,  none,      nullptr,         nullptr,             "007" },
        { "  7",         dec, 8,  none,      nullptr,         nullptr,             "000 000 007" },
        { "x9",          dec, 8,  none,      nullptr,         nullptr,             "000" },
        // Every hexadecimal digit counts, anything else is skipped.
        { "0xF0",        hex, 8,  none,      nullptr,         nullptr,             "240" },
        { "F0,",         hex, 8,  none,      nullptr,         nullptr,             "240" },
        { "f0",          hex, 8,  none,      nullptr,         nullptr,             "240" },
        { "g",           hex, 8,  none,      nullptr,         nullptr,             "000" },
        // Beyond 32 bits the low 32 bits count, decimal as hexadecimal.
        { "1FFFFFFFF",   hex, 8,  hexString, "ffffffff",      "-00000001",         "-001" },
        { "4294967297",  dec, 8,  none,      "001",           nullptr,             "001" },
        { "99999999999999999999", dec, 8, hexString, "630fffff", nullptr,          "1661992959" },
        // The smallest value's magnitude takes 32 binary digits.
        { "-2147483648", dec, 8,  hexString, "80000000", "-10000000000000000000000000000000", "-2147483648" },
        { "80000000",    hex, 8,  hexString, "80000000", "-10000000000000000000000000000000", "-2147483648" },
        { "2147483647",  dec, 8,  hexString, "7fffffff", "1111111111111111111111111111111",  "2147483647" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.source) + " kind " + juce::String ((int) c.kind) + " width "
                      + juce::String (c.width) + " format " + juce::String (c.format));
        const auto texts = Calc::convert (c.source, c.kind, c.width, c.format);

        // A null expectation skips that text, so a row can concentrate on the one it is about.
        if (c.hex != nullptr)
            EXPECT_EQ (texts.hexadecimal, c.hex);
        if (c.binary != nullptr)
            EXPECT_EQ (texts.binary, c.binary);
        if (c.decimal != nullptr)
            EXPECT_EQ (texts.decimal, c.decimal);
    }
}

//==============================================================================
// The window's content

/** A calculator of a manager's, laid out at its own size. */
class TreskMIDICalculatorTest : public TreskPanelTest
{
protected:
    void SetUp() override
    {
        TreskPanelTest::SetUp();
        // Built after the base set-up, because it needs the manager made there.
        calculator = std::make_unique<TreskMIDICalculator> (*manager);
    }

    void TearDown() override
    {
        // Released before the base tear-down, since the calculator was constructed on the manager.
        calculator = nullptr;
        TreskPanelTest::TearDown();
    }

public:
    struct Fields
    {
        juce::String hex, binary, decimal;
        // Lets a single EXPECT_EQ compare all three fields at once.
        bool operator== (const Fields& o) const { return hex == o.hex && binary == o.binary && decimal == o.decimal; }
    };

protected:
    Fields fields()
    {
        return { calculator->getHexField().getText(), calculator->getBinaryField().getText(),
                 calculator->getDecimalField().getText() };
    }

    /** Replaces a field's text as typing does, and lets the change arrive. */
    void type (juce::TextEditor& field, const juce::String& text)
    {
        // With everything selected, the insertion replaces the old text, and inserting an empty
        // string clears the field.
        field.selectAll();
        field.insertTextAtCaret (text);
        pump();
    }

    // Field edits, choices and clicks report through the message loop, so reading the fields
    // without this would show the old texts.
    static void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil (40); }

    std::unique_ptr<TreskMIDICalculator> calculator;
};

// Lets a failed comparison print the three texts; the brackets make empty texts and trailing
// spaces visible.
static std::ostream& operator<< (std::ostream& os, const TreskMIDICalculatorTest::Fields& f)
{
    return os << "[" << f.hex << "] [" << f.binary << "] [" << f.decimal << "]";
}

TEST_F (TreskMIDICalculatorTest, StartsWithItsOwnTextsUntilAnEdit)
{
    // Gives any change notification left from construction the chance to arrive, so unchanged
    // texts show that none of them starts a conversion.
    pump();
    // Converted, the hexadecimal text would read "0f0".
    EXPECT_EQ (fields(), (Fields { "F0", "11110000", "240" }));
}

TEST_F (TreskMIDICalculatorTest, TypingIntoOneFieldRewritesTheOtherTwoAndNotItself)
{
    struct Case { const char* field; const char* typed; Fields after; };
    // The cases share one calculator, which works because every edit rewrites the other two fields
    // completely. "1 10;" gives three items, as the trailing semicolon adds a 0. "-5 300" gives
    // fffffffb and 12c, the latter being 300. The typed field keeps its exact text, without
    // padding.
    const Case cases[] = {
        { "hex",     "f0 1",           { "f0 1",        "11110000 00000001", "240 001" } },
        { "binary",  "1 10;",          { "001 002 000", "1 10;",             "001 002 000" } },
        { "decimal", "-5 300",         { "fffffffb 12c", "-00000101 100101100", "-5 300" } },
        { "decimal", "",               { "",            "",                  "" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.field) + " " + c.typed);
        auto& field = juce::String (c.field) == "hex"    ? calculator->getHexField()
                    : juce::String (c.field) == "binary" ? calculator->getBinaryField()
                                                         : calculator->getDecimalField();
        type (field, c.typed);
        EXPECT_EQ (fields(), c.after);
    }
}

TEST_F (TreskMIDICalculatorTest, AFormatChoiceConvertsFromTheBinaryTextAndTheSwitchFromTheHexadecimal)
{
    // Hexadecimal input is not cut to the width, so 1F0 remains 496 with nine binary digits
    // although the switch is off.
    type (calculator->getHexField(), "1F0");
    EXPECT_EQ (fields(), (Fields { "1F0", "111110000", "496" }));

    // The binary text now gives 240: the switch is off.
    calculator->getFormatChoice().setSelectedId (Calc::luaTable);
    pump();
    // The binary field is the source and keeps its nine digits. Read back at 8 bits, 111110000
    // loses its top bit and becomes 11110000, which is f0 or 240.
    EXPECT_EQ (fields(), (Fields { "{0xf0}", "111110000", "240" }));

    calculator->getFormatChoice().setSelectedId (Calc::hexString);
    pump();
    EXPECT_EQ (fields(), (Fields { "f0", "111110000", "240" }));

    // A value typed in binary and cut to 8 bits stays cut when the switch widens.
    type (calculator->getBinaryField(), "111111111");
    // Nine ones make 511, and keeping 8 bits leaves 255. The chosen string format still applies,
    // hence "ff" without padding to three digits.
    EXPECT_EQ (fields(), (Fields { "ff", "111111111", "255" }));

    // The switch converts from the hexadecimal text, which by now says ff. The ninth bit is
    // already lost there, so widening just pads the binary text to 16 digits.
    calculator->getWideSwitch().triggerClick();
    pump();
    EXPECT_TRUE (calculator->getWideSwitch().getToggleState());
    EXPECT_EQ (fields(), (Fields { "ff", "0000000011111111", "255" }));

    // Typed again with the switch on, nothing is cut.
    type (calculator->getBinaryField(), "111111111");
    // Typing makes the binary field the source again, and at 16 bits all nine ones survive as 511.
    EXPECT_EQ (fields(), (Fields { "1ff", "111111111", "511" }));
}

TEST_F (TreskMIDICalculatorTest, ChildrenSitWhereTheLayoutSaysWithTheirTextsAndFonts)
{
    auto& c = *calculator;
    EXPECT_EQ (c.getWidth(), 400);
    EXPECT_EQ (c.getHeight(), 256);

    struct Case { juce::Component* child; juce::Rectangle<int> bounds; };
    const Case cases[] = {
        { &c.getHexCaption(),     { 8, 8, 150, 24 } },
        { &c.getFormatChoice(),   { 168, 8, 150, 24 } },
        { &c.getWideSwitch(),     { 318, 8, 64, 24 } },
        { &c.getHexField(),       { 8, 40, 384, 32 } },
        { &c.getBinaryCaption(),  { 8, 80, 150, 24 } },
        { &c.getBinaryField(),    { 8, 112, 384, 64 } },
        { &c.getDecimalCaption(), { 8, 184, 150, 24 } },
        { &c.getDecimalField(),   { 8, 216, 384, 32 } },
    };

    for (const auto& k : cases)
    {
        EXPECT_EQ (k.child->getBounds(), k.bounds) << k.child->getName();
        EXPECT_TRUE (k.child->isVisible());
        EXPECT_EQ (k.child->getParentComponent(), &c);
    }

    // Resizing stretches the fields and leaves captions and choice alone: 600 less a margin of 8
    // on both sides gives a field width of 584.
    c.setSize (600, 300);
    EXPECT_EQ (c.getBinaryField().getBounds(), juce::Rectangle<int> (8, 112, 584, 64));
    EXPECT_EQ (c.getFormatChoice().getBounds(), juce::Rectangle<int> (168, 8, 150, 24));

    const auto monospaced = manager->getFontManager().getDefaultMonospacedFontName();
    struct FieldCase { juce::TextEditor* field; float height; bool multiLine; };
    for (const auto& f : { FieldCase { &c.getHexField(), 24.0f, false }, FieldCase { &c.getBinaryField(), 16.0f, true },
                           FieldCase { &c.getDecimalField(), 24.0f, false } })
    {
        EXPECT_EQ (f.field->getFont().getTypefaceName(), monospaced);
        EXPECT_EQ (f.field->getFont().getHeight(), f.height);
        EXPECT_EQ (f.field->isMultiLine(), f.multiLine);
        // This holds for the binary field too: it wraps over several lines, but Return adds no
        // line break.
        EXPECT_FALSE (f.field->getReturnKeyStartsNewLine());
        EXPECT_FALSE (f.field->isReadOnly());
        EXPECT_TRUE (f.field->isCaretVisible());
        EXPECT_TRUE (f.field->isPopupMenuEnabled());
    }

    for (auto* caption : { &c.getHexCaption(), &c.getBinaryCaption(), &c.getDecimalCaption() })
    {
        EXPECT_EQ (caption->getName(), "new label");
        EXPECT_EQ (caption->getFont().getHeight(), 24.0f);
        EXPECT_EQ (caption->getJustificationType(), juce::Justification::centredLeft);
        EXPECT_FALSE (caption->isEditable());
    }
    EXPECT_EQ (c.getHexCaption().getText(), "Hexadecimal");
    EXPECT_EQ (c.getBinaryCaption().getText(), "Binary");
    EXPECT_EQ (c.getDecimalCaption().getText(), "Decimal");

    auto& choice = c.getFormatChoice();
    // Nothing is selected at first; the box shows "Plain text" as its placeholder, which reads the
    // same as the first item.
    EXPECT_EQ (choice.getSelectedId(), 0);
    EXPECT_EQ (choice.getTextWhenNothingSelected(), "Plain text");
    EXPECT_EQ (choice.getTextWhenNoChoicesAvailable(), "(no choices)");
    EXPECT_FALSE (choice.isTextEditable());
    ASSERT_EQ (choice.getNumItems(), 3);
    EXPECT_EQ (choice.getItemText (0), "Plain text");
    EXPECT_EQ (choice.getItemText (1), "LUA table format");
    EXPECT_EQ (choice.getItemText (2), "HEX string format");
    EXPECT_EQ (choice.getItemId (2), 3);

    EXPECT_EQ (c.getWideSwitch().getButtonText(), "16bit");
    EXPECT_FALSE (c.getWideSwitch().getToggleState());

    EXPECT_EQ (c.getContentName(), "MIDI Calculator");
    EXPECT_EQ (c.getType(), 3);
    EXPECT_TRUE (c.getMenuBarNames().isEmpty());
    EXPECT_TRUE (c.canCloseWindow());
}

TEST_F (TreskMIDICalculatorTest, AHugePasteIsCutToTheFieldsLimit)
{
    auto& field = calculator->getDecimalField();
    // The paste is 200000 characters long, so the exact length checked below can come only from
    // the field's limit.
    type (field, juce::String::repeatedString ("1;", 100000));

    EXPECT_EQ (field.getTotalNumChars(), TreskMIDICalculator::maxFieldLength);
    // Just the beginning is compared, because the last item depends on where the limit cuts the
    // text.
    EXPECT_TRUE (calculator->getHexField().getText().startsWith ("001 001 001"));
}
