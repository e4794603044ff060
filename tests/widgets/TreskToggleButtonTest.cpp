// The toggle button: its two values, radio groups and its colours.
#include "TreskWidgetFixture.h"

#include "widgets/TreskToggleButton.h"

// These tests drive one toggle button from three sides, by calls on the widget, by clicks on its
// inner button and by property changes. They then compare the widget's state, its modulator and
// the MIDI bytes that were sent. A state travels as an index, 0 for off and 1 for on, and a value
// list turns that index into the MIDI number. Sent bytes pile up until the backend is cleared, so
// expected strings either grow or start after a clear. The colour tests read stored properties and
// the button's own colours side by side, because a stored colour must also reach the button.
class TreskToggleButtonTest : public TreskWidgetTest
{
protected:
    // The controller number reappears as the middle byte of the sent events: the default 20 is 14
    // in hex, so switching on with 127 gives "b0147f".
    TreskToggleButton& makeToggle (std::initializer_list<std::pair<juce::Identifier, juce::var>> saved = {},
                                   int controller = 20)
    {
        return makeWidgetAs<TreskToggleButton> (TreskIds::uiToggleButton, saved, controller);
    }

    // This overload hides the base function of the same name, so the call has to name the base
    // class to reach it.
    void clickAndDeliver (TreskToggleButton& widget) { TreskWidgetTest::clickAndDeliver (widget.getInnerButton()); }
};

//==============================================================================
TEST_F (TreskToggleButtonTest, OnAndOffAreTheTrueAndFalseValues)
{
    connectLoopback();
    auto& widget = makeToggle ({ { TreskIds::uiButtonTrueValue, 127 }, { TreskIds::uiButtonFalseValue, 0 } });
    EXPECT_EQ (widget.getComponentMaxValue(), 1.0);
    // The modulator's range counts the two entries, 0 and 1, and not the MIDI numbers 0 and 127
    // which they carry.
    EXPECT_EQ ((int) modulator->getProperty (TreskIds::modulatorMin), 0);
    EXPECT_EQ ((int) modulator->getProperty (TreskIds::modulatorMax), 1);

    widget.setToggleState (true, false);
    EXPECT_EQ (widget.getComponentValue(), 1.0);
    EXPECT_EQ (widget.getComponentMidiValue(), 127);
    widget.setToggleState (false, false);
    EXPECT_EQ (widget.getComponentMidiValue(), 0);

    // A MIDI value switches on unless the first entry carries it; without
    // send nothing goes anywhere.
    struct Row { int midi; bool on; };
    // No entry carries 64, and it still switches on, because only the first entry's number means
    // off.
    for (auto& row : { Row { 127, true }, Row { 0, false }, Row { 64, true } })
    {
        widget.setComponentMidiValue (row.midi, false);
        EXPECT_EQ (widget.getToggleState(), row.on) << row.midi;
    }
    EXPECT_TRUE (sentEvents().isEmpty());

    // With send the modulator gets the entry's index, which its list maps
    // back to the MIDI value; a value no entry carries hands nothing over.
    widget.setComponentMidiValue (127, true);
    // The value 127 is found at index 1. The modulator stores that 1, and its list turns it back
    // into 127, the last byte 7f.
    EXPECT_EQ (modulator->getProcessor().getValue(), 1.0);
    EXPECT_EQ (sentEvents().joinIntoString (" "), "b0147f");

    widget.setComponentMidiValue (0, true);
    EXPECT_EQ (modulator->getProcessor().getValue(), 0.0);
    // The toggle is off and the modulator at 0 when 64 arrives. The toggle switches on, but there
    // is no index to hand over, so the modulator stays at 0 and no third event is sent.
    widget.setComponentMidiValue (64, true);
    EXPECT_TRUE (widget.getToggleState());
    EXPECT_EQ (modulator->getProcessor().getValue(), 0.0);
    EXPECT_EQ (sentEvents().joinIntoString (" "), "b0147f b01400");

    // New true and false values reach the list the processor maps through.
    widget.setProperty (TreskIds::uiButtonTrueValue, 100);
    widget.setProperty (TreskIds::uiButtonFalseValue, 5);
    deliverPostedMessages();   // the modulator's own updates first
    widget.setToggleState (true, false);
    EXPECT_EQ (widget.getComponentMidiValue(), 100);
    EXPECT_EQ (widget.getValueMap().getIndexForValue (127), -1) << "the old number is gone";
    backend->clearSentBlocks();
    // The toggle is on at this point, so the first click switches it off and sends 5 (05), and the
    // second switches it on again and sends 100 (64 in hex).
    clickAndDeliver (widget);
    clickAndDeliver (widget);
    EXPECT_EQ (sentEvents().joinIntoString (" "), "b01405 b01464");
}

TEST_F (TreskToggleButtonTest, ARadioGroupKeepsOneMemberOn)
{
    connectLoopback();
    std::vector<TreskToggleButton*> toggles;
    std::vector<TreskModulator*> modulators;
    for (int i = 0; i < 3; ++i)
    {
        // The members get the controllers 30, 31 and 32, so each sent event tells which toggle it
        // came from.
        toggles.push_back (&makeToggle ({ { TreskIds::componentRadioGroupId, 2 } }, 30 + i));
        // The fixture's modulator belongs to the widget made last, so it is noted here before the
        // next pass replaces it.
        modulators.push_back (modulator);
    }
    auto& outside = makeToggle ({}, 40);
    outside.setToggleState (true, false);

    toggles[0]->setToggleState (true, false);
    // The modulator's value is set separately and has to start as true, or the check after the
    // click could not show that the group switched it off.
    modulators[0]->setProperty (TreskIds::modulatorValue, true);
    backend->clearSentBlocks();

    clickAndDeliver (*toggles[1]);
    EXPECT_FALSE (toggles[0]->getToggleState());
    EXPECT_FALSE ((bool) modulators[0]->getProperty (TreskIds::modulatorValue));
    EXPECT_TRUE (toggles[1]->getToggleState());
    EXPECT_FALSE (toggles[2]->getToggleState());
    EXPECT_TRUE (outside.getToggleState()) << "another group is left alone";
    // The bytes 1f and 01 are controller 31, the clicked toggle, and its value 1. Controller 30
    // would show as 1e, and it is absent although that modulator's value did change.
    EXPECT_EQ (sentEvents().joinIntoString (" "), "b01f01") << "nothing is sent for the first";

    clickAndDeliver (*toggles[1]);
    EXPECT_TRUE (toggles[1]->getToggleState()) << "the member that is on stays on";
    EXPECT_EQ (sentEvents().joinIntoString (" "), "b01f01 b01f01");

    // The modulators' own updates settle on the same states.
    deliverPostedMessages();
    EXPECT_FALSE (toggles[0]->getToggleState());
    EXPECT_TRUE (toggles[1]->getToggleState());

    // Another group number switches the toggle off and sends nothing.
    backend->clearSentBlocks();
    // The toggle goes off even though no other member of group 3 exists that could have claimed
    // the on state.
    toggles[1]->setProperty (TreskIds::componentRadioGroupId, 3);
    EXPECT_FALSE (toggles[1]->getToggleState());
    EXPECT_TRUE (sentEvents().isEmpty());
}

//==============================================================================
TEST_F (TreskToggleButtonTest, ColoursComeFromThePanelsLookOrTheToggleOwnDefaults)
{
    using namespace TreskIds;
    // The order matters: the expected lists follow it, and the checks on the inner button pick
    // entry 2 as the outline and entry 3 as the tick.
    const juce::Identifier colours[] = { uiButtonTextColourOn, uiButtonColourOff, uiToggleButtonFocusOutline,
                                         uiToggleButtontickColour };

    // The framework's own V4 defaults: white text and tick, the text at alpha
    // 178 as the off colour, the disabled tick at alpha 128 as the outline.
    const std::vector<juce::String> ownDefaults { "ffffffff", "b2ffffff", "80ffffff", "ffffffff" };
    const std::vector<juce::String> light { "0xff000000", "0x80000000", "0x60000000", "0xff000000" };
    const std::vector<juce::String> old { "0xff000000", "0xff0000ff", "0x00000000", "0x00000000" };

    auto coloursOf = [&] (TreskComponent& w)
    {
        std::vector<juce::String> texts;
        for (auto& id : colours)
            texts.push_back (w.getProperty (id).toString());
        return texts;
    };

    struct Row { const char* panelLook; bool legacy; const std::vector<juce::String>* expected; };
    const Row rows[] = { { "V2", false, &old }, { "V1", false, &old }, { "V4 Light", false, &light },
                         { "V4 Dark", false, &ownDefaults }, { "V4 Midnight", true, &ownDefaults } };

    for (auto& row : rows)
    {
        // The panel's look is set before the toggle is made, because a new toggle takes its
        // colours from the look the panel has at that moment.
        editor->setProperty (uiPanelLookAndFeel, row.panelLook);
        editor->setProperty (uiPanelLegacyMode, row.legacy);
        auto& widget = makeToggle();

        // Colours are compared as text, so the spelling counts too: the toggle's own defaults have
        // no 0x prefix, while the colours of the other looks do.
        EXPECT_EQ (coloursOf (widget), *row.expected) << row.panelLook;
        EXPECT_EQ (widget.getProperty (uiButtonLookAndFeel).toString(), "Default") << row.panelLook;
        EXPECT_EQ (widget.getWidth(), 88) << row.panelLook;
        EXPECT_EQ (widget.getHeight(), 48) << row.panelLook;

        auto& inner = widget.getInnerButton();
        // The stored text is turned into a colour here, which shows that the value also reached
        // the inner button and not just the property.
        EXPECT_EQ (inner.findColour (juce::ToggleButton::tickColourId),
                   TreskComponent::colourFromText ((*row.expected)[3])) << row.panelLook;
        EXPECT_EQ (inner.findColour (juce::TextEditor::focusedOutlineColourId),
                   TreskComponent::colourFromText ((*row.expected)[2])) << row.panelLook;
    }
}

TEST_F (TreskToggleButtonTest, ALookByNameStoresTheOwnDefaultsNotTheLooksColours)
{
    using namespace TreskIds;
    auto& widget = makeToggle();
    auto& inner = widget.getInnerButton();

    // The properties are read afresh at each call, so the same helper serves after every change of
    // look.
    auto coloursOf = [&]
    {
        juce::StringArray texts;
        for (auto* id : { &uiButtonTextColourOn, &uiButtonColourOff, &uiToggleButtonFocusOutline, &uiToggleButtontickColour })
            texts.add (widget.getProperty (*id).toString());
        return texts;
    };

    widget.setProperty (uiButtonLookAndFeel, "V4 Light");
    EXPECT_EQ (coloursOf(), juce::StringArray ({ "0xff000000", "0x80000000", "0x60000000", "0xff000000" }));
    EXPECT_EQ (inner.findColour (juce::ToggleButton::textColourId).getARGB(), 0xff000000u);
    EXPECT_EQ (inner.findColour (juce::TextButton::buttonColourId).getARGB(), 0x80000000u);

    // Midnight's text is c8ffffff; the toggle keeps its own defaults.
    for (auto* name : { "V4 Dark", "V4 Midnight" })
    {
        widget.setProperty (uiButtonLookAndFeel, name);
        EXPECT_EQ (coloursOf(), juce::StringArray ({ "ffffffff", "b2ffffff", "80ffffff", "ffffffff" })) << name;
        EXPECT_NE (&widget.getLookAndFeel(), &widget.getDefaultColours()) << "never its own look";
        EXPECT_EQ (widget.getProperty (componentLabelColour).toString(),
                   widget.getDefaultColours().findColour (juce::Label::textColourId).toString()) << name;
    }
    // The loop ended with "V4 Midnight", so the look itself answers with c8ffffff here, while the
    // widget's stored text colour is ffffffff.
    EXPECT_EQ (inner.getLookAndFeel().findColour (juce::ToggleButton::textColourId).getARGB(), 0xc8ffffffu)
        << "the button draws with the chosen look";

    // Hand-set colours reach the button and leave the flag alone.
    widget.setProperty (uiToggleButtontickColour, "ff00ff00");
    widget.setProperty (uiToggleButtonFocusOutline, "ff0000ff");
    EXPECT_EQ (inner.findColour (juce::ToggleButton::tickColourId).getARGB(), 0xff00ff00u);
    // One property feeds two colours of the button: the disabled tick and the focus outline both
    // become ff0000ff.
    EXPECT_EQ (inner.findColour (juce::ToggleButton::tickDisabledColourId).getARGB(), 0xff0000ffu);
    EXPECT_EQ (inner.findColour (juce::TextEditor::focusedOutlineColourId).getARGB(), 0xff0000ffu);
    EXPECT_FALSE ((bool) widget.getProperty (uiButtonLookAndFeelIsCustom));

    // "Default" stores the defaults again and refreshes the active sidebar once.
    const int refreshes = editor->getPanelProperties().getNumRefreshes();
    // The counter was read before the editor became active, so the single extra refresh covers the
    // activation and the change of look together.
    manager->setActivePanelEditor (editor);
    // The history is emptied here so that the later check speaks for the change to "Default"
    // alone, which must leave no undo step.
    undo().clearUndoHistory();
    widget.setProperty (uiButtonLookAndFeel, "Default");
    EXPECT_EQ (coloursOf(), juce::StringArray ({ "ffffffff", "b2ffffff", "80ffffff", "ffffffff" }));
    EXPECT_EQ (editor->getPanelProperties().getNumRefreshes(), refreshes + 1);
    EXPECT_TRUE (undoHistoryIsEmpty());
    manager->setActivePanelEditor (nullptr);

    widget.setProperty (uiToggleButtonText, "Power");
    EXPECT_EQ (inner.getButtonText(), "Power");
    EXPECT_EQ (inner.getBounds(), widget.getLocalBounds()) << "the whole widget, the label's strip included";
}
