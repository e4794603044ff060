// A script look-and-feel installed on the canvas, its failing functions while
// widgets paint, and a script changing it from another thread.

#include "TreskContainersFixture.h"
#include "TreskTestHarness.h"
#include "../lua/TreskLuaTestSupport.h"

#include "BuiltInResources.h"
#include "lua/TreskLuaManager.h"
#include "widgets/LookAndFeelBase.h"
#include "widgets/TreskComponentFactory.h"
#include "widgets/TreskSlider.h"

#include <luabind/luabind.hpp>

#include <atomic>
#include <thread>

// Tests of a script-made look, whose scripts keep it in the Lua global "lf". That global owns the
// look, so the pointer from look() is only good until a script drops it and the collector runs.
class TreskScriptLookInstallTest : public TreskContainersTest
{
protected:
    // The base set-up comes first, and the three types are unregistered before the test body
    // starts. The first test casts what the canvas makes for uiSlider to TreskSlider and stops if
    // it is anything else.
    void SetUp() override
    {
        TreskContainersTest::SetUp();
        for (auto* type : { &TreskIds::uiSlider, &TreskIds::uiButton, &TreskIds::uiCombo })
            TreskComponentFactory::unregisterType (*type);
    }

    TreskLuaManager& lua() { return *panel->getLuaManager(); }

    // False means the script failed, and lua().getLastError() then holds the reason.
    bool run (const juce::String& code) { return lua().runCode (code); }

    LookAndFeelBase* look (const char* name = "lf")
    {
        // The Lua state is read directly here rather than through runCode, so the script lock is
        // taken for as long as the stack is in use.
        const TreskScriptLock::ScopedLockType sl (lua().getLock());
        const luabind::object value = luabind::globals (lua().getLuaState())[name];
        return luabind::type (value) == LUA_TNIL ? nullptr : luabind::object_cast<LookAndFeelBase*> (value);
    }

    // Counts from the start of the capture and not since the last call, so the numbers the tests
    // expect are running totals.
    int warningsStartingWith (const TreskLogCapture& capture, const juce::String& start)
    {
        int found = 0;
        for (auto& m : capture.messages)
            if (m.level == TreskLog::Warn && m.message.startsWith (start))
                ++found;
        return found;
    }
};

// The widgets are placed first and the look is installed afterwards, so this covers handing it to
// existing widgets: on the base layer, on an added one, inside a group, and in the juce::Slider
// within a TreskSlider.
TEST_F (TreskScriptLookInstallTest, TheCanvasLookReachesEveryWidgetOfEveryLayer)
{
    TreskLog log;
    TreskLogCapture capture (log);

    auto& canvas = editCanvas();
    auto* upper = canvas.addLayer();
    auto* slider = dynamic_cast<TreskSlider*> (canvas.addNewComponent (TreskIds::uiSlider, { 0, 0 }));
    auto* button = canvas.addNewComponent (TreskIds::uiButton, { 100, 0 }, upper);
    auto* combo = canvas.addNewComponent (TreskIds::uiCombo, { 200, 0 });
    auto& group = groupAt (canvas, 10, 100, "group");
    auto* grouped = dynamic_cast<TreskSlider*> (canvas.addNewComponent (TreskIds::uiSlider, { 300, 0 }));
    ASSERT_TRUE (slider != nullptr && button != nullptr && combo != nullptr && grouped != nullptr);
    group.setOwned (grouped, 0, true);

    ASSERT_TRUE (run ("lf = LookAndFeel () panel:getCanvas ():setCustomLookAndFeel (lf)")) << lua().getLastError();
    auto* script = look();
    ASSERT_NE (script, nullptr);

    for (juce::Component* w : std::initializer_list<juce::Component*> { slider, button, combo, (juce::Component*) &group, (juce::Component*) grouped,
                                (juce::Component*) slider->getOwnedSlider() })
        EXPECT_EQ (&w->getLookAndFeel(), script) << w->getName();

    // nil gives the slider its own look back.
    {
        const TreskScriptLock::ScopedLockType sl (lua().getLock());
        auto* L = lua().getLuaState();
        lua_pushnil (L);
        // The luabind object takes its own reference to the value on the stack, so the pop that
        // follows leaves it valid and the stack as it was found.
        const luabind::object nil (luabind::from_stack (L, -1));
        lua_pop (L, 1);
        slider->setCustomLookAndFeel (nil);
    }
    EXPECT_NE (&slider->getOwnedSlider()->getLookAndFeel(), script);

    // Another object is refused and changes nothing.
    ASSERT_TRUE (run ("panel:getCanvas ():setCustomLookAndFeel (TextButton ('x'))"));
    // The button stands for the widgets that still have the canvas look; the slider was given its
    // own look back just above and would prove nothing here.
    EXPECT_EQ (&button->getLookAndFeel(), script);
    EXPECT_TRUE (pumpUntil ([&] { return warningsStartingWith (capture, "Unable to cast passed LookAndFeel object to anything usable: ") == 1; }));

    // Dropped and collected: the widgets draw with their inherited look again.
    ASSERT_TRUE (run ("lf = nil collectgarbage () collectgarbage ()"));
    // The script pointer is only compared from here on and not followed, since the look it named
    // is being destroyed.
    EXPECT_TRUE (pumpUntil ([&] { return &button->getLookAndFeel() != script; }));
    // The painting itself is the check: a widget that still held the collected look would draw
    // through it.
    button->createComponentSnapshot (button->getLocalBounds());
    combo->createComponentSnapshot (combo->getLocalBounds());
    grouped->createComponentSnapshot (grouped->getLocalBounds());
}

TEST_F (TreskScriptLookInstallTest, AFailingFunctionWarnsOncePerPaintAndStaysInstalled)
{
    TreskLog log;
    TreskLogCapture capture (log);
    editCanvas();

    ASSERT_TRUE (run ("lf = LookAndFeel () lf:setMethod ('drawButtonBackground', function () error ('broken look') end)"));
    juce::TextButton button ("b");
    button.setSize (60, 20);
    button.setLookAndFeel (look());

    // Two paints must give two warnings. The second shows that the failing function was still
    // installed after the first, and a total of exactly two shows that one paint doesn't warn
    // repeatedly.
    button.createComponentSnapshot (button.getLocalBounds());
    button.createComponentSnapshot (button.getLocalBounds());
    EXPECT_TRUE (pumpUntil ([&] { return warningsStartingWith (capture, "At line [") == 2; }));

    for (auto& m : capture.messages)
        if (m.level == TreskLog::Warn)
        {
            EXPECT_TRUE (m.message.contains ("Error message: "));
            EXPECT_TRUE (m.message.endsWith ("broken look")) << m.message;
        }

    // A value that is no function fails the same way when called.
    ASSERT_TRUE (run ("lf:setMethod ('drawButtonBackground', 5)"));
    button.createComponentSnapshot (button.getLocalBounds());
    // This warning begins with the method's name and not with "At line [", so it is counted apart
    // from the two before it.
    EXPECT_TRUE (pumpUntil ([&] { return warningsStartingWith (capture, "drawButtonBackground: attempt to call a number value") == 1; }));
    // The look belongs to the script, so the button lets go of it before the test ends.
    button.setLookAndFeel (nullptr);
}

TEST_F (TreskScriptLookInstallTest, TabButtonsAreDrawnInThreeStepsEachOfWhichScriptsTakeOver)
{
    editCanvas();
    ASSERT_TRUE (run ("lf = LookAndFeel () steps = ''"
                      "lf:setMethod ('fillTabButtonShape', function (button, g, path, over, down)"
                      "  steps = steps .. 'fill:' .. class_info (button).name .. ',' .. class_info (g).name .. ',' .. class_info (path).name .. ';' end)"));

    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    bar.setLookAndFeel (look());
    bar.addTab ("one", juce::Colours::grey, -1);
    bar.setSize (200, 30);
    bar.createComponentSnapshot (bar.getLocalBounds());
    // One tab gives exactly one entry. The button arrives in Lua under the base class name Button,
    // although the bar draws a tab button.
    EXPECT_EQ (juce::String (evalLua (lua(), "steps")), "fill:Button,Graphics,Path;");

    // Taken over whole, the fill is never asked for.
    ASSERT_TRUE (run ("steps = '' lf:setMethod ('drawTabButton', function (button, g) steps = steps .. 'tab:' .. class_info (button).name .. ';' end)"));
    bar.createComponentSnapshot (bar.getLocalBounds());
    EXPECT_EQ (juce::String (evalLua (lua(), "steps")), "tab:Button;");
    bar.setLookAndFeel (nullptr);
}

TEST_F (TreskScriptLookInstallTest, TheTemplateListsEveryOverridableMethod)
{
    int size = 0;
    auto* data = BuiltInResources::getNamedResource ("LookAndFeel_lua", size);
    ASSERT_NE (data, nullptr);

    juce::StringArray keys;
    // Each method has a line such as "-- methods.drawButtonText ...", from which the text between
    // "methods." and the next space is kept, here drawButtonText.
    for (auto& line : juce::StringArray::fromLines (juce::String::fromUTF8 (data, size)))
        if (line.trim().startsWith ("-- methods."))
            keys.add (line.fromFirstOccurrenceOf ("methods.", false, false).upToFirstOccurrenceOf (" ", false, false));

    // The arrays are compared element by element, so the template has to keep the order of
    // getOverridableMethodNames() as well as its names.
    EXPECT_EQ (keys, LookAndFeelBase::getOverridableMethodNames());
    EXPECT_EQ (keys.size(), 94);
}

TEST_F (TreskScriptLookInstallTest, ScriptsChangeTheLookOnAnotherThreadWhileTheMessageThreadPaints)
{
    editCanvas();
    ASSERT_TRUE (run ("lf = LookAndFeel () painted = 0"));
    juce::TextButton button ("b");
    button.setSize (60, 20);
    button.setLookAndFeel (look());

    std::atomic<bool> stop { false };
    std::thread writer ([&]
    {
        // Every round replaces the background function and switches the text function between nil
        // and an empty one, so paints meet methods being added, replaced and removed.
        for (int i = 0; i < 200 && ! stop; ++i)
            lua().runCode ("lf:setMethod ('drawButtonBackground', function () painted = painted + 1 end)"
                           "lf:setMethod ('drawButtonText', " + juce::String (i % 2 == 0 ? "nil" : "function () end") + ")");
    });

    for (int i = 0; i < 200; ++i)
        button.createComponentSnapshot (button.getLocalBounds());

    stop = true;
    // Joined before the count is read, so no script is still changing the look during the last
    // paint.
    writer.join();
    button.createComponentSnapshot (button.getLocalBounds());
    EXPECT_NE (juce::String (evalLua (lua(), "painted")), "0");

    // A collection on the script thread releases the functions there; the
    // look itself goes on the message thread.
    std::thread collector ([&] { lua().runCode ("lf = nil collectgarbage () collectgarbage ()"); });
    collector.join();
    // The button has no parent to inherit from, so once the script's look is gone it falls back to
    // the default look.
    EXPECT_TRUE (pumpUntil ([&] { return &button.getLookAndFeel() == &juce::LookAndFeel::getDefaultLookAndFeel(); }));
    button.createComponentSnapshot (button.getLocalBounds());
}

TEST_F (TreskScriptLookInstallTest, ALookIsNoFrameworkLookForComponentsAndFactoryObjectsStay)
{
    editCanvas();
    EXPECT_FALSE (run ("c = Component () c:setLookAndFeel (LookAndFeel ())"));
    EXPECT_TRUE (lua().getLastError().contains ("No matching overload")) << lua().getLastError();

    ASSERT_TRUE (run ("kept = LookAndFeel.createLabel () seen = kept collectgarbage () collectgarbage ()"));
    const TreskScriptLock::ScopedLockType sl (lua().getLock());
    // The test takes over the label that the factory function made, and the collections above must
    // have left it alive. Being declared after the lock, it is deleted while the lock is still
    // held.
    std::unique_ptr<juce::Label> label (luabind::object_cast<juce::Label*> (luabind::globals (lua().getLuaState())["seen"]));
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), juce::String());
    // Both globals still refer to the label, so they are cleared before it is deleted and no
    // script can reach it afterwards.
    luabind::globals (lua().getLuaState())["seen"] = luabind::nil;
    luabind::globals (lua().getLuaState())["kept"] = luabind::nil;
}
