/*
 * Follows panel.notify from the call to what the user sees and what a script hears. A text and a
 * level go in; the editor's bar takes its colour from the level, shows the text and fades through
 * the editor's animator, with panelMessageTime setting the duration and zero showing no bar.
 * Separately, a valid message handler method gets the text. The later tests look at the bar's
 * colours and painting on their own.
 */
#include "TreskPanelFixture.h"

#include "lua/TreskLuaManager.h"
#include "panel/TreskPanelNotifier.h"

TEST_F (TreskPanelTest, NotifyCreatesTheEditorAndFadesTheBar)
{
    auto& panel = makePanel();
    panel.setProperty (TreskIds::panelMessageTime, 200);

    panel.notify ("Saved", 0);
    // Passing false asks for an existing editor without making one, so a non-null result shows
    // that notify made it.
    auto* created = panel.getEditor (false);
    ASSERT_NE (created, nullptr);
    editors.emplace_back (created);

    auto& editor = *created;
    // Sized before the second notify, because the bar's place is worked out from the editor's
    // size.
    editor.setSize (400, 300);
    panel.notify ("Open FAILED: [x]", 1);

    auto& bar = editor.getNotifier();
    EXPECT_TRUE (bar.isVisible());
    // The bar spans the full width and ends 8 above the lower edge: 300 - 8 - 20 = 272.
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (0, 272, 400, 20));
    EXPECT_EQ (bar.getBackgroundColour(), juce::Colour (0xffff2a2a));
    EXPECT_EQ (bar.getLabel().getText(), "Open FAILED: [x]");
    EXPECT_TRUE (editor.getAnimator().isAnimating (&bar));

    EXPECT_TRUE (pumpUntil ([&] { return ! editor.getAnimator().isAnimating (&bar); }, 5000));
    EXPECT_EQ (bar.getAlpha(), 0.0f);
}

TEST_F (TreskPanelTest, NoBarWithoutMessageTimeAndHandlerGetsTheTextOnly)
{
    auto& panel = makePanel();
    auto& editor = editorOf (panel);
    panel.setProperty (TreskIds::panelMessageTime, 0);

    auto& methods = panel.getLuaManager()->getMethodManager();
    // The handler reference is set by hand here, not through its property, so the method also has
    // to be marked valid before notify will call it.
    methods.addMethod ({}, "onMessage", {}, {}, juce::Uuid(), false);
    auto* handler = methods.getMethod ("onMessage");
    handler->setValid (true);
    panel.luaPanelMessageHandlerCbk = handler;

    juce::Array<juce::var> received;
    methods.callObserver = [&] (TreskLuaMethod* m, const juce::Array<juce::var>& args)
    {
        EXPECT_EQ (m, handler);
        received = args;
        return juce::var();
    };

    panel.notify ("hello", 3);
    // The level, 3, does not reach the script: the text is the one argument.
    EXPECT_EQ (received, juce::Array<juce::var> ({ juce::var ("hello") }));
    EXPECT_FALSE (editor.getNotifier().isVisible());

    // An invalid method is not called.
    received.clear();
    handler->setValid (false);
    panel.notify ("again", 3);
    EXPECT_TRUE (received.isEmpty());
}

TEST_F (TreskPanelTest, ClickingTheBarEndsTheFade)
{
    auto& panel = makePanel();
    auto& editor = editorOf (panel);
    // Long enough that the fade cannot end by itself during the test, so the stop seen below comes
    // from the press.
    panel.setProperty (TreskIds::panelMessageTime, 60000);

    panel.notify ("long", 2);
    auto& bar = editor.getNotifier();
    ASSERT_TRUE (editor.getAnimator().isAnimating (&bar));
    EXPECT_EQ (bar.getAlpha(), 1.0f);

    // The bar listens to its label: a press on the label arrives as the label's event.
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &bar.getLabel(), &bar.getLabel(), now, {}, now, 1, false);
    bar.mouseDown (press);

    EXPECT_FALSE (editor.getAnimator().isAnimating (&bar));
    EXPECT_EQ (bar.getAlpha(), 0.0f);
}

TEST (TreskPanelNotifier, LevelColoursAndLabelLook)
{
    // Levels 0 to 3 have colours of their own; 7 and -1, one on either side of that range, both
    // get the light grey fallback.
    struct Case { int level; juce::uint32 colour; };
    const Case cases[] = { { 0, 0xff2a952a }, { 1, 0xffff2a2a }, { 2, 0xff808080 }, { 3, 0xffaaaa00 },
                           { 7, 0xffd3d3d3 }, { -1, 0xffd3d3d3 } };
    for (auto& c : cases)
        EXPECT_EQ (TreskPanelNotifier::getColourForLevel (c.level).getARGB(), c.colour) << c.level;
}

TEST_F (TreskPanelTest, BarPaintsItsGradientAndLines)
{
    auto& panel = makePanel();
    auto& editor = editorOf (panel);
    auto& bar = editor.getNotifier();

    // Before the first notification the bar already has the fallback grey.
    EXPECT_EQ (bar.getBackgroundColour().getARGB(), 0xffd3d3d3u);
    auto& label = bar.getLabel();
    // Alpha d9 is 217 of 255, about 0.85. The label's own background is fully transparent, so the
    // bar's gradient shows behind the text.
    EXPECT_EQ (label.findColour (juce::Label::textColourId).getARGB(), 0xd9ffffffu);
    EXPECT_EQ (label.findColour (juce::Label::backgroundColourId).getARGB(), 0u);
    EXPECT_TRUE (label.getFont().isBold());
    EXPECT_EQ (label.getFont().getHeight(), 12.0f);

    bar.setNotification ("", 0);
    bar.setBounds (0, 0, 200, 20);
    bar.setAlpha (1.0f);
    bar.setVisible (true);

    juce::Image image (juce::Image::ARGB, 200, 20, true);
    {
        juce::Graphics g (image);
        bar.paint (g);
    }

    const auto base = juce::Colour (0xff2a952a).withMultipliedSaturation (0.9f).withMultipliedAlpha (0.9f);
    const auto top = base.brighter (0.2f), bottom = base.darker (0.25f);

    // Alpha is left out of the comparison because the bar is painted translucent. The channels
    // become int before the subtraction, so a difference may be negative.
    auto near = [] (juce::Colour a, juce::Colour b, int tolerance)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    };

    // Inside the lines, near the top and the bottom: the gradient's two ends.
    const auto atTop = image.getPixelAt (100, 3).withAlpha (1.0f);
    const auto atBottom = image.getPixelAt (100, 16).withAlpha (1.0f);
    EXPECT_TRUE (near (atTop, top, 14)) << atTop.toString() << " vs " << top.toString();
    EXPECT_TRUE (near (atBottom, bottom, 14)) << atBottom.toString() << " vs " << bottom.toString();

    // The white line (strongest on a bright colour) runs at y = 0.92 and, scaled
    // by 18.4 / 20, at y = 19.32: rows 1 and 19 come out lighter than the
    // gradient beside them although the black outline also touches row 19.
    bar.setNotification ("", 1);
    // A second, cleared image: translucent red painted over the first would mix with the green,
    // and the green one is still needed for the outline check.
    juce::Image red (juce::Image::ARGB, 200, 20, true);
    {
        juce::Graphics g (red);
        bar.paint (g);
    }
    EXPECT_GT (red.getPixelAt (100, 1).getBrightness(), red.getPixelAt (100, 3).getBrightness());
    // Perceived brightness weighs all three channels, while getBrightness takes the largest alone.
    // On this red the largest is already near its limit, so added white shows mainly in green and
    // blue.
    EXPECT_GT (red.getPixelAt (100, 19).getPerceivedBrightness(), red.getPixelAt (100, 17).getPerceivedBrightness());

    // The black outline darkens the left and right columns.
    EXPECT_LT (image.getPixelAt (0, 10).getBrightness(), image.getPixelAt (100, 10).getBrightness());
}
