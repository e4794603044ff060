// The keyboard, the XY surface and the custom component on a display: the
// keyboard focus, the keys and drags through the framework's own dispatch.
#include "TreskWidgetFixture.h"
#include "TreskXErrors.h"

#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "panel_editor/TreskPanelCanvasLayer.h"
#include "panel_editor/TreskComponentSelection.h"
#include "widgets/TreskCustomComponent.h"
#include "widgets/TreskFileListBox.h"
#include "widgets/TreskFileTreeComponent.h"
#include "widgets/TreskMidiKeyboard.h"
#include "widgets/TreskXYSurface.h"

#include "../lua/TreskLuaTestSupport.h"

// Puts a component in a real window and feeds events into that window's peer, so that focus,
// unused keys and drags travel as JUCE routes them. A test first shows either the host or the
// panel editor; shown then points at it, and peer(), mouseAt() and the tear-down work on that
// window.
class TreskInteractiveWidgetsGuiTest : public TreskWidgetTest
{
protected:
    void SetUp() override
    {
        TreskWidgetTest::SetUp();
        TRESK_NEEDS_WINDOWS();
    }

    void TearDown() override
    {
        // currentModifiers is shared by the whole process and mouseAt writes to it, so a button
        // left down here would still count as held in the next test.
        juce::ModifierKeys::currentModifiers = {};
        // The window goes before the base fixture tears down, because shown may be the base's own
        // editor. It is still null when a test put nothing on the screen.
        if (shown != nullptr)
            shown->removeFromDesktop();
        TreskWidgetTest::TearDown();
    }

    /** A window of its own holding the component at (20, 20). */
    struct Host : juce::Component
    {
        // A child's key arrives here only after the child has left it unused. Returning true ends
        // its way, so the peer reports the key as used even when only the host took it.
        bool keyPressed (const juce::KeyPress& key) override
        {
            keys.add (key);
            return true;
        }

        juce::Array<juce::KeyPress> keys;
    };

    void showInHost (juce::Component& c)
    {
        host.setSize (400, 300);
        host.setWantsKeyboardFocus (true);
        host.addAndMakeVisible (c);
        c.setTopLeftPosition (20, 20);
        host.addToDesktop (0);
        host.setVisible (true);
        shown = &host;
    }

    /** The played panel's canvas in a window of its own. */
    TreskPanelCanvas& canvasOnScreen()
    {
        editor->setProperty (TreskIds::uiPanelCanvasRectangle, "0 0 600 400");
        editor->setSize (640, 480);
        editor->addToDesktop (0);
        editor->setVisible (true);
        shown = editor;
        auto* canvas = editor->getCanvas();
        EXPECT_NE (canvas, nullptr);
        return *canvas;
    }

    // Needs showInHost or canvasOnScreen to have run, as shown is null until then.
    juce::ComponentPeer& peer()
    {
        auto* p = shown->getPeer();
        EXPECT_NE (p, nullptr);
        return *p;
    }

    /** The mouse at a point of the component, with these buttons down, as
        the system reports it. */
    void mouseAt (juce::Component& c, juce::Point<int> at, juce::ModifierKeys buttons)
    {
        // Code that asks for the static modifiers during the event has to see the same buttons as
        // the event itself carries.
        juce::ModifierKeys::currentModifiers = buttons;
        // The peer expects coordinates in its window: for a widget in the host at (20, 20), the
        // point (10, 10) becomes (30, 30).
        const auto inPeer = peer().getComponent().getLocalPoint (&c, at).toFloat();
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, buttons,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 time += 50);
    }

    bool focus (juce::Component& c)
    {
        // The window system may grant the focus later, so messages are pumped for up to 3 seconds
        // after the request. With false, focus on a child does not count.
        c.grabKeyboardFocus();
        return pumpUntil ([&] { return c.hasKeyboardFocus (false); }, 3000);
    }

    static juce::KeyPress key (juce::juce_wchar c, juce::ModifierKeys mods = {})
    {
        return juce::KeyPress ((int) c, mods, c);
    }

    TreskLuaMethodManager& methods() { return panel->getLuaManager()->getMethodManager(); }

    Host host;
    juce::Component* shown = nullptr;
    // Event time for mouseAt, which adds 50 ms for each event so that they follow one another in
    // time.
    juce::int64 time = juce::Time::currentTimeMillis();
};

//==============================================================================
TEST_F (TreskInteractiveWidgetsGuiTest, OctaveKeysOfAFocusedKeyboard)
{
    auto& keyboard = makeWidgetAs<TreskMidiKeyboard> (TreskIds::uiMidiKeyboard);
    auto& inner = keyboard.getKeyboard();
    showInHost (keyboard);
    ASSERT_TRUE (focus (inner));

    // used is what keyPressed returns, after the octave that follows. At the ends, 0 and 10, the
    // octave stays but the key still counts as used, so it does not travel on to a parent.
    struct Case { const char* what; int octave; juce::KeyPress key; bool used; int after; };
    const Case cases[] = {
        { "x goes up", 5, key ('x'), true, 6 },
        { "z goes down", 5, key ('z'), true, 4 },
        { "x at the top stays and is used", 10, key ('x'), true, 10 },
        { "z at the bottom stays and is used", 0, key ('z'), true, 0 },
        { "X is no octave key", 5, key ('X', juce::ModifierKeys::shiftModifier), false, 5 },
        { "a is no octave key", 5, key ('a'), false, 5 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        keyboard.setProperty (TreskIds::uiMidiKeyboardBaseOctaveKeyPress, c.octave);
        // Setting the start octave may leave an undo step; with the history cleared, the last
        // check shows that the key press itself adds none.
        undo().clearUndoHistory();

        // The widget is called as the key listener of the inner keyboard, which was given the
        // focus above; without that focus the key would be refused, as the end of the test shows.
        EXPECT_EQ (keyboard.keyPressed (c.key, &inner), c.used);
        EXPECT_EQ (keyboard.getKeyPressOctave(), c.after);
        EXPECT_EQ (keyboard.getProperty (TreskIds::uiMidiKeyboardBaseOctaveKeyPress), juce::var (c.after));
        EXPECT_TRUE (undoHistoryIsEmpty());
    }

    // Through the framework's dispatch: the inner keyboard does not use "x",
    // the widget listening to it does; the widget's own key too.
    keyboard.setProperty (TreskIds::uiMidiKeyboardBaseOctaveKeyPress, 5);
    EXPECT_TRUE (peer().handleKeyPress (key ('x')));
    EXPECT_EQ (keyboard.getKeyPressOctave(), 6);
    ASSERT_TRUE (focus (keyboard));
    EXPECT_TRUE (peer().handleKeyPress (key ('z')));
    EXPECT_EQ (keyboard.getKeyPressOctave(), 5);
    EXPECT_TRUE (host.keys.isEmpty());

    // Another component's key, or one without the focus, is left alone.
    ASSERT_TRUE (focus (host));
    EXPECT_FALSE (keyboard.keyPressed (key ('x'), &inner));
    EXPECT_EQ (keyboard.getKeyPressOctave(), 5);
}

TEST_F (TreskInteractiveWidgetsGuiTest, AFocusedKeyboardIsOutlined)
{
    auto& keyboard = makeWidgetAs<TreskMidiKeyboard> (TreskIds::uiMidiKeyboard,
                                                      { { TreskIds::uiMidiKeyboardMouseOverColour, "0xff00ff00" } });
    showInHost (keyboard);
    ASSERT_EQ (keyboard.getKeyboard().getY(), 14) << "below the name label";

    // The outline lies round the inner keyboard: in the widget, the 4 pixels
    // above it show.
    auto band = [&]
    {
        const auto image = keyboard.createComponentSnapshot (keyboard.getLocalBounds(), false);
        int green = 0;
        // Rows 10 to 13 lie just above the inner keyboard at y = 14. Four rows of six pixels give
        // 24 when all are green.
        for (int y = 10; y < 14; ++y)
            for (int x = 0; x < 6; ++x)
                green += image.getPixelAt (x, y) == juce::Colour (0xff00ff00) ? 1 : 0;
        return green;
    };

    // Focus on the host gives the picture without an outline to start from; going back to it at
    // the end shows that the outline is also removed.
    ASSERT_TRUE (focus (host));
    EXPECT_EQ (band(), 0);
    ASSERT_TRUE (focus (keyboard.getKeyboard()));
    EXPECT_EQ (band(), 24);
    ASSERT_TRUE (focus (host));
    EXPECT_EQ (band(), 0);
}

//==============================================================================
TEST_F (TreskInteractiveWidgetsGuiTest, AKeyOnACustomComponentReachesItsParent)
{
    auto& custom = makeWidgetAs<TreskCustomComponent> (TreskIds::uiCustomComponent,
                                                       { { TreskIds::uiCustomWantsKeyboardFocus, true } });
    for (auto* name : { "down", "state" })
    {
        methods().addMethod ({}, name, {}, {}, juce::Uuid(), false);
        methods().getMethod (name)->setValid (true);
    }
    juce::StringArray called;
    methods().callObserver = [&] (TreskLuaMethod* m, const juce::Array<juce::var>&)
    {
        called.add (m->getName());
        return juce::var();
    };
    custom.setProperty (TreskIds::uiCustomKeyDownCallback, "down");
    custom.setProperty (TreskIds::uiCustomKeyStateChangedCallback, "state");

    showInHost (custom);
    ASSERT_TRUE (focus (custom));
    // The custom component runs its method but leaves the key unused, so the key goes on to the
    // host, whose true is what the peer returns.
    EXPECT_TRUE (peer().handleKeyPress (key ('q')));
    EXPECT_EQ (called, juce::StringArray ({ "down" }));
    ASSERT_EQ (host.keys.size(), 1);
    EXPECT_EQ (host.keys[0].getTextCharacter(), 'q');

    // Neither the custom component nor the host uses the key state change, so the peer returns
    // false although the method ran. The key press above did not call "state".
    EXPECT_FALSE (peer().handleKeyUpOrDown (true));
    EXPECT_EQ (called, juce::StringArray ({ "down", "state" }));
}

TEST_F (TreskInteractiveWidgetsGuiTest, ACustomComponentStartsADragInTheCanvas)
{
    auto& canvas = canvasOnScreen();
    auto* custom = dynamic_cast<TreskCustomComponent*> (
        canvas.addNewComponent (TreskIds::uiCustomComponent, { 100, 100 }, canvas.getLayerFromArray (0)));
    ASSERT_NE (custom, nullptr);
    custom->setSize (80, 80);

    auto& lua = *panel->getLuaManager();
    // Each method appends its word to the Lua global order; (order or '') covers the first call,
    // when it is still nil. The string then shows which methods ran and in what order.
    methods().addMethod ({}, "onStart", "function onStart (c, e) order = (order or '') .. 'start '\n"
                                        "  return DragAndDropSourceDetails ('notes', nil, 2, 3) end", {}, juce::Uuid(), false);
    methods().addMethod ({}, "onMove", "function onMove (c, e) order = (order or '') .. 'drag ' end", {}, juce::Uuid(), false);
    custom->setProperty (TreskIds::uiCustomStartDraggingCallback, "onStart");
    custom->setProperty (TreskIds::uiCustomMouseDragCallback, "onMove");

    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    auto drag = [&]
    {
        // Hover, press at (10, 10), then a move by 20 pixels both ways with the button held. The
        // release is left to the caller, so that the drag can be checked while it is running.
        mouseAt (*custom, { 10, 10 }, {});
        mouseAt (*custom, { 10, 10 }, left);
        mouseAt (*custom, { 30, 30 }, left);
    };

    // Not a drag source: the drag method runs, no drag starts.
    drag();
    EXPECT_FALSE (canvas.isDragAndDropActive());
    EXPECT_EQ (evalLua (lua, "order"), "drag ");
    mouseAt (*custom, { 30, 30 }, {});

    ASSERT_TRUE (lua.runCode ("order = ''"));
    custom->setProperty (TreskIds::uiCustomDragAndDropContainer, true);
    drag();
    EXPECT_TRUE (canvas.isDragAndDropActive());
    EXPECT_EQ (canvas.getCurrentDragDescription().toString(), "notes");
    EXPECT_EQ (evalLua (lua, "order"), "start drag ");

    mouseAt (*custom, { 30, 30 }, {});
    EXPECT_TRUE (pumpUntil ([&] { return ! canvas.isDragAndDropActive(); }, 3000));
}

TEST_F (TreskInteractiveWidgetsGuiTest, APlayedSurfaceOpensOnlyItsOwnMenu)
{
    auto& canvas = canvasOnScreen();
    auto* surface = dynamic_cast<TreskXYSurface*> (
        canvas.addNewComponent (TreskIds::uiXYSurface, { 50, 50 }, canvas.getLayerFromArray (0)));
    ASSERT_NE (surface, nullptr);
    auto& dialogs = TreskScriptedDialogs::get();
    dialogs.records.clear();

    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    mouseAt (*surface, { 40, 60 }, {});
    mouseAt (*surface, { 40, 60 }, right);
    mouseAt (*surface, { 40, 60 }, {});

    // One menu, its own: the canvas adds none, not even an empty one.
    juce::StringArray shown;
    // Each menu is noted by its first item. An empty one gets a name of its own, so that it would
    // stand out as an extra entry in the comparison.
    for (auto& r : dialogs.records)
        if (r.kind == "menu")
            shown.add (r.menuItems.isEmpty() ? juce::String ("(empty)") : r.menuItems[0]);
    EXPECT_EQ (shown, juce::StringArray ({ "Flip min/max for X axis" }));
}

//==============================================================================
TEST_F (TreskInteractiveWidgetsGuiTest, InEditModeAPressOnlySelects)
{
    connectLoopback();
    auto& canvas = canvasOnScreen();
    auto* layer = canvas.getLayerFromArray (0);
    const auto folder = home.getChildFile ("files");
    ASSERT_TRUE (folder.getChildFile ("a.txt").create().wasOk() && folder.getChildFile ("b.txt").create().wasOk());

    struct Case
    {
        const juce::Identifier* type;
        juce::Rectangle<int> bounds;
        juce::Point<int> press;   // in the widget
        TreskComponent* widget = nullptr;
    };

    // The order counts: later lines reach the toggle button, the slider, the surface and the file
    // list as cases[1] to cases[4].
    Case cases[] = {
        { &TreskIds::uiButton, { 20, 20, 88, 32 }, { 44, 16 } },
        { &TreskIds::uiToggleButton, { 20, 80, 88, 32 }, { 44, 16 } },
        { &TreskIds::uiSlider, { 140, 20, 200, 40 }, { 180, 30 } },
        { &TreskIds::uiXYSurface, { 20, 140, 120, 120 }, { 20, 100 } },
        { &TreskIds::uiFileListBox, { 360, 20, 200, 200 }, { 60, 26 } },
    };

    // Each sends a CC of its own; the surface's X goes to a slider of its own.
    auto& destination = addController ("Across", 40);
    int number = 20;
    for (auto& c : cases)
    {
        TreskComponentFactory::unregisterType (*c.type);   // the fixture's test widget
        c.widget = canvas.addNewComponent (*c.type, c.bounds.getPosition(), layer);
        ASSERT_NE (c.widget, nullptr) << c.type->toString();
        c.widget->setBounds (c.bounds);
        c.widget->setProperty (TreskIds::componentLabelVisible, false);
        makeController (c.widget->getOwner(), number++);
    }
    cases[2].widget->setProperty (TreskIds::uiSliderStyle, "LinearHorizontal");
    cases[3].widget->setProperty (TreskIds::uiXYSurfaceDestinationX, "Across");
    cases[4].widget->setProperty (TreskIds::uiFileListCurrentRoot, folder.getFullPathName());
    auto* list = dynamic_cast<TreskFileListBox*> (cases[4].widget);
    ASSERT_NE (list, nullptr);
    // The tree fills some time after its root is set; until both files are in it, the press could
    // find no row to choose.
    ASSERT_TRUE (pumpUntil ([list] { return list->getFileTree().getRootItem() != nullptr
                                            && list->getFileTree().getRootItem()->getNumSubItems() == 2; }, 10000));
    auto* surface = dynamic_cast<TreskXYSurface*> (cases[3].widget);
    ASSERT_TRUE (pumpUntil ([surface] { return surface->getDestinationX() != nullptr; }, 3000));

    // What each shows: its value, its point, its chosen file.
    auto state = [&] (TreskComponent& w)
    {
        // One string holds the value, the text, the XY point and the processor's value, so a
        // single comparison catches a change in any of them. The point is filled in for the
        // surface only.
        return juce::String (w.getComponentValue()) + "|" + w.getComponentText() + "|"
             + (&w == surface ? surface->getPoint().getPosition().toString() : juce::String())
             + "|" + juce::String (w.getOwner().getProcessor().getValue());
    };

    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    auto click = [&] (const Case& c)
    {
        mouseAt (*c.widget, c.press, {});
        mouseAt (*c.widget, c.press, left);
        mouseAt (*c.widget, c.press, {});
        deliverPostedMessages();
    };

    editor->setProperty (TreskIds::uiPanelEditMode, true);
    // Cleared after the switch to edit mode, so that setting up the widgets does not count.
    // Nothing is cleared between the cases, so the check after the loop covers all five presses.
    backend->clearSentBlocks();
    auto& selection = editor->getSelection();
    const double across = destination.getProcessor().getValue();

    for (auto& c : cases)
    {
        SCOPED_TRACE ("edit mode: " + c.type->toString());
        const auto before = state (*c.widget);
        click (c);
        EXPECT_EQ (state (*c.widget), before);
        EXPECT_TRUE (selection.isSelected (c.widget)) << "the press selects the widget";
        // One selected widget each time: a press replaces the earlier selection instead of adding
        // to it.
        EXPECT_EQ (selection.getNumSelected(), 1);
    }
    EXPECT_EQ (destination.getProcessor().getValue(), across) << "the point handed nothing on";
    EXPECT_TRUE (sentEvents().isEmpty()) << sentEvents().joinIntoString (" ");

    // Played, each press operates its widget and sends.
    leaveEditMode();
    for (auto& c : cases)
    {
        SCOPED_TRACE ("played: " + c.type->toString());
        const auto before = state (*c.widget);
        // Cleared for each case here, so that an event from an earlier press cannot stand in for
        // this widget's own.
        backend->clearSentBlocks();
        click (c);
        EXPECT_TRUE (pumpUntil ([&] { return state (*c.widget) != before; }, 3000)) << before;
        if (c.widget != list)
            EXPECT_TRUE (pumpUntil ([&] { return ! sentEvents().isEmpty(); }, 3000));
    }

    // Played again after editing: the presses come back.
    editor->setProperty (TreskIds::uiPanelEditMode, true);
    leaveEditMode();
    const auto before = state (*cases[1].widget);
    // A toggle button changes with each press, whereas a slider pressed again at the same point
    // could keep its value and show nothing.
    click (cases[1]);
    EXPECT_TRUE (pumpUntil ([&] { return state (*cases[1].widget) != before; }, 3000));
}
