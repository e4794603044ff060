/*
 * Exercises child windows and modal dialogs: how moves, keys and close requests travel between a
 * window, its content and its owner, and how the JUCE dialogs size, focus and end. Events enter
 * through the window's peer, the way the platform delivers them, and a recording owner shows what
 * comes out. The dialog tests swap the JUCE dialogs in for their own scope. Showing a dialog
 * blocks until it ends, so a timer started beforehand inspects it from inside the modal loop and
 * closes it. After 500 ticks without a usable dialog the timer ends whatever is modal, so that a
 * test fails instead of hanging.
 */
#include "TreskToolWindowFixture.h"

#include "app/TreskChildWindowContainer.h"
#include "app/TreskJuceDialogs.h"
#include "app/TreskPanelWindowManager.h"
#include "app/TreskTempDialogWindow.h"
#include "TreskTypedKeys.h"

TEST_F (TreskToolWindowTest, ANewWindowIsAHiddenGrey800By500ChildWindowOnTopOnlyInAHost)
{
    for (bool standalone : { true, false })
    {
        SCOPED_TRACE (standalone ? "standalone" : "plug-in");
        // Set before the window is built, because the checks below read the always-on-top state
        // straight after construction: true in a host, false when standalone.
        host().standalone = standalone;
        RecordingOwner owner (*manager);
        TreskChildWindow window (&owner);

        EXPECT_EQ (window.getName(), "Child window");
        EXPECT_EQ (window.getWidth(), 800);
        EXPECT_EQ (window.getHeight(), 500);
        EXPECT_EQ (window.getBackgroundColour(), juce::Colour (0xffd3d3d3));
        EXPECT_TRUE (window.isOnDesktop());
        EXPECT_FALSE (window.isVisible());
        EXPECT_TRUE (window.isUsingNativeTitleBar());
        EXPECT_TRUE (window.isResizable());
        EXPECT_EQ (window.isAlwaysOnTop(), ! standalone);
        // The container is the window's content component in JUCE's sense. What getContent()
        // returns sits inside that container, which is why it can be null below while the
        // container exists.
        EXPECT_EQ (window.getContentComponent(), window.getContainer());
        EXPECT_EQ (window.getContainer()->getBounds(), window.getLocalBounds());

        // No content: type 0, and its reports find nothing to record.
        EXPECT_EQ (window.getType(), 0);
        EXPECT_EQ (window.getContent(), nullptr);
    }
}

TEST_F (TreskToolWindowTest, TheWindowIsNamedAfterItsContentAndReportsMovesAndResizes)
{
    RecordingOwner owner (*manager);
    TreskChildWindow window (&owner);
    auto content = std::make_unique<TreskTestWindowContent> (3);
    content->setName ("Layers");
    // The window takes ownership on the next line but one; the raw pointer stays valid for as long
    // as the window keeps this content.
    auto* c = content.get();
    window.setContent (std::move (content));

    EXPECT_EQ (window.getName(), "Layers");
    EXPECT_EQ (window.getType(), 3);
    EXPECT_EQ (window.getContainer()->getContent(), c);

    // Drops whatever was reported while the window was built and filled, so that the list below
    // holds just the move and the resize.
    owner.changed.clear();
    window.setTopLeftPosition (40, 50);
    window.setSize (640, 480);
    // One report for each call: the first changes only the position, the second only the size.
    EXPECT_EQ (owner.changed, (std::vector<TreskChildWindow*> { &window, &window }));
    // The text is x, y, width and height, separated by blanks.
    EXPECT_EQ (window.getWindowStateText(), "40 50 640 480");
    EXPECT_EQ (c->getBounds(), juce::Rectangle<int> (0, 0, 640, 480));   // no menus: it fills the window
}

TEST_F (TreskToolWindowTest, KeyPressesReachTheContent)
{
    RecordingOwner owner (*manager);
    TreskChildWindow window (&owner);
    auto content = std::make_unique<TreskTestWindowContent>();
    auto* c = content.get();
    window.setContent (std::move (content));
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);

    for (bool used : { true, false })
    {
        c->usesKeys = used;
        c->keys.clear();
        // The peer returns what the content answered. A key the content does not use still reaches
        // it once, but is reported as unused so that others may take it.
        EXPECT_EQ (peer->handleKeyPress (juce::KeyPress ('k', juce::ModifierKeys::ctrlModifier, 'k')), used);
        ASSERT_EQ (c->keys.size(), 1u);
        EXPECT_EQ (c->keys[0].first, juce::KeyPress ('k', juce::ModifierKeys::ctrlModifier, 'k'));
        // The second half of the pair is the component the key came through, here the window and
        // not the content.
        EXPECT_EQ (c->keys[0].second, &window);
    }

    // Without a content no key is used.
    TreskChildWindow empty (&owner);
    EXPECT_FALSE (empty.keyPressed (juce::KeyPress ('k'), &empty));
}

TEST_F (TreskToolWindowTest, TheCloseButtonAsksTheContentAndAWindowWithoutOneCloses)
{
    RecordingOwner owner (*manager);

    TreskChildWindow empty (&owner);
    // This is the call a peer makes when the user presses the native close button. With no content
    // to ask, the request goes straight to the owner.
    empty.getPeer()->handleUserClosingWindow();
    EXPECT_EQ (owner.closed, (std::vector<TreskChildWindow*> { &empty }));

    TreskChildWindow window (&owner);
    auto content = std::make_unique<TreskTestWindowContent>();
    auto* c = content.get();
    window.setContent (std::move (content));

    // The list still holds the empty window from above, which would hide the effect of a refusal.
    owner.closed.clear();
    c->allowClose = false;
    window.getPeer()->handleUserClosingWindow();
    EXPECT_EQ (c->closeQuestions, 1);
    EXPECT_TRUE (owner.closed.empty());

    c->allowClose = true;
    window.getPeer()->handleUserClosingWindow();
    // The count rises from 1 to 2: each close request asks the content again, and an earlier
    // refusal is not remembered.
    EXPECT_EQ (c->closeQuestions, 2);
    EXPECT_EQ (owner.closed, (std::vector<TreskChildWindow*> { &window }));
}

TEST_F (TreskToolWindowTest, ARefusingContentKeepsItsWindowItsEntryAndItself)
{
    auto& panel = add ("Drums");
    auto& windows = TreskPanelWindowManager::of (panel);
    TreskTestWindowContent* content = nullptr;
    // The content is created inside the manager's call, so the factory notes its address before
    // giving up ownership. It writes to a local of this test, which is in scope for every
    // getWindow call below.
    windows.setContentFactory ([&] (int type)
    {
        auto made = std::make_unique<TreskTestWindowContent> (type);
        made->allowClose = false;
        content = made.get();
        return made;
    });

    auto* window = windows.getWindow (TreskPanelWindowManager::LuaMethodEditor);
    ASSERT_NE (window, nullptr);
    window->setVisible (true);
    // A ValueTree is a handle to shared data. Without createCopy the later comparison would hold
    // the tree against itself and pass whatever had changed.
    const auto entryBefore = windows.getManagerTree().createCopy();
    const auto bounds = window->getBounds();

    window->getPeer()->handleUserClosingWindow();

    EXPECT_EQ (content->closeQuestions, 1);
    // Asking for the same type again yields the same window, so the refused close did not drop it
    // and no second one was made.
    EXPECT_EQ (windows.getWindow (TreskPanelWindowManager::LuaMethodEditor), window);
    EXPECT_EQ (window->getContent(), content);
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getBounds(), bounds);
    EXPECT_TRUE (windows.getManagerTree().isEquivalentTo (entryBefore));
}

//==============================================================================
TEST_F (TreskToolWindowTest, ModalDialogOfAZeroSizedComponentIs400By500AndEscapeEndsItWithZero)
{
    // Puts the JUCE dialogs in place of the scripted ones until the end of the test; the checks
    // need a dialog that really opens.
    const TreskDialogs::ScopedOverride realDialogs (std::make_unique<TreskJuceDialogs>());

    for (bool standalone : { true, false })
    {
        SCOPED_TRACE (standalone ? "standalone" : "plug-in");
        host().standalone = standalone;

        auto component = std::make_unique<juce::Component>();
        // Turns null if the component is deleted, which lets the test tell below that the dialog
        // did not destroy what belongs to the caller.
        juce::Component::SafePointer<juce::Component> alive (component.get());

        // The dialog is gone once showModalDialog returns, so the timer copies out what the checks
        // need while it is still open.
        struct Seen { bool shown = false; juce::Rectangle<int> client, content; juce::String title; bool onTop = false; };
        Seen seen;

        // Runs inside the modal loop: looks at the dialog, then presses escape.
        struct EscapeTimer : public juce::Timer
        {
            explicit EscapeTimer (Seen& s) : seen (s) {}
            void timerCallback() override
            {
                auto* dialog = dynamic_cast<TreskTempDialogWindow*> (juce::Component::getCurrentlyModalComponent());
                // The cast gives null when nothing is modal or when something else is. A dialog
                // that is modal but not on screen yet is also left for a later tick.
                if (dialog == nullptr || ! dialog->isShowing())
                {
                    // At 10 ms a tick this is about five seconds. The result -1 differs from the 0
                    // that escape gives, so giving up cannot pass for success.
                    if (++ticks > 500)   // never shown: give up rather than hang
                        if (auto* modal = juce::Component::getCurrentlyModalComponent())
                            modal->exitModalState (-1);
                    return;
                }

                seen.shown = true;
                seen.client = dialog->getLocalBounds();
                seen.content = dialog->getContentComponent()->getBounds();
                seen.title = dialog->getName();
                seen.onTop = dialog->isAlwaysOnTop();
                // Stopped before the key is sent, so no further tick looks at a dialog that is
                // already closing.
                stopTimer();
                dialog->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
            }

            Seen& seen;
            int ticks = 0;
        } escape (seen);
        // Must run before the next call, which does not return until the dialog ends; the ticks
        // are delivered by its modal loop.
        escape.startTimer (10);

        const int result = TreskManagerWindowManager::showModalDialog ("Keyboard mapping", component.get(), false, nullptr);
        escape.stopTimer();

        EXPECT_EQ (result, 0);
        EXPECT_TRUE (seen.shown);
        EXPECT_EQ (seen.title, "Keyboard mapping");
        // The content starts at 0, 0 and has the same 400 x 500 as the client area, so the window
        // is sized around the component and the title bar takes nothing from it.
        EXPECT_EQ (seen.content, juce::Rectangle<int> (0, 0, 400, 500));
        EXPECT_EQ (seen.client.getWidth(), 400);
        EXPECT_EQ (seen.client.getHeight(), 500);
        EXPECT_EQ (seen.onTop, ! standalone);

        // The component is the caller's, and free again.
        ASSERT_TRUE (alive != nullptr);
        // The dialog must let go of the component, so that the caller can show it again or delete
        // it.
        EXPECT_EQ (component->getParentComponent(), nullptr);
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    }
}

//==============================================================================
// Bringing a window forward asks the window manager to activate it, which
// some answer with an event that closes the menu the same click opened: only
// a window that is not the focused one is brought forward by a click.
TEST_F (TreskToolWindowTest, AClickBringsForwardOnlyAWindowThatIsNotFocused)
{
    RecordingOwner owner (*manager);
    TreskChildWindow first (&owner), second (&owner);
    auto content = std::make_unique<TreskTestWindowContent>();
    // Without this the content refuses the focus, and the wait below, which asks whether the
    // window or a child of it has the focus, could not rely on it.
    content->setWantsKeyboardFocus (true);
    first.setContent (std::move (content));
    content = std::make_unique<TreskTestWindowContent>();
    content->setWantsKeyboardFocus (true);
    second.setContent (std::move (content));
    first.setBounds (40, 40, 300, 200);
    second.setBounds (400, 40, 300, 200);
    first.setVisible (true);
    second.setVisible (true);

    // The order first, second, first makes each window both gain and lose the focus, so a flag
    // that is set only once would be noticed.
    for (auto* focused : { &first, &second, &first })
    {
        auto* other = focused == &first ? &second : &first;
        SCOPED_TRACE (focused == &first ? "first focused" : "second focused");
        focused->toFront (true);
        // Activation comes back from the window manager later than the toFront call. Both windows
        // have to settle: while the other still counts as active, its flag may be the one from
        // before the switch.
        ASSERT_TRUE (pumpUntil ([&] { return focused->hasKeyboardFocus (true) && focused->isActiveWindow()
                                             && ! other->isActiveWindow(); }));
        EXPECT_FALSE (focused->isBroughtToFrontOnMouseClick());
        EXPECT_TRUE (other->isBroughtToFrontOnMouseClick());
    }
}

//==============================================================================
TEST_F (TreskToolWindowTest, AlertIconsLeaveTheFieldsAndTheirLabelsClear)
{
    // The framework's looks draw the icon at the top-left corner, up to 130
    // pixels square from (-size / 10, -size / 10), and lay fields out below
    // the message regardless of it.
    const TreskDialogs::ScopedOverride realDialogs (std::make_unique<TreskJuceDialogs>());
    using Icon = juce::MessageBoxIconType;

    struct Seen { bool shown = false; juce::Rectangle<int> icon; juce::Array<juce::Rectangle<int>> fields; int buttonsBottom = 0, height = 0; };

    // Looks at the modal alert, then ends it with the first button's result.
    struct Inspector : public juce::Timer
    {
        explicit Inspector (Seen& s) : seen (s) {}
        void timerCallback() override
        {
            auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
            if (alert == nullptr || ! alert->isShowing())
            {
                if (++ticks > 500)
                    if (auto* modal = juce::Component::getCurrentlyModalComponent())
                        modal->exitModalState (-1);
                return;
            }

            stopTimer();
            seen.shown = true;
            seen.height = alert->getHeight();
            // Works out the square described above. An alert 200 pixels high gives min (130, 220)
            // = 130, so the icon runs from -13 to 117 on both axes; one 90 high gives 110 and runs
            // from -11 to 99.
            const int size = juce::jmin (130, alert->getHeight() + 20);
            seen.icon = { -size / 10, -size / 10, size, size };

            for (auto* child : alert->getChildren())
            {
                // Its invisible text for screen readers lies over the whole text area.
                bool clicks = false, childClicks = false;
                child->getInterceptsMouseClicks (clicks, childClicks);
                if (! child->isVisible() || ! clicks)
                    continue;
                // What is left is either a button, of which only the lowest edge matters, or a
                // field. The field's top is raised by 14 pixels while its bottom stays: one from y
                // 100 to 124 is stored as 86 to 124, so its label may not touch the icon either.
                if (dynamic_cast<juce::Button*> (child) != nullptr)
                    seen.buttonsBottom = juce::jmax (seen.buttonsBottom, child->getBottom());
                else
                    seen.fields.add (child->getBounds().withTop (child->getY() - 14));   // its label above it
            }

            alert->exitModalState (1);
        }

        Seen& seen;
        int ticks = 0;
    };

    TreskDialogs::Choices templates { "templateList", "Initialize from template", { "Empty", "Value change" } };

    // The expected number of fields: the new method box has a text field and the template list,
    // which makes 2, and the other two boxes have one each.
    struct Case { const char* name; std::function<void()> open; int fields; };
    const Case cases[] = {
        { "the new method box", [&] { TreskDialogs::get().showTextQuestion (Icon::InfoIcon, "Add new method", {}, "methodName",
                                                                           "Method name", "myNewMethod", { "OK", "Cancel" },
                                                                           templates); }, 2 },
        { "a question with one field", [&] { TreskDialogs::get().showTextQuestion (Icon::QuestionIcon, "Rename", "A new name",
                                                                                 "name", "Name", "x", { "OK", "Cancel" }); }, 1 },
        { "a warning with a text block", [&] { TreskDialogs::get().showModalBox (Icon::WarningIcon, "Tresk has crashed",
                                                                               "A crash note is written.", { "OK" },
                                                                               "frame 1\nframe 2\nframe 3"); }, 1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Seen seen;
        Inspector inspector (seen);
        inspector.startTimer (10);
        c.open();
        inspector.stopTimer();

        ASSERT_TRUE (seen.shown);
        // Guards the loop below, which would pass without checking anything if no field had been
        // found.
        EXPECT_EQ (seen.fields.size(), c.fields);
        for (auto& field : seen.fields)
            EXPECT_FALSE (field.intersects (seen.icon)) << field.toString() << " under the icon " << seen.icon.toString();
        // Keeping the fields clear of the icon must not push the buttons past the bottom edge of
        // the alert.
        EXPECT_LE (seen.buttonsBottom, seen.height);
    }
}

//==============================================================================
TEST_F (TreskToolWindowTest, TextQuestionsOpenWithTheKeyboardFocusInTheirField)
{
    // The framework puts its buttons first in the focus order: typed keys
    // went to "OK" and Return kept the suggested name.
    const TreskDialogs::ScopedOverride realDialogs (std::make_unique<TreskJuceDialogs>());
    using Icon = juce::MessageBoxIconType;

    // Types into the modal alert through its window, as keys arrive, once
    // the alert holds the keyboard focus.
    struct Typist : public juce::Timer
    {
        void timerCallback() override
        {
            auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
            // The focus check includes children, so it holds whether a button or the field has the
            // focus. Which of them it is shows only in the text that comes back.
            if (alert == nullptr || alert->getPeer() == nullptr || ! alert->hasKeyboardFocus (true))
            {
                if (++ticks > 500)
                    if (auto* modal = juce::Component::getCurrentlyModalComponent())
                        modal->exitModalState (-1);
                return;
            }

            // The field's first text is posted as its value: typed over
            // before that arrives, it came back.
            if (! turn.asked())
                turn.ask();
            // Until the turn has arrived each tick ends here. The turn is asked for once, and the
            // typing happens on the first tick that finds it arrived.
            if (! turn.arrived())
                return;

            stopTimer();
            // Stays false when the timer gives up, which separates a box that never took the focus
            // from one that lost the typed text.
            typed = true;
            typeKeys (*alert->getPeer(), "volumeChanged");
            alert->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        }

        bool typed = false;
        int ticks = 0;
        TreskPostedTurn turn;
    };

    TreskDialogs::Choices templates { "templateList", "Initialize from template", { "Empty", "Value change" } };
    struct Case { const char* name; std::function<TreskDialogs::TextAnswer()> open; };
    const Case cases[] = {
        { "the new method box", [&] { return TreskDialogs::get().showTextQuestion (Icon::InfoIcon, "Add new method", {}, "methodName",
                                                                                  "Method name", "myNewMethod",
                                                                                  { "OK", "Cancel" }, templates); } },
        { "a question with one field", [&] { return TreskDialogs::get().showTextQuestion (Icon::QuestionIcon, "Add method", "Name",
                                                                                        "name", "Name", "myMethod",
                                                                                        { "OK", "Cancel" }); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Typist typist;
        typist.startTimer (10);
        const auto answer = c.open();
        typist.stopTimer();

        ASSERT_TRUE (typist.typed);
        EXPECT_EQ (answer.result, 1);
        // An exact match: had the suggested name not been replaced by the typing, parts of it
        // would remain in the answer.
        EXPECT_EQ (answer.text, "volumeChanged");
    }
}
