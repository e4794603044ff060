/*
 * Drives the panel's Lua bindings with real script code and compares what comes back with fixed
 * expected texts. Modulators are set up in C++ through add, addController and setProperty, then
 * read or changed from Lua with run and eval, which work on the panel's own Lua state. Where the
 * identity of an object matters rather than its text, the script stores it in a Lua global and the
 * test fetches it with global to compare pointers. The cases of one test share the same panel and
 * Lua state, so globals set by run must exist before the expressions that use them, and changes
 * made by one case are still there for the next.
 */
#include "TreskScriptBindingsFixture.h"

#include "panel_editor/TreskPanelCanvas.h"
#include "panel_editor/TreskPanelEditor.h"
#include "widgets/TreskSlider.h"

namespace
{
    /** Lua that lists a table's first n entries: a modulator by name, 0, or nil. */
    const char* const listEntries =
        "function entries(t, n) local out = {} "
        "for i = 1, n do local v = t[i] "
        "if v == nil then out[i] = 'nil' elseif v == 0 then out[i] = '0' else out[i] = v:getName() + '' end end "
        "return table.concat(out, ',') end";
}

// Constants are compared as the text of their numbers, objects by the class name that class_info
// reports, so a changed value or a missing class registration shows up as a differing string.
TEST_F (TreskScriptBindingsTest, NamesAndConstants)
{
    add (TreskIds::uiSlider, "A");
    // Most of the expressions below go through the global a, so the test stops here if it can't be
    // set.
    ASSERT_TRUE (run ("a = panel:getModulatorByName('A')"));

    struct Case { const char* expression; const char* result; };
    // Names come back as String objects, not as Lua strings. Lua's == is false for values of
    // different types, which is why a:getName() == 'A' gives false, while adding '' gives a value
    // whose text can be compared.
    const Case cases[] =
    {
        { "TreskPanel.InstanceSingleRestriced", "2" },
        { "TreskPanel.InstanceSingleRestrictedEngine", "5" },
        { "TreskPanel.Split8Bits", "3" },
        { "TreskPanel.EncodeDSI", "3" },
        { "TreskPanel.NotifyWarning", "3" },
        { "TreskPanel.PanelFileExport", "4" },
        { "TreskModulator.changedByLua", "5" },
        { "TreskModulator.changeByUnknown", "8" },
        { "TreskMidiMessage.SysEx", "5" },
        { "TreskMidiMessage.MidiClockStart", "13" },
        { "TreskMIDIDeviceManager.serialDevice", "7" },
        { "TreskMIDIDeviceManager.error", "2" },
        { "class_info(a).name", "TreskModulator" },
        { "class_info(a:getName()).name", "String" },
        { "a:getName() == 'A'", "false" },
        { "a:getName() + ''", "A" },
        { "class_info(a:getLuaName()).name", "String" },
        { "a:getModulatorName() + ''", "A" },
        { "class_info(panel:getCanvas():getLayerName(0)).name", "String" },
        { "class_info(TreskMidiMessage('b0 01 02'):toString()).name", "String" },
        { "class_info(devices:getDeviceName(0, 0)).name", "String" },
        { "class_info(panel:getPanelEditor()).name", "TreskPanelEditor" },
        { "class_info(panel:getCanvas()).name", "TreskPanelCanvas" },
        { "class_info(resources).name", "TreskPanelResourceManager" },
        { "class_info(devices).name", "TreskMIDIDeviceManager" },
        { "panel:getPanelEditor():getOwner():getPropertyString('name') + ''", "Synth" },
        { "class_info(DragAndDropSourceDetails()).name", "DragAndDropSourceDetails" },
        { "TreskCustomComponent ~= nil", "true" },
    };

    for (auto& c : cases)
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;

    // The editor's size is the framework component's.
    auto& editor = editorOf (*panel, 321, 123);
    // Width and height are given different numbers, so a getter bound to the wrong one would fail.
    EXPECT_EQ (eval ("panel:getPanelEditor():getWidth()"), "321");
    EXPECT_EQ (eval ("panel:getPanelEditor():getHeight()"), "123");
    // A global that was never set is nil, which the fixture turns into null before any cast is
    // tried.
    EXPECT_EQ (global<TreskPanelEditor> ("nothing"), nullptr);
    ASSERT_TRUE (run ("editor = panel:getPanelEditor()"));
    // The same address means that the script holds the panel's own editor and not a copy.
    EXPECT_EQ (global<TreskPanelEditor> ("editor"), &editor);
}

// With no modulators, the list and data calls give empty containers and the lookups by name give
// nil, but getModulatorWithProperty and getModulatorByIndex give the manager's placeholder
// modulator. Scripts can tell these apart, so the two kinds of result must not be mixed.
TEST_F (TreskScriptBindingsTest, AnEmptyPanelGivesEmptyResultsAndThePlaceholder)
{
    TreskLog log;
    TreskLogCapture capture (log);
    auto* placeholder = &manager->getPlaceholderModulator();

    struct Case { const char* expression; const char* result; };
    // In Lua 0/0 is NaN and 1e300 lies far beyond the range of an int; as an index for a global
    // variable both must give 0, just as -1 does. An empty table is recognised by next returning
    // nil.
    const Case cases[] =
    {
        { "panel:getModulatorValuesAsData('p', TreskPanel.EncodeNormal, 1, false):getSize()", "0" },
        { "panel:getModulatorValuesAsData('p', TreskPanel.EncodeNormal, 0, 4, 1, false):getSize()", "0" },
        { "class_info(panel:getModulatorValuesAsData('p', TreskPanel.EncodeNormal, 1, false)).name", "MemoryBlock" },
        { "next(panel:getModulatorsWithProperty('p', 'x'))", "nil" },
        { "next(panel:getModulatorsWildcard('*', false))", "nil" },
        { "next(panel:getModulatorsWildcard('*', 'name', true))", "nil" },
        { "panel:getModulatorByName('x')", "nil" },
        { "panel:getModulator('x')", "nil" },
        { "panel:getGlobalVariable(-1)", "0" },
        { "panel:getGlobalVariable(0/0)", "0" },
        { "panel:getGlobalVariable(1e300)", "0" },
        { "panel:getNumModulators()", "0" },
        { "panel:getComponent('x')", "nil" },
        { "panel:getSlider('x')", "nil" },
    };

    for (auto& c : cases)
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;

    // The results are kept in globals because their text wouldn't tell the placeholder from
    // another modulator; the pointers below do.
    ASSERT_TRUE (run ("byProperty = panel:getModulatorWithProperty('p', 1) "
                      "byText = panel:getModulatorWithProperty('p', 'x') "
                      "byIndex = panel:getModulatorByIndex(-1)"));
    EXPECT_EQ (global<TreskModulator> ("byProperty"), placeholder);
    EXPECT_EQ (global<TreskModulator> ("byText"), placeholder);
    EXPECT_EQ (global<TreskModulator> ("byIndex"), placeholder);

    // The condition is never true, so this runs the message loop for the whole time given and lets
    // pending log messages arrive before they are counted.
    pumpUntil ([] { return false; }, 50);
    EXPECT_EQ (countLogged (capture, TreskLog::LuaError, "TreskPanel::getModulatorByIndex failed to fetch modulator index=-1"), 1);
    // The shorter text would also match a failure logged for another index, so a count of 1 shows
    // that the line above was the only one.
    EXPECT_EQ (countLogged (capture, TreskLog::LuaError, "TreskPanel::getModulatorByIndex"), 1);
}

TEST_F (TreskScriptBindingsTest, LookupsByNamePropertyAndWildcard)
{
    TreskLog log;
    TreskLogCapture capture (log);

    // The order of adding fixes the places in all results below: Osc1, Filter and osc2 are entries
    // 1, 2 and 3 of a Lua list, and indexes 0, 1 and 2 for getModulatorByIndex.
    auto& osc1 = add (TreskIds::uiSlider, "Osc1");
    auto& filter = add (TreskIds::uiSlider, "Filter");
    auto& osc2 = add (TreskIds::uiSlider, "osc2");
    osc1.setProperty ("group", "x");
    osc2.setProperty ("group", "x");
    filter.setProperty ("group", "y");
    filter.setProperty ("slot", 7);

    // At 600 characters the name is over the 512 that the warning speaks of.
    const juce::String longName = juce::String::repeatedString ("p", 600);
    osc2.setProperty (longName, 9);

    // Defines the Lua function entries, which the list cases below call; without it they would all
    // end in an error.
    ASSERT_TRUE (run (listEntries));

    struct Case { const char* expression; const char* result; };
    // The wildcard lists hold 0 at the place of a modulator that doesn't match, whereas
    // getModulatorsWithProperty leaves a nil there, so in both a match keeps the modulator's own
    // place. The last wildcard argument ignores case: 'Osc*' finds osc2 with true only. The
    // property search does mind case, so 'X' doesn't find 'x'.
    const Case cases[] =
    {
        { "entries(panel:getModulatorsWildcard('Osc*', false), 3)", "Osc1,0,0" },
        { "entries(panel:getModulatorsWildcard('Osc*', true), 3)", "Osc1,0,osc2" },
        { "entries(panel:getModulatorsWildcard('?ilt*', false), 3)", "0,Filter,0" },
        { "entries(panel:getModulatorsWildcard('x', 'group', false), 3)", "Osc1,0,osc2" },
        { "entries(panel:getModulatorsWithProperty('group', 'x'), 3)", "Osc1,nil,osc2" },
        { "entries(panel:getModulatorsWithProperty('group', 'X'), 3)", "nil,nil,nil" },
        { "panel:getModulatorWithProperty('slot', 7):getName() + ''", "Filter" },
        { "panel:getModulatorWithProperty('group', 'y'):getName() + ''", "Filter" },
        { "panel:getModulatorByName('Filter'):getName() + ''", "Filter" },
        { "panel:getModulatorByIndex(2):getName() + ''", "osc2" },
        { "panel:getNumModulators()", "3" },
    };

    for (auto& c : cases)
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;

    // An over-long name is only noted; the search still runs.
    EXPECT_EQ (eval ("panel:getModulatorWithProperty('" + longName.toStdString() + "', 9):getName() + ''"), "osc2");
    pumpUntil ([] { return false; }, 50);
    // Exactly one warning: the lookups with short property names above must add none.
    EXPECT_EQ (countLogged (capture, TreskLog::Warn,
                            "TreskPanel::getModulatorWithProperty looks like the propertyName is longer then 512 bytes, "
                            "that might indicate a bad call"), 1);
}

// The typed getters look at the class of the modulator's widget as well as the name. A wrong class
// and an unknown name both give nil, so a script never gets a widget under a type that it doesn't
// have.
TEST_F (TreskScriptBindingsTest, TypedWidgetGettersCheckTheClass)
{
    // This has to come before the add below, as the widget is made when the modulator is added.
    TreskComponentFactory::unregisterType (TreskIds::uiSlider);   // the real slider
    auto& slider = add (TreskIds::uiSlider, "S");
    auto& fixed = add (TreskIds::uiFixedSlider, "F");
    // Stops the test if the widget is of another class, since the getSlider cases would then fail
    // for a reason that has nothing to do with the bindings.
    ASSERT_NE (dynamic_cast<TreskSlider*> (slider.getComponent()), nullptr);

    struct Case { const char* expression; const char* result; };
    const Case cases[] =
    {
        { "panel:getSlider('S') ~= nil", "true" },
        { "panel:getSliderComponent('S') ~= nil", "true" },
        { "panel:getFixedSlider('S')", "nil" },
        { "panel:getSlider('F')", "nil" },
        { "panel:getFixedSlider('F') ~= nil", "true" },
        { "panel:getLabel('F')", "nil" },
        { "panel:getWaveform('missing')", "nil" },
        { "class_info(panel:getSlider('S')).name", "TreskSlider" },
    };

    for (auto& c : cases)
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;

    ASSERT_TRUE (run ("fixedWidget = panel:getComponent('F') fixedModulatorWidget = panel:getModulatorByName('F'):getComponent()"));
    // The way through the panel and the way through the modulator must both lead to the one widget
    // that the modulator owns in C++.
    EXPECT_EQ (global<TreskComponent> ("fixedWidget"), fixed.getComponent());
    EXPECT_EQ (global<TreskComponent> ("fixedModulatorWidget"), fixed.getComponent());
}

TEST_F (TreskScriptBindingsTest, LayersOutOfRange)
{
    adoptEditor (*panel);

    struct Case { const char* expression; const char* result; };
    // There is one layer, so 0 is the only valid index. One below it, the count itself and NaN
    // give nil for the layer, while a name asked for out of range is an empty String and not nil.
    const Case cases[] =
    {
        { "panel:getCanvas():getNumLayers()", "1" },
        { "panel:getCanvas():getLayerFromArray(-1)", "nil" },
        { "panel:getCanvas():getLayerFromArray(panel:getCanvas():getNumLayers())", "nil" },
        { "panel:getCanvas():getLayerFromArray(0/0)", "nil" },
        { "panel:getCanvas():getLayerFromArray(0) ~= nil", "true" },
        { "panel:getCanvas():getLayerName(-1) + ''", "" },
        { "panel:getCanvas():getLayerName(1) + ''", "" },
        { "panel:getCanvas():getLayerName(0) + ''", "New layer" },
        { "panel:getPanelEditor():getCanvas():getNumLayers()", "1" },
    };

    for (auto& c : cases)
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;
}

TEST_F (TreskScriptBindingsTest, GlobalVariablesAndFlags)
{
    struct Case { const char* code; const char* expression; const char* result; };
    // 1e20 doesn't fit an int and is held at the largest one, 2147483647, instead of wrapping
    // round. The cases run in order on one panel, so the restore state is switched on by one row
    // and off again by the next.
    const Case cases[] =
    {
        { "panel:setGlobalVariable(2, 77)", "panel:getGlobalVariable(2)", "77" },
        { "panel:setGlobalVariable(3, 1e20)", "panel:getGlobalVariable(3)", "2147483647" },
        { "panel:setProgramState(true)", "panel:getProgramState()", "true" },
        { "panel:setRestoreState(true)", "panel:isRestoring()", "true" },
        { "panel:setRestoreState(false)", "panel:getRestoreState()", "false" },
        { "panel:dumpDebugData()", "panel:getBootstrapState()", "false" },
    };

    for (auto& c : cases)
    {
        // A failed call doesn't end the loop; the remaining rows still run and name their own
        // code.
        EXPECT_TRUE (run (c.code)) << c.code;
        EXPECT_EQ (eval (c.expression), c.result) << c.code;
    }

    // The type this returns has no Lua class, so the call ends in luabind's error. eval hands that
    // error back as text, which makes it possible to search it.
    const auto comparator = eval ("panel:getInputComparator()");
    EXPECT_NE (comparator.find ("Trying to use unregistered class"), std::string::npos) << comparator;
}

//==============================================================================
TEST_F (TreskScriptBindingsTest, ValuesArePackedLeastSignificantByteFirst)
{
    // One row describes a whole panel. A value starts at its position times the bytes per value,
    // lowest byte first: 300 is 0x012c, so at position 1 with two bytes it fills offsets 2 and 3
    // with 2c and 01, and with a single byte only 2c is kept.
    struct Case
    {
        const char* what;
        // One modulator is made for each entry, and values is read at the same index, so the two
        // lists must be of equal length.
        std::vector<int> positions;
        std::vector<double> values;
        // The arguments as Lua text, pasted between the brackets of the getModulatorValuesAsData
        // call.
        const char* call;
        // The whole block, two digits to a byte, so its length is checked along with its content.
        const char* hex;
    };

    // Without a range, the block has room for as many values as there are modulators with a
    // position of 0 or more. Positions 0 and 5 at one byte thus give two bytes, and the value for
    // position 5 falls outside and is dropped: 0100. Modulators at a negative position are left
    // out of both the size and the data. With the range 0, 2 the value at position 2 isn't
    // written, and a negative start must never lead to a write before the block.
    const Case cases[] =
    {
        { "one byte, a skipped modulator", { 0, 1, -1 }, { 5, 300, 7 }, "'pos', TreskPanel.EncodeNormal, 1, false", "052c" },
        { "two bytes", { 0, 1 }, { 5, 300 }, "'pos', TreskPanel.EncodeNormal, 2, false", "05002c01" },
        { "a negative value in four bytes", { 0 }, { -2 }, "'pos', TreskPanel.EncodeNormal, 4, false", "feffffff" },
        { "bytes above the fourth by sign", { 0 }, { -2 }, "'pos', TreskPanel.EncodeNormal, 6, false", "feffffffffff" },
        { "a positive value in six bytes", { 0 }, { 258 }, "'pos', TreskPanel.EncodeNormal, 6, false", "020100000000" },
        { "the encoding changes nothing", { 0, 1 }, { 5, 300 }, "'pos', TreskPanel.EncodeDSI, 2, false", "05002c01" },
        { "the tree form", { 0, 1 }, { 5, 300 }, "ValueTree(), 'pos', TreskPanel.EncodeDSI, 2, false", "05002c01" },
        { "a fraction is truncated", { 0 }, { -2.7 }, "'pos', TreskPanel.EncodeNormal, 1, false", "fe" },
        { "no bytes per value", { 0, 1 }, { 5, 300 }, "'pos', TreskPanel.EncodeNormal, 0, false", "" },
        { "negative bytes per value", { 0, 1 }, { 5, 300 }, "'pos', TreskPanel.EncodeNormal, -3, false", "" },
        { "NaN bytes per value", { 0, 1 }, { 5, 300 }, "'pos', TreskPanel.EncodeNormal, 0/0, false", "" },
        { "a position beyond the block", { 0, 5 }, { 1, 2 }, "'pos', TreskPanel.EncodeNormal, 1, false", "0100" },
        { "a wide value cut at the block's end", { 1 }, { -1 }, "'pos', TreskPanel.EncodeNormal, 2, false", "0000" },
        { "every modulator skipped", { -1, -5 }, { 1, 2 }, "'pos', TreskPanel.EncodeNormal, 1, false", "" },
        { "a later modulator wins", { 0, 0 }, { 1, 2 }, "'pos', TreskPanel.EncodeNormal, 1, false", "0200" },
        { "the range form", { 0, 1, 2 }, { 1, 2, 3 }, "'pos', TreskPanel.EncodeNormal, 0, 2, 1, false", "0102" },
        { "the range form with a wider value", { 0, 1, 2 }, { 1, 2, 3 }, "'pos', TreskPanel.EncodeNormal, 0, 2, 2, false", "0100020000" },
        { "the range form below 0 writes nothing before the block", { -1, 0 }, { 7, 5 }, "'pos', TreskPanel.EncodeNormal, -4, 2, 1, false", "0500" },
        { "the range form below 0 with a wider value", { -3, -1, 1 }, { -1, -1, 9 }, "'pos', TreskPanel.EncodeNormal, -1e9, 2, 4, false", "000000000900000000000000" },
        { "a missing property is position 0", { 0, 1 }, { 5, 6 }, "'none', TreskPanel.EncodeNormal, 1, false", "0600" },
    };

    for (auto& c : cases)
    {
        // The panel is shared by all rows, so it's emptied first; leftover modulators would change
        // the size of the next block. Removing index 0 moves the others down until none is left.
        while (panel->getNumModulators() > 0)
            panel->removeModulator (panel->getModulatorByIndex (0));

        for (size_t i = 0; i < c.positions.size(); ++i)
        {
            // Modulators are added in the order of the row, which is what decides the winner when
            // two have the same position.
            auto& m = add (TreskIds::uiSlider, "m" + juce::String ((int) i));
            m.setProperty ("pos", c.positions[i]);
            setValue (m, c.values[i]);
        }

        // toHexString(0) puts no spaces between the bytes, so the text can be compared as it
        // stands.
        EXPECT_EQ (eval ("panel:getModulatorValuesAsData(" + std::string (c.call) + "):toHexString(0)"), c.hex) << c.what;
    }

    // Texts are read for their leading integer, whatever their length.
    while (panel->getNumModulators() > 0)
        panel->removeModulator (panel->getModulatorByIndex (0));

    // The leading integer of " 1x" is 1, so the 9 lands in the second of the three bytes that
    // three modulators give: 000900.
    auto& text = add (TreskIds::uiSlider, "t");
    text.setProperty ("pos", " 1x");
    setValue (text, 9);
    auto& huge = add (TreskIds::uiSlider, "h");
    // This number has too many digits for an int, and the double below is far beyond one too; the
    // call must still return its three bytes.
    huge.setProperty ("pos", "99999999999999999999999");
    auto& beyond = add (TreskIds::uiSlider, "b");
    beyond.setProperty ("pos", 1.0e300);
    EXPECT_EQ (eval ("panel:getModulatorValuesAsData('pos', 0, 1, false):toHexString(0)"), "000900");

    // The mapped value is the number of the map entry at the value.
    auto& mapped = add (TreskIds::uiSlider, "mapped");
    // Value 1 picks the second map entry, Hi, whose number 20 is 14 in hex and goes to position 0.
    // The block has grown to four bytes with the fourth modulator. The modulator t has been given
    // no map and now shows 00 at position 1, where its value gave 09 before.
    mapped.setProperty ("pos", 0);
    mapped.getProcessor().setValueMap ("Lo=10\nHi=20");
    setValue (mapped, 1);
    EXPECT_EQ (eval ("panel:getModulatorValuesAsData('pos', 0, 1, true):toHexString(0)"), "14000000");

    // A block over the limit is refused with a Lua error.
    const auto tooLarge = eval ("panel:getModulatorValuesAsData('pos', 0, 200000000, false)");
    // Four modulators at 200000000 bytes each would ask for 800 million bytes. Searching with
    // rfind from 0 tests whether the text starts with the error mark.
    EXPECT_EQ (tooLarge.rfind ("error: ", 0), 0u) << tooLarge;
    EXPECT_NE (tooLarge.find ("size out of range"), std::string::npos) << tooLarge;
}

// The reverse direction: a block is cut into slices, the first one for the start position and each
// further one for the next position, and every slice sets the modulator whose property holds that
// position.
TEST_F (TreskScriptBindingsTest, ValuesFromDataSetPositionsInTurnAndSendNothing)
{
    // The output must be a connected port, or the check at the end that nothing was sent would
    // pass without meaning anything.
    panel->setProperty (TreskIds::panelMidiOutputDevice, "Loop A");
    auto& m3 = addController ("M3", 3);
    auto& m4 = addController ("M4", 4);
    auto& m5 = addController ("M5", 5);
    m3.setProperty ("pos", 3);
    m4.setProperty ("pos", 4);
    m5.setProperty ("pos", 5);
    // All start from 1, a value that the first block doesn't contain for them, so an untouched
    // modulator can be recognised.
    for (auto* m : { &m3, &m4, &m5 })
        setValue (*m, 1);
    // Setting the values may itself have sent something; clearing now means that only what the Lua
    // calls send is seen later.
    backend->clearSentBlocks();

    // Starting at position 3 with two bytes per value, bytes 10, 0 go to M3 and 20, 0 to M4. For
    // M5 there is only the single byte 30, and an incomplete slice is not used, so it keeps its 1.
    ASSERT_TRUE (run ("panel:setModulatorValuesFromData(MemoryBlock.fromLuaTable({10, 0, 20, 0, 30}), 'pos', "
                      "TreskPanel.EncodeNormal, 3, 2, false)"));
    EXPECT_EQ (m3.getModulatorValue(), 10.0);
    EXPECT_EQ (m4.getModulatorValue(), 20.0);
    EXPECT_EQ (m5.getModulatorValue(), 1.0);
    // The change must carry the Lua source, as code that reacts to values can tell by it who made
    // them.
    EXPECT_EQ (m3.getProcessor().getCurrent().source, changedByLua);

    // A static modulator takes nothing; the bytes above the fourth are not read.
    m4.setProperty (TreskIds::modulatorIsStatic, true);
    // With six bytes per value, the first slice is 11, 0, 0, 0, 9, 9. Its first four bytes give
    // 11; reading the two nines as well would give another number. The second slice holds 21 for
    // M4, which is static and stays at 20.
    ASSERT_TRUE (run ("panel:setModulatorValuesFromData(MemoryBlock.fromLuaTable({11, 0, 0, 0, 9, 9, 21, 0, 0, 0, 0, 0}), "
                      "'pos', TreskPanel.EncodeDSI, 3, 6, false)"));
    EXPECT_EQ (m3.getModulatorValue(), 11.0);
    EXPECT_EQ (m4.getModulatorValue(), 20.0);

    // Nothing happens for no bytes per value or an empty block.
    for (auto* code : { "panel:setModulatorValuesFromData(MemoryBlock.fromLuaTable({1, 1}), 'pos', 0, 3, 0, false)",
                        "panel:setModulatorValuesFromData(MemoryBlock.fromLuaTable({1, 1}), 'pos', 0, 3, -1, false)",
                        "panel:setModulatorValuesFromData(MemoryBlock(), 'pos', 0, 3, 1, false)" })
        EXPECT_TRUE (run (code)) << code;
    // With one byte per value, the block of ones would have set M3 to 1 from start position 3, so
    // 11 shows that the calls changed nothing.
    EXPECT_EQ (m3.getModulatorValue(), 11.0);

    // A mapped value lands on its entry's position.
    m5.getProcessor().setValueMap ("Lo=10\nHi=20");
    // The byte 20 is looked up among the numbers of the map and found at Hi, the second entry, so
    // the value becomes its position 1 and not 20.
    ASSERT_TRUE (run ("panel:setModulatorValuesFromData(MemoryBlock.fromLuaTable({20}), 'pos', 0, 5, 1, true)"));
    EXPECT_EQ (m5.getModulatorValue(), 1.0);

    // The property follows the processor's value only once messages are handled. Waiting for it
    // also gives anything that might be sent the chance to go out before the next check.
    EXPECT_TRUE (pumpUntil ([&] { return m3.getProperty (TreskIds::modulatorValue) == juce::var (11.0); }));
    EXPECT_TRUE (sentOn ("out-a").empty());
}
