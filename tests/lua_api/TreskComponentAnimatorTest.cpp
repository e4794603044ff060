// The component animator and the widget bounds in real Lua on a panel's
// widgets: fades, moves that are retargeted and cancelled, an animator that
// Lua collects, and the script rectangle of a widget on a canvas placed
// anywhere.

#include "TreskScriptBindingsFixture.h"

#include "panel_editor/TreskPanelCanvas.h"

#include <thread>

namespace
{
    // Gives each test one label at 10 20 40 30, known to Lua as w, and an animator held by the Lua
    // global anim, which a test can drop to have it collected.
    class TreskComponentAnimatorTest : public TreskWidgetBindingsTest
    {
    protected:
        void SetUp() override
        {
            TreskWidgetBindingsTest::SetUp();
            // The canvas sits away from the origin, so bounds that wrongly included its position
            // would not read 10 20.
            panel->getCanvas()->setBounds (300, 200, 400, 300);

            widget = &placeOnCanvas (makeWidget (TreskIds::uiLabel, { { TreskIds::componentRectangle, "10 20 40 30" } }));
            setGlobal ("w", widget);
            // s turns a rectangle into a plain Lua string. If toString returns a string object
            // instead, adding '' to it yields the text that eval can compare.
            ASSERT_TRUE (run ("anim = TreskLuaComponentAnimator() "
                              "function s (r) local t = r:toString() return type(t) == 'string' and t or t + '' end")) << lua->getLastError();
        }

        juce::Rectangle<int> bounds() const { return widget->getBounds(); }

        // Not owned here: the panel's modulator has the widget, and a test that removes the
        // modulator must clear this pointer and not call bounds() afterwards.
        TreskComponent* widget = nullptr;
    };
}

TEST_F (TreskComponentAnimatorTest, ScriptBoundsAreTheWidgetsInItsParent)
{
    // The rows run in order on one widget; the last puts back the identity transform that the
    // scale row replaced.
    expectCases ({
        { "class_info(w:getLuaBounds()).name",                         "TreskLuaRectangle" },
        { "w:getLuaBounds():getX() .. ' ' .. w:getLuaBounds():getY()", "10 20" },
        { "s(w:getLuaBounds())",                                       "10 20 40 30" },
        { "w:getBounds():getX()",                                      "10" },
        { "class_info(w:getBounds()).name",                            "Rectangle" },
        { "(function () w:setTransform(AffineTransform.scale(2)) return w:getTransform():getScaleFactor() end)()", "2" },
        { "(function () w:setTransform(AffineTransform()) return w:getTransform():isIdentity() end)()", "true" },
    });
}

TEST_F (TreskComponentAnimatorTest, FadesAndDestinations)
{
    // Order matters here: the fade-in row needs the widget still visible, and the fade-out with no
    // time hides it for good. The last row passes a Rectangle, where animateComponent takes the
    // rectangle type that getLuaBounds returns.
    expectCases ({
        // Already visible at full alpha: nothing to fade in.
        { "(function () anim:fadeIn(w, 200) return anim:isAnimating(w) end)()", "false" },
        { "s(anim:getComponentDestination(w))",                         "10 20 40 30" },
        { "s(anim:getComponentDestination(nil))",                       "0 0 0 0" },
        { "anim:isAnimating(nil)",                                      "false" },
        { "(function () anim:fadeIn(nil, 10) anim:fadeOut(nil, 10) anim:cancelAnimation(nil, true) "
          "anim:animateComponent(nil, w:getLuaBounds(), 1, 10, false, 1, 1) return 'nothing' end)()", "nothing" },
        // No time: hidden at once, nothing left running.
        { "(function () anim:fadeOut(w, 0) return tostring(w:isVisible()) .. ' ' .. tostring(anim:isAnimating(w)) end)()",
          "false false" },
        { "anim:animateComponent(w, Rectangle(0, 0, 1, 1), 1, 10, false, 1, 1)", "error: No matching overload" },
    });
    EXPECT_FALSE (widget->isVisible());
}

TEST_F (TreskComponentAnimatorTest, ARetargetedMoveEndsAtTheSecondTarget)
{
    // The second call replaces the first move while it is under way. withPosition changes x and y
    // alone, so the size stays 40 by 30 wherever the widget was at that moment.
    ASSERT_TRUE (run ("anim:animateComponent(w, w:getLuaBounds():withPosition(200, 100), 1, 5000, false, 1, 1) "
                      "anim:animateComponent(w, w:getLuaBounds():withPosition(60, 70), 1, 150, false, 1, 1)"));
    EXPECT_EQ (eval ("s(anim:getComponentDestination(w))"), "60 70 40 30");
    EXPECT_EQ (eval ("anim:isAnimating(w)"), "true");

    // The moves advance on timer messages, so the loop has to be pumped; ten seconds is a ceiling,
    // not the expected time.
    ASSERT_TRUE (pumpUntil ([this] { return eval ("anim:isAnimating(w)") == "false"; }, 10000));
    EXPECT_EQ (bounds(), juce::Rectangle<int> (60, 70, 40, 30));
}

TEST_F (TreskComponentAnimatorTest, CancelledMovesEndAtTheTargetOrWhereTheyWere)
{
    // A minute is far longer than the test, so reaching the target can only come from the cancel
    // with true, which jumps to the end.
    ASSERT_TRUE (run ("anim:animateComponent(w, w:getLuaBounds():withPosition(200, 100), 1, 60000, false, 1, 1) "
                      "anim:cancelAnimation(w, true)"));
    EXPECT_EQ (bounds(), juce::Rectangle<int> (200, 100, 40, 30));
    EXPECT_EQ (eval ("anim:isAnimating(w)"), "false");

    // Start and cancel happen in one script run, with no timer tick between them. Cancelling with
    // false therefore leaves the widget at 200 100, where the previous move put it.
    ASSERT_TRUE (run ("anim:animateComponent(w, w:getLuaBounds():withPosition(0, 0), 1, 60000, false, 1, 1) "
                      "anim:cancelAnimation(w, false)"));
    EXPECT_EQ (bounds(), juce::Rectangle<int> (200, 100, 40, 30));

    ASSERT_TRUE (run ("anim:animateComponent(w, w:getLuaBounds():withPosition(5, 5), 1, 60000, false, 1, 1) "
                      "anim:cancelAllAnimations(true)"));
    EXPECT_EQ (bounds(), juce::Rectangle<int> (5, 5, 40, 30));
}

TEST_F (TreskComponentAnimatorTest, ACollectedAnimatorStopsItsMoves)
{
    // The animator is collected before a tick can run, so the widget must still be at its first
    // position. Left alive, a 2000 ms move would be about a tenth done after the 200 ms below,
    // some 29 pixels along in x.
    ASSERT_TRUE (run ("anim:animateComponent(w, w:getLuaBounds():withPosition(300, 300), 1, 2000, false, 1, 1) "
                      "anim = nil collectgarbage() collectgarbage()"));
    const auto stopped = bounds();

    // Ticks that a live animator would have moved it with.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (bounds(), stopped);
    EXPECT_EQ (stopped, juce::Rectangle<int> (10, 20, 40, 30));
}

TEST_F (TreskComponentAnimatorTest, OtherThreadsAreRefused)
{
    std::string made, used;
    // eval hands back the error text, which the worker stores for the test to read after the join.
    // The message thread is blocked meanwhile, so a binding that waited for it would hang instead
    // of refusing.
    std::thread worker ([&]
    {
        made = eval ("TreskLuaComponentAnimator()");
        used = eval ("anim:isAnimating(w)");
    });
    worker.join();

    EXPECT_NE (made.find ("must be called on the message thread"), std::string::npos) << made;
    EXPECT_NE (used.find ("must be called on the message thread"), std::string::npos) << used;
}

TEST_F (TreskComponentAnimatorTest, AWidgetDeletedWhileItMovesEndsItsMove)
{
    ASSERT_TRUE (run ("anim:animateComponent(w, w:getLuaBounds():withPosition(300, 300), 1, 2000, false, 1, 1)"));
    // This deletes the widget in the middle of its move, while Lua still holds w and the animator
    // still has a task for it.
    panel->removeModulator (modulator);
    widget = nullptr;

    // The animator's own timer runs on without it.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_NE (eval ("anim:isAnimating(w)").find ("the object was deleted"), std::string::npos);
    // The animator itself is still usable; it was the deleted widget that raised.
    EXPECT_EQ (eval ("anim:isAnimating(nil)"), "false");
}
