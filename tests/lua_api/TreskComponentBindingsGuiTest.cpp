// Script components as windows of their own, and a real pop-up menu, on a
// display.

#include "TreskScriptBindingsFixture.h"
#include "TreskSyntheticMouse.h"
#include "TreskXErrors.h"

#include "app/TreskJuceDialogs.h"
#include "foundation/TreskDialogs.h"
#include "lua_api/TreskLuaLimits.h"
#include "panel_editor/TreskPanelCanvas.h"

namespace
{
    /** Closes every open pop-up menu once one is open. */
    struct MenuCloser : juce::Timer
    {
        MenuCloser() { startTimer (20); }
        void timerCallback() override
        {
            if (juce::PopupMenu::dismissAllActiveMenus())
            {
                closed = true;
                stopTimer();
            }
        }
        bool closed = false;
    };

    class TreskScriptWindowsTest : public TreskScriptBindingsTest
    {
    protected:
        void SetUp() override
        {
            TRESK_NEEDS_WINDOWS();
            TreskScriptBindingsTest::SetUp();
        }
    };
}

TEST_F (TreskScriptWindowsTest, AScriptComponentOpensItsOwnWindow)
{
    ASSERT_TRUE (run ("w = Component('w') w:setSize(120, 80) w:addToDesktop(ComponentPeer.windowHasTitleBar)"));
    auto* window = global<juce::Component> ("w");
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (eval ("w:isOnDesktop()"), "true");
    ASSERT_NE (window->getPeer(), nullptr);
    EXPECT_NE (window->getPeer()->getStyleFlags() & juce::ComponentPeer::windowHasTitleBar, 0);
    EXPECT_EQ (eval ("class_info(w:getPeer()).name"), "ComponentPeer");

    // The flag scripts know as bit 31 is the framework's own.
    ASSERT_TRUE (run ("w:removeFromDesktop() w:addToDesktop(ComponentPeer.windowIsSemiTransparent + ComponentPeer.windowIsTemporary)"));
    ASSERT_NE (window->getPeer(), nullptr);
    const auto flags = (uint32_t) window->getPeer()->getStyleFlags();
    EXPECT_NE (flags & (uint32_t) juce::ComponentPeer::windowIsSemiTransparent, 0u);
    EXPECT_NE (flags & (uint32_t) juce::ComponentPeer::windowIsTemporary, 0u);
    EXPECT_EQ (flags & 0x80000000u, 0u);

    ASSERT_TRUE (run ("w = nil collectgarbage() collectgarbage()"));

    // Only a script's own component has it.
    EXPECT_TRUE (textContains (eval ("ComboBox():addToDesktop(8)"), "No matching overload")) << eval ("ComboBox():addToDesktop(8)");
    EXPECT_EQ (eval ("class_info(ModifierKeys.getCurrentModifiersRealtime()).name"), "ModifierKeys");
}

TEST_F (TreskScriptWindowsTest, ARealMenuDismissedGivesZero)
{
    const TreskDialogs::ScopedOverride real (std::make_unique<TreskJuceDialogs>());
    MenuCloser closer;
    EXPECT_EQ (eval ("(function () local m = PopupMenu() m:addItem(1, 'one', true, false) return m:show(0) end)()"), "0");
    EXPECT_TRUE (closer.closed);
}

TEST_F (TreskScriptWindowsTest, ASliderWhosePopupParentWasCollectedShowsItsPopupOnTheDesktop)
{
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setRange (0.0, 100.0);
    slider.setBounds (0, 0, 200, 30);
    setGlobal ("s", &slider);

    // The framework keeps the parent by plain pointer: once the script's
    // component goes, the slider is told to use none.
    ASSERT_TRUE (run ("p = Component('p') p:setSize(300, 300) s:setPopupDisplayEnabled(true, true, p, 100)"));
    juce::Component::SafePointer<juce::Component> parent (global<juce::Component> ("p"));
    ASSERT_NE (parent, nullptr);
    ASSERT_TRUE (run ("p = nil collectgarbage() collectgarbage()"));
    EXPECT_TRUE (pumpUntil ([&] { return parent == nullptr; }));

    // A press shows the value in a window of its own.
    slider.mouseDown (treskMouseEvent (slider, { 50.0f, 15.0f }));
    slider.mouseDrag (treskMouseEvent (slider, { 60.0f, 15.0f }));
    auto* popup = slider.getCurrentPopupDisplay();
    ASSERT_NE (popup, nullptr);
    EXPECT_TRUE (popup->isOnDesktop());
    slider.mouseUp (treskMouseEvent (slider, { 60.0f, 15.0f }));

    // A parent that lives keeps the popup.
    juce::Component holder;
    holder.setSize (300, 300);
    setGlobal ("h", &holder);
    ASSERT_TRUE (run ("s:setPopupDisplayEnabled(true, true, h, 100)"));
    slider.mouseDown (treskMouseEvent (slider, { 50.0f, 15.0f }));
    slider.mouseDrag (treskMouseEvent (slider, { 70.0f, 15.0f }));
    ASSERT_NE (slider.getCurrentPopupDisplay(), nullptr);
    EXPECT_EQ (slider.getCurrentPopupDisplay()->getParentComponent(), &holder);
    slider.mouseUp (treskMouseEvent (slider, { 70.0f, 15.0f }));
    ASSERT_TRUE (run ("s = nil h = nil collectgarbage()"));
}

//==============================================================================
namespace
{
    /** Widgets on a canvas shown in a window of its own. */
    class TreskShownWidgetsTest : public TreskWidgetBindingsTest
    {
    protected:
        void SetUp() override
        {
            TRESK_NEEDS_WINDOWS();
            TreskWidgetBindingsTest::SetUp();
            canvas = panel->getCanvas();
            canvas->setBounds (100, 100, 700, 700);
            canvas->addToDesktop (0);
            canvas->setVisible (true);
        }

        void TearDown() override
        {
            TreskLuaLimits::setMaxBytesForTests (0);
            if (canvas != nullptr)
                canvas->removeFromDesktop();
            TreskWidgetBindingsTest::TearDown();
        }

        TreskComponent& shown (const char* global, const char* bounds)
        {
            auto& widget = placeOnCanvas (makeWidget (TreskIds::uiLabel, { { TreskIds::componentRectangle, bounds } }));
            setGlobal (global, &widget);
            EXPECT_TRUE (widget.isShowing());
            return widget;
        }

        juce::Component* canvas = nullptr;
    };
}

TEST_F (TreskShownWidgetsTest, TheAnimatorMakesNoProxyPastTheSnapshotLimit)
{
    // With a limit of a megabyte: the small widget's image takes 4,800
    // bytes, the big one's 1,440,000.
    TreskLuaLimits::setMaxBytesForTests (1 << 20);
    auto& small = shown ("small", "10 10 40 30");
    auto& big = shown ("big", "50 50 600 600");
    ASSERT_TRUE (run ("anim = TreskLuaComponentAnimator()"));

    auto* layer = small.getParentComponent();
    const int before = layer->getNumChildComponents();

    // A fade-out stands a proxy in while it fades; past the limit the widget
    // goes at once, as with no time.
    EXPECT_EQ (eval ("(function() anim:fadeOut(small, 60000) return tostring(anim:isAnimating(small)) end)()"), "true");
    EXPECT_EQ (layer->getNumChildComponents(), before + 1);
    EXPECT_EQ (eval ("(function() anim:fadeOut(big, 60000) return tostring(big:isVisible()) .. ' ' .. tostring(anim:isAnimating(big)) end)()"),
               "false false");
    EXPECT_EQ (layer->getNumChildComponents(), before + 1);
    ASSERT_TRUE (run ("anim:cancelAllAnimations(false) small:setVisible(true) big:setVisible(true)"));

    // A move with the proxy flag hides the widget behind its proxy; past the
    // limit the widget itself moves.
    const int beforeMoves = layer->getNumChildComponents();
    ASSERT_TRUE (run ("anim:animateComponent(small, small:getLuaBounds():withPosition(20, 20), 1, 60000, true, 1, 1) "
                      "anim:animateComponent(big, big:getLuaBounds():withPosition(60, 60), 1, 60000, true, 1, 1)"));
    EXPECT_EQ (eval ("tostring(anim:isAnimating(small)) .. ' ' .. tostring(anim:isAnimating(big))"), "true true");
    EXPECT_FALSE (small.isVisible());
    EXPECT_TRUE (big.isVisible());
    EXPECT_EQ (layer->getNumChildComponents(), beforeMoves + 1);
    ASSERT_TRUE (run ("anim:cancelAllAnimations(true)"));
    EXPECT_EQ (big.getBounds(), juce::Rectangle<int> (60, 60, 600, 600));
}
