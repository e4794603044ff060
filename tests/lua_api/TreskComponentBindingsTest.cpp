// The framework's component, menu and input event classes in real Lua on a
// panel, headless: constants, constructors, what components do for scripts,
// who deletes them, menus through the scripted dialogs, and the mouse and key
// events that widgets hand to their methods.

#include "TreskNoDisplay.h"
#include "TreskScriptBindingsFixture.h"
#include "TreskScriptedDialogs.h"
#include "TreskSyntheticMouse.h"
#include "TreskWidgetFixture.h"

#include "lua_api/TreskLuaUi.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "panel_editor/TreskPanelCanvasLayer.h"
#include "panel_editor/TreskPanelEditor.h"
#include "widgets/TreskComponentFactory.h"
#include "widgets/TreskCustomComponent.h"
#include "widgets/TreskSlider.h"

namespace
{
    // One script expression and the text eval must give for it. The result is a std::string
    // because some are built at run time.
    struct ComponentCase { const char* expression; std::string result; };

    // Formats a framework value the way Lua prints a whole number, for results that depend on the
    // platform or on a C++ constant.
    std::string number (int value) { return std::to_string (value); }
}

TEST_F (TreskScriptBindingsTest, ComponentAndInputConstants)
{
    // Some names really end in a space and are nil without it; scripts have to spell them that
    // way. windowIsSemiTransparent is bit 31 read as a signed 32-bit number, hence negative. The
    // modifier masks are sums of flags: 1 + 2 + 4 + 8 = 15 for the keyboard, 16 + 32 + 64 = 112
    // for the mouse buttons and 32 + 2 = 34 for the pop-up click.
    const ComponentCase cases[] =
    {
        { "ComponentPeer.windowHasTitleBar + ComponentPeer.windowIsResizable", "24" },
        { "ComponentPeer.windowIsSemiTransparent", "-2147483648" },
        { "ComponentPeer.windowRepaintedExplictly", "512" },
        { "Label['backgroundColourId ']", "16777856" },
        { "Label.backgroundColourId", "nil" },
        { "Label.textColourId", "16777857" },
        { "Label.outlineColourId", "16777858" },
        { "Slider.Rotary", "4" },
        { "Slider.TextBoxBelow", "4" },
        { "Slider.velocityDrag", "2" },
        { "Slider.ThreeValueVertical", "12" },
        { "ModifierKeys.shiftModifier", "1" },
        { "ModifierKeys.commandModifier", "8" },
        { "ModifierKeys.allKeyboardModifiers", "15" },
        { "ModifierKeys.popupMenuClickModifier", "34" },
        { "ModifierKeys['allMouseButtonModifiers ']", "112" },
        { "ModifierKeys.allMouseButtonModifiers", "nil" },
        { "MouseInputSource.pen", "2" },
        { "MouseCursor.WaitCursor", "3" },
        { "MouseCursor.IBeamCursor", "nil" },
        // The running system's codes, never another system's.
        { "KeyPress.returnKey", number (juce::KeyPress::returnKey) },
        { "KeyPress.deleteKey", number (juce::KeyPress::deleteKey) },
        { "KeyPress.upKey", number (juce::KeyPress::upKey) },
        { "KeyPress.escapeKey", number (juce::KeyPress::escapeKey) },
        { "KeyPress.rightKey", number (juce::KeyPress::rightKey) },
        { "KeyPress.homeKey", "nil" },
    };

    for (auto& c : cases)
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;
}

TEST_F (TreskScriptBindingsTest, ConstructorsAndInputValues)
{
    // The flags can be read off the numbers: 5 = 1 + 4 is Shift and Alt without Ctrl, and 48 = 16
    // + 32 is two mouse buttons. With 2, which is Ctrl, isCommandDown follows the framework and is
    // true, while testFlags compares against the script constant commandModifier, 8, and 2 & 8 is
    // 0.
    const ComponentCase cases[] =
    {
        { "ModifierKeys(5):isShiftDown()", "true" },
        { "ModifierKeys(ModifierKeys.shiftModifier + ModifierKeys.altModifier):isAltDown()", "true" },
        { "ModifierKeys(5):isCtrlDown()", "false" },
        { "ModifierKeys(5):getRawFlags()", "5" },
        { "ModifierKeys(34):isPopupMenu()", "true" },
        { "ModifierKeys(34):isRightButtonDown()", "true" },
        { "ModifierKeys(2):isCommandDown()", "true" },
        { "ModifierKeys(2):testFlags(ModifierKeys.commandModifier)", "false" },
        { "ModifierKeys(ModifierKeys(48)):getNumMouseButtonsDown()", "2" },
        { "KeyPress(KeyPress.returnKey):isKeyCode(KeyPress.returnKey)", "true" },
        { "KeyPress():isValid()", "false" },
        { "KeyPress.createFromDescription('ctrl + A'):getModifiers():isCtrlDown()", "true" },
        { "KeyPress(KeyPress.escapeKey):getTextDescription()", "escape" },
        { "KeyPress(65, ModifierKeys(1), 65):getTextCharacter()", "65" },
        { "class_info(KeyPress(KeyPress(9))).name", "KeyPress" },
        { "class_info(MouseCursor(MouseCursor.WaitCursor)).name", "MouseCursor" },
        { "class_info(ToggleButton()).name", "ToggleButton" },
        { "class_info(ToggleButton('t')).name", "ToggleButton" },
        { "class_info(ComboBox()).name", "ComboBox" },
        { "class_info(TextEditor()).name", "TextEditor" },
        { "class_info(Component('w')).name", "Component" },
        { "class_info(PopupMenu()).name", "PopupMenu" },
        { "class_info(TextButton('a')).name", "TextButton" },
        { "TextButton('a', 'tip'):getTooltip()", "tip" },
    };

    for (auto& c : cases)
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;

    // No constructor, or none that fits.
    for (auto* expression : { "Slider()", "Label()", "Button()", "ModifierKeys()", "TextButton()", "MouseInputSource()" })
        EXPECT_TRUE (textContains (eval (expression), "error: ")) << expression;

    // TextButton does have constructors that take a name, so an empty call must fail for want of
    // an overload and not with just any error.
    EXPECT_TRUE (textContains (eval ("TextButton()"), "No matching overload")) << eval ("TextButton()");
}

TEST_F (TreskScriptBindingsTest, WithoutADisplayAComponentWithoutAParentMeasuresNothing)
{
    // The framework would read the display that is not there.
    const TreskNoDisplay none;
    ASSERT_TRUE (run ("c = Component('c') c:setSize(40, 30)"));

    // With no parent and no display the parent area counts as 0 by 0, so centring puts half the
    // component's own size on the negative side: 40 by 30 lands at -20 -15, and 10 by 20 at -5
    // -10. Half of a zero width is zero. The rows change c as they go, so their order is part of
    // the test.
    const ComponentCase cases[] =
    {
        { "c:getParentWidth() .. ' ' .. c:getParentHeight()", "0 0" },
        { "c:getParentMonitorArea():isEmpty()", "true" },
        { "(function () c:setCentreRelative(0.5, 0.5) return c:getX() .. ' ' .. c:getY() end)()", "-20 -15" },
        { "(function () c:centreWithSize(10, 20) return c:getX() .. ' ' .. c:getY() end)()", "-5 -10" },
        { "(function () c:setBoundsRelative(0.5, 0.5, 0.5, 0.5) return c:getWidth() end)()", "0" },
    };

    for (auto& c : cases)
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;

    // An alert window cannot fall back to an empty area, so its constructor raises a script error,
    // which eval returns as text.
    const auto made = eval ("AlertWindow('t', 'm', 0)");
    EXPECT_TRUE (textContains (made, "AlertWindow:AlertWindow: there is no display to show it on")) << made;
}

TEST_F (TreskScriptBindingsTest, ComponentsDoWhatTheFrameworkDoes)
{
    // c is a Lua global that the whole table shares.
    ASSERT_TRUE (run ("c = Component('w') c:setSize(40, 30)"));

    // Later rows rely on earlier ones. The nil children are added after one real child, so a count
    // of 1 shows they were ignored; the 40x30 row comes before setBounds changes the size; and t
    // and b are made in one row and used in the next. Indexes out of range give nil. A width of
    // 2e9 is cut to TreskLuaUi::maxSize, while the alpha row asks only that a huge value and a NaN
    // are survived. moveCaretToEnd returns nothing without an argument and a boolean with one, so
    // both overloads must be reachable.
    const ComponentCase cases[] =
    {
        { "(function () c:addAndMakeVisible(Component('k'), -1) return c:getNumChildComponents() end)()", "1" },
        { "(function () c:addAndMakeVisible(nil, 0) c:addChildComponent(nil, 0) return c:getNumChildComponents() end)()", "1" },
        { "c:getChildComponent(0):isVisible()", "true" },
        { "class_info(c:getChildComponent(0)).name", "Component" },
        { "c:getChildComponent(0):getParentComponent() == c", "true" },
        { "c:getChildComponent(5)", "nil" },
        { "c:getChildComponent(-1)", "nil" },
        { "c:removeChildComponent(9)", "nil" },
        { "c:getWidth() .. 'x' .. c:getHeight()", "40x30" },
        { "(function () c:setBounds(1, 2, 2e9, -5e9) return c:getWidth() end)()", number (TreskLuaUi::maxSize) },
        { "(function () c:setAlpha(1e300) c:setAlpha(0 / 0) return 'ok' end)()", "ok" },
        { "(function () c:setComponentID('id') return c:findChildWithID('none') end)()", "nil" },
        { "(function () c:setFocusContainer(true) return c:isFocusContainer() end)()", "true" },
        { "(function () c:setFocusContainer(false) return c:isFocusContainer() end)()", "false" },
        { "(function () c:addMouseListener(nil, true) c:addKeyListener(nil) return 'ok' end)()", "ok" },
        { "select('#', c:getInterceptsMouseClicks())", "2" },
        { "Component.getNumCurrentlyModalComponents()", "0" },
        { "Component.getCurrentlyModalComponent(0)", "nil" },
        { "(function () t = TextEditor() t:setText('abc', false) return type(t:getText()) .. ' ' .. t:getText() end)()", "string abc" },
        { "type(t:undo()) .. ' ' .. type(t:redo())", "boolean boolean" },
        { "select('#', t:moveCaretToEnd())", "0" },
        { "type(t:moveCaretToEnd(true))", "boolean" },
        { "(function () b = ComboBox() b:addItem('a', 1) b:setSelectedId(1, 0) return b:getText() end)()", "a" },
        { "b:getNumItems()", "1" },
        { "(function () m = ToggleButton('x') m:setToggleState(true, 0) return m:getToggleState() end)()", "true" },
    };

    for (auto& c : cases)
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;

    // These methods can be called, but their return types have no Lua class, so the error comes
    // when the result is handed back.
    for (auto* unregistered : { "c:createFocusTraverser()", "c:getPosition()", "c:getProperties()" })
        EXPECT_TRUE (textContains (eval (unregistered), "Trying to use unregistered class")) << unregistered << ": " << eval (unregistered);
}

TEST_F (TreskScriptBindingsTest, LuaOwnedComponentsAreDeletedOnce)
{
    using Safe = juce::Component::SafePointer<juce::Component>;

    // Added to a parent, then collected: the parent lets go of it.
    ASSERT_TRUE (run ("parent = Component('p') child = Component('c') parent:addAndMakeVisible(child, -1)"));
    // A SafePointer turns null when its component is deleted, so the test can watch for the
    // deletion without touching freed memory.
    Safe child (global<juce::Component> ("child"));
    ASSERT_NE (child, nullptr);
    ASSERT_TRUE (run ("child = nil collectgarbage() collectgarbage()"));
    EXPECT_EQ (child, nullptr);
    EXPECT_EQ (eval ("parent:getNumChildComponents()"), "0");

    // Handed to the framework: it deletes the component when dismissed, and
    // Lua frees nothing; what the script still holds raises instead.
    ASSERT_TRUE (run ("modal = Component('m') modal:enterModalState(true, nil, true)"));
    // The C++ side keeps its own watch, because the script's variable stays set after the
    // component has gone.
    Safe modal (global<juce::Component> ("modal"));
    EXPECT_EQ (eval ("modal:isCurrentlyModal(false)"), "true");
    ASSERT_TRUE (run ("modal:exitModalState(0)"));
    // The deletion follows exitModalState through the message queue, so it is not done when that
    // call returns.
    EXPECT_TRUE (pumpUntil ([&] { return modal == nullptr; }));
    EXPECT_TRUE (textContains (eval ("modal:getWidth()"), "the object was deleted")) << eval ("modal:getWidth()");
    // Collecting the stale handle must not delete the component a second time.
    ASSERT_TRUE (run ("modal = nil collectgarbage() collectgarbage()"));

    // A component Lua does not own stays its owner's.
    auto& editor = editorOf (*panel);
    // The canvas belongs to the editor, so the script's request to delete it when dismissed has to
    // be ignored.
    Safe canvas (editor.getCanvas());
    ASSERT_NE (canvas, nullptr);
    ASSERT_TRUE (run ("canvas = panel:getCanvas() canvas:enterModalState(false, nil, true) canvas:exitModalState(0)"));
    // This message is posted after exitModalState, so once it arrives a deletion queued by that
    // call would already have happened. The flag is shared with the lambda, which may still run
    // after a timed-out wait has ended the test.
    auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    ASSERT_TRUE (pumpUntil ([delivered] { return *delivered; }));
    EXPECT_NE (canvas, nullptr);

    // A combo box keeps its own label: removing children deletes none.
    ASSERT_TRUE (run ("box = ComboBox() box:deleteAllChildren() box:setText('x', 0)"));
    // The label is gone from the children but still holds the text. Collecting the box afterwards
    // frees the label through the box, once.
    EXPECT_EQ (eval ("box:getNumChildComponents()"), "0");
    EXPECT_EQ (eval ("box:getText()"), "x");
    ASSERT_TRUE (run ("box = nil collectgarbage() collectgarbage()"));
}

TEST_F (TreskScriptBindingsTest, RemovingTheCanvasChildrenDeletesNoWidget)
{
    TreskComponentFactory::unregisterType (TreskIds::uiSlider);
    auto& editor = editorOf (*panel);
    auto& m = add (TreskIds::uiSlider, "S");
    // Watches the widget, since a raw pointer could not tell whether it was deleted.
    juce::Component::SafePointer<juce::Component> widget (m.getComponent());
    ASSERT_NE (widget, nullptr);
    // Without a child to begin with, the count of zero after the call would prove nothing.
    ASSERT_GT (editor.getCanvas()->getNumChildComponents(), 0);

    // The framework's own deleteAllChildren destroys the children. Called from a script it has to
    // take them off and leave them alive, as the modulator goes on using its widget.
    ASSERT_TRUE (run ("panel:getCanvas():deleteAllChildren()"));
    EXPECT_EQ (editor.getCanvas()->getNumChildComponents(), 0);
    EXPECT_NE (widget, nullptr);
    // The panel and its editor close when the test ends, the widget with them.
}

TEST_F (TreskScriptBindingsTest, MenusGoThroughTheDialogs)
{
    // The scripted dialogs are one shared object, so records left by earlier tests are cleared
    // before the counts and indexes below are used.
    auto& dialogs = TreskScriptedDialogs::get();
    dialogs.records.clear();
    ASSERT_TRUE (run ("menu = PopupMenu() menu:addItem(1, 'a', true, false) menu:addSeparator() menu:addSectionHeader('h')"));
    // Three entries were added, but the framework does not count separators. The recorded list
    // does keep the separator, as the empty text between the bars in "a||h".
    EXPECT_EQ (eval ("menu:getNumItems()"), "2");

    // One answer is queued and the first show uses it up; the later shows find none and return 0,
    // as a dismissed menu does.
    dialogs.answers = { 1 };
    EXPECT_EQ (eval ("menu:show(0)"), "1");
    ASSERT_EQ (dialogs.records.size(), 1u);
    EXPECT_EQ (dialogs.records[0].kind, "menu");
    EXPECT_EQ (dialogs.records[0].menuItems.joinIntoString ("|"), "a||h");
    EXPECT_EQ (dialogs.records[0].menuTarget, nullptr);

    EXPECT_EQ (eval ("menu:show(1, 100, 2, 20)"), "0");   // dismissed
    // The reference points into records, so it is read here before another menu call adds a
    // record.
    const auto& options = dialogs.records.back();
    EXPECT_EQ (options.menuVisibleItem, 1);
    EXPECT_EQ (options.menuMinimumWidth, 100);
    EXPECT_EQ (options.menuColumns, 2);
    EXPECT_EQ (options.menuItemHeight, 20);

    ASSERT_TRUE (run ("c = Component('c')"));
    EXPECT_EQ (eval ("menu:showAt(c, 20)"), "0");
    EXPECT_EQ (dialogs.records.back().menuTarget, global<juce::Component> ("c"));
    EXPECT_EQ (dialogs.records.back().menuItemHeight, 20);

    // A nil component is accepted and gives a menu with no target.
    EXPECT_EQ (eval ("menu:showAt(nil, 0)"), "0");
    EXPECT_EQ (dialogs.records.back().menuTarget, nullptr);
    // The four are two calls of show and two of showAt; none of them opened a second record.
    EXPECT_EQ (dialogs.count ("menu"), 4);
}

TEST_F (TreskScriptBindingsTest, CanvasLayerAndEditorAnswerAsComponents)
{
    // The odd size makes 123 recognisable as the editor's height. The canvas width is compared
    // with the C++ value instead, since it need not equal the editor's.
    auto& editor = editorOf (*panel, 321, 123);
    auto* canvas = editor.getCanvas();
    ASSERT_NE (canvas, nullptr);
    auto* layer = canvas->getLayerFromArray (0);
    ASSERT_NE (layer, nullptr);

    EXPECT_EQ (eval ("panel:getCanvas():getWidth()"), number (canvas->getWidth()));
    EXPECT_EQ (eval ("panel:getPanelEditor():getHeight()"), "123");
    // select('#') counts the returned values, so 0 means that repaint returns nothing at all, not
    // even nil.
    EXPECT_EQ (eval ("select('#', panel:getCanvas():getLayerFromArray(0):repaint())"), "0");
    EXPECT_EQ (eval ("panel:getCanvas():getLayerFromArray(0):getParentComponent() == panel:getCanvas()"), "true");

    // The layer must start visible, or hiding it from the script would show no change.
    ASSERT_TRUE (layer->isVisible());
    ASSERT_TRUE (run ("panel:getCanvas():getLayerFromArray(0):setVisible(false)"));
    EXPECT_FALSE (layer->isVisible());
}

//==============================================================================
namespace
{
    /** Widgets on a panel with their methods in real Lua. */
    class TreskScriptEventsTest : public TreskWidgetTest
    {
    protected:
        // Evaluates in the Lua state of the fixture's panel, the one its widget methods run in, so
        // globals set by a method can be read back here.
        std::string eval (const std::string& expression) { return evalLua (*panel->getLuaManager(), expression); }

        // Registers a method and checks that it was stored and compiled. The null check comes
        // first because isValid is called through that pointer. A failed ASSERT leaves this helper
        // only; the calling test is marked failed but carries on.
        void addMethod (const juce::String& name, const juce::String& code)
        {
            auto& methods = panel->getLuaManager()->getMethodManager();
            methods.addMethod ({}, name, code, {}, juce::Uuid(), false);
            ASSERT_NE (methods.getMethod (name), nullptr);
            ASSERT_TRUE (methods.getMethod (name)->isValid()) << name;
        }
    };
}

TEST_F (TreskScriptEventsTest, ASliderHandsItsMouseEventToTheScript)
{
    // The method copies plain values out of the event while it is being handled, and the test
    // reads them later. pcall turns the getPosition error into ok = false and a message, so the
    // error does not leave the method.
    addMethod ("onDown", "function onDown (widget, e)\n"
                         "  x, y, left, clicks, downX = e.x, e.y, e.mods:isLeftButtonDown(), e:getNumberOfClicks(), e:getMouseDownX()\n"
                         "  sourceClass = class_info (e.source).name\n"
                         "  hasComponent = e.eventComponent ~= nil\n"
                         "  ok, positionError = pcall (function () return e:getPosition() end)\n"
                         "end");
    auto& slider = makeSlider ({ { TreskIds::componentLuaMouseDown, "onDown" } });
    slider.setSize (60, 40);

    // The last argument is the click count that the script must see as 2. A press has not moved
    // yet, so getMouseDownX equals x, 12.
    slider.mouseDown (treskMouseEvent (slider, { 12.0f, 7.0f }, 2));

    const ComponentCase cases[] =
    {
        { "x", "12" }, { "y", "7" }, { "left", "true" }, { "clicks", "2" }, { "downX", "12" },
        { "sourceClass", "MouseInputSource" }, { "hasComponent", "true" }, { "ok", "false" },
    };
    for (auto& c : cases)
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;

    EXPECT_TRUE (textContains (eval ("positionError"), "Trying to use unregistered class")) << eval ("positionError");
}

TEST_F (TreskScriptEventsTest, ACustomComponentHandsKeysToTheScript)
{
    // Key and sender are reduced to a number and a class name inside the callback, so nothing read
    // later depends on those objects.
    addMethod ("down", "function down (c, key, from)\n"
                       "  code = key:getKeyCode() fromClass = class_info (from).name\n"
                       "end");
    addMethod ("state", "function state (c, isDown, from) keyDown = isDown stateFrom = from ~= nil end");
    auto& custom = makeWidgetAs<TreskCustomComponent> (TreskIds::uiCustomComponent,
                                                       { { TreskIds::uiCustomKeyDownCallback, "down" },
                                                         { TreskIds::uiCustomKeyStateChangedCallback, "state" } });

    auto& dialogs = TreskScriptedDialogs::get();
    // Cleared so that the loop at the end sees just the dialogs raised by the two key calls.
    dialogs.records.clear();
    // The component is passed as its own origin, which is why fromClass must name its exact class
    // and not the base Component.
    custom.keyPressed (juce::KeyPress (juce::KeyPress::returnKey), &custom);
    custom.keyStateChanged (true, &custom);

    // Compared once inside Lua and once against the C++ constant, so a wrong script constant and a
    // wrongly converted key code would both show.
    EXPECT_EQ (eval ("code == KeyPress.returnKey"), "true");
    EXPECT_EQ (eval ("code"), number (juce::KeyPress::returnKey));
    EXPECT_EQ (eval ("fromClass"), "TreskCustomComponent");
    EXPECT_EQ (eval ("keyDown"), "true");
    EXPECT_EQ (eval ("stateFrom"), "true");
    // An error inside a callback would otherwise pass unseen, with the globals merely left unset;
    // it is reported through a dialog whose title starts this way.
    for (auto& r : dialogs.records)
        EXPECT_FALSE (r.title.startsWith ("Callback error")) << r.title << ": " << r.message;
}

TEST_F (TreskScriptBindingsTest, ASnapshotLargerThanTheByteLimitIsRefused)
{
    ASSERT_TRUE (run ("c = Component('c') c:setSize(8, 8)"));

    // The size is checked as bytes, at four per pixel: 20000 x 20000 x 4 = 1600000000, the number
    // in the message.
    const auto refused = eval ("c:createComponentSnapshot(Rectangle(0, 0, 20000, 20000), true, 1)");
    EXPECT_TRUE (textContains (refused, "Component:createComponentSnapshot: area out of range (1600000000)")) << refused;

    // The scale counts on both sides. An area of 1000 x 1000 at 100 becomes 100000 x 100000
    // pixels, or 40000000000 bytes, which no longer fits in 32 bits, so the check must not wrap
    // round to a small number.
    const auto scaled = eval ("c:createComponentSnapshot(Rectangle(0, 0, 1000, 1000), true, 100)");
    EXPECT_TRUE (textContains (scaled, "out of range")) << scaled;

    // A small one is made and reaches the script as an "Image".
    const auto small = eval ("class_info (c:createComponentSnapshot(Rectangle(0, 0, 8, 8), true, 1)).name");
    EXPECT_EQ (small, "Image");
}
