/*
 * Opens the windows of the MIDI rows on a real desktop and drives them with mouse, key and close
 * events sent to their native peers. A ScopedOverride puts the program's own dialogs in place for
 * the length of a test. The add window blocks the caller in a modal loop, so a WhenShown timer has
 * to be set up before the press and acts from inside that loop. The SysEx window lets the press
 * return, so those tests pump messages until it shows and then work on it directly.
 */
#include "../app/TreskToolWindowFixture.h"

#include "app/TreskJuceDialogs.h"
#include "app/TreskTempDialogWindow.h"
#include "midi_devices/MultiMidiAlert.h"
#include "midi_devices/TreskSysExEditor.h"
#include "properties/TreskIdDescriptions.h"
#include "properties/TreskMultiMidiPropertyComponent.h"
#include "properties/TreskPropertyComponent.h"
#include "properties/TreskSysExPropertyComponent.h"

// The windows of the MIDI property rows on a display, through the real dialogs.

namespace
{
    /** The program's dialogs, keeping the result of each modal window. */
    struct RecordingDialogs : public TreskJuceDialogs
    {
        // The base call returns only when the window has ended, so the results are in the order of
        // closing: 1 then 0 means OK first, then the close button.
        int showModalComponent (const juce::String& title, juce::Component* component, bool resizable,
                                juce::Component* centreAround, juce::Colour background) override
        {
            results.add (TreskJuceDialogs::showModalComponent (title, component, resizable, centreAround, background));
            return results.getLast();
        }

        juce::Array<int> results;
    };

    /** Runs inside a modal loop: once the dialog shows, does what it was
        given with it; gives up after a few seconds rather than hang. */
    struct WhenShown : public juce::Timer
    {
        // The modal loop keeps dispatching messages, so this timer still fires while the code that
        // opened the dialog is blocked.
        explicit WhenShown (std::function<void (TreskTempDialogWindow&)> a) : action (std::move (a))
        {
            startTimer (10);
        }

        // Waits for a dialog that is showing and has a peer, because the actions send their events
        // through that peer. Other modal components are passed over until the time limit.
        void timerCallback() override
        {
            auto* dialog = dynamic_cast<TreskTempDialogWindow*> (juce::Component::getCurrentlyModalComponent());
            if (dialog == nullptr || ! dialog->isShowing() || dialog->getPeer() == nullptr)
            {
                // 500 ticks of 10 ms are about 5 seconds. After that, whatever is modal is ended
                // with -1, which hands control back to the test so that its checks can fail.
                if (++ticks > 500)
                    if (auto* modal = juce::Component::getCurrentlyModalComponent())
                        modal->exitModalState (-1);
                return;
            }

            // Stopped before the action, so that it runs once even if it dispatches messages
            // itself.
            stopTimer();
            // Copied now, because the tests read the title after the dialog has ended.
            title = dialog->getName();
            action (*dialog);
        }

        std::function<void (TreskTempDialogWindow&)> action;
        juce::String title;
        int ticks = 0;
    };

    // Looks at direct children only and goes by the button's text. Gives null if there is none, so
    // the caller has to check.
    juce::Button* okButtonOf (juce::Component& form)
    {
        for (auto* child : form.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "OK")
                return button;
        return nullptr;
    }

    /** A press and release of the left button over the middle of the component. */
    void clickThroughThePeer (juce::Component& window, juce::Component& target)
    {
        // The peer expects positions relative to its own window, so the centre of the target is
        // converted first.
        const auto at = window.getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();
        auto* peer = window.getPeer();
        const auto source = juce::MouseInputSource::InputSourceType::mouse;
        const auto time = juce::Time::currentTimeMillis();
        // A move without buttons puts the mouse over the target before the button goes down and up
        // again. The times rise by 10 ms to keep the three events in order.
        peer->handleMouseEvent (source, at, juce::ModifierKeys(), 0.0f, 0.0f, time);
        peer->handleMouseEvent (source, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f,
                                time + 10);
        peer->handleMouseEvent (source, at, juce::ModifierKeys(), 0.0f, 0.0f, time + 20);
    }

    // Finds a window that a row opened by itself, as the test gets no pointer to it. Gives the
    // first match on the desktop, or null.
    juce::DialogWindow* windowTitled (const juce::String& title)
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* w = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)); w != nullptr && w->getName() == title)
                return w;
        return nullptr;
    }
}

class TreskMidiPropertyWindowsTest : public TreskToolWindowTest
{
protected:
    // Refreshes the row after sizing it, so that the editor shows the value in the tree before a
    // test uses it. The caller owns the row and can delete it early by resetting the pointer.
    std::unique_ptr<TreskPropertyComponent> row (const juce::Identifier& id, const juce::ValueTree& on, TreskPanel& p)
    {
        auto r = manager->getIdDescriptions().createPropertyComponent (id, on, &p, nullptr, nullptr);
        r->setBounds (0, 0, 400, r->getPreferredHeight());
        r->refresh();
        return r;
    }
};

TEST_F (TreskMidiPropertyWindowsTest, TheRealAddWindowAddsOnlyWhenItsOkIsClicked)
{
    // The override takes ownership on the next line. The plain pointer serves to read the results
    // and is valid only as long as realDialogs.
    auto* dialogs = new RecordingDialogs();
    const TreskDialogs::ScopedOverride realDialogs { std::unique_ptr<TreskDialogs> (dialogs) };

    auto& panel = makePanel();
    juce::ValueTree midi (TreskIds::midi);
    midi.setProperty (TreskIds::midiMessageMultiList, "CC,ByteValue,ByteValue,7,-1", nullptr);
    auto r = row (TreskIds::midiMessageMultiList, midi, panel);
    // The editor is the row's first child; casting to a reference throws if it has another type,
    // rather than giving null.
    auto& editor = dynamic_cast<TreskMultiMidiPropertyComponent&> (*r->getChildComponent (0));

    // Clicked "OK": the window ends with 1 and the entry is added.
    {
        bool clicked = false;
        WhenShown click ([&] (TreskTempDialogWindow& dialog)
        {
            auto* form = dynamic_cast<MultiMidiAlert*> (dialog.getContentComponent());
            auto* ok = form != nullptr ? okButtonOf (*form) : nullptr;
            if (ok == nullptr)
            {
                // The timer is already stopped at this point, so without this the modal loop would
                // have nothing left to end it.
                dialog.exitModalState (-1);
                return;
            }

            clicked = true;
            clickThroughThePeer (dialog, *ok);
        });

        // Returns only when the dialog has ended. The timer above does its work during this call,
        // so the checks below see the finished result.
        editor.buttonClicked (&editor.getAddButton());

        EXPECT_TRUE (clicked);
        EXPECT_EQ (click.title, "Add MIDI message");
        EXPECT_EQ (dialogs->results, juce::Array<int> ({ 1 }));
        // Nothing was typed into the form, so the new entry holds its starting values; a colon
        // joins it to the entry that was there.
        EXPECT_EQ (midi[TreskIds::midiMessageMultiList].toString(), "CC,ByteValue,ByteValue,7,-1:CC,ByteValue,ByteValue,-1,-1,F0 00 F7");
    }

    // Closed with its close button: the window ends with 0 and nothing is added.
    {
        WhenShown close ([] (TreskTempDialogWindow& dialog) { dialog.getPeer()->handleUserClosingWindow(); });

        editor.buttonClicked (&editor.getAddButton());

        EXPECT_EQ (close.title, "Add MIDI message");
        EXPECT_EQ (dialogs->results, juce::Array<int> ({ 1, 0 }));
        EXPECT_EQ (midi[TreskIds::midiMessageMultiList].toString(), "CC,ByteValue,ByteValue,7,-1:CC,ByteValue,ByteValue,-1,-1,F0 00 F7");
    }

    // The form is the row's again, out of any window.
    EXPECT_EQ (editor.getMessageDialog().getParentComponent(), nullptr);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}

TEST_F (TreskMidiPropertyWindowsTest, TheRealSysExWindowClosesWithItsRowOrOnEscape)
{
    const TreskDialogs::ScopedOverride realDialogs (std::make_unique<TreskJuceDialogs>());

    auto& panel = makePanel ("MyPanel");
    // The window's title is this name followed by "/SysEx editor", which is what windowTitled
    // looks for.
    panel.getObjectTree().setProperty (TreskIds::name, "MyPanel", nullptr);
    juce::ValueTree midi (TreskIds::midi);
    midi.setProperty (TreskIds::midiMessageSysExFormula, "F0 00 F7", nullptr);
    auto r = row (TreskIds::midiMessageSysExFormula, midi, panel);
    auto* editor = dynamic_cast<TreskSysExPropertyComponent*> (r->getChildComponent (0));
    ASSERT_NE (editor, nullptr);

    // Escape closes the window; the row lets go of it.
    editor->buttonClicked (&editor->getEditButton());
    ASSERT_TRUE (pumpUntil ([] { auto* w = windowTitled ("MyPanel/SysEx editor"); return w != nullptr && w->isShowing(); }));
    // Turns null when the window is deleted, so the test can watch it go without touching a dead
    // object.
    juce::Component::SafePointer<juce::DialogWindow> window (windowTitled ("MyPanel/SysEx editor"));
    EXPECT_NE (dynamic_cast<TreskSysExEditor*> (window->getContentComponent()), nullptr);
    // The window is modal although buttonClicked has returned, so this one does not block its
    // caller.
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), window.getComponent());

    window->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    // The window may be deleted by a later message, so this waits instead of checking at once.
    EXPECT_TRUE (pumpUntil ([&] { return window == nullptr; }));
    EXPECT_EQ (editor->getOpenEditor(), nullptr);

    // Deleting the row takes an open window with it, at once.
    editor->buttonClicked (&editor->getEditButton());
    ASSERT_TRUE (pumpUntil ([] { auto* w = windowTitled ("MyPanel/SysEx editor"); return w != nullptr && w->isShowing(); }));
    window = windowTitled ("MyPanel/SysEx editor");
    juce::Component::SafePointer<juce::Component> sysEx (window->getContentComponent());
    // Leaves an edit in the window, so that the check of the property at the end can show that
    // closing this way does not store it.
    dynamic_cast<TreskSysExEditor&> (*sysEx).getCell (1)->setText ("7F", juce::sendNotification);

    // No message runs between this and the checks, so the window and its content have to go within
    // the row's destructor.
    r = nullptr;
    EXPECT_EQ (window, nullptr);
    EXPECT_EQ (sysEx, nullptr);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);

    // The condition is never true, so messages run until the limit is reached. A callback left
    // over from the window would get its chance to write before the property is read.
    pumpUntil ([] { return false; }, 100);
    EXPECT_EQ (midi[TreskIds::midiMessageSysExFormula].toString(), "F0 00 F7");
}

TEST_F (TreskMidiPropertyWindowsTest, TheRealSysExWindowOpensWholeOnTheScreenWithRoomForItsTitleBar)
{
    const TreskDialogs::ScopedOverride realDialogs (std::make_unique<TreskJuceDialogs>());
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    // The user area leaves out system bars, so a window under one counts as off the screen.
    const auto screen = display->userArea;

    auto& panel = makePanel ("Corner");
    panel.getObjectTree().setProperty (TreskIds::name, "Corner", nullptr);
    juce::ValueTree midi (TreskIds::midi);
    midi.setProperty (TreskIds::midiMessageSysExFormula, "F0 00 F7", nullptr);

    // The row in a window of its own at each corner of the screen.
    const juce::Point<int> corners[] = { screen.getTopLeft(), screen.getTopRight() - juce::Point<int> (400, 0),
                                         screen.getBottomLeft() - juce::Point<int> (0, 40),
                                         screen.getBottomRight() - juce::Point<int> (400, 40) };

    // Each corner is the top left of a host of 400 by 40 that just fits. On an area of 1920 by
    // 1080 starting at 0, 0 the last one is 1520, 1040.
    for (const auto& corner : corners)
    {
        SCOPED_TRACE (corner.toString());
        // Declared before the row, so that the row is destroyed first if an assert leaves the loop
        // early.
        juce::Component host;
        auto r = row (TreskIds::midiMessageSysExFormula, midi, panel);
        r->setBounds (0, 0, 400, 40);
        host.addAndMakeVisible (*r);
        host.setBounds ({ corner.x, corner.y, 400, 40 });
        // Makes the host a window of its own, which gives the row a real position on the screen.
        host.addToDesktop (0);
        host.setVisible (true);

        auto* editor = dynamic_cast<TreskSysExPropertyComponent*> (r->getChildComponent (0));
        ASSERT_NE (editor, nullptr);
        editor->buttonClicked (&editor->getEditButton());
        ASSERT_TRUE (pumpUntil ([] { auto* w = windowTitled ("Corner/SysEx editor"); return w != nullptr && w->isShowing(); }));
        juce::Component::SafePointer<juce::DialogWindow> window (windowTitled ("Corner/SysEx editor"));

        // With its frame, or room for a title bar above it while the frame
        // is not known, the window lies on the screen.
        juce::BorderSize<int> frame (24, 0, 0, 0);
        if (const auto known = window->getPeer()->getFrameSizeIfPresent(); known && known->getTop() > 0)
            frame = *known;
        // With the assumed 24 pixels on top and a screen starting at 0, a window at y 30 reaches
        // up to 6 and passes, while one at y 10 reaches up to -14 and fails.
        const auto outer = frame.addedTo (window->getScreenBounds());
        EXPECT_TRUE (screen.contains (outer)) << outer.toString() << " on " << screen.toString();

        // Takes the window along, so that windowTitled cannot find this one again at the next
        // corner.
        r = nullptr;
        EXPECT_EQ (window, nullptr);
        host.removeFromDesktop();
    }
}
