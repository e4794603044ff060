#include "TreskToolWindowFixture.h"

#include "app/TreskJuceDialogs.h"
#include "TreskTypedKeys.h"

/** The framework's save box, as the dialogs service shows it without the
    system's own dialog, typed into through its window as keys arrive. */
class TreskSaveFileBoxTest : public TreskToolWindowTest
{
protected:
    struct Step
    {
        juce::String text;
        juce::KeyPress key;
    };

    /** The box's file name field. */
    static juce::TextEditor* nameFieldOf (juce::Component& box)
    {
        if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (&box))
            for (auto* child : browser->getChildren())
                if (auto* field = dynamic_cast<juce::TextEditor*> (child); field != nullptr && ! field->isReadOnly())
                    return field;

        for (auto* child : box.getChildren())
            if (auto* field = nameFieldOf (*child))
                return field;

        return nullptr;
    }

    /** Types each step into the modal save box once the box holds the
        keyboard focus, one step per tick while the box is still up. With
        help, the name field is given the focus first. */
    struct Typist : public juce::Timer
    {
        Typist (std::vector<Step> s, bool h) : steps (std::move (s)), help (h) {}

        void timerCallback() override
        {
            auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
            if (help && box != nullptr && box->isShowing() && next == 0)
                if (auto* field = nameFieldOf (*box); field != nullptr && ! field->hasKeyboardFocus (false))
                    field->grabKeyboardFocus();

            if (box == nullptr || box->getPeer() == nullptr || ! box->isShowing() || ! box->hasKeyboardFocus (true))
            {
                if (++ticks > 3000)   // never ready: give up rather than hang
                    if (auto* modal = juce::Component::getCurrentlyModalComponent())
                        modal->exitModalState (0);
                return;
            }

            if (next == 0)
                if (auto* field = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()))
                    focusedText = field->getText();

            // Typed out: the box has its last key; one that stays up did not take it.
            if (next >= steps.size())
            {
                if (++idle > 1000)
                    box->exitModalState (0);
                return;
            }

            // The box sets the name field's text, and so does a step (a
            // folder clears it): each step is typed once that has arrived
            // as the field's value.
            if (! turn.asked())
                turn.ask();
            if (! turn.arrived())
                return;

            const auto& step = steps[next++];
            typeKeys (*box->getPeer(), step.text);
            box->getPeer()->handleKeyPress (step.key);
            turn.ask();
        }

        std::vector<Step> steps;
        bool help;
        size_t next = 0;
        int ticks = 0, idle = 0;
        TreskPostedTurn turn;
        juce::String focusedText { "(nothing focused)" };
    };

    void SetUp() override
    {
        TreskToolWindowTest::SetUp();
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (other.createDirectory());
    }

    juce::File folder = home.getChildFile ("documents"), other = home.getChildFile ("elsewhere");
};

TEST_F (TreskSaveFileBoxTest, TheNameFieldHoldsTheFocusAndReturnOnAFullPathSavesThere)
{
    const TreskDialogs::ScopedOverride realDialogs (std::make_unique<TreskJuceDialogs>());
    const juce::KeyPress enter (juce::KeyPress::returnKey);

    // With help the focus is given to the name field first: Return on a
    // path is checked on its own.
    struct Case { const char* what; bool help; std::vector<Step> steps; juce::File expected; };
    const Case cases[] = {
        { "a name typed at once", false, { { "Typed.panel", enter } }, folder.getChildFile ("Typed.panel") },
        { "a full path in another folder", true, { { other.getChildFile ("Deep.panel").getFullPathName(), enter } },
          other.getChildFile ("Deep.panel") },
        { "a folder, then a name there", true, { { other.getFullPathName(), enter }, { "There.panel", enter } },
          other.getChildFile ("There.panel") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Typist typist (c.steps, c.help);
        typist.startTimer (10);
        const auto chosen = TreskDialogs::get().browseForFileToSave ("Panel file XML", folder.getChildFile ("Proposed.panel"),
                                                                     "*.panel", true, false);
        typist.stopTimer();

        EXPECT_EQ (typist.focusedText, "Proposed.panel") << "the proposed name's field has the focus";
        EXPECT_EQ (typist.next, c.steps.size()) << "every step was typed into the open box";
        EXPECT_EQ (chosen.getFullPathName(), c.expected.getFullPathName());
    }
}
