// Hand-made hostile files and texts, each taken along the road a user takes:
// the file opened through the manager, the text through the property that
// holds it. Each ends in its error text or in a safe value.
#include "TreskManagerFixture.h"
#include "TreskAllocationCounter.h"

#include "foundation/TreskBounds.h"
#include "foundation/TreskText.h"
#include "foundation/TreskUtilities.h"
#include "modulators/TreskMidiMessage.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "widgets/TreskCombo.h"
#include "widgets/TreskComponent.h"
#include "panel/TreskValueMap.h"

#include <string>

namespace
{
    /** A tree written by hand, so that its texts can hold any bytes. */
    struct Node
    {
        std::string type;
        std::vector<std::pair<std::string, std::string>> properties;
        std::vector<Node> children;

        // Values go between the quotes unescaped, so the file holds exactly the bytes the test
        // gives. A value must therefore contain no double quote, "<" or "&" unless it is meant as
        // markup.
        std::string xml() const
        {
            std::string s = "<" + type;
            for (const auto& [name, value] : properties)
                s += " " + name + "=\"" + value + "\"";
            if (children.empty())
                return s + "/>";
            s += ">";
            for (const auto& c : children)
                s += c.xml();
            return s + "</" + type + ">";
        }

        // Writes the framework's own binary form of a tree: the type, the number of properties,
        // each name with its value, then the number of children and each child in the same way.
        // The counts come before their items, so the order of the writes cannot change.
        void binary (juce::MemoryOutputStream& out) const
        {
            // The extra byte is the zero that ends the text, which c_str guarantees.
            out.write (type.c_str(), type.size() + 1);
            out.writeCompressedInt ((int) properties.size());
            for (const auto& [name, value] : properties)
            {
                out.write (name.c_str(), name.size() + 1);
                // The size covers the type byte, the text and its closing zero. For "abc" that is
                // 1 + 3 + 1 = 5, the length plus 2.
                out.writeCompressedInt ((int) value.size() + 2);
                out.writeByte (5);   // a text value
                out.write (value.c_str(), value.size() + 1);
            }
            out.writeCompressedInt ((int) children.size());
            for (const auto& c : children)
                c.binary (out);
        }
    };

    // Gives one tree in any of four forms: "bpanel" is the binary tree, "bpanelz" the same
    // compressed, "panel" the XML text and any other extension the XML compressed. One test can so
    // send the same content down each road of the loader.
    juce::MemoryBlock bytesIn (const Node& root, const juce::String& extension)
    {
        if (extension == "bpanel" || extension == "bpanelz")
        {
            juce::MemoryOutputStream out;
            root.binary (out);
            auto block = out.getMemoryBlock();
            // -1 asks zlib for its default level; the XML below is packed with 9, the strongest.
            // Both unpack in the same way.
            return extension == "bpanel" ? block : TreskZlib::compress (block.getData(), block.getSize(), -1);
        }

        const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + root.xml();
        if (extension == "panel")
            return juce::MemoryBlock (text.data(), text.size());

        // The closing zero is packed along with the text, while the plain form above is written
        // without it.
        return TreskZlib::compress (text.c_str(), text.size() + 1, 9);
    }

    // Puts the name in front of the given properties, and a slider type with a small rectangle in
    // front of those of the component, so a test names only what it is about.
    Node modulator (const std::string& name, std::vector<std::pair<std::string, std::string>> properties,
                    std::vector<std::pair<std::string, std::string>> midi,
                    std::vector<std::pair<std::string, std::string>> component = {})
    {
        properties.insert (properties.begin(), { "name", name });
        component.insert (component.begin(), { { "uiType", "uiSlider" }, { "componentRectangle", "10 10 60 60" } });
        return { "modulator", properties, { { "midi", midi, {} }, { "component", component, {} } } };
    }

    // Checks the stored bytes themselves, because reading an ill-formed text character by
    // character may already step past its end.
    bool isWellFormed (const juce::String& text)
    {
        return TreskText::isValidUtf8 (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    // U+FFFD, the Unicode replacement character, in its three UTF-8 bytes. A sequence cut short
    // becomes one of them however many bytes were left: the ending f0 9f in the value map below
    // counts as one.
    const juce::String replacement (juce::CharPointer_UTF8 ("\xef\xbf\xbd"));
}

class TreskHostileInputTest : public TreskManagerTest
{
protected:
    void SetUp() override
    {
        TreskManagerTest::SetUp();
        log = std::make_unique<TreskLog>();
        // The capture refers to the log, so the log has to exist first.
        capture = std::make_unique<TreskLogCapture> (*log);
    }

    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the capture must go while the log it refers to
        // still exists, and both go before the fixture's own TearDown.
        capture.reset();
        log.reset();
        TreskManagerTest::TearDown();
    }

    /** The file, opened as a user opens it; the new panel or null. */
    TreskPanel* open (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        const auto file = home.getChildFile (name);
        // The bytes are written as they are. The extension in the name is what tells the manager
        // how to read them, so it has to fit the form chosen in bytesIn.
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        const int before = manager->getNumPanels();
        manager->openPanelFromFile (file);
        pumpUntil ([] { return false; }, 50);   // deliver the log

        // An unchanged count is how a refused file shows, and the tests for bad input expect this
        // null. After a success the new panel is the last one.
        if (manager->getNumPanels() == before)
            return nullptr;

        return manager->getPanel (manager->getNumPanels() - 1);
    }

    // Searches everything captured since the list was last emptied and accepts the text anywhere
    // in a message. A test that opens several files clears the messages first when each file has
    // to produce its own.
    bool logged (int level, const juce::String& text) const
    {
        for (const auto& m : capture->messages)
            if (m.level == level && m.message.contains (text))
                return true;
        return false;
    }

    // Like logged, this looks through all boxes recorded so far, so the records are cleared
    // between files that must each show a box.
    bool alertShown (const juce::String& text) const
    {
        for (const auto& r : dialogs().records)
            if (r.title == "WARNING" && r.message.contains (text))
                return true;
        return false;
    }

    std::unique_ptr<TreskLog> log;
    std::unique_ptr<TreskLogCapture> capture;
};

TEST_F (TreskHostileInputTest, IllFormedUtf8InsidePanelFilesIsRepaired)
{
    // Sequences cut at the very end of a text are the ones that made the
    // framework's walk run past it.
    const std::string formula = "F0 43 \xc3 xx F7\xf0";
    // Holds three kinds of damage: e2 82 is a three-byte sequence without its last byte, ed a0 80
    // encodes a surrogate, which UTF-8 forbids, and f4 is a lead byte with nothing after it.
    const std::string multi = "CC,ByteValue,ByteValue,-1,-1\xe2\x82:SysEx,ByteValue,ByteValue,-1,-1,F0 xx \xed\xa0\x80 F7\xf4";
    // c0 af is an overlong form of "/", ff occurs nowhere in UTF-8, and f0 9f is half of a
    // four-byte sequence at the very end.
    const std::string valueMap = "one\ntwo=\xc0\xaf\n\xff three\xf0\x9f";
    const std::string expression = "modulatorValue\xf0\x9f\x98";

    const Node root { "panel", { { "name", "Hostile\xf0" } }, {
        modulator ("Formula", {}, { { "midiMessageType", "5" }, { "midiMessageSysExFormula", formula } }),
        modulator ("Multi", {}, { { "midiMessageType", "6" }, { "midiMessageMultiList", multi } }),
        modulator ("Mapped", {}, { { "midiMessageType", "0" } }, { { "uiComboContent", valueMap } }),
        modulator ("Expression", { { "modulatorValueExpression", expression }, { "modulatorValueExpressionReverse", expression } },
                   { { "midiMessageType", "0" } }),
    } };

    for (auto* extension : { "bpanel", "panelz", "bpanelz", "panel" })
    {
        SCOPED_TRACE (extension);
        auto* panel = open (juce::String ("hostile.") + extension, bytesIn (root, extension));
        ASSERT_NE (panel, nullptr);

        EXPECT_EQ (panel->getProperty (TreskIds::name).toString(), "Hostile" + replacement);

        auto* formulaModulator = panel->getModulatorByName ("Formula");
        ASSERT_NE (formulaModulator, nullptr);
        auto* sysex = formulaModulator->getMidiMessage (0);
        ASSERT_NE (sysex, nullptr);
        ASSERT_EQ (sysex->getParts().size(), 1);
        const auto& bytes = sysex->getParts().getReference (0).midiMessage;
        // The formula has five items divided by spaces: F0, 43, the broken byte, xx and F7 with a
        // broken byte stuck to it. Each gives one byte, so damage neither adds nor swallows an
        // item, and the last one still reads as F7.
        ASSERT_EQ (bytes.getRawDataSize(), 5);
        EXPECT_EQ (bytes.getRawData()[0], 0xf0);
        EXPECT_EQ (bytes.getRawData()[2], 0x00);   // the repaired item has no digits
        EXPECT_EQ (bytes.getRawData()[4], 0xf7);

        auto* multiModulator = panel->getModulatorByName ("Multi");
        ASSERT_NE (multiModulator, nullptr);
        ASSERT_NE (multiModulator->getMidiMessage (0), nullptr);
        const auto& parts = multiModulator->getMidiMessage (0)->getParts();
        // The cut sequence e2 82 stands directly before the ":" that divides the messages. If the
        // repair took that sign for the missing third byte, only one part would be left.
        ASSERT_EQ (parts.size(), 2);
        EXPECT_EQ (parts.getReference (1).midiMessage.getRawDataSize(), 4);

        // The value map text goes to the processor as a list widget hands it over.
        auto* mapped = panel->getModulatorByName ("Mapped");
        ASSERT_NE (mapped, nullptr);
        const auto content = mapped->getObjectTree().getChildWithName (TreskIds::component)
                                  .getProperty (TreskIds::uiComboContent).toString();
        EXPECT_TRUE (isWellFormed (content));
        auto& map = mapped->getProcessor().setValueMap (content);
        // Three lines give the indices 0 to 2, so the highest index plus one is the number of
        // entries.
        ASSERT_EQ (map.getNonMappedMax() + 1, 3);
        // The shown text ends at the "=", so the broken bytes behind it do not appear in it.
        EXPECT_EQ (map.getTextForIndex (1), "two");
        EXPECT_EQ (map.getTextForIndex (2), replacement + " three" + replacement);

        // The expression does not parse once repaired: the value passes unchanged.
        auto* expressed = panel->getModulatorByName ("Expression");
        ASSERT_NE (expressed, nullptr);
        EXPECT_EQ (expressed->getProcessor().getValueForMidiMessage (5), 5);
        EXPECT_TRUE (logged (TreskLog::Error, "TreskModulatorProcessor::setForwardExpression parse error: "));

        // Goes through all modulators, including those without an expression, whose empty text is
        // well-formed too.
        for (int i = 0; i < panel->getNumModulators(); ++i)
            for (const auto& p : { TreskIds::modulatorValueExpression, TreskIds::name })
                EXPECT_TRUE (isWellFormed (panel->getModulatorByIndex (i)->getProperty (p).toString()));
    }
}

TEST_F (TreskHostileInputTest, ExpressionsBeyondTheLimitsAreRefusedByName)
{
    // 120,001 characters in all, so the limit on length catches it although it is also far too
    // deep.
    const std::string longAndDeep = std::string (60000, '(') + "1" + std::string (60000, ')');
    // 16,001 characters stay under the limit of 16,384, so this one reaches the check of the
    // depth. The two texts together show that each limit works without the other.
    const std::string deep = std::string (8000, '(') + "1" + std::string (8000, ')');
    // Built from the constant, so it stays one level over when the limit changes; the reason text
    // in the table still spells out 256.
    const std::string deepJustOver = std::string ((size_t) TreskModulatorProcessor::maxExpressionDepth + 1, '(')
                                   + "1" + std::string ((size_t) TreskModulatorProcessor::maxExpressionDepth + 1, ')');
    const std::string deepWithin = std::string (200, '(') + "3" + std::string (200, ')');
    const std::string signs = std::string (100000, '-') + "1";
    // A sign in front of an operand nests like a bracket: 300 of them are short enough but go
    // deeper than 256 levels.
    const std::string manySigns = std::string (300, '-') + "1";
    // Starts with 14 characters and grows by 2, so the loop ends at 16,386, the first even length
    // above 16,384.
    const std::string longSum = [] { std::string s ("modulatorValue"); while (s.size() <= 16384) s += "+0"; return s; }();
    // Short and not nested at all, so only the check on digits can refuse it.
    const std::string digits = "modulatorValue + 1e" + std::string (12, '9');
    const std::string manyDigits = "modulatorValue + 0." + std::string (5000, '1');

    // Refused or not, the value comes out as a number: 7 unchanged without
    // the expression.
    struct Case { const char* what; std::string text; const char* reason; int result; };
    const Case cases[] = {
        { "60000 brackets",              longAndDeep,  "longer than 16384 characters",  7 },
        { "8000 brackets",               deep,         "nested deeper than 256 levels", 7 },
        { "257 brackets",                deepJustOver, "nested deeper than 256 levels", 7 },
        { "100000 signs",                signs,        "longer than 16384 characters",  7 },
        { "300 signs",                   manySigns,    "nested deeper than 256 levels", 7 },
        { "16386 characters",            longSum,      "longer than 16384 characters",  7 },
        { "an exponent of 12 digits",    digits,       "a number with too many digits", 7 },
        { "5000 digits",                 manyDigits,   "a number with too many digits", 7 },
        { "200 brackets",                deepWithin,   nullptr,                         3 },
    };

    std::vector<Node> modulators;
    // The index in the name ties a modulator to its case, and later to its line in the log.
    for (size_t i = 0; i < std::size (cases); ++i)
        modulators.push_back (modulator ("Expr" + std::to_string (i), { { "modulatorValueExpression", cases[i].text } },
                                         { { "midiMessageType", "0" } }));

    const Node root { "panel", { { "name", "Expressions" } }, modulators };

    for (auto* extension : { "bpanel", "panelz" })
    {
        SCOPED_TRACE (extension);
        // Both forms produce the same lines. Without this the second one could pass on the
        // messages of the first.
        capture->messages.clear();
        auto* panel = open (juce::String ("expressions.") + extension, bytesIn (root, extension));
        ASSERT_NE (panel, nullptr);

        for (size_t i = 0; i < std::size (cases); ++i)
        {
            SCOPED_TRACE (cases[i].what);
            auto* m = panel->getModulatorByName ("Expr" + juce::String ((int) i));
            ASSERT_NE (m, nullptr);

            // Each expression is given 7. A refused one lets it through as 7, and the accepted one
            // gives its constant 3, which shows that it was really evaluated.
            EXPECT_EQ (m->getProcessor().getValueForMidiMessage (7), cases[i].result);

            const auto line = "TreskModulatorProcessor::setForwardExpression expression of modulator \"Expr"
                            + juce::String ((int) i) + "\" refused: ";
            // The line names the modulator, so a refusal counts only for its own case. For the
            // accepted text there must be no such warning, whatever the reason.
            if (cases[i].reason != nullptr)
                EXPECT_TRUE (logged (TreskLog::Warn, line + cases[i].reason));
            else
                EXPECT_FALSE (logged (TreskLog::Warn, line));

            // The property keeps the text.
            EXPECT_EQ (m->getProperty (TreskIds::modulatorValueExpression).toString().getNumBytesAsUTF8(), cases[i].text.size());
        }
    }
}

TEST_F (TreskHostileInputTest, ProcessingInstructionsInsideElementsEndTheParse)
{
    // The framework's parser never returned from these.
    const char* texts[] = {
        "<a><?b?>c</a>",
        "<panel name=\"x\"><?pi data?>text<modulator/></panel>",
        "<?xml version=\"1.0\"?><panel><?x?>y</panel>",
        "<a>b<<??b?>c,a>>",   // found by the fuzzer: the instruction behind a second "<"
    };

    for (auto* text : texts)
    {
        SCOPED_TRACE (text);
        // The text goes through the conversion directly first and then through a file, so a
        // failure shows whether the parser or the road around it is at fault.
        EXPECT_FALSE (valueTreeFromXmlString (text).isValid());

        // The same file name and the same message serve all the texts, so the old log lines and
        // boxes must go before each one.
        capture->messages.clear();
        dialogs().records.clear();
        EXPECT_EQ (open ("pi.panel", juce::MemoryBlock (text, std::strlen (text))), nullptr);
        EXPECT_TRUE (logged (TreskLog::Error, "TreskPanel::openXmlPanel can't parse file contents as XML"));
        EXPECT_TRUE (alertShown ("TreskPanel::openXmlPanel can't parse file contents as XML"));
    }

    // The declaration itself is no obstacle.
    EXPECT_TRUE (valueTreeFromXmlString ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<panel a=\"b\"/>").isValid());
}

TEST_F (TreskHostileInputTest, AHugeNameOpensWithACutTab)
{
    // 67,108,864 characters. The cast makes the product a size_t, and the result still fits the
    // int used for comparing lengths further down.
    const std::string name ((size_t) 64 * 1024 * 1024, 'N');
    const Node root { "panel", { { "name", name } }, { modulator ("Small", {}, { { "midiMessageType", "0" } }) } };
    const auto packed = bytesIn (root, "panelz");
    // Deflate shrinks a run of one letter by roughly a thousand to one, which makes about 65 KB of
    // these 64 MB. The small file is the point of the test: its size says nothing about the size
    // of the name.
    EXPECT_LT (packed.getSize(), (size_t) 200 * 1024);

    auto* panel = open ("huge.panelz", packed);
    ASSERT_NE (panel, nullptr);

    // The property keeps the name; what is shown is cut.
    EXPECT_EQ (panel->getProperty (TreskIds::name).toString().length(), (int) name.size());
    // One character more than the limit is allowed for a title that has been cut.
    EXPECT_LE (panel->getPanelWindowTitle().length(), TreskText::maxDisplayLength + 1);

    auto& area = documents();
    area.setSize (800, 600);
    auto* tabs = area.getCurrentTabbedComponent();
    // The newest panel is on the last tab. Without a tabbed component the name of the editor is
    // looked at instead.
    const auto shown = tabs != nullptr ? tabs->getTabNames()[tabs->getNumTabs() - 1] : panel->getEditor (false)->getName();
    EXPECT_LE (shown.length(), TreskText::maxDisplayLength + 1);
    // Without this an empty title would pass the check of the length.
    EXPECT_TRUE (shown.startsWith ("NNNN"));

    // Laying out and painting the area takes no time worth measuring.
    const auto image = area.createComponentSnapshot (area.getLocalBounds());
    EXPECT_EQ (image.getWidth(), 800);
}

TEST_F (TreskHostileInputTest, RectanglesFarBeyondAnyScreenAreHeldToASaneRange)
{
    constexpr int m = TreskBounds::maxCoordinate, s = TreskBounds::maxSize;
    const std::string huge = "2147483647 2147483647 2147483647 2147483647";
    auto widget = [] (const std::string& name, const std::string& rectangle) -> Node
    {
        return { "modulator", { { "name", name } },
                 { { "component", { { "uiType", "uiSlider" }, { "componentRectangle", rectangle } }, {} } } };
    };

    // "Min" starts at the lowest int, which has no positive counterpart. The positions of "Long"
    // do not fit even 64 bits, and its size of 4294967396 is 2^32 + 100: a reader that kept the
    // low 32 bits would see a harmless 100, so expecting the largest size tells holding from
    // wrapping.
    const Node root { "panel", { { "name", "Far" } },
                      { { "uiPanelEditor", { { "uiPanelCanvasRectangle", huge }, { "uiPanelEditMode", "1" } }, {} },
                        widget ("Max", huge),
                        widget ("Min", "-2147483648 -2147483648 2147483647 2147483647"),
                        widget ("Long", "99999999999999999999 -99999999999999999999 4294967396 4294967396") } };

    auto* panel = open ("far.panel", bytesIn (root, "panel"));
    ASSERT_NE (panel, nullptr);
    auto* canvas = panel->getCanvas();
    ASSERT_NE (canvas, nullptr);
    // The canvas is held to the largest size and also starts at 0, 0, though its text asks for the
    // far corner.
    EXPECT_EQ (canvas->getBounds(), juce::Rectangle<int> (0, 0, s, s));

    // Position and size are held separately, and a position keeps its sign: "Long" ends at the
    // right and top limits.
    const std::pair<const char*, juce::Rectangle<int>> held[] = {
        { "Max", { m, m, s, s } }, { "Min", { -m, -m, s, s } }, { "Long", { m, -m, s, s } } };

    for (auto& [name, bounds] : held)
    {
        auto* modulator = panel->getModulatorByName (name);
        ASSERT_NE (modulator, nullptr) << name;
        ASSERT_NE (modulator->getComponent(), nullptr) << name;
        EXPECT_EQ (modulator->getComponent()->getBounds(), bounds) << name;
    }

    // Laid out, zoomed to the most and painted without an overflow.
    auto& area = documents();
    area.setSize (800, 600);
    panel->getEditor (false)->setProperty (TreskIds::uiPanelZoom, 10.0);
    // The picture has the size of the document area, not of the canvas, so the zoom makes the
    // coordinates large without making the image large.
    EXPECT_EQ (area.createComponentSnapshot (area.getLocalBounds()).getWidth(), 800);
}

TEST_F (TreskHostileInputTest, EntitiesThatWouldExpandPastTheFileLimitAreRefusedWithTheirReason)
{
    // A megabyte declared in the document type and used 2,000 times in one
    // property: the framework's parser would build two billion characters.
    const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE panel [<!ENTITY e \""
                      + juce::String::repeatedString ("x", 1 << 20) + "\">]>\r\n<panel name=\""
                      + juce::String::repeatedString ("&e;", 2000) + "\"/>";
    const juce::MemoryBlock plain (text.toRawUTF8(), text.getNumBytesAsUTF8());
    // The same text is also packed, so the limit has to hold for what comes out of the compressed
    // form as well.
    const auto packed = TreskZlib::compress (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1, 9);
    // 268435456 is 2^28. The entity has 2^20 characters, so 256 uses reach the limit and the 2,000
    // in the text go far past it.
    const char* reason = "TreskPanel::openXmlPanel refused the file: its entities would expand to more than 268435456 bytes";

    for (const auto& [file, bytes] : { std::pair { "bomb.panel", plain }, std::pair { "bomb.panelz", packed } })
    {
        SCOPED_TRACE (file);
        capture->messages.clear();
        dialogs().records.clear();

        // The box the user sees names the reason; the log has the rest.
        EXPECT_EQ (open (file, bytes), nullptr);
        // The same reason is looked for in the box and in the log, while the general parse error
        // is asked for in the log only.
        EXPECT_TRUE (alertShown (reason));
        EXPECT_TRUE (logged (TreskLog::Error, reason));
        EXPECT_TRUE (logged (TreskLog::Error, "TreskPanel::openXmlPanel can't parse file contents as XML"));
    }
}

TEST_F (TreskHostileInputTest, GarbageInEveryFormIsReported)
{
    // The fixed seed gives the same 4,096 bytes at each run, so a failure can be repeated.
    juce::Random random (11);
    juce::MemoryBlock garbage (4096);
    random.fillBitsRandomly (garbage.getData(), garbage.getSize());
    // Valid compressed data with garbage inside. It passes the unpacking and fails one step later,
    // at the property tree, which is why "packed.bpanelz" and "garbage.bpanelz" expect different
    // errors.
    const auto packedGarbage = TreskZlib::compress (garbage.getData(), garbage.getSize(), 9);

    struct Case { const char* file; juce::MemoryBlock bytes; const char* error; };
    const Case cases[] = {
        { "garbage.bpanelz", garbage,       "TreskPanel::openBinPanel can't inflate file contents" },
        { "packed.bpanelz",  packedGarbage, "TreskPanel::openBinPanel can't read file contents as a property tree" },
        { "garbage.bpanel",  garbage,       "TreskPanel::openBinPanel can't read file contents as a property tree" },
        { "garbage.panelz",  garbage,       "TreskPanel::openXmlPanel can't parse file contents as XML" },
        { "garbage.panel",   garbage,       "TreskPanel::openXmlPanel can't parse file contents as XML" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        capture->messages.clear();
        dialogs().records.clear();

        EXPECT_EQ (open (c.file, c.bytes), nullptr);
        EXPECT_TRUE (logged (TreskLog::Error, c.error));
        EXPECT_TRUE (alertShown (c.error));
    }
}

namespace
{
    /** A panel file as the framework writes one: a combo of that many
        entries, its lines joined by character references, and a text of as
        many references that no part of the program knows. */
    std::string referenceHeavyPanel (int entries)
    {
        std::string content, notes;
        for (int i = 0; i < entries; ++i)
        {
            // The separator goes before each entry but the first, so n entries have n - 1 line
            // breaks of two references each, and no empty entry appears at the end.
            content += (i > 0 ? "&#13;&#10;item " : "item ") + std::to_string (i);
            notes += "a&#10;";
        }

        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<panel name=\"References\" panelNotes=\"" + notes + "\">"
               "<modulator name=\"Choice\"><component uiType=\"uiCombo\" componentRectangle=\"10 10 200 30\" "
               "uiComboContent=\"" + content + "\"/></modulator></panel>";
    }

    std::string panelOfWidgets (const std::vector<std::string>& components)
    {
        std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<panel name=\"Effects\">";
        // The name is "w" and the position in the list, which is how the test finds a widget
        // again. The attributes are put into the XML as they are given.
        for (size_t i = 0; i < components.size(); ++i)
            s += "<modulator name=\"w" + std::to_string (i) + "\"><component uiType=\"uiSlider\" " + components[i] + "/></modulator>";
        return s + "</panel>";
    }
}

TEST_F (TreskHostileInputTest, PanelsFullOfCharacterReferencesOpenWithWorkInProportionToTheirSize)
{
    // The framework's parser copied a value at each of its references: a
    // combo of 100,000 entries never opened, and a text of 300,000
    // references took a minute and gigabytes. Twice as many take less than
    // twice the work here (what any panel takes, and as much again for the
    // entries); there they took three or four times.
    ASSERT_TRUE (treskAllocationsCounted());
    std::size_t bytes[2] = {};

    for (int round = 0; round < 2; ++round)
    {
        // 10,000 entries in the first round and 20,000 in the second.
        const int entries = 10000 << round;
        const auto text = referenceHeavyPanel (entries);
        TreskPanel* panel = nullptr;

        // Counts the bytes allocated and not the time, so the result does not depend on the speed
        // or load of the machine.
        bytes[round] = treskBytesAllocatedDuring ([&]
        {
            // Only the opening is measured. The text is built before it and the checks come after
            // it, so neither adds to the count.
            panel = open ("references" + juce::String (round) + ".panel", juce::MemoryBlock (text.data(), text.size()));
        });
        ASSERT_NE (panel, nullptr);

        EXPECT_EQ (panel->getProperty ("panelNotes").toString(), juce::String::repeatedString ("a\n", entries));
        auto* choice = panel->getModulatorByName ("Choice");
        ASSERT_NE (choice, nullptr);
        auto* combo = dynamic_cast<TreskCombo*> (choice->getComponent());
        ASSERT_NE (combo, nullptr);
        auto& box = *combo->getOwnedComboBox();
        ASSERT_EQ (box.getNumItems(), entries);
        EXPECT_EQ (box.getItemText (entries - 1), "item " + juce::String (entries - 1));
        EXPECT_EQ (choice->getProcessor().getValueMap().getTextForIndex (1), "item 1");
    }

    // With a fixed cost F for a panel and c for an entry, F + 2nc is less than 2(F + nc), so work
    // in proportion passes with F to spare. Copying the value at each reference grows with the
    // square of n and pushes the ratio towards 4.
    EXPECT_LT (bytes[1], 2 * bytes[0]) << bytes[0] << " then " << bytes[1] << " bytes";
}

TEST_F (TreskHostileInputTest, WidgetsTooLargeForTheirEffectsDrawWithout)
{
    // The framework draws a widget with an effect whole into an image at
    // each paint and blurs it there: 64 MB and seconds a paint at 4,096 x
    // 4,096 pixels, a gigabyte and a silent message thread at 16,384.
    ASSERT_TRUE (treskAllocationsCounted());
    const auto text = panelOfWidgets ({
        "componentRectangle=\"0 0 4096 4096\" componentEffect=\"Shadow\" componentEffectRadius=\"4\"",
        "componentRectangle=\"0 0 16384 16384\" componentEffect=\"Glow\" componentEffectRadius=\"8\"",
        "componentRectangle=\"0 0 200 100\" componentEffect=\"Shadow\" componentEffectRadius=\"4\"",
        "componentRectangle=\"0 0 200 100\" componentEffect=\"Glow\" componentEffectRadius=\"4\"",
    });
    auto* panel = open ("effects.panel", juce::MemoryBlock (text.data(), text.size()));
    ASSERT_NE (panel, nullptr);

    auto widget = [panel] (int i) { return panel->getModulatorByName ("w" + juce::String (i))->getComponent(); };
    for (int i = 0; i < 4; ++i)
        ASSERT_NE (widget (i), nullptr);

    // The small widgets keep their effects, which shows that the size takes the others away and
    // not the way the file is read.
    EXPECT_EQ (widget (2)->getCurrentEffect(), widget (2)->getShadowEffect());
    EXPECT_EQ (widget (3)->getCurrentEffect(), widget (3)->getGlowEffect());

    for (int i : { 0, 1 })
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (widget (i)->getCurrentEffect(), nullptr);

        juce::Image shown (juce::Image::ARGB, 400, 300, true);
        // The target image is made before the count starts. The limit is 8 MB, while an image of
        // the whole smaller widget would take 4096 x 4096 x 4 bytes, which is 64 MB, so a paint
        // that still went through one would be noticed.
        const auto bytes = treskBytesAllocatedDuring ([&]
        {
            juce::Graphics g (shown);
            widget (i)->paintEntireComponent (g, false);
        });
        EXPECT_LT (bytes, (std::size_t) 8 << 20);
    }

    // The effect follows the size: back when the widget is small again.
    widget (0)->setProperty (TreskIds::componentRectangle, "0 0 300 200");
    EXPECT_EQ (widget (0)->getCurrentEffect(), widget (0)->getShadowEffect());
    // Sized directly this time and not through the property: the choice of effect has to follow
    // the bounds of the component, however they change.
    widget (0)->setSize (3000, 3000);
    EXPECT_EQ (widget (0)->getCurrentEffect(), nullptr);
}

TEST_F (TreskHostileInputTest, BinaryValuesWhoseCountTheirDigitsCannotFillAreRefused)
{
    // The framework's tree conversion reads a "base64:" value as a byte
    // count, a point and digits, and sizes the block by the count: a file of
    // a hundred bytes asked for all memory (the program ended) or for four
    // gigabytes. Binary values as the framework writes them still read.
    struct Case { const char* value; bool reads; };
    // Four digits carry 24 bits, which is three bytes. Counts of 3 and 4 are accepted for them and
    // 5 is refused. A value without a point is not in this form at all and does not stop the file
    // from opening.
    const Case cases[] =
    {
        { "-1.AAAA", false },
        { "4294967295.AAAA", false },
        { "2000000000.AAAA", false },
        { "5.AAAA", false },
        { " 4.AAAA", true },
        { "3.AAAA", true },
        { "4294967296.", true },   // the count read modulo 2^32: none
        { "no point", true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        // The prefix "base64:" in the attribute's name is what marks the value as binary for the
        // framework's conversion.
        const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<panel name=\"Binary\" base64:panelNotes=\""
                                 + std::string (c.value) + "\"/>";
        auto* panel = open ("binary.panel", juce::MemoryBlock (text.data(), text.size()));
        EXPECT_EQ (panel != nullptr, c.reads);
        // The part from "<panel" on is converted directly as well, so the conversion and the
        // opening of the file must agree on each value.
        EXPECT_EQ (valueTreeFromXmlString (text.substr (text.find ("<panel"))).isValid(), c.reads);
    }

    // Written by the framework, read back the same.
    juce::ValueTree tree ("panel");
    // A zero in the middle and a byte above 127 would be lost or changed if the block were handled
    // as text. The cast is needed where char is signed, because 0xff does not fit it and braces
    // allow no narrowing.
    const char bytes[] = { 0, 1, 2, (char) 0xff, 'x' };
    tree.setProperty ("block", juce::var (juce::MemoryBlock (bytes, sizeof (bytes))), nullptr);
    const auto back = valueTreeFromXmlString (tree.toXmlString());
    // Has to stop the test on failure: getBinaryData gives null for a value that is not binary,
    // and the next line dereferences it.
    ASSERT_TRUE (back["block"].isBinaryData());
    EXPECT_EQ (*back["block"].getBinaryData(), juce::MemoryBlock (bytes, sizeof (bytes)));
}
