// The custom component: each event calls the Lua method its property names,
// with the arguments scripts get, and the component does nothing itself.
#include "TreskWidgetFixture.h"
#include "TreskSyntheticMouse.h"

#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"
#include "widgets/TreskCustomComponent.h"

#include "../lua/TreskLuaTestSupport.h"

// These tests drive a custom component directly, calling its mouse, key, drag and paint handlers,
// and check which script method each one reaches. A test first adds methods to the manager, then
// names them in the component's properties, then fires a handler and reads the outcome back.
// Scripts report through Lua globals that eval reads. The recorded methods have no code, and their
// calls land in the list that recordCalls fills. Cases inside one test often share the Lua state
// or the component, so their order matters.
class TreskCustomComponentTest : public TreskWidgetTest
{
protected:
    // The base set-up has to run first, since the panel that the manager comes from belongs to it.
    // A fatal failure here makes the test framework skip the test body, so no test goes on to use
    // a null lua.
    void SetUp() override
    {
        TreskWidgetTest::SetUp();
        lua = panel->getLuaManager();
        ASSERT_NE (lua, nullptr);
    }

    TreskLuaMethodManager& methods() { return lua->getMethodManager(); }

    /** A stored method in real Lua; true when it compiled. */
    bool addScript (const juce::String& name, const juce::String& code)
    {
        // The method is added first and then looked up again by name, because the check needs the
        // stored object. A name that was not stored gives false, just as code that did not compile
        // does, so callers assert on the result before they bind anything to the name.
        methods().addMethod ({}, name, code, {}, juce::Uuid(), false);
        auto* method = methods().getMethod (name);
        return method != nullptr && method->isValid();
    }

    /** A method the recording test double stands for. */
    TreskLuaMethod* addRecorded (const juce::String& name)
    {
        // With no code there is nothing to compile, so the method is marked valid by hand. Pair it
        // with recordCalls, which supplies the answer in place of a script.
        methods().addMethod ({}, name, {}, {}, juce::Uuid(), false);
        auto* method = methods().getMethod (name);
        method->setValid (true);
        return method;
    }

    /** Records every call as the method's name, its arguments after it. */
    void recordCalls()
    {
        // The empty var is the answer each recorded call gets, so a handler that asks its method
        // for a yes or no sees no yes. The key checks rely on this when they expect false.
        // Arguments are stored by value and can be inspected after the handler has returned.
        methods().callObserver = [this] (TreskLuaMethod* m, const juce::Array<juce::var>& args)
        {
            calls.push_back ({ m->getName(), args });
            return juce::var();
        };
    }

    // The saved pairs go into the tree before the widget is built from it, so a callback given
    // here is restored the way a saved panel's would be, not set through setProperty. The check is
    // an EXPECT because the fatal form can only be used in a function that returns void.
    TreskCustomComponent& makeCustom (std::initializer_list<std::pair<juce::Identifier, juce::var>> saved = {},
                                      const juce::Identifier& type = TreskIds::uiCustomComponent)
    {
        auto* widget = dynamic_cast<TreskCustomComponent*> (&makeWidgetFromTree (savedWidget (type, saved)));
        EXPECT_NE (widget, nullptr);
        return *widget;
    }

    std::string eval (const std::string& expression) { return evalLua (*lua, expression); }

    // The cast goes through an integer of pointer size before widening to 64 bits. The result is a
    // var, so it can be compared directly with a recorded argument.
    static juce::var pointerOf (const void* p) { return juce::var ((juce::int64) (juce::pointer_sized_int) p); }

    juce::StringArray calledNames() const
    {
        juce::StringArray names;
        for (auto& c : calls)
            names.add (c.first);
        return names;
    }

    TreskLuaManager* lua = nullptr;
    // One entry per call in the order made: the method's name, then its arguments. The paint test
    // also pushes its own entries here, to place a child's painting among the method calls.
    std::vector<std::pair<juce::String, juce::Array<juce::var>>> calls;
};

//==============================================================================
TEST_F (TreskCustomComponentTest, CallbackPropertiesBindTheirMethods)
{
    ASSERT_TRUE (addScript ("onDown", "function onDown (c, e) downs = (downs or 0) + 1 end"));
    ASSERT_TRUE (addScript ("onResized", "function onResized (c) layouts = (layouts or 0) + 1 end"));
    auto& custom = makeCustom ({ { TreskIds::uiCustomResizedCallback, "onResized" } });
    // Building the component may already have run the resized method, so the counter starts again
    // from 0. Only layouts after this line count in the checks below.
    ASSERT_TRUE (lua->runCode ("layouts = 0"));

    // Each step: the name written, then whether a press reaches onDown.
    struct Case { const char* name; bool bound; };
    // The rows form a sequence on one component, so they can't be reordered freely. An empty name
    // leaves the binding as it was: the second row still reaches onDown because the first bound
    // it, while the sixth stays unbound after noSuchMethod. "-- None" and an unknown name both
    // unbind. The expected totals after each press are 1, 2, 2, 3, 3, 3, 4.
    const Case cases[] = {
        { "onDown", true }, { "", true }, { "-- None", false }, { "onDown", true },
        { "noSuchMethod", false }, { "", false }, { "onDown", true },
    };

    int downs = 0;
    for (auto& c : cases)
    {
        custom.setProperty (TreskIds::uiCustomMouseDownCallback, c.name);
        custom.mouseDown (treskMouseEvent (custom, { 3.0f, 3.0f }));
        downs += c.bound ? 1 : 0;
        // The total is compared after each press, not just at the end, so a press that wrongly
        // reaches the method and one that wrongly misses it can't cancel out.
        EXPECT_EQ (eval ("downs or 0"), std::to_string (downs)) << c.name;
        EXPECT_EQ (custom.getCallback (TreskCustomComponent::mouseDownCallback) != nullptr, c.bound) << c.name;
    }

    // Binding lays nothing out; another property lays out without the
    // resized method, which runs when the size changes.
    for (int i = TreskCustomComponent::paintCallback; i < TreskCustomComponent::numCallbacks; ++i)
        custom.setProperty (TreskCustomComponent::getCallbackProperty (i), "onDown");
    // The loop above starts at the paint callback and so leaves the resized binding alone. That
    // binding must survive, or the layout count of 0 would prove nothing; the later size change
    // shows that it did.
    custom.setProperty (TreskIds::componentVisibleName, "Drawn");
    EXPECT_EQ (eval ("layouts"), "0");
    custom.setSize (90, 80);
    EXPECT_EQ (eval ("layouts"), "1");
    EXPECT_TRUE (undoHistoryIsEmpty());
}

TEST_F (TreskCustomComponentTest, ANewComponentHasItsPropertiesInOrder)
{
    auto& custom = makeCustom();
    const auto& tree = custom.getObjectTree();
    int first = 0;
    // The component's own properties follow others in the tree, so the search finds where they
    // begin. The bound is tested before the name is read, and a missing property leaves the index
    // at the count, which the assertion below catches.
    while (first < tree.getNumProperties() && tree.getPropertyName (first) != TreskIds::uiCustomResizedCallback)
        ++first;
    ASSERT_LT (first, tree.getNumProperties());

    const juce::StringArray expected {
        "uiCustomResizedCallback", "uiCustomPaintCallback", "uiCustomPaintOverChildrenCallback",
        "uiCustomMouseDownCallback", "uiCustomMouseUpCallback", "uiCustomMouseEnterCallback",
        "uiCustomMouseExitCallback", "uiCustomMouseMoveCallback", "uiCustomMouseDragCallback",
        "uiCustomMouseDoubleClickCallback", "uiCustomMouseWheelMoveCallback", "uiCustomKeyDownCallback",
        "uiCustomKeyStateChangedCallback", "uiCustomStartDraggingCallback",
        "uiCustomIsInterestedInDragSourceCallback", "uiCustomItemDragEnterCallback",
        "uiCustomItemDragMoveCallback", "uiCustomItemDragExitCallback", "uiCustomItemDroppedCallback",
        "uiCustomDragAndDropTarget", "uiCustomDragAndDropContainer", "uiCustomDrawDragImageWhenOver",
        "uiCustomAllowExternalDrags", "uiCustomMouseDownGrabsFocus", "uiCustomWantsKeyboardFocus"
    };

    for (int i = 0; i < expected.size(); ++i)
    {
        const auto name = tree.getPropertyName (first + i);
        EXPECT_EQ (name.toString(), expected[i]) << i;
        // Indexes 0 to 18 are the nineteen callbacks, which start as "-- None"; 19 to 24 are the
        // six switches, which start false. A property added to either group moves this boundary.
        EXPECT_EQ (tree.getProperty (name), i < 19 ? juce::var ("-- None") : juce::var (false)) << expected[i];
    }

    // A new component does not carry these four, though it obeys them once they are written, as
    // the value and text test shows. The names are plain strings here, so they must keep the
    // identifiers' exact spelling, uiCostomGetText included; a different spelling would pass
    // without testing anything.
    for (auto* absent : { "uiCustomSetValue", "uiCustomGetValue", "uiCustomSetText", "uiCostomGetText" })
        EXPECT_FALSE (tree.hasProperty (absent)) << absent;

    EXPECT_EQ (custom.getWidth(), 64);
    EXPECT_EQ (custom.getHeight(), 64);
    EXPECT_FALSE (custom.getWantsKeyboardFocus());
    EXPECT_FALSE (custom.getMouseClickGrabsKeyboardFocus());

    custom.setProperty (TreskIds::uiCustomWantsKeyboardFocus, true);
    custom.setProperty (TreskIds::uiCustomMouseDownGrabsFocus, true);
    EXPECT_TRUE (custom.getWantsKeyboardFocus());
    EXPECT_TRUE (custom.getMouseClickGrabsKeyboardFocus());
}

TEST_F (TreskCustomComponentTest, ValueAndTextGoThroughTheScripts)
{
    ASSERT_TRUE (addScript ("setV", "function setV (c, v, send) setClass = class_info (c).name; setArgs = v .. ' ' .. tostring (send) end"));
    ASSERT_TRUE (addScript ("getV", "function getV (c) return 42.5 end"));
    ASSERT_TRUE (addScript ("setT", "function setT (c, t) textClass = class_info (c).name; text = t end"));
    ASSERT_TRUE (addScript ("getT", "function getT (c) return 'from ' .. class_info (c).name end"));

    connectLoopback();
    auto& custom = makeCustom();
    // The value is taken before any script method is bound, so the later comparison shows that
    // setComponentValue went to the script and left the modulator alone.
    const double before = modulator->getProcessor().getValue();

    // Without methods: 0 and the empty text.
    EXPECT_DOUBLE_EQ (custom.getComponentValue(), 0.0);
    EXPECT_EQ (custom.getComponentText(), "");
    custom.setComponentValue (5, true);
    custom.setComponentText ("lost");
    // setV is already compiled at this point, but no property names it, so setArgs was never
    // assigned and reads as nil.
    EXPECT_EQ (eval ("setArgs"), "nil");

    custom.setProperty (TreskIds::uiCustomSetValue, "setV");
    custom.setProperty (TreskIds::uiCustomGetValue, "getV");
    custom.setProperty (TreskIds::uiCustomSetText, "setT");
    custom.setProperty (TreskIds::uiCostomGetText, "getT");

    custom.setComponentValue (5, true);
    EXPECT_EQ (eval ("setClass"), "TreskCustomComponent");
    EXPECT_EQ (eval ("setArgs"), "5 true");
    EXPECT_DOUBLE_EQ (modulator->getProcessor().getValue(), before) << "the modulator is not told";
    EXPECT_TRUE (sentEvents().isEmpty());

    // The script's 42.5 comes back unrounded as the component value. The MIDI value is 1 all the
    // same, so it is not simply this number made whole.
    EXPECT_DOUBLE_EQ (custom.getComponentValue(), 42.5);
    EXPECT_EQ (custom.getComponentMidiValue(), 1);
    EXPECT_DOUBLE_EQ (custom.getComponentMaxValue(), 127.0);

    custom.setComponentText ("hello");
    EXPECT_EQ (eval ("text"), "hello");
    EXPECT_EQ (eval ("textClass"), "TreskCustomComponent");
    EXPECT_EQ (custom.getComponentText(), "from TreskCustomComponent");

    // A value query that fails answers 0 and disables its method.
    ASSERT_TRUE (addScript ("badV", "function badV (c) return 'many' end"));
    // badV compiles, which addScript has just confirmed, and fails only when its text 'many' is
    // wanted as a number. The method's later invalid state therefore comes from the call.
    custom.setProperty (TreskIds::uiCustomGetValue, "badV");
    EXPECT_DOUBLE_EQ (custom.getComponentValue(), 0.0);
    EXPECT_FALSE (methods().getMethod ("badV")->isValid());
}

TEST_F (TreskCustomComponentTest, MouseMethodsGetTheComponentAndTheEvent)
{
    // Each call appends two letters: the sixth letter of "TreskCustomComponent", which is C, and
    // the first of "MouseEvent", which is M. Seven handlers sharing this method therefore give
    // "CM" seven times. A handler that did not call it, or passed another class, would change the
    // string.
    ASSERT_TRUE (addScript ("onMouse", "function onMouse (c, e) mice = (mice or '') .. class_info (c).name:sub (6, 6) .. class_info (e).name:sub (1, 1) end"));
    ASSERT_TRUE (addScript ("onWheel", "function onWheel (c, e, dx, dy) wheel = class_info (e).name .. ' ' .. dx .. ' ' .. dy end"));
    ASSERT_TRUE (addScript ("onBase", "function onBase (c, e) base = true end"));

    auto& custom = makeCustom();
    for (auto* id : { &TreskIds::uiCustomMouseDownCallback, &TreskIds::uiCustomMouseUpCallback,
                      &TreskIds::uiCustomMouseEnterCallback, &TreskIds::uiCustomMouseExitCallback,
                      &TreskIds::uiCustomMouseMoveCallback, &TreskIds::uiCustomMouseDragCallback,
                      &TreskIds::uiCustomMouseDoubleClickCallback })
        custom.setProperty (*id, "onMouse");
    custom.setProperty (TreskIds::uiCustomMouseWheelMoveCallback, "onWheel");

    // The base widget's own mouse callbacks never run for it.
    custom.setProperty (TreskIds::componentLuaMouseDown, "onBase");

    const auto e = treskMouseEvent (custom, { 5.0f, 6.0f });
    custom.mouseDown (e);
    custom.mouseUp (e);
    custom.mouseEnter (e);
    custom.mouseExit (e);
    custom.mouseMove (e);
    custom.mouseDrag (e);
    custom.mouseDoubleClick (e);
    EXPECT_EQ (eval ("mice"), "CMCMCMCMCMCMCM");
    EXPECT_EQ (eval ("base"), "nil");

    juce::MouseWheelDetails wheel {};
    // Both deltas are exact in binary, so Lua prints them as 0.25 and -0.5 with no rounding digits
    // to upset the text comparison.
    wheel.deltaX = 0.25f;
    wheel.deltaY = -0.5f;
    custom.mouseWheelMove (e, wheel);
    EXPECT_EQ (eval ("wheel"), "MouseEvent 0.25 -0.5");
}

//==============================================================================
TEST_F (TreskCustomComponentTest, DragsAskTheScriptsForInterestAndTellThemOfTheDrag)
{
    ASSERT_TRUE (addScript ("none", "function none (c, d) return 0 end"));
    ASSERT_TRUE (addScript ("three", "function three (c, d) return 3 end"));
    // The source reaches scripts as its own class; the framework's component
    // class has no script members yet.
    ASSERT_TRUE (addScript ("onDrag", "function onDrag (c, d)\n"
                                      "  local s = d:getSourceComponent()\n"
                                      "  drags = (drags or '') .. (d:getDescription() + '') .. '@' .. d:getLocalPositionX() .. ','\n"
                                      "          .. d:getLocalPositionY() .. ':' .. (s and class_info (s).name or 'none') .. ' '\n"
                                      "end"));
    auto& custom = makeCustom();
    auto& source = makeCustom();

    const juce::DragAndDropTarget::SourceDetails fromSource (juce::var ("notes"), &source, { 3, 4 });

    struct Case { const char* method; bool interested; };
    // The script answers with a number and the component turns it into a yes or no: 0 is no, 3 is
    // yes. With no method bound the answer is no.
    for (auto c : { Case { "none", false }, Case { "three", true }, Case { "-- None", false } })
    {
        custom.setProperty (TreskIds::uiCustomIsInterestedInDragSourceCallback, c.method);
        EXPECT_EQ (custom.isInterestedInDragSource (fromSource), c.interested) << c.method;
    }

    // While scripting is disabled the query answers -2: interested.
    custom.setProperty (TreskIds::uiCustomIsInterestedInDragSourceCallback, "none");
    // The bound method would answer 0, so a yes here can only come from the fallback. Scripting is
    // switched on again before the next query, which shows that the binding outlived the pause.
    manager->getManagerTree().setProperty (TreskIds::treskLuaDisabled, true, nullptr);
    EXPECT_TRUE (custom.isInterestedInDragSource (fromSource));
    manager->getManagerTree().setProperty (TreskIds::treskLuaDisabled, false, nullptr);
    EXPECT_FALSE (custom.isInterestedInDragSource (fromSource));

    for (auto* id : { &TreskIds::uiCustomItemDragEnterCallback, &TreskIds::uiCustomItemDragMoveCallback,
                      &TreskIds::uiCustomItemDragExitCallback, &TreskIds::uiCustomItemDroppedCallback })
        custom.setProperty (*id, "onDrag");

    // Each call adds one entry of the form description@x,y:source. The number 12 turns into text
    // when the script joins it to an empty string. The exit call has a void description and no
    // source, so it adds "@0,0:none" and shows that a null source reaches Lua as nil.
    custom.itemDragEnter (fromSource);
    custom.itemDragMove ({ juce::var (12), &source, { 5, 6 } });
    custom.itemDragExit ({ juce::var(), nullptr, { 0, 0 } });
    custom.itemDropped (fromSource);
    EXPECT_EQ (eval ("drags"), "notes@3,4:TreskCustomComponent 12@5,6:TreskCustomComponent @0,0:none "
                               "notes@3,4:TreskCustomComponent ") << methods().getLastError();

    // Files and texts: taken, and dropped without effect.
    const auto tree = custom.getObjectTree().createCopy();
    EXPECT_TRUE (custom.isInterestedInFileDrag ({ "/tmp/a.wav" }));
    EXPECT_TRUE (custom.isInterestedInTextDrag ("text"));
    custom.filesDropped ({ "/tmp/a.wav" }, 1, 2);
    custom.textDropped ("text", 1, 2);
    // The tree was copied before the drops because tree handles share their data; a plain second
    // handle would change along with the first and always compare equal.
    EXPECT_TRUE (custom.getObjectTree().isEquivalentTo (tree));

    EXPECT_FALSE (custom.shouldDrawDragImageWhenOver());
    custom.setProperty (TreskIds::uiCustomDrawDragImageWhenOver, true);
    EXPECT_TRUE (custom.shouldDrawDragImageWhenOver());

    // How a framework drag reaches scripts.
    const auto details = TreskCustomComponent::detailsOf (fromSource);
    // The conversion is checked without Lua here: the description arrives as text, the source is
    // the same object, and the image is invalid since the drag was built without one.
    EXPECT_EQ (details.getDescription(), "notes");
    EXPECT_EQ (details.getSourceComponent(), &source);
    EXPECT_EQ (details.getLocalPositionX(), 3);
    EXPECT_EQ (details.getLocalPositionY(), 4);
    EXPECT_FALSE (details.getDragImage().isValid());
}

TEST_F (TreskCustomComponentTest, ADragStartsOnlyFromADragSourceInAContainer)
{
    ASSERT_TRUE (addScript ("onStart", "function onStart (c, e) order = (order or '') .. 'start '; return DragAndDropSourceDetails ('d', nil, 0, 0) end"));
    ASSERT_TRUE (addScript ("onMove", "function onMove (c, e) order = (order or '') .. 'drag ' end"));
    auto& custom = makeCustom ({ { TreskIds::uiCustomStartDraggingCallback, "onStart" },
                                 { TreskIds::uiCustomMouseDragCallback, "onMove" } });

    // onStart is bound but the drag container switch is still off, so only the drag method runs.
    // Any run of onStart would leave 'start ' in the order string.
    custom.mouseDrag (treskMouseEvent (custom, { 5.0f, 5.0f }));
    EXPECT_EQ (eval ("order"), "drag ");

    // A drag source outside any drag container starts nothing either.
    custom.setProperty (TreskIds::uiCustomDragAndDropContainer, true);
    custom.mouseDrag (treskMouseEvent (custom, { 6.0f, 5.0f }));
    EXPECT_EQ (eval ("order"), "drag drag ");
}

//==============================================================================
TEST_F (TreskCustomComponentTest, PaintAndKeysCallTheirMethods)
{
    for (auto* name : { "paint", "over", "down", "state" })
        addRecorded (name);
    recordCalls();

    auto& custom = makeCustom ({ { TreskIds::uiCustomPaintCallback, "paint" },
                                 { TreskIds::uiCustomPaintOverChildrenCallback, "over" },
                                 { TreskIds::uiCustomKeyDownCallback, "down" },
                                 { TreskIds::uiCustomKeyStateChangedCallback, "state" } });

    // A child that notes when it is painted.
    struct Child : juce::Component
    {
        std::function<void()> painted;
        void paint (juce::Graphics&) override { painted(); }
    } child;
    // The child writes into the same list as the recorded methods, which makes its place between
    // the two paint callbacks visible.
    child.painted = [this] { calls.push_back ({ "child", {} }); };
    custom.addAndMakeVisible (child);
    child.setBounds (10, 10, 20, 20);
    // Adding and placing the child may already have produced calls, so the list is emptied to hold
    // the coming paint alone.
    calls.clear();

    juce::Image image (juce::Image::ARGB, custom.getWidth(), custom.getHeight(), true);
    {
        juce::Graphics g (image);
        // Painting the entire component draws it, then its children, then whatever goes over them.
        // That is the order the names must follow.
        custom.paintEntireComponent (g, true);
    }
    ASSERT_EQ (calledNames(), juce::StringArray ({ "paint", "child", "over" }));
    EXPECT_EQ (calls[0].second[0], pointerOf (&custom));
    custom.removeChildComponent (&child);

    calls.clear();
    juce::Label origin;
    EXPECT_FALSE (custom.keyPressed (juce::KeyPress ('a', {}, 'a'), &origin));
    EXPECT_FALSE (custom.keyStateChanged (true, &origin));
    ASSERT_EQ (calledNames(), juce::StringArray ({ "down", "state" }));
    // The component is the first argument of both key methods, and the originating component is
    // the third. For the state method the second argument is the flag given to the handler.
    EXPECT_EQ (calls[0].second[0], pointerOf (&custom));
    EXPECT_EQ (calls[0].second[2], pointerOf (&origin));
    EXPECT_EQ (calls[1].second[1], juce::var (true));
    EXPECT_EQ (calls[1].second[2], pointerOf (&origin));
}

TEST_F (TreskCustomComponentTest, AFailingPaintMethodIsDisabledWithoutABox)
{
    // A paint method that raises an error is disabled, without a box; one
    // that works is called with the graphics context.
    ASSERT_TRUE (addScript ("onPaint", "function onPaint (c, g) painted = true error ('no paint') end"));
    auto& custom = makeCustom ({ { TreskIds::uiCustomPaintCallback, "onPaint" } });
    // Earlier steps may have left dialog records, so the list is cleared to make sure an empty one
    // speaks for this paint only.
    TreskScriptedDialogs::get().records.clear();

    // The image is not needed; taking a snapshot forces a paint at once. The script sets painted
    // before it raises its error, so a true value proves that the method ran and wasn't merely
    // skipped.
    custom.createComponentSnapshot (custom.getLocalBounds());
    EXPECT_FALSE (methods().getMethod ("onPaint")->isValid());
    EXPECT_TRUE (TreskScriptedDialogs::get().records.empty());
    EXPECT_EQ (eval ("painted"), "true");

    ASSERT_TRUE (addScript ("onPaintWell", "function onPaintWell (c, g) paintedWith = class_info (g).name end"));
    custom.setProperty (TreskIds::uiCustomPaintCallback, "onPaintWell");
    custom.createComponentSnapshot (custom.getLocalBounds());
    EXPECT_TRUE (methods().getMethod ("onPaintWell")->isValid());
    EXPECT_EQ (eval ("paintedWith"), "Graphics");
}

TEST_F (TreskCustomComponentTest, ThePaintMethodsDrawOutsideTheNameLabel)
{
    ASSERT_TRUE (addScript ("fillRed", "function fillRed (c, g) g:fillAll (Colour (0xffff0000)) end"));
    ASSERT_TRUE (addScript ("fillBlue", "function fillBlue (c, g) g:fillAll (Colour (0xff0000ff)) end"));

    struct Case { const char* name; bool labelVisible; const char* position; juce::Rectangle<int> drawn; };
    // Each rectangle is what remains of a component 100 wide and 60 high. A label above or below
    // takes 14, leaving 60 - 14 = 46 in height. One at the side takes the 30 set as its width,
    // leaving 100 - 30 = 70. A hidden label takes nothing.
    const Case cases[] = {
        { "a label on top", true, "top", { 0, 14, 100, 46 } },
        { "a label at the bottom", true, "bottom", { 0, 0, 100, 46 } },
        { "a label on the left", true, "left", { 30, 0, 70, 60 } },
        { "a label on the right", true, "right", { 0, 0, 70, 60 } },
        { "no label", false, "top", { 0, 0, 100, 60 } },
    };

    for (const auto& c : cases)
    {
        for (const auto* callback : { &TreskIds::uiCustomPaintCallback, &TreskIds::uiCustomPaintOverChildrenCallback })
        {
            SCOPED_TRACE (juce::String (c.name) + ", " + callback->toString());
            const bool over = *callback == TreskIds::uiCustomPaintOverChildrenCallback;
            const juce::String position (c.position);
            const int labelWidth = position == "top" || position == "bottom" ? 0 : 30;
            auto& custom = makeCustom ({ { *callback, juce::var (over ? "fillBlue" : "fillRed") },
                                         { TreskIds::componentLabelVisible, c.labelVisible },
                                         { TreskIds::componentLabelPosition, position },
                                         { TreskIds::componentLabelWidth, labelWidth } });
            custom.setSize (100, 60);
            // The drawable area is checked before any pixel, and fatally, since the counts below
            // are measured against it.
            ASSERT_EQ (custom.getUsableRect(), c.drawn);

            const auto image = custom.createComponentSnapshot (custom.getLocalBounds(), false);
            const auto colour = over ? juce::Colour (0xff0000ff) : juce::Colour (0xffff0000);
            int inside = 0, outside = 0;
            // Pixels are matched on the exact fill colour and sorted by whether they lie in the
            // expected area. For a label on top, the inside count must be 100 * 46 = 4600, so a
            // fill that falls short fails as surely as one that spills over.
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    if (image.getPixelAt (x, y) == colour)
                        ++(c.drawn.contains (x, y) ? inside : outside);

            EXPECT_EQ (inside, c.drawn.getWidth() * c.drawn.getHeight());
            EXPECT_EQ (outside, 0) << "the script drew over the name label";
        }
    }
}

TEST_F (TreskCustomComponentTest, AnUnknownTypePaintsNothing)
{
    // An unknown type still yields a custom component. The label is hidden because its name text
    // would otherwise paint and hide what the test is after.
    auto& custom = makeCustom ({ { TreskIds::componentLabelVisible, false } }, "uiNoSuchType");
    EXPECT_EQ (custom.getProperty (TreskIds::uiType).toString(), "uiNoSuchType");

    const auto image = custom.createComponentSnapshot (custom.getLocalBounds(), false);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;

    EXPECT_TRUE (custom.isInterestedInFileDrag ({ "/tmp/x" }));
}

//==============================================================================
TEST_F (TreskCustomComponentTest, TheCustomCallFormsAnswerTheirFallbacks)
{
    // A drag details for a mouse event (the start of a drag), else a number.
    ASSERT_TRUE (addScript ("ran", "function ran (c, x)\n"
                                   "  if type (x) == 'userdata' and class_info (x).name == 'MouseEvent' then\n"
                                   "    return DragAndDropSourceDetails ('started', nil, 7, 8)\n"
                                   "  end\n"
                                   "  return 3.9\n"
                                   "end"));
    ASSERT_TRUE (addScript ("text", "function text (c) return 'abc' end"));
    ASSERT_TRUE (addScript ("fails", "function fails (c, x) error ('broken') end"));
    auto& custom = makeCustom();
    auto& m = methods();
    const DragAndDropSourceDetails details ("d", nullptr, 1, 2);
    const auto e = treskMouseEvent (custom, { 1.0f, 1.0f });

    enum State { running, disabled, notValid, failing };
    struct Case { const char* what; State state; int interest; double value; const char* text; const char* started; bool plain; };
    // In the first row the script returns 3.9: the interest query cuts it to 3, the value query
    // keeps it. Only a mouse event makes it return a drag description. The interest column tells
    // the other states apart: -2 disabled, -1 not valid, 0 failed. A plain call reports false only
    // when the script raised an error, so a call that was skipped still counts as true.
    const Case cases[] = {
        { "ran", running, 3, 3.9, "abc", "started@7,8", true },
        { "disabled", disabled, -2, 0.0, "", "@-1,-1", true },
        { "not valid", notValid, -1, 0.0, "", "@-1,-1", true },
        { "failing", failing, 0, 0.0, "", "@-1,-1", false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto method = [&] (const char* name)
        {
            auto* found = m.getMethod (c.state == failing ? "fails" : name);
            // A failed call leaves its method invalid, so validity is set again before every call.
            // Without this, the second call in the failing row would be treated as not valid and
            // give -1 or true where 0 or false is expected.
            found->setValid (c.state != notValid);
            return found;
        };
        manager->getManagerTree().setProperty (TreskIds::treskLuaDisabled, c.state == disabled, nullptr);

        EXPECT_EQ (m.callWithResult (method ("ran"), &custom, details), c.interest);
        EXPECT_DOUBLE_EQ (m.callForValue (method ("ran"), &custom), c.value);
        EXPECT_EQ (m.callForText (method ("text"), &custom), c.text);

        const auto drag = m.callForDragStart (method ("ran"), &custom, e);
        EXPECT_EQ (drag.getDescription() + "@" + juce::String (drag.getLocalPositionX()) + ","
                       + juce::String (drag.getLocalPositionY()), c.started);
        // The image offset is the same in all four states. Even the running script sets none, as
        // it passes only a description, a source and a position.
        EXPECT_EQ (drag.getImageOffset(), juce::Point<int> (-1, -1));

        EXPECT_EQ (m.call (method ("ran"), &custom, e), c.plain);
        EXPECT_EQ (m.call (method ("ran"), &custom, e, 1.0f, 2.0f), c.plain);
        EXPECT_EQ (m.call (method ("ran"), &custom, details), c.plain);
        EXPECT_EQ (m.call (method ("ran"), &custom, 1.0, true), c.plain);
        EXPECT_EQ (m.call (method ("ran"), &custom), c.plain);
    }
    manager->getManagerTree().setProperty (TreskIds::treskLuaDisabled, false, nullptr);

    // A start method whose result is no drag description fails.
    auto* wrong = m.getMethod ("text");
    // The not valid row left this method invalid, and the failing row used "fails" in its place.
    // It has to be made valid again, or the call would be skipped before its text result could be
    // rejected.
    wrong->setValid (true);
    // The text 'abc' is no drag description, so the caller gets the same fallback position of -1
    // as in the table, and the method is disabled for it.
    EXPECT_EQ (m.callForDragStart (wrong, &custom, e).getLocalPositionX(), -1);
    EXPECT_FALSE (wrong->isValid());
}
