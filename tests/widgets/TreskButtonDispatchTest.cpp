// Buttons in a window on a display, pressed through the framework's own
// dispatch of mouse events: the press reaches the inner button and the
// widget, and the mouse source is down over the inner button while held.
#include "TreskWidgetFixture.h"
#include "TreskXErrors.h"

#include "widgets/TreskButton.h"
#include "widgets/TreskImageButton.h"

// Synthetic mouse events go to the peer of a real desktop window, so JUCE finds the component
// under the point and tells it and its listeners. SetUp puts the window on the desktop, show()
// adds a widget to it and mouse() sends a press or release to the centre of a component. The tests
// read the clicks back from the widget's text or value, after the message queue has run.
class TreskButtonDispatchTest : public TreskWidgetTest
{
protected:
    void SetUp() override
    {
        TreskWidgetTest::SetUp();
        TRESK_NEEDS_WINDOWS();
        window.setBounds (0, 0, 300, 200);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    void TearDown() override
    {
        // The modifiers are a JUCE global, so a button still held when a test stops early would
        // look held to the next test.
        juce::ModifierKeys::currentModifiers = {};
        window.removeFromDesktop();
        // This detaches the widgets without deleting them, before the base fixture is torn down.
        window.removeAllChildren();
        TreskWidgetTest::TearDown();
    }

    void show (TreskComponent& widget)
    {
        window.addAndMakeVisible (widget);
        widget.setTopLeftPosition (20, 20);
    }

    /** A press (down true) or a release at a point of the component, as the
        system delivers it. */
    void mouse (juce::Component& c, bool down)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        // The peer takes positions relative to its window, not to the component. With the widget
        // at (20, 20), its point (5, 5) becomes (25, 25).
        const auto at = window.getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
        const juce::ModifierKeys mods (down ? juce::ModifierKeys::leftButtonModifier : 0);
        // Code that reads the global modifiers instead of the event's own must see the same button
        // state.
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                time += 50);
    }

    juce::Component window;
    juce::int64 time = juce::Time::currentTimeMillis();
};

TEST_F (TreskButtonDispatchTest, APressAndReleaseClickTwiceWhenThePressClicks)
{
    auto& widget = makeWidgetAs<TreskButton> (TreskIds::uiButton, { { TreskIds::uiButtonContent, "a\nb\nc" },
                                                                    { TreskIds::uiButtonIsToggle, false } });
    show (widget);
    auto& inner = widget.getInnerButton();

    mouse (inner, true);
    mouse (inner, false);
    deliverPostedMessages();
    EXPECT_EQ (widget.getComponentText(), "b") << "a plain click, on the release";

    // One press and release now steps twice: the press moves "b" to "c", and the inner button's
    // click on the release goes past the end of the list to "a".
    widget.setProperty (TreskIds::uiButtonTriggerOnMouseDown, true);
    mouse (inner, true);
    deliverPostedMessages();
    EXPECT_EQ (widget.getComponentText(), "c") << "the press";
    mouse (inner, false);
    deliverPostedMessages();
    EXPECT_EQ (widget.getComponentText(), "a") << "and the release";
}

TEST_F (TreskButtonDispatchTest, HoldingARepeatingButtonClicksUntilTheRelease)
{
    auto& text = makeWidgetAs<TreskButton> (TreskIds::uiButton,
                                            { { TreskIds::uiButtonContent, "a\nb\nc\nd\ne\nf\ng\nh\ni\nj" },
                                              { TreskIds::uiButtonIsToggle, false }, { TreskIds::uiButtonRepeat, true },
                                              { TreskIds::uiButtonRepeatRate, 30 },
                                              { TreskIds::uiButtonTriggerOnMouseDown, true } });
    show (text);

    mouse (text.getInnerButton(), true);
    EXPECT_TRUE (text.isRepeating());
    // The press itself only moves the value from 0 to 1, so reaching 4 takes three more clicks
    // from the timer.
    EXPECT_TRUE (pumpUntil ([&] { return text.getComponentValue() >= 4.0; }, 5000)) << "held: the ticks click";
    mouse (text.getInnerButton(), false);
    EXPECT_TRUE (pumpUntil ([&] { return ! text.isRepeating(); }, 5000)) << "released: the timer stops";
    // Both widgets get the same position in the window, so the first is hidden before the second
    // is shown there.
    text.setVisible (false);

    auto& image = makeWidgetAs<TreskImageButton> (TreskIds::uiImageButton,
                                                  { { TreskIds::uiImageButtonContent, "a\nb\nc\nd\ne\nf\ng\nh\ni\nj" },
                                                    { TreskIds::uiButtonRepeatRate, 30 } });
    show (image);

    // Without the repeat the press never reaches the widget.
    mouse (image.getInnerButton(), true);
    EXPECT_FALSE (image.isRepeating());
    mouse (image.getInnerButton(), false);
    deliverPostedMessages();
    EXPECT_EQ (image.getComponentValue(), 1.0) << "one click on the release";

    // The repeat flag alone is enough here, while the text button above was also given
    // uiButtonTriggerOnMouseDown. The value goes on from the 1 left by the click before.
    image.setProperty (TreskIds::uiButtonRepeat, true);
    mouse (image.getInnerButton(), true);
    EXPECT_TRUE (image.isRepeating());
    EXPECT_TRUE (pumpUntil ([&] { return image.getComponentValue() >= 4.0; }, 5000));
    mouse (image.getInnerButton(), false);
    EXPECT_TRUE (pumpUntil ([&] { return ! image.isRepeating(); }, 5000));
}
