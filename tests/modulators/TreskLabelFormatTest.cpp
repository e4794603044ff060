/*
 * Checks how formatModulatorText expands the percent codes of a label format from a modulator's
 * name, value, group, MIDI message and widget texts. The fixture's helper makes a slider and gives
 * it a value, and a table of formats is then compared with the expected texts. The second test
 * covers the codes that need a group or a message, and the call with no modulator at all.
 */
#include "../panel/TreskModulatorFixture.h"

#include "modulators/TreskLabelFormat.h"
#include "modulators/TreskMidiMessage.h"

class TreskLabelFormatTest : public TreskModulatorTest
{
protected:
    /** A slider with a widget, or a modulator without one, at a value. */
    TreskModulator& modulator (const juce::String& name, double value, bool withWidget = true)
    {
        // createNewModulator gets the type alone, so the name has to be set by hand on that
        // branch.
        auto& m = withWidget ? add (TreskIds::uiSlider, name) : *panel->createNewModulator (TreskIds::uiSlider);
        if (! withWidget)
            m.setProperty (TreskIds::name, name);

        m.getProcessor().setValueGeneric ({ value, changedByLua });
        return m;
    }
};

TEST_F (TreskLabelFormatTest, CodesAreReplacedInOrder)
{
    struct Case { juce::String name; double value; bool widget; juce::String format, expected; };
    // For %h the value is cut to a 32-bit integer and printed in hex: 10.9 becomes 10 and prints
    // a, -1 prints ffffffff, and 5e12 stops at the largest int, 7fffffff. %v keeps six significant
    // digits, so 1234567 turns into 1.23457e+06. Case matters: %N is the widget's visible name, %n
    // the modulator's own, and %V, %H and %G stay as text.
    const Case cases[] =
    {
        { "Cutoff", 64, true, "%n=%v", "Cutoff=64" },
        { "Cutoff", 64, true, "Cutoff at sixty-four", "Cutoff at sixty-four" },
        { "Cutoff", 64, true, "", "" },
        { "H", 255, true, "%h", "ff" },
        { "H", -1, true, "%h", "ffffffff" },
        { "H", 10.9, true, "0x%h", "0xa" },
        { "H", 5e12, true, "%h", "7fffffff" },
        { "V", 0.5, true, "%v", "0.5" },
        { "V", 1234567, true, "%v", "1.23457e+06" },
        { "V", -2.25, true, "[%v]", "[-2.25]" },
        // The widget's codes stay in the text without a widget.
        { "Bare", 1, false, "%N/%s/%n", "%N/%s/Bare" },
        { "Cutoff", 1, true, "%N: %s", "Shown: 1.0 kHz" },
        // A code brought in by an earlier code is replaced by a later one.
        { "A%vB", 3, true, "%n", "A3B" },
        { "A%nB", 3, true, "%n", "A%nB" },
        { "Cutoff", 3, true, "%n %n %v%v", "Cutoff Cutoff 33" },
        { "Case", 3, true, "%V %H %G", "%V %H %G" },
    };

    for (const auto& c : cases)
    {
        auto& m = modulator (c.name, c.value, c.widget);
        if (c.widget)
        {
            m.getComponent()->setProperty (TreskIds::componentVisibleName, "Shown");
            widgetOf (m).text = "1.0 kHz";
        }

        EXPECT_EQ (formatModulatorText (c.format, &m), c.expected) << c.format << " for " << c.name;
    }
}

TEST_F (TreskLabelFormatTest, MessageGroupAndNoModulator)
{
    auto& m = modulator ("Cutoff", 64);
    m.setProperty (TreskIds::modulatorCustomNameGroup, "Filter");

    auto* message = m.getPrimaryMidiMessage();
    message->setProperty (TreskIds::midiMessageType, 0);
    message->setProperty (TreskIds::midiMessageTreskNumber, 74);

    const auto hex = message->toString();
    // Just the status digit b and the number, 74 = 4a, are pinned down. The channel digit and the
    // value byte are left open.
    EXPECT_TRUE (hex.startsWith ("b") && hex.substring (2, 6) == " 4a ") << hex;
    EXPECT_EQ (formatModulatorText ("%g: %x", &m), "Filter: " + hex);

    // Without a modulator the whole result is empty; even the literal = is not kept.
    EXPECT_EQ (formatModulatorText ("%n=%v", nullptr), "");
}
