// The panel's widgets in real Lua, made from saved trees as a load makes
// them: their script classes, the members of the widget base and of each
// widget class, and their script look-and-feel.

#include "TreskScriptBindingsFixture.h"
#include "TreskSyntheticMouse.h"

#include "widgets/LookAndFeelBase.h"
#include "widgets/TreskFileListBox.h"

namespace
{
    // Makes widgets of each listed type on a loaded panel and drives them from Lua, then checks
    // the results both as text and on the C++ widget. A WidgetCase pairs one Lua expression with
    // the exact text it has to give; tables of them run from top to bottom, and many rows depend
    // on the state left by earlier ones. Calls that should send MIDI are checked by the bytes
    // sent, and setters by the widget's properties and an undo history that stays empty. Widgets
    // are created first, with named, because scripts look them up by that name.
    struct WidgetCase { const char* expression; std::string result; };

    // Error texts hold more than the words tested, so a part is looked for and not the whole.
    bool hasPart (const std::string& text, const char* part) { return text.find (part) != std::string::npos; }
}

TEST_F (TreskWidgetScriptTest, EveryWidgetTypeReachesScriptsUnderItsClassName)
{
    // Several widget types share one script class name, so the name alone does not tell which
    // members an object has; the second table checks those.
    const std::pair<const juce::Identifier*, const char*> types[] =
    {
        { &TreskIds::uiToggleButton, "TreskToggleButton" },   { &TreskIds::uiButton, "TreskToggleButton" },
        { &TreskIds::uiImageButton, "TreskToggleButton" },    { &TreskIds::uiLabel, "TreskLabel" },
        { &TreskIds::uiLCDLabel, "TreskLCDLabel" },           { &TreskIds::uiWaveform, "TreskWaveform" },
        { &TreskIds::uiCombo, "TreskCombo" },                 { &TreskIds::uiListBox, "TreskListBox" },
        { &TreskIds::uiFileListBox, "TreskFileListBox" },     { &TreskIds::uiSlider, "TreskSlider" },
        { &TreskIds::uiFixedSlider, "TreskSlider" },          { &TreskIds::uiImageSlider, "TreskSlider" },
        { &TreskIds::uiFixedImageSlider, "TreskSlider" },     { &TreskIds::uiGroup, "TreskComponent" },
        { &TreskIds::uiTabs, "TreskComponent" },              { &TreskIds::uiImage, "TreskComponent" },
        { &TreskIds::uiMidiKeyboard, "TreskComponent" },      { &TreskIds::uiXYSurface, "TreskComponent" },
    };

    for (auto& type : types)
    {
        const auto name = type.first->toString();
        // The widget is named after its type, and stays on the panel: the rows further down find
        // it by that name.
        named (*type.first, name);
        EXPECT_EQ (eval ("class_info(panel:getComponent('" + name.toStdString() + "')).name"), type.second) << name;
    }

    // Each class keeps its own members under the shared names.
    const WidgetCase cases[] =
    {
        { "panel:getComponent('uiToggleButton').getValueMap ~= nil", "true" },
        { "panel:getComponent('uiToggleButton').isToggleButton == nil", "true" },
        { "panel:getComponent('uiButton').isToggleButton ~= nil", "true" },
        { "panel:getComponent('uiImageButton').isToggleButton ~= nil", "true" },
        { "panel:getComponent('uiFixedSlider').getValueMap ~= nil", "true" },
        { "panel:getComponent('uiImageSlider').getValueMap == nil", "true" },
        { "panel:getComponent('uiFixedImageSlider').getValueMap == nil", "true" },
        // The globals are the last registrations under their names.
        { "class_info(TreskSlider).methods.getOwnedSlider ~= nil", "true" },
        { "class_info(TreskSlider).methods.getValueMap == nil", "true" },
        { "class_info(TreskToggleButton).methods.isToggleButton ~= nil", "true" },
        { "class_info(panel:getFixedSlider('uiFixedSlider')).name", "TreskSlider" },
        { "panel:getFixedSlider('uiFixedSlider').getValueMap ~= nil", "true" },
        { "panel:getSlider('uiFixedSlider')", "nil" },
        { "class_info(panel:getSlider('uiSlider'):getOwnedSlider()).name", "Slider" },
        { "class_info(panel:getImageSlider('uiImageSlider'):getOwnedSlider()).name", "Slider" },
        // Base members through the widget classes, the framework's through the base.
        { "L(panel:getComponent('uiLabel'):getOwner():getName())", "uiLabel" },
        { "panel:getComponent('uiGroup'):getParentComponent() ~= nil", "true" },
        { "GroupComponent('g', 'Title'):getText()", "Title" },
        // A group a script makes is a component it can show.
        { "(function () local c = Component('c') local g = GroupComponent('g', 'Title') c:addAndMakeVisible(g, -1) "
          "g:setSize(50, 20) return c:getNumChildComponents() .. ' ' .. g:getWidth() end)()", "1 50" },
    };

    // Objects of the same class name can differ in members. uiFixedSlider and uiImageSlider are
    // both TreskSlider, yet only the first has getValueMap; uiButton has isToggleButton and
    // uiToggleButton does not. A global such as TreskSlider can show just one registration, so its
    // member list need not fit a given object. Typed getters tell the kinds apart too: getSlider
    // gives nil for a fixed slider, which getFixedSlider finds.
    for (auto& c : cases)
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;
}

TEST_F (TreskWidgetScriptTest, BaseMembersOfASlider)
{
    auto& slider = named (TreskIds::uiSlider, "s");
    slider.setBounds (10, 20, 60, 30);
    auto* parent = slider.getParentComponent();
    ASSERT_NE (parent, nullptr);
    // With the parent moved away from the origin, 10,20 from getX and getY shows that they are
    // relative to the parent and not to the screen.
    parent->setTopLeftPosition (200, 300);
    ASSERT_TRUE (run ("s = panel:getComponent('s')"));

    const WidgetCase cases[] =
    {
        { "s:getX() .. ',' .. s:getY()", "10,20" },
        { "(function () s:setSize(30, 40) return s:getWidth() .. 'x' .. s:getHeight() end)()", "30x40" },
        { "(function () s:setBounds(1, 2, 3, 4) return s:getX() .. s:getY() .. s:getWidth() .. s:getHeight() end)()", "1234" },
        // The rectangle form takes back what either getter gave.
        { "(function () local b = s:getRect() s:setBounds(9, 9, 9, 9) s:setBounds(b) return s:getX() .. s:getWidth() end)()", "13" },
        { "(function () local b = s:getBounds() s:setBounds(7, 7, 7, 7) s:setBounds(b) return s:getY() .. s:getHeight() end)()", "24" },
        { "class_info(s:getBounds()).name .. ' ' .. class_info(s:getRect()).name", "Rectangle Rectangle" },
        { "(function () s:repaint() return 'painted' end)()", "painted" },
        { "s:isVisible()", "true" },
        { "s:isMouseOver(false)", "false" },
        { "s:getMinimum() .. ' ' .. s:getMaximum()", "0 127" },
        { "class_info(s:getTextForValue(2.5)).name", "String" },
        { "L(s:getTextForValue(2.5))", "2" },
        { "class_info(s:getComponentText()).name", "String" },
        { "s:keyPressed(KeyPress(KeyPress.returnKey))", "false" },
    };

    // The rows build on each other. After setBounds(1, 2, 3, 4), each rectangle row saves the
    // bounds, overwrites them and puts them back, so x and width read 13, and y and height read
    // 24. The text getters return String objects, which the rows turn into Lua text with L.
    for (auto& c : cases)
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;

    // No defaults: a name the class registers hides the base's forms.
    for (auto* call : { "s:repaint(1, 2, 3, 4)", "s:setValue(1)", "s:setComponentMidiValue(3)", "s:setBounds(1, 2)" })
        EXPECT_TRUE (hasPart (eval (call), "No matching overload")) << call << ": " << eval (call);

    // With false as second argument the value changes but no message goes out.
    EXPECT_TRUE (sentBy ("s:setValue(64, false)").isEmpty());
    EXPECT_EQ (eval ("s:getValue()"), "64");
    // The value is first moved to 1, so that setting 64 is a real change. In b00740 the last byte
    // is the value in hex: 40 is 64. In b00705 below it is 5.
    EXPECT_EQ (sentBy ("s:setValue(1, false) s:setValue(64, true)"), juce::StringArray ({ "b00740" }));
    EXPECT_EQ (eval ("s:getMidiValue()"), "64");
    EXPECT_EQ (sentBy ("s:setMidiValue(5, true)"), juce::StringArray ({ "b00705" }));
    EXPECT_EQ (eval ("s:getComponentMidiValue() .. ' ' .. s:getComponentValue()"), "5 5");
    // The bounds left by the rows above are still there, seen from C++, so the value calls did not
    // disturb them.
    EXPECT_EQ (slider.getBounds(), juce::Rectangle<int> (1, 2, 3, 4));
}

TEST_F (TreskWidgetScriptTest, AMouseHandlerFiredByAScriptRunsTheWidgetsMethodAndItsSpring)
{
    // In spring mode the slider goes back to 64 when the mouse is released, which the last check
    // relies on.
    auto& slider = named (TreskIds::uiSlider, "s", { { TreskIds::uiSliderSpringMode, true },
                                                     { TreskIds::uiSliderSpringValue, 64 } });
    slider.setSize (60, 30);
    // The handler sets 100 without sending, notes it in moved, then releases the mouse itself by
    // calling w:mouseUp with the event it was given.
    ASSERT_TRUE (addScript ("down", "function down(w, e) w:setValue(100, false) moved = w:getValue() w:mouseUp(e) end"));
    // ups is not set before the first call, hence the fallback to 0. upX and handed record which
    // event and which widget arrived.
    ASSERT_TRUE (addScript ("up", "function up(w, e) ups = (ups or 0) + 1 upX = e.x "
                                  "handed = class_info(w).name .. ' ' .. L(w:getOwner():getName()) end"));
    slider.setProperty (TreskIds::componentLuaMouseDown, "down");
    slider.setProperty (TreskIds::componentLuaMouseUp, "up");

    // Only the press comes from C++. That ups is 1 afterwards shows the script's call reached the
    // widget's own mouseUp, which ran the up handler once.
    slider.mouseDown (treskMouseEvent (slider, { 12.0f, 5.0f }));

    EXPECT_EQ (eval ("ups"), "1");
    EXPECT_EQ (eval ("upX"), "12");
    EXPECT_EQ (eval ("handed"), "TreskSlider s") << "the callback got another widget, or not as its class";
    EXPECT_EQ (eval ("moved"), "100");
    // moved shows 100 before the release, so 64 here is the spring's work.
    EXPECT_EQ (slider.getComponentValue(), 64.0);
}

TEST_F (TreskWidgetScriptTest, ButtonsLabelsCombosAndLists)
{
    named (TreskIds::uiToggleButton, "t");
    // The second argument asks for the message to be sent: true here sends nothing, and switching
    // off with true sends the value 0.
    EXPECT_TRUE (sentBy ("panel:getComponent('t'):setToggleState(true, false)").isEmpty());
    EXPECT_EQ (eval ("panel:getComponent('t'):getToggleState()"), "true");
    EXPECT_EQ (sentBy ("panel:getComponent('t'):setToggleState(false, true)"), juce::StringArray ({ "b00700" }));

    auto& label = named (TreskIds::uiLabel, "l");
    // Cleared so that the check after the script speaks only of setText and append.
    undo().clearUndoHistory();
    // append works on what setText returns, so setText has to hand back the label itself; the two
    // calls leave ab.
    ASSERT_TRUE (run ("l = panel:getLabel('l') chained = l:setText('a'):append('b')"));
    EXPECT_EQ (label.getProperty (TreskIds::uiLabelText).toString(), "ab");
    EXPECT_TRUE (undoHistoryIsEmpty());
    EXPECT_EQ (eval ("class_info(l:getText()).name .. ' ' .. L(l:getText())"), "String ab");
    EXPECT_EQ (eval ("class_info(chained).name"), "TreskLabel");

    named (TreskIds::uiCombo, "c", { { TreskIds::uiComboContent, "a=1\nb=2" } });
    ASSERT_TRUE (run ("c = panel:getCombo('c')"));
    // Here true means that nothing is sent, the reverse of the flag on setToggleState and
    // setValue.
    EXPECT_TRUE (sentBy ("c:setSelectedId(2, true)").isEmpty());
    EXPECT_EQ (eval ("c:getSelectedId() .. ' ' .. L(c:getText())"), "2 b");
    // The listeners are told before the call returns: nothing is pumped here.
    EXPECT_EQ (sentBy ("c:setSelectedId(1, false)"), juce::StringArray ({ "b00701" }));
    EXPECT_EQ (eval ("class_info(c:getText()).name"), "String");
    // There is no item 99, so the selection is cleared: id 0 and index -1.
    ASSERT_TRUE (run ("c:setSelectedItemIndex(99, false)"));
    EXPECT_EQ (eval ("c:getSelectedId() .. ' ' .. c:getSelectedItemIndex()"), "0 -1");
    EXPECT_EQ (eval ("class_info(c:getOwnedComboBox()).name"), "ComboBox");

    named (TreskIds::uiCombo, "m", { { TreskIds::uiComboContent, "A=10\nB=20" } });
    // The items get their position counted from 1 as id, not the mapped 10 and 20. Two items, A
    // with id 1 and B with id 2, read as 2A1B2.
    EXPECT_EQ (eval ("(function () local box = ComboBox() panel:getCombo('m'):getValueMap():fillCombo(box, true) "
                     "return box:getNumItems() .. box:getItemText(0) .. box:getItemId(0) .. box:getItemText(1) .. box:getItemId(1) end)()"),
               "2A1B2");

    named (TreskIds::uiListBox, "x", { { TreskIds::uiListBoxContent, "a\nb\nc" } });
    ASSERT_TRUE (run ("x = panel:getListBox('x')"));
    const WidgetCase rows[] =
    {
        { "x:getNumRows()", "3" },
        { "(function () x:selectRow(1, false, true) return x:getSelectedRow(0) end)()", "1" },
        { "class_info(x:getSelectedRows()).name", "SparseSet" },
        { "x:getSelectedRows():size()", "1" },
        { "x:isRowSelected(1)", "true" },
        { "x:getSelectedRow(5)", "-1" },
        { "(function () x:flipRowSelection(1) return x:getLastRowSelected() end)()", "-1" },
        { "x:getNumSelectedRows()", "0" },
        // Switched by a script only, the list's value still follows its last
        // selected row, which leaves that row alone; the property lets a range stand.
        { "(function () x:setMultipleSelectionEnabled(true) x:selectRangeOfRows(0, 2) return x:getNumSelectedRows() .. ' ' .. x:getSelectedRow(0) end)()", "1 2" },
        { "(function () x:setPropertyInt('uiListBoxMultipleSelection', 1) x:selectRangeOfRows(0, 2) return x:getNumSelectedRows() end)()", "3" },
        { "(function () x:deselectRow(0) x:deselectAllRows() return x:getNumSelectedRows() end)()", "0" },
    };

    // Order matters here as well. Row 1 is selected, then flipped off, which leaves no last row
    // and the answer -1. getSelectedRow(5) gives -1 because only one row is selected. The range 0
    // to 2 leaves just row 2 in the first range case and all 3 rows once the property is set.
    for (auto& c : rows)
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;
}

TEST_F (TreskWidgetScriptTest, AFileSelectedInTheFileListsTree)
{
    auto folder = home.getChildFile ("pick");
    ASSERT_TRUE (folder.createDirectory());
    const auto picked = folder.getChildFile ("b.txt");
    // Two files are made and the second is picked, so a selection that merely fell on the first
    // entry would not pass.
    ASSERT_TRUE (folder.getChildFile ("a.txt").replaceWithText ("a") && picked.replaceWithText ("b"));

    // The cast to a reference throws if named made another kind of widget, so list needs no null
    // check.
    auto& list = dynamic_cast<TreskFileListBox&> (named (TreskIds::uiFileListBox, "f",
                                                         { { TreskIds::uiFileListCurrentRoot, folder.getFullPathName() } }));
    // Both conditions are needed: a listing that is not loading may simply not have begun, so the
    // number of files is checked too.
    ASSERT_TRUE (pumpUntil ([&] { return ! list.getListing().isStillLoading() && list.getListing().getNumFiles() == 2; }, 20000));

    // The tree takes the listing's files on a later message: a file is
    // selected among the tree's items once they are there.
    ASSERT_TRUE (pumpUntil ([&]
    {
        // The root is tested for null because the tree may not have one yet while messages are
        // being pumped.
        auto* root = list.getFileTree().getRootItem();
        return root != nullptr && root->getNumSubItems() == 2;
    }, 20000));
    // The selection is made by the file's full path, pasted between single quotes, so the path
    // must contain none.
    ASSERT_TRUE (run ("f = panel:getFileListBox('f') f:setSelectedFile(File('" + picked.getFullPathName().toStdString() + "'))"));

    EXPECT_EQ (eval ("f:getNumSelectedFiles()"), "1");
    EXPECT_EQ (eval ("f:getSelectedFile(0):getFullPathName()"), picked.getFullPathName().toStdString());
    EXPECT_EQ (eval ("(function () f:deselectAllFiles() return f:getNumSelectedFiles() end)()"), "0");
}

TEST_F (TreskWidgetScriptTest, AWaveformLoadsOnlyFilesAndTellsItsMethod)
{
    // calls is counted by the script method and stays nil until that method first runs, which is
    // why the first rows expect nil and not 0.
    ASSERT_TRUE (addCounter ("changed", "calls"));
    auto& waveform = named (TreskIds::uiWaveform, "w", { { TreskIds::uiWaveFormSourceChangedCallback, "changed" } });
    // This file exists but holds no audio, which separates being given a file from being able to
    // read it.
    const auto text = home.getChildFile ("notes.txt");
    ASSERT_TRUE (text.replaceWithText ("no samples here"));
    ASSERT_TRUE (run ("w = panel:getWaveform('w')"));

    // An empty name, a folder and a missing file are turned away before the method is told. The
    // text file does not load either, but the method is told each time, so calls becomes 1, then 2
    // for the File form.
    const struct { std::string argument; std::string calls; } loads[] =
    {
        { "''", "nil" },
        { "'" + home.getFullPathName().toStdString() + "'", "nil" },
        { "'" + home.getChildFile ("missing.wav").getFullPathName().toStdString() + "'", "nil" },
        { "'" + text.getFullPathName().toStdString() + "'", "1" },
        { "File('" + text.getFullPathName().toStdString() + "')", "2" },
    };

    for (auto& load : loads)
    {
        // The load has to come before calls is read, since each expected count includes it.
        EXPECT_EQ (eval ("w:loadFromFile(" + load.argument + ")"), "false") << load.argument;
        EXPECT_EQ (eval ("calls"), load.calls) << load.argument;
    }

    // The file that could not be read is still the current one.
    EXPECT_EQ (eval ("w:getCurrentFile():getFullPathName()"), text.getFullPathName().toStdString());

    undo().clearUndoHistory();
    // These setters write to the widget's properties, and the empty history shows they do so
    // without an undo step.
    ASSERT_TRUE (run ("w:setVerticalZoomFactor(2) w:setStart(0.5) w:setEnd(1.5)"));
    EXPECT_EQ ((double) waveform.getProperty (TreskIds::uiWaveFormVeritcalZoomFactor), 2.0);
    EXPECT_EQ ((double) waveform.getProperty (TreskIds::uiWaveFormDrawSecondsStart), 0.5);
    EXPECT_EQ ((double) waveform.getProperty (TreskIds::uiWaveFormDrawSecondsEnd), 1.5);
    EXPECT_TRUE (undoHistoryIsEmpty());

    const WidgetCase cases[] =
    {
        { "w:getNumChannels() .. ' ' .. w:getTotalLength()", "0 0" },
        { "(function () w:reset(2, 44100, 441) return w:getNumChannels() end)()", "2" },
        { "calls", "3" },
        { "w:getCurrentFile():getFullPathName()", "" },
        { "type(w:getHashCode()) .. ' ' .. type(w:getNumSamplesFinished())", "number number" },
        { "(function () w:setReader(nil, 0 / 0) return w:getNumChannels() end)()", "0" },
        { "(function () w:reset(1, 44100, 441) w:clear() return w:getNumChannels() end)()", "0" },
        // Its results are float references, which no Lua value converts to.
        { "string.find(select(2, pcall(function () return w:getApproximateMinMax(0, 1, 0, 0, 0) end)), 'No matching overload') ~= nil", "true" },
    };

    // reset tells the method as well, so calls goes from 2 to 3, and it forgets the current file.
    // A nil reader is accepted even with NaN as its hash and leaves no channels. The last row
    // catches the error with pcall and takes the message, its second result, to search it.
    for (auto& c : cases)
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;
}

TEST_F (TreskWidgetScriptTest, AScriptLookAndFeelIsSetClearedOrRefused)
{
    auto& slider = dynamic_cast<TreskSlider&> (named (TreskIds::uiSlider, "s"));
    // The widget and the slider inside it each have a look-and-feel, and both are watched in this
    // test.
    auto& inner = *slider.getOwnedSlider();
    // Kept before anything is set, to compare with after the script's look is cleared.
    auto* ownLook = &inner.getLookAndFeel();
    ASSERT_TRUE (run ("s = panel:getSlider('s') look = LookAndFeel()"));
    // Points at the object that the Lua global look refers to; that global keeps it from being
    // collected while the test compares addresses.
    auto* look = global<LookAndFeelBase> ("look");
    ASSERT_NE (look, nullptr);

    ASSERT_TRUE (run ("s:setCustomLookAndFeel(look)"));
    EXPECT_EQ (&slider.getLookAndFeel(), look);
    EXPECT_EQ (&inner.getLookAndFeel(), look) << "the slider was not told";

    {
        TreskLog log;
        TreskLogCapture capture (log);
        // A rectangle is no look-and-feel. The script still runs to its end, with a warning in the
        // log and no error, and the look set before stays in use.
        ASSERT_TRUE (run ("s:setCustomLookAndFeel(s:getBounds())"));
        EXPECT_TRUE (logged (capture, TreskLog::Warn,
                             "Unable to cast passed LookAndFeel object to anything usable: unable to make cast"));
        EXPECT_EQ (&slider.getLookAndFeel(), look);
    }

    ASSERT_TRUE (run ("s:setCustomLookAndFeel(nil)"));
    // After nil the widget has left the script's look, and the inner slider is back at the very
    // look it began with.
    EXPECT_NE (&slider.getLookAndFeel(), look);
    EXPECT_EQ (&inner.getLookAndFeel(), ownLook);
}
