/*
 * Exercises a look-and-feel whose methods Lua scripts can replace one by one. A test runs a script
 * that makes the global `lf`, fetches the C++ object behind it, and then calls its methods
 * directly or lets a component snapshot call them. Results come back as return values, pixels, or
 * Lua globals read with `eval`. Where no script function can answer, the V2 result is expected. A
 * look set on a component is taken off again before the test ends, because the component only
 * refers to it and does not own it.
 */
#include "TreskScriptBindingsFixture.h"
#include "TreskStandInDisplay.h"
#include "TreskTestHarness.h"

#include "widgets/LookAndFeelBase.h"

namespace
{
    /** A text button painted into an image with the look. */
    juce::Image paintButton (juce::LookAndFeel& look)
    {
        // The look is detached before the button goes out of scope, so the caller may destroy the
        // look straight afterwards. At scale 1 the image is exactly 80 x 30 pixels, which makes
        // two results comparable pixel by pixel.
        juce::TextButton button ("OK");
        button.setLookAndFeel (&look);
        button.setSize (80, 30);
        auto image = button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f);
        button.setLookAndFeel (nullptr);
        return image;
    }

    bool sameImage (const juce::Image& a, const juce::Image& b)
    {
        // Sizes have to match first: the loops run over the bounds of `a` only, so a larger `b`
        // with the same top left part would otherwise count as equal.
        if (a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    /** The V4 dark colours with V2's button drawing. */
    struct ReferenceLook : juce::LookAndFeel_V4
    {
        // The qualified call skips virtual dispatch and with it the V4 version of this method,
        // while colours are still looked up in this object, which V4 has filled.
        void drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour& c, bool o, bool d) override
        {
            juce::LookAndFeel_V2::drawButtonBackground (g, b, c, o, d);
        }

        void drawButtonText (juce::Graphics& g, juce::TextButton& b, bool o, bool d) override
        {
            juce::LookAndFeel_V2::drawButtonText (g, b, o, d);
        }
    };
}

class TreskScriptLookAndFeelTest : public TreskScriptBindingsTest
{
protected:
    LookAndFeelBase& look()
    {
        // Looks the global up on every call, so a script must have assigned `lf` first, and a
        // later assignment is picked up.
        auto* object = global<LookAndFeelBase> ("lf");
        EXPECT_NE (object, nullptr);
        return *object;
    }
};

TEST_F (TreskScriptLookAndFeelTest, WithoutEntriesTheV2ResultsAndDrawingStand)
{
    // This look is built in C++ and never gets a script function, so every result below is the
    // fallback that a script's author sees for a method left alone.
    LookAndFeelBase base;
    ReferenceLook reference;
    EXPECT_TRUE (sameImage (paintButton (base), paintButton (reference)));

    juce::Slider slider;
    // The height matters for the thumb radius checked below: half of 10 is 5, and 2 is added,
    // which gives 7.
    slider.setSize (200, 10);
    juce::PropertyPanel panel;
    // `refresh` is pure virtual in the framework class, so a small concrete type is needed to have
    // a row at all.
    struct Row : juce::PropertyComponent { Row() : PropertyComponent ("row") {} void refresh() override {} } row;

    EXPECT_EQ (base.getDefaultScrollbarWidth(), 18);
    EXPECT_TRUE (base.areScrollbarButtonsVisible());
    EXPECT_EQ (base.getAlertBoxWindowFlags(), 257);
    EXPECT_EQ (base.getAlertWindowButtonHeight(), 28);
    EXPECT_EQ (base.getMenuWindowFlags(), 256);
    EXPECT_EQ (base.getDefaultMenuBarHeight(), 24);
    EXPECT_EQ (base.getTabButtonSpaceAroundImage(), 4);
    // The overlap is one plus a third of the depth in integer division: 30 gives 1 + 10 = 11, and
    // 2 gives 1 + 0 = 1.
    EXPECT_EQ (base.getTabButtonOverlap (30), 11);
    EXPECT_EQ (base.getTabButtonOverlap (2), 1);
    EXPECT_EQ (base.getSliderThumbRadius (slider), 7);
    row.setSize (900, 25);
    // The name column takes a third of the row, but 200 at most. For width 900 a third is 300, so
    // the content starts at 200 and is 900 - 200 - 1 = 699 wide; its height is 25 - 3 = 22.
    EXPECT_EQ (base.getPropertyComponentContentPosition (row), juce::Rectangle<int> (200, 1, 699, 22));
    row.setSize (300, 25);
    // For width 300 the third is 100 and below the limit, so the content starts at 100 and is 300
    // - 100 - 1 = 199 wide.
    EXPECT_EQ (base.getPropertyComponentContentPosition (row).getX(), 100);
    EXPECT_EQ (base.getPropertyComponentContentPosition (row).getWidth(), 199);
    EXPECT_EQ (base.getScrollbarEffect(), nullptr);
    EXPECT_EQ (base.getSliderEffect (slider), nullptr);
    // Pins the size of the name list: adding or dropping an overridable method fails here until
    // the number is changed with it.
    EXPECT_EQ (LookAndFeelBase::getOverridableMethodNames().size(), 94);
}

TEST_F (TreskScriptLookAndFeelTest, ResultsAreConvertedOrAnsweredWithTheAfterErrorValue)
{
    // A size is held to what the framework's layout can take.
    struct Case { const char* body; int expected; };
    // Fractions are cut off, so 12.7 gives 12. Negative numbers become 0, so -3.9 does not give
    // -3. A string, nil and an error all give 0 too. 1e300 has no int value, so the limit has to
    // be applied before the conversion; it and 2^31 - 1 both end at `maxSizeResult`, while 10000
    // passes unchanged.
    const Case cases[] = {
        { "return 12.7", 12 }, { "return -3.9", 0 }, { "return 'x'", 0 }, { "return nil", 0 },
        { "error ('no')", 0 }, { "return 1e300", LookAndFeelBase::maxSizeResult },
        { "return 2^31 - 1", LookAndFeelBase::maxSizeResult }, { "return 10000", 10000 },
    };

    ASSERT_TRUE (run ("lf = LookAndFeel ()"));
    for (const auto& c : cases)
    {
        // Each pass replaces the function set by the one before, including the one that raised an
        // error, so an earlier failure must not block a new function.
        ASSERT_TRUE (run (std::string ("lf:setMethod ('getDefaultScrollbarWidth', function () ") + c.body + " end)"));
        EXPECT_EQ (look().getDefaultScrollbarWidth(), c.expected) << c.body;
    }

    // Lua's own rule for truth applies: any value but nil and false is true, so the number 1 means
    // yes.
    ASSERT_TRUE (run ("lf:setMethod ('areScrollbarButtonsVisible', function () return 1 end)"));
    EXPECT_TRUE (look().areScrollbarButtonsVisible());
    ASSERT_TRUE (run ("lf:setMethod ('areScrollbarButtonsVisible', function () return false end)"));
    EXPECT_FALSE (look().areScrollbarButtonsVisible());

    ASSERT_TRUE (run ("lf:setImplementation { getAlertWindowFont = function () error ('x') end,"
                      "  createCaretComponent = function () error ('x') end,"
                      "  createFileChooserHeaderText = function () error ('x') end,"
                      "  getSliderEffect = function () return nil end,"
                      "  getDefaultMenuBarHeight = function () error ('x') end }"));
    // After an error the answer depends on the return type: a default font, a null caret, a text
    // made of title and instructions ("T" and "I" give "TI"), or 0 for a size.
    EXPECT_EQ (look().getAlertWindowFont().getHeight(), juce::Font().getHeight());
    EXPECT_EQ (look().createCaretComponent (nullptr), nullptr);
    EXPECT_EQ (look().createFileChooserHeaderText ("T", "I").getText(), "TI");
    // Asked twice because the first error must not change later answers: the result stays 0 and
    // does not turn into the framework's 24.
    EXPECT_EQ (look().getDefaultMenuBarHeight(), 0);
    EXPECT_EQ (look().getDefaultMenuBarHeight(), 0);
    EXPECT_EQ (look().getScrollbarEffect(), nullptr);

    // Bounds become a component's: sizes held as a script's sizes are.
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    juce::TabBarButton tab ("t", bar);
    juce::Component extra;
    juce::Rectangle<int> textArea (0, 0, 50, 20);
    struct Row : juce::PropertyComponent { Row() : PropertyComponent ("row") {} void refresh() override {} } row;

    // The three methods take different arguments, so each is wrapped in a call without any. The
    // lambdas capture by reference and must not outlive the components above.
    struct Bounds { const char* method; std::function<juce::Rectangle<int>()> call; };
    const Bounds bounds[] =
    {
        { "getTabButtonExtraComponentBounds", [&] { return look().getTabButtonExtraComponentBounds (tab, textArea, extra); } },
        { "getPropertyComponentContentPosition", [&] { return look().getPropertyComponentContentPosition (row); } },
        { "getTooltipBounds", [&] { return look().getTooltipBounds ("tip", { 7, 9 }, { 0, 0, 100, 100 }); } },
    };

    struct Held { const char* rectangle; juce::Rectangle<int> expected; };
    // Position and size are limited separately. In the first row x = -100 is kept while both sizes
    // drop to `maxSize`; in the second, x drops to `maxPixels`, width 30 stays and height 2^24
    // drops to `maxSize`. The last row shows that a width of 16384 is still within the limit.
    const Held held[] =
    {
        { "Rectangle(-100, 5, 2^31 - 1, 2^31 - 1)", { -100, 5, TreskLuaUi::maxSize, TreskLuaUi::maxSize } },
        { "Rectangle(2^31 - 1, 0, 30, 2^24)",       { TreskLuaUi::maxPixels, 0, 30, TreskLuaUi::maxSize } },
        { "Rectangle(1, 2, 16384, 40)",             { 1, 2, 16384, 40 } },
    };

    for (const auto& b : bounds)
        for (const auto& h : held)
        {
            ASSERT_TRUE (run (std::string ("lf:setMethod ('") + b.method + "', function () return " + h.rectangle + " end)"));
            EXPECT_EQ (b.call(), h.expected) << b.method << " " << h.rectangle;
        }

    // The tooltip's function gets its text, the screen position and the area.
    ASSERT_TRUE (run ("lf:setMethod ('getTooltipBounds', function (text, at, area) "
                      "  seen = text .. ' ' .. at:getX() .. ' ' .. at:getY() .. ' ' .. area:getWidth() return Rectangle(1, 2, 3, 4) end)"));
    EXPECT_EQ (look().getTooltipBounds ("tip", { 7, 9 }, { 0, 0, 100, 50 }), juce::Rectangle<int> (1, 2, 3, 4));
    EXPECT_EQ (eval ("seen"), "tip 7 9 100");

    // Two numbers set the popup item size (truncated); anything else leaves it.
    ASSERT_TRUE (run ("seen = ''"
                      "lf:setMethod ('getIdealPopupMenuItemSize', function (text, separator, standard, w, h)"
                      "  seen = text .. ',' .. tostring (separator) .. ',' .. standard .. ',' .. w .. ',' .. h"
                      "  if text == 'keep' then return 'x' end return 120.9, 30 end)"));
    // Width and height go both ways: their current values, 7 and 8, reach the script as its last
    // two arguments, and the numbers it returns overwrite them, 120.9 as 120.
    int width = 7, height = 8;
    look().getIdealPopupMenuItemSize ("item", false, 17, width, height);
    EXPECT_EQ (eval ("seen"), "item,false,17,7,8");
    EXPECT_EQ (width, 120);
    EXPECT_EQ (height, 30);
    // Here the function returns a string, so the 120 and 30 of the previous call have to survive.
    look().getIdealPopupMenuItemSize ("keep", true, 17, width, height);
    EXPECT_EQ (width, 120);
    EXPECT_EQ (height, 30);

    // The factory's button reaches the toolbar through the tab-bar key.
    ASSERT_TRUE (run ("made = LookAndFeel.createTextButton ()"
                      "lf:setMethod ('createTabBarExtrasButton', function () return made end)"));
    juce::Toolbar toolbar;
    // The caller owns what a create method returns, so this pointer deletes the button at the end
    // of the test. Lua must have given up ownership by then, although `made` still refers to the
    // same object.
    std::unique_ptr<juce::Button> button (look().createToolbarMissingItemsButton (toolbar));
    EXPECT_EQ (button.get(), global<juce::Button> ("made"));
}

TEST_F (TreskScriptLookAndFeelTest, TheTableChangesOnlyAsTheScriptSays)
{
    // Removing an entry that was never set is allowed. After that the last function set for a name
    // wins, whichever of the two calls sets it, so only 'c' is left for `drawLabel`. The entry `x
    // = 1` and the arguments 5, 's' and nil raise no error and leave the existing entries in
    // place. Names are case-sensitive.
    ASSERT_TRUE (run ("lf = LookAndFeel ()"
                      "calls = ''"
                      "lf:setMethod ('drawLabel', nil)"
                      "lf:setMethod ('drawLabel', function () calls = calls .. 'a' end)"
                      "lf:setMethod ('drawLabel', function () calls = calls .. 'b' end)"
                      "lf:setImplementation { drawLabel = function () calls = calls .. 'c' end, x = 1,"
                      "                       drawComboBox = function () calls = calls .. 'd' end }"
                      "lf:setImplementation (5) lf:setImplementation ('s') lf:setImplementation (nil)"
                      "lf:setMethod (J ('DrawButtonBackground'), function () calls = calls .. 'X' end)"));

    juce::Label label ("l", "text");
    label.setSize (50, 20);
    label.setLookAndFeel (&look());
    // One snapshot paints the label once, so a single letter is added; an 'a' or 'b' would mean
    // that a replaced function still ran.
    label.createComponentSnapshot (label.getLocalBounds());
    EXPECT_EQ (eval ("calls"), "c");

    // This table has the number 1 as its key, which is an error, whereas the unknown string key
    // `x` above was accepted.
    EXPECT_FALSE (run ("lf:setImplementation ({ function () end })"));
    EXPECT_FALSE (run ("lf:setMethod (123, function () end)"));
    EXPECT_TRUE (lua->getLastError().contains ("No matching overload")) << lua->getLastError();
    EXPECT_FALSE (run ("LookAndFeel.createGlowEffect ()"));
    EXPECT_TRUE (lua->getLastError().contains ("Trying to use unregistered class")) << lua->getLastError();

    juce::TextButton button ("b");
    button.setSize (50, 20);
    button.setLookAndFeel (&look());
    button.createComponentSnapshot (button.getLocalBounds());
    EXPECT_EQ (eval ("calls"), "c");   // "DrawButtonBackground" is never called

    // Setting nil takes the entry out again, and drawing falls back to the framework.
    ASSERT_TRUE (run ("lf:setMethod ('drawLabel', nil)"));
    juce::LookAndFeel_V4 plain;
    juce::Label reference ("l", "text");
    reference.setSize (50, 20);
    // Despite its name this label uses the script's look as well. It is a fresh label painted
    // after the removal, so `calls` staying at "c" shows that the function is gone.
    reference.setLookAndFeel (&look());
    const auto withLook = reference.createComponentSnapshot (reference.getLocalBounds());
    EXPECT_EQ (eval ("calls"), "c");
    EXPECT_FALSE (withLook.isNull());

    label.setLookAndFeel (nullptr);
    button.setLookAndFeel (nullptr);
    reference.setLookAndFeel (nullptr);
}

TEST_F (TreskScriptLookAndFeelTest, OverridesDrawWithTheArgumentsOfTheFrameworkMethod)
{
    // The function records how many arguments it gets and the class of each, which checks both
    // order and type: the button arrives as a `TextButton`, though the framework method declares a
    // plain `Button`. The string pieces are joined without a gap, so the "\n" is what keeps one
    // `end` from running into the next.
    ASSERT_TRUE (run ("lf = LookAndFeel ()\n"
                      "probe = ''\n"
                      "lf:setMethod ('drawButtonBackground', function (...)"
                      "  local n = select ('#', ...) probe = n"
                      "  for i = 1, n do local v = select (i, ...)"
                      "    probe = probe .. ',' .. (class_info (v).name) end\n"
                      "end)")) << lua->getLastError();

    juce::TextButton button ("b");
    button.setSize (50, 20);
    button.setLookAndFeel (&look());
    const auto image = button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (eval ("probe"), "5,Graphics,TextButton,Colour,boolean,boolean");

    // Nothing painted the background: the corner pixel stays clear.
    EXPECT_EQ (image.getPixelAt (2, 10).getAlpha(), 0);

    // The call-out box comes first, as the framework method has it.
    ASSERT_TRUE (run ("lf:setMethod ('drawCallOutBoxBackground', function (...)"
                      "  probe = select ('#', ...)"
                      "  for i = 1, select ('#', ...) do probe = probe .. ',' .. class_info ((select (i, ...))).name end\n"
                      "end)")) << lua->getLastError();
    {
        TreskStandInDisplay display;   // the box measures the screen while it is built
        // Declared before the box, which keeps a reference to it, so that it is destroyed after
        // the box.
        juce::Component content;
        content.setSize (20, 20);
        juce::CallOutBox box (content, { 0, 0, 200, 200 }, nullptr);
        juce::Image cached (juce::Image::ARGB, 10, 10, true);
        juce::Graphics g (cached);
        look().drawCallOutBoxBackground (box, g, juce::Path(), cached);
    }
    // The box reaches the script as a plain `Component`, unlike the button above, which kept its
    // own class.
    EXPECT_EQ (eval ("probe"), "4,Component,Graphics,Path,Image");

    // A function that replaces itself: the next paint uses the new one.
    ASSERT_TRUE (run ("count = 0 lf:setMethod ('drawButtonBackground', function ()"
                      "  count = count + 1 lf:setMethod ('drawButtonBackground', function () count = count + 10 end) end)"));
    // The first paint adds 1 and installs the second function while the first is still running;
    // the second paint adds 10. That makes 11, where 2 would mean that the old function ran twice.
    button.createComponentSnapshot (button.getLocalBounds());
    button.createComponentSnapshot (button.getLocalBounds());
    EXPECT_EQ (eval ("count"), "11");
    button.setLookAndFeel (nullptr);
}

TEST_F (TreskScriptLookAndFeelTest, ABusyScriptLockGivesTheV2DrawingAtOnce)
{
    ASSERT_TRUE (run ("lf = LookAndFeel () calls = 0 lf:setMethod ('getDefaultScrollbarWidth', function () calls = calls + 1 return 3 end)"));
    // Fetched before the other thread takes the lock, so that the check made under the lock
    // involves the look's method alone.
    auto& base = look();

    // `held` tells this thread that the lock is taken, and `release` tells the holder to let it
    // go. Without the first, the check could run before the lock is busy.
    std::atomic<bool> held { false }, release { false };
    std::thread holder ([&]
    {
        const TreskScriptLock::ScopedLockType sl (lua->getLock());
        held = true;
        while (! release)
            std::this_thread::yield();
    });

    while (! held)
        std::this_thread::yield();

    // `release` is set only after this call returns, so a method that waited for the lock would
    // hang the test instead of failing it.
    EXPECT_EQ (base.getDefaultScrollbarWidth(), 18);
    release = true;
    // Joining makes sure that the lock is free again before the next call, which has to reach the
    // script.
    holder.join();
    EXPECT_EQ (base.getDefaultScrollbarWidth(), 3);
    // One call, not two: the one made while the lock was busy was answered with the fallback and
    // not run later.
    EXPECT_EQ (eval ("calls"), "1");
}

TEST_F (TreskScriptLookAndFeelTest, WhileTheDebuggerWaitsOnThisThreadTheV2ResultsStandAndTheComponentIsRepaintedAfter)
{
    ASSERT_TRUE (run ("lf = LookAndFeel () calls = 0\n"
                      "lf:setMethod ('getDefaultScrollbarWidth', function () calls = calls + 1 return 3 end)\n"
                      "lf:setMethod ('drawButtonBackground', function () calls = calls + 1 end)"));
    auto& base = look();
    auto& methods = lua->getMethodManager();
    ReferenceLook reference;
    // The expected picture, from a button with the same text and size as the one below; both have
    // to stay alike for the comparison to hold.
    const auto plain = paintButton (reference);

    juce::TextButton button ("OK");
    button.setSize (80, 30);
    button.setLookAndFeel (&base);

    {
        // The paused script holds the (recursive) lock on this very thread.
        const TreskScriptLock::ScopedLockType pausedScript (lua->getLock());
        // A recursive lock lets its own thread in again, so the lock alone would not keep the look
        // from calling into the paused script. This marks the wait that makes it fall back.
        methods.beginDebuggerWait();

        EXPECT_EQ (base.getDefaultScrollbarWidth(), 18);
        EXPECT_TRUE (sameImage (button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f), plain));
        button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f);
        // Two paints were answered without the script, yet one repaint is held for the button. The
        // scrollbar width asked for above adds nothing to the count.
        EXPECT_EQ (methods.getNumHeldCalls(), 1) << "one repaint of the button, however often it was painted";

        methods.endDebuggerWait();
    }

    EXPECT_EQ (eval ("calls"), "0");
    // The held repaint is handed over through the message queue, so the count falls to 0 only once
    // the queue has been worked off.
    emptyMessageQueue();
    EXPECT_EQ (methods.getNumHeldCalls(), 0);

    EXPECT_EQ (base.getDefaultScrollbarWidth(), 3);
    button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f);
    // One call for the width and one for the paint. Anything run during the wait or while the
    // queue was emptied would make the number higher.
    EXPECT_EQ (eval ("calls"), "2");
    button.setLookAndFeel (nullptr);
}

TEST_F (TreskScriptLookAndFeelTest, ScriptOwnedComponentsAreRefusedAndFactoryOnesTakenOver)
{
    ASSERT_TRUE (run ("lf = LookAndFeel ()\n"
                      "own = TextButton ('mine')\n"
                      "lf:setMethod ('createSliderButton', function () return own end)\n"
                      "lf:setMethod ('createComboBoxTextBox', function () return LookAndFeel.createLabel () end)")) << lua->getLastError();

    juce::Slider slider;
    // The caller deletes the button it gets. One that Lua still owns would be freed twice, once
    // here and once by the collector.
    std::unique_ptr<juce::Button> v2button (look().createSliderButton (slider, true));
    ASSERT_NE (v2button, nullptr);
    EXPECT_NE (v2button.get(), global<juce::Button> ("own"));   // Lua's own is refused, V2 makes one

    juce::ComboBox box;
    std::unique_ptr<juce::Label> taken (look().createComboBoxTextBox (box));
    ASSERT_NE (taken, nullptr);
    // Forces a collection while the label is still in use: if Lua still owned it, it would be
    // freed now and again by the reset below.
    ASSERT_TRUE (run ("collectgarbage () collectgarbage ()"));
    taken.reset();   // freed once, here
}
