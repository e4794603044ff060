/*
 * Exercises the form that composes one multi message entry from combo boxes, two sliders and a
 * SysEx formula. Tests change the fields through the fixture's helpers and read the result back as
 * a comma separated string. Others place the form inside a modal component and confirm it by
 * button or Return, checking that a formula with a list separator is refused with a warning. The
 * scripted dialogs are shared by all tests, so the fixture empties them around each one, and
 * button clicks need the message loop to run before they take effect.
 */
#include "TreskTestHarness.h"
#include "TreskScriptedDialogs.h"
#include "TreskStandInDisplay.h"

#include "midi_devices/MultiMidiAlert.h"

/** A form, made on a display (a stand-in one when there is none), the
    scripted dialogs emptied. */
class MultiMidiAlertTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // The dialogs object is reached through a static accessor and outlives the test, so
        // records, answers or a hook from an earlier test would otherwise still be there.
        dialogs().records.clear();
        dialogs().answers.clear();
        dialogs().onModal = nullptr;
        form = std::make_unique<MultiMidiAlert>();
    }

    void TearDown() override
    {
        form = nullptr;
        dialogs().records.clear();
        // The hook may capture locals of the test body by reference, and those are gone by now.
        dialogs().onModal = nullptr;
    }

    static TreskScriptedDialogs& dialogs() { return TreskScriptedDialogs::get(); }

    juce::ComboBox& box (const char* name)
    {
        auto* b = form->getComboBoxComponent (name);
        EXPECT_NE (b, nullptr) << name;
        return *b;
    }

    juce::TextEditor& formula()
    {
        auto* f = form->getTextEditor ("sysexFormula");
        EXPECT_NE (f, nullptr);
        return *f;
    }

    /** The button's click arrives as a message. */
    void clickOk()
    {
        form->triggerButtonClick ("OK");
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    // The call is virtual, so going through the base class still reaches the form's own key
    // handling.
    bool press (int key) { return static_cast<juce::Component&> (*form).keyPressed (juce::KeyPress (key)); }

    static juce::StringArray itemTexts (juce::ComboBox& b)
    {
        juce::StringArray texts;
        for (int i = 0; i < b.getNumItems(); ++i)
        {
            // Ids have to run from 1 in item order, since the tests select by id: id 7 in the type
            // box is its seventh item, "--".
            EXPECT_EQ (b.getItemId (i), i + 1);
            texts.add (b.getItemText (i));
        }
        return texts;
    }

    // Declared before the form, so the display exists before any form is made and is destroyed
    // after the last one.
    TreskStandInDisplay display;
    std::unique_ptr<MultiMidiAlert> form;
};

TEST_F (MultiMidiAlertTest, TheEntryFollowsTheChoices)
{
    struct Case
    {
        const char* what;
        // Receives the fixture by its base type, which is why the helpers and the form are public:
        // a test class derived from the fixture could not reach protected members through that
        // type.
        std::function<void (MultiMidiAlertTest&)> choose;
        const char* entry;
    };

    // An entry reads type, number mapping, value mapping, number, value, formula. The number
    // mapping comes first although its box sits below the value's. "Direct" is written as
    // ByteValue, the other mappings as their item text plus "Value". Sliders are clamped to -2 and
    // 127 and snap to whole numbers, so 500 gives 127 and 64.4 gives 64. The formula is copied
    // unchanged, including outer spaces.
    const Case cases[] = {
        { "initial", [] (auto&) {}, "CC,ByteValue,ByteValue,-1,-1,F0 00 F7" },
        { "type --", [] (auto& t) { t.box ("messageType").setSelectedId (7); }, "--,ByteValue,ByteValue,-1,-1,F0 00 F7" },
        { "type PitchWheel", [] (auto& t) { t.box ("messageType").setSelectedId (9); },
          "PitchWheel,ByteValue,ByteValue,-1,-1,F0 00 F7" },
        { "type SysEx", [] (auto& t) { t.box ("messageType").setSelectedId (6); }, "SysEx,ByteValue,ByteValue,-1,-1,F0 00 F7" },
        { "number MSB7bit, value LSB4bit",
          [] (auto& t) { t.box ("number").setSelectedId (3); t.box ("value").setSelectedId (4); },
          "CC,MSB7bitValue,LSB4bitValue,-1,-1,F0 00 F7" },
        { "number LSB7bit, value MSB4bit",
          [] (auto& t) { t.box ("number").setSelectedId (2); t.box ("value").setSelectedId (5); },
          "CC,LSB7bitValue,MSB4bitValue,-1,-1,F0 00 F7" },
        { "number Direct, value MSB7bit",
          [] (auto& t) { t.box ("number").setSelectedId (1); t.box ("value").setSelectedId (3); },
          "CC,ByteValue,MSB7bitValue,-1,-1,F0 00 F7" },
        { "empty formula", [] (auto& t) { t.formula().setText (""); }, "CC,ByteValue,ByteValue,-1,-1," },
        { "formula as typed", [] (auto& t) { t.formula().setText (" f0 7e 'x' f7 "); },
          "CC,ByteValue,ByteValue,-1,-1, f0 7e 'x' f7 " },
        { "sliders at their ends, value set first",
          [] (auto& t) { t.form->getValueSlider().setValue (127.0); t.form->getNumberSlider().setValue (-2.0); },
          "CC,ByteValue,ByteValue,-2,127,F0 00 F7" },
        { "sliders beyond their ends",
          [] (auto& t) { t.form->getValueSlider().setValue (500.0); t.form->getNumberSlider().setValue (-9.0); },
          "CC,ByteValue,ByteValue,-2,127,F0 00 F7" },
        { "number 0, value 64", [] (auto& t) { t.form->getNumberSlider().setValue (0.0); t.form->getValueSlider().setValue (64.4); },
          "CC,ByteValue,ByteValue,0,64,F0 00 F7" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh form for each case, because choices stay on the form and would leak into the
        // next expectation.
        form = std::make_unique<MultiMidiAlert>();
        c.choose (*this);
        EXPECT_EQ (form->getMultiMessageString(), c.entry);
    }
}

TEST_F (MultiMidiAlertTest, TheFormHoldsTheMessageTheFieldsTheSlidersAndOneButton)
{
    EXPECT_EQ (form->getName(), "");
    EXPECT_EQ (form->getAlertType(), juce::MessageBoxIconType::QuestionIcon);
    // The framework keeps the message as the form's description, behind the empty title.
    EXPECT_EQ (form->getDescription(), ". Add a new message to the multi list\n"
                                   "[-1 for parent value setting, -2 for parent number setting. "
                                   "For SysEx message the formula is the same as in the SysEx editor.]");
    // The form is meant to sit inside another component, so constructing it must not open a window
    // of its own.
    EXPECT_FALSE (form->isOnDesktop());

    EXPECT_EQ (itemTexts (box ("messageType")),
               juce::StringArray ({ "CC", "Aftertouch", "ChannelPressure", "NoteOn", "NoteOff", "SysEx", "--",
                                    "ProgramChange", "PitchWheel" }));
    const juce::StringArray mappings ({ "Direct", "LSB7bit", "MSB7bit", "LSB4bit", "MSB4bit" });
    EXPECT_EQ (itemTexts (box ("value")), mappings);
    EXPECT_EQ (itemTexts (box ("number")), mappings);

    for (const auto* name : { "messageType", "value", "number" })
        EXPECT_EQ (box (name).getSelectedId(), 1) << name;

    // The fields below one another: type, value, number, formula, the sliders.
    EXPECT_LT (box ("messageType").getY(), box ("value").getY());
    EXPECT_LT (box ("value").getY(), box ("number").getY());
    EXPECT_LT (box ("number").getY(), formula().getY());

    EXPECT_EQ (formula().getText(), "F0 00 F7");
    EXPECT_EQ (formula().getPasswordCharacter(), 0u);
    EXPECT_FALSE (formula().isMultiLine());

    // Among the sliders the number comes before the value, the reverse of the two mapping boxes.
    ASSERT_EQ (form->getNumCustomComponents(), 2);
    EXPECT_EQ (form->getCustomComponent (0), &form->getNumberSlider());
    EXPECT_EQ (form->getCustomComponent (1), &form->getValueSlider());
    EXPECT_EQ (form->getNumberSlider().getName(), "Controller Number");
    EXPECT_EQ (form->getValueSlider().getName(), "Controller Value");
    EXPECT_LT (formula().getY(), form->getNumberSlider().getY());
    EXPECT_LT (form->getNumberSlider().getBottom(), form->getValueSlider().getY());

    for (auto* slider : { &form->getNumberSlider(), &form->getValueSlider() })
    {
        SCOPED_TRACE (slider->getName());
        EXPECT_EQ (slider->getWidth(), 300);
        EXPECT_EQ (slider->getHeight(), 32);
        EXPECT_EQ (slider->getSliderStyle(), juce::Slider::LinearBar);
        EXPECT_EQ (slider->getMinimum(), -2.0);
        EXPECT_EQ (slider->getMaximum(), 127.0);
        EXPECT_EQ (slider->getInterval(), 1.0);
        // Both start at -1, which the message above explains as taking the parent's value.
        EXPECT_EQ (slider->getValue(), -1.0);
        EXPECT_EQ (slider->getParentComponent(), form.get());
    }

    // A single button leaves no cancel inside the form; closing without OK is up to the dialog
    // around it.
    EXPECT_EQ (form->getNumButtons(), 1);
}

TEST_F (MultiMidiAlertTest, EveryFieldAndSliderHasItsLabelDrawnAboveIt)
{
    // The snapshot covers the form's local bounds, so a child's position can be used directly as
    // pixel coordinates.
    const auto image = form->createComponentSnapshot (form->getLocalBounds());
    // Sampled near the left edge at half height, away from the fields, to serve as the plain
    // background colour.
    const auto background = image.getPixelAt (2, form->getHeight() / 2);

    // Counts the pixels that differ from the background in the nine rows directly above a
    // component, across its whole width.
    auto inkAbove = [&] (juce::Component& c)
    {
        int ink = 0;
        // Below the field above, whose last pixels end 10 above a field without a label.
        for (int y = c.getY() - 9; y < c.getY(); ++y)
            for (int x = c.getX(); x < c.getRight(); ++x)
                if (image.getPixelAt (x, y) != background)
                    ++ink;
        return ink;
    };

    // The threshold of 20 pixels keeps a few stray ones from passing as a label.
    for (auto* c : std::initializer_list<juce::Component*> { &box ("messageType"), &box ("value"), &box ("number"),
                                                             &formula(), &form->getNumberSlider(), &form->getValueSlider() })
        EXPECT_GT (inkAbove (*c), 20) << c->getName();
}

TEST_F (MultiMidiAlertTest, TheFormKeepsItsChoicesWhenShownAgain)
{
    int shown = 0;
    // The hook runs during the modal call, so the string read after that call already holds these
    // choices.
    dialogs().onModal = [&] (const TreskScriptedDialogs::Record&)
    {
        // The counter makes just the first showing edit the form; the second leaves it alone, so
        // an equal string proves that nothing was reset.
        if (shown++ == 0)
        {
            box ("messageType").setSelectedId (4);
            box ("number").setSelectedId (2);
            form->getNumberSlider().setValue (99.0);
            formula().setText ("F0 41 F7");
        }
    };

    EXPECT_EQ (dialogs().showModalComponent ("Add MIDI message", form.get(), false, nullptr), 0);
    const auto first = form->getMultiMessageString();
    // Type id 4 is NoteOn and number id 2 is LSB7bit; the value mapping and value slider keep
    // their defaults.
    EXPECT_EQ (first, "NoteOn,LSB7bitValue,ByteValue,99,-1,F0 41 F7");

    dialogs().showModalComponent ("Add MIDI message", form.get(), false, nullptr);
    EXPECT_EQ (shown, 2);
    EXPECT_EQ (form->getMultiMessageString(), first);
}

TEST_F (MultiMidiAlertTest, OkEndsTheDialogItSitsInUnlessTheFormulaHoldsAListSeparator)
{
    // The modal component is the parent, not the form, so OK has to end the dialog around it.
    juce::Component dialog;
    dialog.setSize (400, 500);
    dialog.addAndMakeVisible (*form);

    // -1 stands for "not ended yet", which cannot be confused with the expected result of 1.
    int result = -1;
    dialog.enterModalState (false, juce::ModalCallbackFunction::create ([&result] (int r) { result = r; }));
    ASSERT_TRUE (dialog.isCurrentlyModal());

    for (const auto* text : { "F0,00", "F0:00", ",", "F0 00:" })
    {
        SCOPED_TRACE (text);
        // Emptied for every text, so that exactly one new warning can be demanded.
        dialogs().records.clear();
        formula().setText (text);

        clickOk();

        ASSERT_EQ (dialogs().records.size(), 1u);
        const auto& box = dialogs().records.back();
        EXPECT_EQ (box.kind, "async");
        EXPECT_EQ (box.title, "WARNING");
        EXPECT_EQ (box.message, "The SysEx formula must not contain \",\" or \":\".");
        // A refused formula leaves the dialog open and the text in place for the user to correct.
        EXPECT_TRUE (dialog.isCurrentlyModal());
        EXPECT_EQ (formula().getText(), text);
    }

    // Return presses the one button too.
    EXPECT_TRUE (press (juce::KeyPress::returnKey));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (dialog.isCurrentlyModal());
    // The last text of the loop left one record, and Return on that same text adds the second.
    EXPECT_EQ (dialogs().count ("async"), 2);

    dialogs().records.clear();
    formula().setText ("F0 00 F7");
    clickOk();

    EXPECT_FALSE (dialog.isCurrentlyModal());
    // The modal state ends at once, but the callback with the result arrives through the message
    // loop, so it has to be waited for.
    EXPECT_TRUE (pumpUntil ([&] { return result != -1; }, 2000));
    EXPECT_EQ (result, 1);
    EXPECT_TRUE (dialogs().records.empty());
    EXPECT_EQ (form->getMultiMessageString(), "CC,ByteValue,ByteValue,-1,-1,F0 00 F7");
}

TEST_F (MultiMidiAlertTest, TheReturnKeyEndsTheDialogWithOne)
{
    juce::Component dialog;
    dialog.addAndMakeVisible (*form);

    int result = -1;
    dialog.enterModalState (false, juce::ModalCallbackFunction::create ([&result] (int r) { result = r; }));

    // An empty formula is no fault.
    formula().setText ("");
    EXPECT_TRUE (press (juce::KeyPress::returnKey));
    EXPECT_TRUE (pumpUntil ([&] { return result != -1; }, 2000));
    EXPECT_EQ (result, 1);
}

TEST_F (MultiMidiAlertTest, TheFormulaFieldTakesABoundedText)
{
    formula().setText ({});
    // Inserting at the caret takes the way of typed or pasted text. The 20000 repeats make 60000
    // characters, well beyond the limit of 16384.
    formula().insertTextAtCaret (juce::String::repeatedString ("F0 ", 20000));
    EXPECT_LE (formula().getTotalNumChars(), 16384);
    EXPECT_TRUE (form->getMultiMessageString().startsWith ("CC,ByteValue,ByteValue,-1,-1,F0 F0"));
}
