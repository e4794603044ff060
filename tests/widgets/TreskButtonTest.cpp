// The text button, and what the three button types share: internal
// functions, clicks on the press and the repeat while held.
#include "TreskWidgetFixture.h"
#include "TreskSyntheticMouse.h"

#include "app/TreskManagerWindowManager.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "widgets/TreskButton.h"
#include "widgets/TreskImageButton.h"
#include "widgets/TreskLookAndFeelNames.h"
#include "widgets/TreskToggleButton.h"

namespace
{
    // Builds the hex text of a control change on channel 1, in the form sentEvents() gives: status
    // b0, then controller and value as two digits each. cc (7, 10) gives "b0070a" and cc (7, 127)
    // gives "b0077f".
    juce::String cc (int controller, int value)
    {
        return "b0" + juce::String::toHexString (controller).paddedLeft ('0', 2)
               + juce::String::toHexString (value).paddedLeft ('0', 2);
    }

    /** The framework button inside any of the three button widgets. */
    juce::Button& innerOf (TreskComponent& widget)
    {
        // The pointer casts give null for another type and fall through. The last cast is to a
        // reference, so a widget of none of the three types throws std::bad_cast instead of
        // returning something unusable.
        if (auto* b = dynamic_cast<TreskButton*> (&widget))       return b->getInnerButton();
        if (auto* t = dynamic_cast<TreskToggleButton*> (&widget)) return t->getInnerButton();
        return dynamic_cast<TreskImageButton&> (widget).getInnerButton();
    }

    // Notes each request for a window and opens none, so a test can check which window a click
    // asked for. Callers of show() get null back.
    struct CountingWindows : public TreskManagerWindowManager
    {
        using TreskManagerWindowManager::TreskManagerWindowManager;

        TreskChildWindow* show (int type, bool bringToFront) override
        {
            requested.push_back ({ type, bringToFront });
            return nullptr;
        }

        // The window type and the bringToFront flag of each request, in the order of the calls. A
        // test clears it before the click it wants to look at.
        std::vector<std::pair<int, bool>> requested;
    };
}

// The tests reach a button in two ways: clickAndDeliver() on the inner button for a whole click,
// or a direct call of the widget's mouseDown() for a press alone. No real mouse button is down in
// the second case, so tests of the repeat replace TreskButton::isHeldDown with a function they
// control.
class TreskButtonTest : public TreskWidgetTest
{
protected:
    void TearDown() override
    {
        // isHeldDown is static and shared by all buttons, and tests put in lambdas that refer to
        // their own local variables. The function from before must be back before another test
        // runs.
        TreskButton::isHeldDown = held;
        TreskWidgetTest::TearDown();
    }

    // The default controller 7 is the one the expected messages use, as in cc (7, 10).
    TreskButton& makeButton (std::initializer_list<std::pair<juce::Identifier, juce::var>> saved = {}, int controller = 7)
    {
        return makeWidgetAs<TreskButton> (TreskIds::uiButton, saved, controller);
    }

    // Copied while the fixture is constructed, which is before any test body can replace the
    // function.
    std::function<bool (const juce::Component&)> held = TreskButton::isHeldDown;
};

//==============================================================================
TEST_F (TreskButtonTest, ClicksStepThroughTheListAndSendTheEntrysNumber)
{
    // One list with the results expected after each click. The four vectors run in parallel and
    // need equal lengths, since the size of handed sets the number of clicks and also indexes the
    // other three.
    struct Row
    {
        const char* what;
        const char* content;
        bool toggles;
        int trueValue;
        std::vector<int> handed;           // the index the modulator gets, click by click
        std::vector<const char*> captions;
        std::vector<bool> on;
        std::vector<int> wire;             // the CC value sent, click by click
    };

    // Take "Off=0\nOn=127": the first click goes from index 0 to 1, the modulator gets 1, the
    // caption is "On" and the wire carries 127, which equals the true value, so the button is on.
    // Entries without "=" send their index. Three entries wrap from 2 to 0, and a single entry
    // stays at 0 but is sent at each click. With the true value 5 no entry matches, so the button
    // is off throughout although its list still steps.
    const Row rows[] = {
        { "default list", "False\nTrue", true, 1, { 1, 0, 1 }, { "True", "False", "True" }, { true, false, true }, { 1, 0, 1 } },
        { "off and on at 127", "Off=0\nOn=127", true, 127, { 1, 0 }, { "On", "Off" }, { true, false }, { 127, 0 } },
        { "three entries", "a\nb\nc", false, 1, { 1, 2, 0, 1 }, { "b", "c", "a", "b" }, { false, false, false, false },
          { 1, 2, 0, 1 } },
        { "one entry, sent again", "only", false, 1, { 0, 0 }, { "only", "only" }, { false, false }, { 0, 0 } },
        { "no entry carries 5", "False\nTrue", true, 5, { 1, 0, 1 }, { "True", "False", "True" }, { false, false, false },
          { 1, 0, 1 } },
    };

    connectLoopback();

    for (auto& row : rows)
    {
        auto& widget = makeButton ({ { TreskIds::uiButtonContent, row.content },
                                     { TreskIds::uiButtonIsToggle, row.toggles },
                                     { TreskIds::uiButtonTrueValue, row.trueValue } });
        // Anything sent or recorded while the widget was made is dropped, so the checks after the
        // loop see the clicks alone.
        backend->clearSentBlocks();
        undo().clearUndoHistory();

        juce::StringArray expectedWire;
        for (size_t i = 0; i < row.handed.size(); ++i)
        {
            clickAndDeliver (widget.getInnerButton());
            EXPECT_EQ (modulator->getProcessor().getValue(), row.handed[i]) << row.what << ", click " << i;
            EXPECT_EQ (widget.getComponentValue(), row.handed[i]) << row.what << ", click " << i;
            EXPECT_EQ (widget.getComponentText(), row.captions[i]) << row.what << ", click " << i;
            EXPECT_EQ (widget.getToggleState(), row.on[i]) << row.what << ", click " << i;
            expectedWire.add (cc (7, row.wire[i]));
        }

        // Comparing the whole sequence also catches a message too many or in the wrong order. The
        // row with 127 expects "b0077f b00700".
        EXPECT_EQ (sentEvents().joinIntoString (" "), expectedWire.joinIntoString (" ")) << row.what;
        EXPECT_TRUE (undoHistoryIsEmpty()) << row.what;
    }
}

TEST_F (TreskButtonTest, ANewListStartsAtItsFirstEntryWithoutSending)
{
    connectLoopback();
    auto& widget = makeButton ({ { TreskIds::uiButtonContent, "a\nb\nc" }, { TreskIds::uiButtonIsToggle, false } });
    // The click moves the value away from 0, as otherwise the return to the first entry could not
    // be told from no change.
    clickAndDeliver (widget.getInnerButton());
    ASSERT_EQ (widget.getComponentValue(), 1.0);
    backend->clearSentBlocks();

    // Four entries have the indexes 0 to 3, and the range of the widget and its modulator follows
    // these, not the mapped values 10 to 40. Only the MIDI value uses the mapping, so index 0
    // gives 10.
    widget.setProperty (TreskIds::uiButtonContent, "w=10\nx=20\ny=30\nz=40");
    EXPECT_EQ (widget.getComponentValue(), 0.0);
    EXPECT_EQ (widget.getComponentText(), "w");
    EXPECT_EQ (widget.getComponentMidiValue(), 10);
    EXPECT_EQ (widget.getComponentMaxValue(), 3.0);
    EXPECT_EQ ((int) modulator->getProperty (TreskIds::modulatorMin), 0);
    EXPECT_EQ ((int) modulator->getProperty (TreskIds::modulatorMax), 3);

    // A text looks its entry up; one that no entry has shows nothing.
    widget.setComponentText ("y");
    EXPECT_EQ (widget.getComponentValue(), 2.0);
    EXPECT_EQ (widget.getComponentText(), "y");
    EXPECT_EQ (widget.getComponentMidiValue(), 30);

    // An unknown text leaves no current entry: the caption is empty and the MIDI value is 0, a
    // number that no entry of this list carries.
    widget.setComponentText ("nope");
    EXPECT_EQ (widget.getComponentText(), "");
    EXPECT_EQ (widget.getComponentMidiValue(), 0);

    // From no entry the next click starts the list again.
    clickAndDeliver (widget.getInnerButton());
    EXPECT_EQ (widget.getComponentText(), "w");
    // The single message since the blocks were cleared is that of the last click, with the 10 of
    // "w". So neither the new list nor the two texts set by hand sent anything.
    EXPECT_EQ (sentEvents().joinIntoString (" "), cc (7, 10));
}

TEST_F (TreskButtonTest, AToggleWithoutAnEntryForItsTextIsOff)
{
    auto& widget = makeButton ({ { TreskIds::uiButtonContent, "Off=0\nOn=127" }, { TreskIds::uiButtonTrueValue, 127 } });
    // "On" carries 127, which is the true value given above, so finding the text also switches the
    // button on.
    widget.setComponentText ("On");
    EXPECT_TRUE (widget.getToggleState());

    widget.setComponentText ("nope");
    EXPECT_FALSE (widget.getToggleState());
    EXPECT_EQ (widget.getComponentText(), "");
    EXPECT_EQ (widget.getComponentMidiValue(), 0);
    // A text that is not found gives the index -1, and the value keeps it instead of being moved
    // up into the range of the list.
    EXPECT_EQ (widget.getComponentValue(), -1.0) << "the index stays as set";
}

//==============================================================================
TEST_F (TreskButtonTest, InternalFunctionsRunInsteadOfAClick)
{
    connectLoopback();
    // The manager takes ownership of the window manager, so a plain pointer is kept to read the
    // requests afterwards. It is good for as long as the manager holds that object.
    auto windows = std::make_unique<CountingWindows> (*manager);
    auto* requests = windows.get();
    manager->setWindows (std::move (windows));

    for (auto* type : { &TreskIds::uiButton, &TreskIds::uiToggleButton, &TreskIds::uiImageButton })
    {
        // The function is a var because both numbers and texts are tried. The two flags tell which
        // of the windows the click has to bring up.
        struct Row { juce::var function; bool settings, monitor; };
        // 1 brings up the settings dialog and 2 asks for the monitor window. The text "MIDI
        // Monitor" takes the place of the click but opens neither of them. "-- None", an empty
        // text and 0 leave an ordinary click.
        const Row rows[] = { { 1, true, false }, { 2, false, true }, { "MIDI Monitor", false, false },
                             { "-- None", false, false }, { "", false, false }, { 0, false, false } };

        for (auto& row : rows)
        {
            const auto what = type->toString() + " with " + row.function.toString().quoted();
            auto& widget = makeWidget (*type, { { TreskIds::componentInternalFunction, row.function } });
            auto& inner = innerOf (widget);
            // True where the function replaces the click. The text has to be named apart, because
            // neither flag is set in its row.
            const bool runs = row.settings || row.monitor || row.function.toString() == "MIDI Monitor";

            auto& dialogs = TreskScriptedDialogs::get();
            dialogs.records.clear();
            requests->requested.clear();
            backend->clearSentBlocks();
            // Value and state are read before the click and compared with afterwards, so the
            // checks need not know where each of the three types starts.
            const auto value = widget.getComponentValue();
            const bool state = inner.getToggleState();

            clickAndDeliver (inner);

            // All three conditions must hold: one component dialog, the right title, and the
            // panel's editor as the component it is centred on. The count comes first, so back()
            // is not reached on an empty list.
            const bool settingsShown = dialogs.count ("component") == 1 && dialogs.records.back().title == "MIDI Settings"
                                       && dialogs.records.back().centreAround == panel->getEditor (false);
            EXPECT_EQ (settingsShown, row.settings) << what;
            EXPECT_EQ (requests->requested.size(), row.monitor ? 1u : 0u) << what;
            // A failed EXPECT above does not end the test, so the list is checked again before its
            // first item is read.
            if (row.monitor && ! requests->requested.empty())
                EXPECT_EQ (requests->requested[0], std::make_pair ((int) TreskManagerWindowManager::MidiMonWindow, true)) << what;

            if (runs)
            {
                EXPECT_EQ (widget.getComponentValue(), value) << what;
                EXPECT_EQ (inner.getToggleState(), state) << what;
                EXPECT_TRUE (sentEvents().isEmpty()) << what;
            }
            else
            {
                // The click must change the value and send exactly one message, which shows that
                // these settings do not block the button.
                EXPECT_NE (widget.getComponentValue(), value) << what << ": an ordinary click";
                EXPECT_EQ (sentEvents().size(), 1) << what;
            }
        }
    }
}

//==============================================================================
TEST_F (TreskButtonTest, APressClicksBeforeTheReleaseWhenAskedTo)
{
    auto& widget = makeButton ({ { TreskIds::uiButtonContent, "a\nb\nc" }, { TreskIds::uiButtonIsToggle, false },
                                 { TreskIds::uiButtonTriggerOnMouseDown, true } });
    // The presses below go straight to the widget's mouseDown(), so the inner button gets no press
    // of its own. A click that follows can only come from the widget's handling of the event.
    auto& inner = widget.getInnerButton();

    // The press as the widget hears it, as the listener of its inner button.
    widget.mouseDown (treskMouseEvent (inner, { 5.0f, 5.0f }));
    deliverPostedMessages();
    EXPECT_EQ (widget.getComponentText(), "b");
    EXPECT_FALSE (widget.isRepeating()) << "no repeat without uiButtonRepeat";

    // A press beside the inner button (on the name label) clicks nothing.
    widget.mouseDown (treskMouseEvent (widget.getNameLabel(), { 1.0f, 1.0f }));
    // Running the queue first gives an unwanted click the time to arrive, so an unchanged "b"
    // really means that none was posted.
    deliverPostedMessages();
    EXPECT_EQ (widget.getComponentText(), "b");

    // Without the flag a press alone never clicks.
    widget.setProperty (TreskIds::uiButtonTriggerOnMouseDown, false);
    widget.mouseDown (treskMouseEvent (inner, { 5.0f, 5.0f }));
    deliverPostedMessages();
    EXPECT_EQ (widget.getComponentText(), "b");
}

TEST_F (TreskButtonTest, ARepeatingButtonClicksWhileHeldAndStopsOnceLetGo)
{
    // The test's stand for the mouse button: the replaced isHeldDown returns it, so changing it
    // lets go of or holds the button without any event. The other variable keeps the component
    // that was asked about.
    bool down = true;
    const juce::Component* asked = nullptr;
    TreskButton::isHeldDown = [&] (const juce::Component& c) { asked = &c; return down; };

    auto& widget = makeButton ({ { TreskIds::uiButtonContent, "a\nb\nc\nd\ne\nf\ng\nh" },
                                 { TreskIds::uiButtonIsToggle, false }, { TreskIds::uiButtonRepeat, true },
                                 { TreskIds::uiButtonRepeatRate, 50 } });
    auto& inner = widget.getInnerButton();

    // Without a click on the press the timer never starts.
    widget.mouseDown (treskMouseEvent (inner, { 5.0f, 5.0f }));
    deliverPostedMessages();
    EXPECT_FALSE (widget.isRepeating());
    EXPECT_EQ (widget.getComponentValue(), 0.0);

    widget.setProperty (TreskIds::uiButtonTriggerOnMouseDown, true);
    widget.mouseDown (treskMouseEvent (inner, { 5.0f, 5.0f }));
    // This is checked before any message is run, so the timer has to be started inside mouseDown()
    // itself.
    EXPECT_TRUE (widget.isRepeating());
    // The press accounts for the step from 0 to 1, so 3 needs two more clicks from the ticks. The
    // list has eight entries, which leaves room before it wraps.
    EXPECT_TRUE (pumpUntil ([&] { return widget.getComponentValue() >= 3.0; }, 5000)) << "ticks click while held";
    // The question is put about the inner button, not about the widget around it.
    EXPECT_EQ (asked, &inner);

    down = false;
    EXPECT_TRUE (pumpUntil ([&] { return ! widget.isRepeating(); }, 5000)) << "stops once not held";
    // The value is read once the timer has stopped. It must be the same after the queue has run,
    // so no click posted by a last tick comes in late.
    const auto stoppedAt = widget.getComponentValue();
    deliverPostedMessages();
    EXPECT_EQ (widget.getComponentValue(), stoppedAt);

    // Turning the repeat off stops a running timer.
    down = true;
    widget.mouseDown (treskMouseEvent (inner, { 5.0f, 5.0f }));
    // An ASSERT, because with no timer running the check after the property change would pass
    // without showing anything.
    ASSERT_TRUE (widget.isRepeating());
    // The button still counts as held here, so it is the property and not a release that stops the
    // timer.
    widget.setProperty (TreskIds::uiButtonRepeat, false);
    EXPECT_FALSE (widget.isRepeating());
}

TEST_F (TreskButtonTest, AnImageButtonRepeatsFromAPressOnItsInnerButtonAlone)
{
    bool down = true;
    // The image button uses the same static function as the text button, so replacing it here
    // controls both.
    TreskButton::isHeldDown = [&] (const juce::Component&) { return down; };

    auto& widget = makeWidgetAs<TreskImageButton> (TreskIds::uiImageButton,
                                                   { { TreskIds::uiImageButtonContent, "a\nb\nc\nd\ne\nf" },
                                                     { TreskIds::uiButtonRepeatRate, 50 } });
    auto& inner = widget.getInnerButton();

    widget.mouseDown (treskMouseEvent (inner, { 5.0f, 5.0f }));
    EXPECT_FALSE (widget.isRepeating()) << "without uiButtonRepeat";

    // No uiButtonTriggerOnMouseDown is set in this test: for an image button the repeat flag is
    // all that a press needs to start the timer.
    widget.setProperty (TreskIds::uiButtonRepeat, true);
    widget.mouseDown (treskMouseEvent (widget.getNameLabel(), { 1.0f, 1.0f }));
    EXPECT_FALSE (widget.isRepeating()) << "a press beside the inner button";

    widget.mouseDown (treskMouseEvent (inner, { 5.0f, 5.0f }));
    EXPECT_TRUE (widget.isRepeating());
    EXPECT_TRUE (pumpUntil ([&] { return widget.getComponentValue() >= 2.0; }, 5000));

    down = false;
    // As with the text button, the timer ends by itself when a check finds the button no longer
    // held. No release event is sent.
    EXPECT_TRUE (pumpUntil ([&] { return ! widget.isRepeating(); }, 5000));

    down = true;
    widget.mouseDown (treskMouseEvent (inner, { 5.0f, 5.0f }));
    ASSERT_TRUE (widget.isRepeating());
    widget.setProperty (TreskIds::uiButtonRepeat, false);
    EXPECT_FALSE (widget.isRepeating());
}

//==============================================================================
TEST_F (TreskButtonTest, APanelsLookGivesANewButtonItsSizeLookAndColours)
{
    using namespace TreskIds;
    // This array and the two after it are parallel: index i names the widget's property, the JUCE
    // colour it sets and the text expected with an old look. Index 0 is the colour of the button
    // when on.
    const juce::Identifier colours[] = { uiButtonColourOn, uiButtonColourOff, uiButtonTextColourOn, uiButtonTextColourOff };
    const int ids[] = { juce::TextButton::buttonOnColourId, juce::TextButton::buttonColourId,
                        juce::TextButton::textColourOnId, juce::TextButton::textColourOffId };
    const char* fixed[] = { "0xff0000ff", "0xff4364ff", "0xff000000", "0xff454545" };

    struct Row { const char* panelLook; bool legacy; const char* look; int height; bool fixedColours; };
    // The V4 looks leave the button on "Default" with a height of 64, while V1 to V3 give it the
    // look of the same name, a height of 32 and the fixed colours. Legacy mode on V4 Dark mixes
    // the two: look V3, but height 64 and the colours of that look instead of the fixed ones.
    const Row rows[] = {
        { "V4 Dark", false, "Default", 64, false },
        { "V4 Light", false, "Default", 64, false },
        { "V2", false, "V2", 32, true },
        { "V3", false, "V3", 32, true },
        { "V1", false, "V1", 32, true },
        { "V4 Dark", true, "V3", 64, false },
    };

    for (auto& row : rows)
    {
        const auto what = juce::String (row.panelLook) + (row.legacy ? " legacy" : "");
        // Both panel properties must be set before the button is made, since a new button takes
        // its size, look and colours from them.
        editor->setProperty (uiPanelLookAndFeel, row.panelLook);
        editor->setProperty (uiPanelLegacyMode, row.legacy);

        auto& widget = makeButton();
        EXPECT_EQ (widget.getWidth(), 88) << what;
        EXPECT_EQ (widget.getHeight(), row.height) << what;
        EXPECT_EQ (widget.getProperty (uiButtonLookAndFeel).toString(), row.look) << what;
        EXPECT_FALSE ((bool) widget.getProperty (uiButtonLookAndFeelIsCustom)) << what;

        // The colours of the look the new widget draws with: its own, else
        // the framework's default one (it has no parent while it is made).
        const auto own = juce::String (row.look) == "Default" ? nullptr : lookAndFeelFromName (row.look);
        auto& look = own != nullptr ? *own : juce::LookAndFeel::getDefaultLookAndFeel();

        for (int i = 0; i < 4; ++i)
        {
            // The two sources write the text differently, "0xff0000ff" in the fixed list and
            // "ff0000ff" from JUCE's Colour::toString(). The property must match the exact text,
            // while the colour drawn is compared after colourFromText() has read it.
            const auto expected = row.fixedColours ? juce::String (fixed[i]) : look.findColour (ids[i]).toString();
            EXPECT_EQ (widget.getProperty (colours[i]).toString(), expected) << what << " " << colours[i].toString();
            EXPECT_EQ (widget.getInnerButton().findColour (ids[i]), TreskComponent::colourFromText (expected))
                << what << " " << colours[i].toString();
        }

        // The class is compared and not the address, so the button may draw with another instance
        // of the same look.
        if (own != nullptr)
            EXPECT_EQ (typeid (widget.getInnerButton().getLookAndFeel()), typeid (*own)) << what;
    }
}

TEST_F (TreskButtonTest, HandSetColoursStayUntilTheLookIsDefaultAgain)
{
    using namespace TreskIds;
    auto& widget = makeButton();
    auto& inner = widget.getInnerButton();

    // Setting one colour by hand also turns on the custom flag. The steps below depend on that
    // flag.
    widget.setProperty (uiButtonColourOn, "ff112233");
    EXPECT_TRUE ((bool) widget.getProperty (uiButtonLookAndFeelIsCustom));
    EXPECT_EQ (inner.findColour (juce::TextButton::buttonOnColourId).getARGB(), 0xff112233u);

    // With the custom flag on, a named look changes how the button is drawn but leaves the colour
    // and the flag as they were.
    widget.setProperty (uiButtonLookAndFeel, "V2");
    EXPECT_EQ (typeid (inner.getLookAndFeel()), typeid (juce::LookAndFeel_V2));
    EXPECT_EQ (widget.getProperty (uiButtonColourOn).toString(), "ff112233");
    EXPECT_TRUE ((bool) widget.getProperty (uiButtonLookAndFeelIsCustom));

    // The count is read before the editor becomes the active one, so the single refresh expected
    // at the end covers both that step and the change of look. The five colours rewritten with the
    // look must not add refreshes of their own.
    const int refreshes = editor->getPanelProperties().getNumRefreshes();
    manager->setActivePanelEditor (editor);
    undo().clearUndoHistory();
    // "Default" gives up the hand-set state: the flag goes off, the inner button inherits its look
    // again and the colours are taken anew from the widget.
    widget.setProperty (uiButtonLookAndFeel, "Default");

    EXPECT_FALSE ((bool) widget.getProperty (uiButtonLookAndFeelIsCustom));
    auto* parent = widget.getParentComponent();
    // Here the address is compared, because an inherited look is the same object as the parent's,
    // or JUCE's default one where there is no parent.
    EXPECT_EQ (&inner.getLookAndFeel(), parent != nullptr ? &parent->getLookAndFeel() : &juce::LookAndFeel::getDefaultLookAndFeel())
        << "the inherited look";

    // Each property with the JUCE colour it is filled from. The colour of the name label is among
    // them, though it is no colour of the button.
    const std::pair<juce::Identifier, int> copied[] = {
        { componentLabelColour, juce::Label::textColourId },
        { uiButtonColourOn, juce::TextButton::buttonOnColourId },
        { uiButtonColourOff, juce::TextButton::buttonColourId },
        { uiButtonTextColourOn, juce::TextButton::textColourOnId },
        { uiButtonTextColourOff, juce::TextButton::textColourOffId },
    };
    for (auto& c : copied)
        EXPECT_EQ (widget.getProperty (c.first).toString(), widget.findColour (c.second).toString()) << c.first.toString();

    EXPECT_EQ (inner.findColour (juce::TextButton::buttonOnColourId), widget.findColour (juce::TextButton::buttonOnColourId));
    EXPECT_EQ (editor->getPanelProperties().getNumRefreshes(), refreshes + 1);
    EXPECT_TRUE (undoHistoryIsEmpty());
    manager->setActivePanelEditor (nullptr);
}

TEST_F (TreskButtonTest, ConnectedEdgesAndTheCaptionArea)
{
    using namespace TreskIds;
    auto& widget = makeButton ({ { uiButtonConnectedLeft, true }, { uiButtonConnectedBottom, true },
                                 { componentRectangle, "0 0 100 50" } });
    // Gives the connected edges as letters in the fixed order L, R, T, B, so left and bottom read
    // "LB" and a button with no connected edge gives an empty text.
    auto edges = [&widget]
    {
        auto& b = widget.getInnerButton();
        return juce::String (b.isConnectedOnLeft() ? "L" : "") + (b.isConnectedOnRight() ? "R" : "")
               + (b.isConnectedOnTop() ? "T" : "") + (b.isConnectedOnBottom() ? "B" : "");
    };
    EXPECT_EQ (edges(), "LB");
    // With the name label visible, the inner button fills just the usable rectangle of the widget.
    EXPECT_EQ (widget.getInnerButton().getBounds(), widget.getUsableRect());

    widget.setProperty (uiButtonConnectedLeft, false);
    // Without the label the inner button takes the whole 100 by 50 of the widget.
    widget.setProperty (componentLabelVisible, false);
    EXPECT_EQ (edges(), "B");
    EXPECT_EQ (widget.getInnerButton().getBounds(), juce::Rectangle<int> (0, 0, 100, 50));
}

//==============================================================================
TEST_F (TreskButtonTest, TheFactoryAndTheCanvasMakeTheButtonsOfTheirTypes)
{
    // A type and the test for its class. The type is held as a pointer, so two rows can be
    // compared by address.
    struct Row { const juce::Identifier* type; std::function<bool (TreskComponent*)> isClass; };
    const Row rows[] = {
        { &TreskIds::uiButton, [] (TreskComponent* w) { return dynamic_cast<TreskButton*> (w) != nullptr; } },
        { &TreskIds::uiToggleButton, [] (TreskComponent* w) { return dynamic_cast<TreskToggleButton*> (w) != nullptr; } },
        { &TreskIds::uiImageButton, [] (TreskComponent* w) { return dynamic_cast<TreskImageButton*> (w) != nullptr; } },
    };

    TreskComponentFactory::unregisterType (TreskIds::uiToggleButton);   // the real toggle
    auto* canvas = editor->getCanvas();
    ASSERT_NE (canvas, nullptr);

    for (auto& row : rows)
    {
        const auto what = row.type->toString();
        // The modulator has to exist first, because the factory makes the component for it.
        auto* m = panel->createNewModulator (*row.type);
        auto made = TreskComponentFactory::createComponent (*row.type, *m);
        EXPECT_TRUE (row.isClass (made.get())) << what;
        EXPECT_EQ (TreskComponentFactory::getComponentTypeName (made.get()), *row.type) << what;
        EXPECT_FALSE (TreskComponentFactory::isStaticComponentType (*row.type)) << what;

        // Each widget is tried against all three types and may match only its own. This would
        // catch a button type that also passes for another.
        for (auto& other : rows)
            EXPECT_EQ (TreskComponentFactory::isOfType (made.get(), *other.type), other.type == row.type) << what;
        // The checks through made come before this line, since the move leaves it empty and hands
        // the widget to the modulator.
        m->setComponent (std::move (made));

        // As the canvas's "Add component" menu makes one.
        auto* added = canvas->addNewComponent (*row.type, { 10, 10 });
        EXPECT_TRUE (row.isClass (added)) << what;
        EXPECT_FALSE (added->getOwner().isStatic()) << what;
    }
}
