/*
 * Checks what scripts see of modulators, MIDI messages, value maps, resources and MIDI devices. A
 * typical test prepares objects in C++, reaches them from Lua through globals, then compares
 * eval's text with a table or looks at the C++ object that the script changed. Handlers started by
 * a value change run later, so those checks pump until the expected result shows up, while sent
 * MIDI is read from the backend's recorded blocks. Tables often share one object, so the order of
 * rows and the clearing of recorded output matter.
 */
#include "TreskScriptBindingsFixture.h"

#include "panel/TreskPanelResourceManager.h"
#include "panel/TreskValueMap.h"
#include "widgets/DragAndDropSourceDetails.h"

TEST_F (TreskScriptBindingsTest, RangeGettersRoundAsTheirNamesSay)
{
    auto& m = add (TreskIds::uiSlider, "M");
    ASSERT_TRUE (run ("m = panel:getModulatorByName('M')"));

    struct Case { double min, max, value; const char* expression; const char* result; };
    // The two families of int getters round differently. The ModulatorValue and getValueInt forms
    // round halves away from zero (127.5 to 128, -2.5 to -3, 2.5 to 3), while the NonMapped forms
    // round down (127.5 to 127, -2.5 to -3, 2.5 to 2). Results beyond the int range stop at its
    // ends, and without a value map the mapped getters give 0.
    const Case cases[] =
    {
        { 0, 127.5, 0, "m:getMaxModulatorValueInt()", "128" },
        { 0, 127.5, 0, "m:getMaxNonMappedInt()", "127" },
        { 0, 127.5, 0, "m:getMaxModulatorValue()", "127.5" },
        { -0.5, 127.5, 0, "m:getMinModulatorValueInt()", "-1" },
        { -0.5, 127.5, 0, "m:getMinNonMappedInt()", "-1" },
        { -0.5, 127.5, 0, "m:getMinNonMapped()", "-0.5" },
        { -10, 10, -2.5, "m:getValueNonMappedInt()", "-3" },
        { -10, 10, -2.5, "m:getValueInt()", "-3" },
        { -10, 10, -2.5, "m:getModulatorValueInt()", "-3" },
        { -10, 10, 2.5, "m:getValueNonMappedInt()", "2" },
        { -10, 10, 2.5, "m:getValueInt()", "3" },
        { -10, 10, 2.5, "m:getValue()", "2.5" },
        { -10, 10, 2.5, "m:getValueNonMapped()", "2.5" },
        { 0, 1e12, 0, "m:getMaxModulatorValueInt()", "2147483647" },
        { 0, 1e12, 0, "m:getMaxNonMappedInt()", "2147483647" },
        { -1e12, 0, 0, "m:getMinModulatorValueInt()", "-2147483648" },
        { 0, 127, 0, "m:getMinMapped()", "0" },
        { 0, 127, 0, "m:getMaxMapped()", "0" },
        { 0, 127, 0, "m:getMaxMappedInt()", "0" },
        { 0, 127, 0, "m:getValueMapped()", "0" },
    };

    for (auto& c : cases)
    {
        // The range is set before the value, so that a row's value is applied under its own limits
        // and not under those of the previous row.
        m.setProperty (TreskIds::modulatorMin, c.min);
        m.setProperty (TreskIds::modulatorMax, c.max);
        m.getProcessor().setValueGeneric ({ c.value, changedByGUI }, true, true);
        EXPECT_EQ (eval (c.expression), c.result) << c.expression << " with " << c.min << ".." << c.max << " at " << c.value;
    }

    // A value of NaN (only C++ can store one) reads as 0.
    m.getProcessor().setValueGeneric ({ std::numeric_limits<double>::quiet_NaN(), changedByGUI }, true, true);
    EXPECT_EQ (eval ("m:getValueInt()"), "0");
    EXPECT_EQ (eval ("m:getValueNonMappedInt()"), "0");
}

TEST_F (TreskScriptBindingsTest, MappedValuesFollowTheValueMap)
{
    auto& m = add (TreskIds::uiSlider, "M");
    // The modulator's value is now an index into these three entries: 0, 1 and 2 stand for the
    // mapped values 10, 15 and 20.
    m.getProcessor().setValueMap ("Lo=10\nMid=15\nHi=20");
    ASSERT_TRUE (run ("m = panel:getModulatorByName('M')"));

    struct Case { const char* code; const char* expression; const char* result; };
    // Setting the mapped value 20 therefore stores 2, and the non-mapped 1 reads back as 15. A
    // mapped value that is not in the map stores -1. Rows with empty code change nothing and only
    // read the map's limits, the last of which is the highest index, 2.
    const Case cases[] =
    {
        { "m:setValueMapped(20, false)", "m:getValue()", "2" },
        { "m:setValueMapped(15, false, true)", "m:getValueMapped()", "15" },
        { "m:setValueMapped(99, false)", "m:getValue()", "-1" },
        { "m:setValueNonMapped(1, false, false)", "m:getValueMappedInt()", "15" },
        { "", "m:getMinMapped()", "10" },
        { "", "m:getMaxMappedInt()", "20" },
        { "", "m:getMaxModulatorValue()", "2" },
    };

    for (auto& c : cases)
    {
        EXPECT_TRUE (run (c.code)) << c.code;
        EXPECT_EQ (eval (c.expression), c.result) << c.code << " then " << c.expression;
    }
}

TEST_F (TreskScriptBindingsTest, ScriptSettersSendAndTagTheirSource)
{
    manager->getManagerTree().setProperty (TreskIds::treskWarningInBootstrapState, true, nullptr);
    panel->setProperty (TreskIds::panelMidiOutputDevice, "Loop A");
    auto& m = addController ("M", 7);
    setValue (m, 3);
    // The handler leaves its traces in Lua globals, so the test can count its calls and see the
    // last value and source it received.
    ASSERT_TRUE (addScript ("onChange", "function onChange(mod, value, source) "
                                        "changes = (changes or 0) + 1; lastValue = value; lastSource = source end"));
    m.setProperty (TreskIds::luaModulatorValueChange, "onChange");
    ASSERT_TRUE (run ("m = panel:getModulatorByName('M')"));
    // The condition never holds, so this just pumps until the time is up. Calls still pending from
    // the set-up get their turn before the recorded output and the counter are reset; otherwise
    // they could be counted below.
    pumpUntil ([] { return false; }, 50);
    backend->clearSentBlocks();
    ASSERT_TRUE (run ("changes = 0"));

    // As a program change: stored, not sent, and the handler runs each time.
    ASSERT_TRUE (run ("m:setModulatorValue(10, true, false, true)"));
    EXPECT_EQ (m.getProcessor().getCurrent().value, 10.0);
    EXPECT_EQ (m.getProcessor().getCurrent().source, changedByProgram);
    // The handler does not run inside the setter call, so its effect has to be waited for and not
    // read at once.
    EXPECT_TRUE (pumpUntil ([&] { return eval ("changes") == "1"; }));
    // The same value again: the count still rises to 2, so this path does not skip unchanged
    // values as the unforced setValue below does.
    ASSERT_TRUE (run ("m:setModulatorValue(10, true, false, true)"));
    EXPECT_TRUE (pumpUntil ([&] { return eval ("changes") == "2"; }));
    // The source reaches Lua as a number: 6 for changedByProgram here, and 5 for changedByLua
    // further down.
    EXPECT_EQ (eval ("lastSource"), "6");
    EXPECT_TRUE (sentOn ("out-a").empty());

    // With the last two flags swapped the value is sent, and its source is Lua. The bytes are b0
    // for a controller on the first channel, 07 for the controller number and 0b for 11.
    ASSERT_TRUE (run ("m:setModulatorValue(11, true, true, false)"));
    EXPECT_EQ (m.getProcessor().getCurrent().source, changedByLua);
    EXPECT_EQ (sentOn ("out-a"), std::vector<juce::String> ({ "1:b0070b" }));
    backend->clearSentBlocks();

    // 64 is 40 in hexadecimal, hence b00740. The blocks were cleared just before, so this must be
    // the only message.
    ASSERT_TRUE (run ("m:setValue(64, false)"));
    EXPECT_EQ (sentOn ("out-a"), std::vector<juce::String> ({ "1:b00740" }));
    EXPECT_EQ (m.getProcessor().getCurrent().source, changedByLua);
    EXPECT_TRUE (pumpUntil ([&] { return eval ("lastValue") == "64"; }));
    EXPECT_EQ (eval ("lastSource"), "5");
    backend->clearSentBlocks();

    // Three calls, one message. The first changes nothing, the second stores 65 without sending
    // it, and the third sends 65 (hexadecimal 41) although the value is already stored, because it
    // is forced.
    ASSERT_TRUE (run ("m:setValue(64, false)"));     // unchanged, not forced
    ASSERT_TRUE (run ("m:setValue(65, false, true)"));   // muted
    EXPECT_EQ (m.getProcessor().getCurrent().value, 65.0);
    ASSERT_TRUE (run ("m:setValue(65, true)"));      // forced: sent again
    EXPECT_EQ (sentOn ("out-a"), std::vector<juce::String> ({ "1:b00741" }));

    // Numbers no int holds are clamped, NaN is 0.
    ASSERT_TRUE (run ("m:setValue(1e300, false, true)"));
    EXPECT_EQ (m.getProcessor().getCurrent().value, 2147483647.0);
    ASSERT_TRUE (run ("m:setValue(0/0, false, true)"));
    EXPECT_EQ (m.getProcessor().getCurrent().value, 0.0);
}

TEST_F (TreskScriptBindingsTest, MidiMessagesOfAModulator)
{
    auto& m = add (TreskIds::uiSlider, "M");
    auto& fixed = add (TreskIds::uiSlider, "Static");
    fixed.setProperty (TreskIds::modulatorIsStatic, true);

    ASSERT_TRUE (run ("m = panel:getModulatorByName('M') "
                      "controller = m:getMidiMessage(2) output0 = m:getMidiMessage(0) output1 = m:getMidiMessage(1) "
                      "output = m:getMidiMessage() nan = m:getMidiMessage(0/0)"));
    // Addresses are compared, so Lua must get the processor's own message object and not a copy.
    // Index 2 selects the controller message; 0, 1, no index and NaN lead to the main message.
    EXPECT_EQ (global<TreskMidiMessage> ("controller"), &m.getProcessor().getControllerMessage());
    for (auto* name : { "output0", "output1", "output", "nan" })
        EXPECT_EQ (global<TreskMidiMessage> (name), &m.getProcessor().getMainMessage()) << name;

    // A static modulator has no message to give, whichever index is asked for, so scripts must
    // expect nil.
    for (auto* expression : { "panel:getModulatorByName('Static'):getMidiMessage()",
                              "panel:getModulatorByName('Static'):getMidiMessage(2)",
                              "panel:getModulatorByName('Static'):getMidiMessage(0)" })
        EXPECT_EQ (eval (expression), "nil") << expression;

    // A modulator's own message changes under its processor's lock and
    // answers with the modulator's channel.
    ASSERT_TRUE (run ("output:setType(TreskMidiMessage.CC) output:setNumber(9) output:setValue(33)"));
    EXPECT_EQ (m.getProcessor().getMainMessage().getMidiMessageType(), (int) CC);
    EXPECT_EQ (eval ("output:getNumber()"), "9");
    EXPECT_EQ (eval ("output:getValue()"), "33");
    EXPECT_EQ (eval ("output:getType()"), "0");
    // The property and getNumber share one value: writing 12 to the property replaces the 9 set
    // through setNumber.
    ASSERT_TRUE (run ("output:setProperty('midiMessageTreskNumber', 12, false)"));
    EXPECT_EQ (eval ("output:getProperty('midiMessageTreskNumber')"), "12");
    EXPECT_EQ (eval ("output:getNumber()"), "12");

    EXPECT_EQ (eval ("m:getComponent() ~= nil"), "true");
    // The index is assigned when the modulator is added, so the expected text is taken from the
    // modulator and not written out.
    EXPECT_EQ (eval ("m:getVstIndex()"), juce::String (m.getVstIndex()).toStdString());
    ASSERT_TRUE (run ("m:setRestoreState(true)"));
    EXPECT_TRUE (m.getRestoreState());
    EXPECT_EQ (eval ("m:isRestoring()"), "true");
}

TEST_F (TreskScriptBindingsTest, MessagesMadeByScripts)
{
    struct Case { const char* expression; const char* result; };
    // One message can be built from hex text, a table of bytes, a wrapped table, a MemoryBlock or
    // a MidiMessage. The type follows from the first byte, as f0 gives 5 and c0 gives 7. The low
    // half of b0 is 0, which is channel 1.
    const Case cases[] =
    {
        { "TreskMidiMessage('f0 7e 7f f7'):getSize()", "4" },
        { "TreskMidiMessage('f0 7e 7f f7'):getType()", "5" },
        { "TreskMidiMessage('f0 7e 7f f7'):getMidiMessageType()", "5" },
        { "class_info(TreskMidiMessage('f0 7e 7f f7'):getData()).name", "MemoryBlock" },
        { "TreskMidiMessage('f0 7e 7f f7'):getLuaData():toHexString(1)", "f0 7e 7f f7" },
        { "TreskMidiMessage({0xb0, 7, 64}):toString() + ''", "b0 07 40" },
        { "TreskMidiMessage(TreskLuaObjectWrapper({0xb0, 7, 64})):toString() + ''", "b0 07 40" },
        { "TreskMidiMessage(MemoryBlock.fromLuaTable({0xc0, 5})):getType()", "7" },
        { "TreskMidiMessage(MidiMessage(0xb0, 1, 2, 0)):toString() + ''", "b0 01 02" },
        { "TreskMidiMessage({0xb0, 7, 64}):getChannel()", "1" },
    };

    for (auto& c : cases)
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;

    // Text that is no hex data does not raise an error; the object is still made and carries the
    // failure in its initialization result, which a script has to ask for. An empty table gives a
    // message of size 0.
    ASSERT_TRUE (run ("bad = TreskMidiMessage('xyz') empty = TreskMidiMessage({}) good = TreskMidiMessage({0x90, 60, 1})"));
    EXPECT_EQ (global<TreskMidiMessage> ("bad")->getInitializationResult().getErrorMessage(),
               "Initial string is not a valid HEX data string");
    EXPECT_EQ (global<TreskMidiMessage> ("empty")->getSize(), 0);
    EXPECT_TRUE (global<TreskMidiMessage> ("good")->getInitializationResult().wasOk());

    // A table entry that is no number is a Lua error, unlike the bad text above.
    const auto notBytes = eval ("TreskMidiMessage({0xb0, 'a'})");
    EXPECT_EQ (notBytes.rfind ("error: ", 0), 0u) << notBytes;

    // The channel is kept in the status byte whatever the script asks for.
    for (auto* channel : { "17", "0", "-5", "1e300", "0/0", "16" })
    {
        ASSERT_TRUE (run ("c = TreskMidiMessage({0xb0, 7, 64}) c:setChannel(" + std::string (channel) + ")")) << channel;
        const auto status = (int) (juce::uint8) global<TreskMidiMessage> ("c")->getData()[0];
        EXPECT_EQ (status & 0xf0, 0xb0) << channel;
    }

    // Out-of-range numbers and types must neither raise an error nor leave the message unusable;
    // the query below shows that it still answers.
    ASSERT_TRUE (run ("v = TreskMidiMessage({0xb0, 7, 64}) v:setValue(0/0) v:setNumber(1e300) v:setType(-7) v:setType(1e300)"));
    EXPECT_EQ (eval ("class_info(v:getInitializationResult()).name"), "Result");
}

TEST_F (TreskScriptBindingsTest, ValueMapsAndDragDetails)
{
    TreskValueMap map;
    map.parseString ("Lo=10\nHi=20");
    // Lua gets the address of this local map, not a copy, so what the scripts change is visible in
    // C++ at the end of the test.
    setGlobal ("map", &map);

    struct Case { const char* expression; const char* result; };
    // Text passed to getMappedValue is looked up by name and a number by index, so 'Hi' gives 20
    // and 0 gives 10; an unknown name gives -1. A NaN index counts as 0. The increment row returns
    // no values but moves the current index, and the row after it depends on that.
    const Case cases[] =
    {
        { "class_info(map:getTextForIndex(1)).name", "String" },
        { "map:getTextForIndex(1) + ''", "Hi" },
        { "map:getTextForIndex(-1) + ''", "" },
        { "map:getTextForIndex(0/0) + ''", "Lo" },
        { "map:getMappedValue('Hi')", "20" },
        { "map:getMappedValue('None')", "-1" },
        { "map:getMappedValue(0)", "10" },
        { "map:getIndexForValue(20)", "1" },
        { "map:mappedValueExists(10)", "true" },
        { "class_info(map:getCurrentText()).name", "String" },
        { "(map:toString() + ''):sub(1, 5)", "MAP: " },
        { "select('#', map:increment())", "0" },
        { "map:getCurrentNonMappedValue()", "1" },
        { "map:getNonMappedMax()", "1" },
        { "class_info(DragAndDropSourceDetails()).name", "DragAndDropSourceDetails" },
        { "DragAndDropSourceDetails():getLocalPositionX()", "-1" },
        { "DragAndDropSourceDetails():getLocalPositionY()", "-1" },
        { "DragAndDropSourceDetails():getSourceComponent()", "nil" },
        { "DragAndDropSourceDetails():getDescription() + ''", "" },
        { "DragAndDropSourceDetails('d', nil, 3, 4):getLocalPositionX()", "3" },
        { "DragAndDropSourceDetails('d', nil, 3, 4):getLocalPositionY()", "4" },
        { "class_info(DragAndDropSourceDetails('d', nil, 3, 4):getDescription()).name", "String" },
        { "DragAndDropSourceDetails('d', nil, 3, 4):getDescription() + ''", "d" },
        { "DragAndDropSourceDetails('d', nil, 3, 4):getSourceComponent()", "nil" },
    };

    for (auto& c : cases)
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;

    // Both methods can be called, but the types they return are not registered with luabind, so
    // the call ends in an error that scripts can catch.
    for (auto* unregistered : { "map:getMap()", "map:getNumericValues()" })
    {
        const auto result = eval (unregistered);
        EXPECT_NE (result.find ("Trying to use unregistered class"), std::string::npos) << unregistered << ": " << result;
    }

    // Index 5 lies past the two existing entries, so the new pair is appended as the third, and
    // selecting its value 30 gives index 2. The pair with index -1 is ignored, which is why the
    // size is 3 and not 4.
    ASSERT_TRUE (run ("map:setPair(5, 30, 'Top') map:setPair(-1, 1, 'x') map:setCurrentMappedValue(30)"));
    EXPECT_EQ (map.getMap().size(), 3);
    EXPECT_EQ (map.getCurrentNonMappedValue(), 2);

    // A drag described by an image has no source component, and its point is kept as the image
    // offset; the local position stays at -1.
    const DragAndDropSourceDetails fromImage ("d", juce::Image (juce::Image::ARGB, 2, 2, true), 5, 6);
    EXPECT_EQ (fromImage.getSourceComponent(), nullptr);
    EXPECT_EQ (fromImage.getLocalPositionX(), -1);
    EXPECT_EQ (fromImage.getImageOffset(), juce::Point<int> (5, 6));
}

TEST_F (TreskScriptBindingsTest, ResourcesByIndexAndName)
{
    auto file = home.getChildFile ("dot.png");
    {
        // The inner scope ends the output stream, and so flushes and closes the file, before
        // addResource reads it.
        juce::Image image (juce::Image::ARGB, 2, 2, true);
        juce::FileOutputStream out (file);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }
    ASSERT_TRUE (panel->getResourceManager().addResource (file, "dot").wasOk());

    struct Case { const char* expression; const char* result; };
    // One resource exists, so index 0 is the only valid one. Other indexes, NaN and unknown names
    // give nil, whereas the index lookup by name gives -1 when it fails.
    const Case cases[] =
    {
        { "resources:getResource(-1)", "nil" },
        { "resources:getResource(1)", "nil" },
        { "resources:getResource(0/0)", "nil" },
        { "resources:getResource('none')", "nil" },
        { "resources:getNumResources()", "1" },
        { "resources:getResourceIndex('dot')", "0" },
        { "resources:getResourceIndex('none')", "-1" },
        { "resources:getResource(0):getName()", "dot" },
        { "resources:getResource('dot'):getType()", "0" },
        { "resources:getResource('dot'):getTypeDescription()", "Image" },
        { "resources:getResource('dot'):getSizeDouble() > 0", "true" },
        { "class_info(resources:getResource('dot'):asText()).name", "String" },
        { "class_info(resources:getResource('dot'):asData()).name", "MemoryBlock" },
    };

    for (auto& c : cases)
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;

    // A script's block is a copy: the resource's bytes stay as they were.
    auto blobFile = home.getChildFile ("blob.bin");
    ASSERT_TRUE (blobFile.replaceWithData ("\x01\x02\x03\x04", 4));
    ASSERT_TRUE (panel->getResourceManager().addResource (blobFile, "blob").wasOk());
    auto* resource = panel->getResourceManager().getResource ("blob");
    // The rows above used an image; the copy check needs a resource of type Data, whose bytes are
    // kept.
    ASSERT_EQ (resource->getType(), (int) TreskPanelResource::Data);
    EXPECT_EQ (eval ("resources:getResource('blob'):asData():toHexString(0)"), "01020304");
    // Zeroing and shrinking the block would show in the resource if Lua had been given the stored
    // bytes. The two checks that follow look from C++ and through a newly fetched block.
    ASSERT_TRUE (run ("data = resources:getResource('blob'):asData() data:fillWith(0) data:setSize(1, true)"));
    EXPECT_EQ (resource->asData(), juce::MemoryBlock ("\x01\x02\x03\x04", 4));
    EXPECT_EQ (eval ("resources:getResource('blob'):asData():toHexString(0)"), "01020304");
    EXPECT_EQ (eval ("resources:getResource(1):getTypeDescription()"), "Data");

    // An empty block (an image's data is not kept) can be filled too.
    EXPECT_TRUE (run ("empty = resources:getResource('dot'):asData() empty:fillWith(7)"));

    // Results that Lua owns: an image is no XML; its stream is the script's.
    EXPECT_EQ (eval ("resources:getResource('dot'):asXml()"), "nil");
    EXPECT_EQ (eval ("class_info(resources:getResource('dot'):createInputStream()).name"), "InputStream");
}

TEST_F (TreskScriptBindingsTest, DevicesOfTheLoopbackPorts)
{
    struct Case { const char* expression; const char* result; };
    // Types and indexes outside the range give 0 devices, nil or the name "-- None" instead of an
    // error. NaN finds no device here, unlike in the value map, where it counts as index 0. The
    // same port name exists as input and output, so the type argument decides which device is
    // returned.
    const Case cases[] =
    {
        { "devices:getNumDevices(TreskMIDIDeviceManager.outputDevice)", "3" },
        { "devices:getNumDevices(5)", "0" },
        { "devices:getNumDevices(-1)", "0" },
        { "devices:getNumDevices(0/0)", "0" },
        { "devices:getDeviceName(0, 3) + ''", "-- None" },
        { "devices:getDeviceName(0, 0) + ''", "Loop A" },
        { "devices:getDeviceName(9, 0) + ''", "-- None" },
        { "devices:getDeviceName(0/0, 1) + ''", "-- None" },
        { "devices:getDeviceByIndex(0, 4)", "nil" },
        { "devices:getDeviceByIndex(-1, 0)", "nil" },
        { "devices:getDeviceByName('Loop C', 1, false):getName() + ''", "Loop C" },
        { "devices:getDeviceByName('Loop C', 1, false):getType()", "true" },
        { "devices:getDeviceByName('Loop C', 0, false):getType()", "false" },
        { "devices:getDeviceByName('Loop Z', 0, false)", "nil" },
        { "devices:getManagedDevices(0):size()", "3" },
        { "devices:getManagedDevices(6):size()", "0" },
        { "devices:isDeviceOpened(0, 0)", "false" },
    };

    for (auto& c : cases)
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;

    // The device is kept in the global out, because the steps below follow this one object through
    // opening, closing and a refresh.
    ASSERT_TRUE (run ("out = devices:getDeviceByName('Loop A', TreskMIDIDeviceManager.outputDevice, false) "
                      "opened = out:openDevice() state = out:getState()"));
    EXPECT_EQ (eval ("opened"), "true");
    EXPECT_EQ (eval ("state"), "true");
    EXPECT_EQ (eval ("devices:isDeviceOpened(0, 0)"), "true");
    ASSERT_TRUE (run ("out:closeDevice()"));
    EXPECT_EQ (eval ("out:getState()"), "false");

    // A device fetched before a refresh stays safe to ask and never opens.
    ASSERT_TRUE (run ("devices:refreshDevices()"));
    EXPECT_EQ (eval ("out:getName() + ''"), "Loop A");
    EXPECT_EQ (eval ("out:openDevice()"), "false");
    EXPECT_EQ (eval ("out:getState()"), "false");
    // After a refresh a script has to fetch the device again by name; the port is still listed,
    // but the old object does not come back to life.
    EXPECT_EQ (eval ("devices:getDeviceByName('Loop A', 0, false) ~= nil"), "true");
}

TEST_F (TreskScriptBindingsTest, SavedNumbersNoIntHoldsReadClamped)
{
    auto& m = add (TreskIds::uiSlider, "M");
    // The test overwrites this index with unusable numbers, so the assigned one is kept for
    // putting back.
    const auto index = m.getVstIndex();
    ASSERT_TRUE (run ("m = panel:getModulatorByName('M')"));

    struct Case { juce::var stored; const char* result; };
    // Reading clamps to the int range, also for numbers stored as text, and cuts fractions, so "
    // 12.7" gives 12 despite the leading space. The cast comes before the shift, so 1 << 40 is
    // computed in 64 bits; the result is too large for an int and reads as the maximum. Text
    // without a number reads as 0.
    const Case cases[] =
    {
        { 1.0e300, "2147483647" },
        { -1.0e300, "-2147483648" },
        { std::numeric_limits<double>::quiet_NaN(), "0" },
        { "99999999999999999999", "2147483647" },
        { "-99999999999999999999", "-2147483648" },
        { " 12.7", "12" },
        { (juce::int64) 1 << 40, "2147483647" },
        { true, "1" },
        { "x", "0" },
    };

    for (auto& c : cases)
    {
        // Writing straight to the tree stores the raw value just as a loaded one would be, without
        // a typed setter converting it first. Both getters must then agree on the result.
        m.getObjectTree().setProperty (TreskIds::vstIndex, c.stored, nullptr);
        m.getObjectTree().setProperty ("n", c.stored, nullptr);
        EXPECT_EQ (eval ("m:getVstIndex()"), c.result) << c.stored.toString();
        EXPECT_EQ (eval ("m:getPropertyInt('n')"), c.result) << c.stored.toString();
        EXPECT_EQ (eval ("panel:getPropertyInt('missing')"), "0");
    }

    // The assigned index goes back in before scripts write to the same property.
    m.getObjectTree().setProperty (TreskIds::vstIndex, index, nullptr);

    // Written by a script, such a number is clamped by the modulator too.
    ASSERT_TRUE (run ("m:setProperty('modulatorCustomIndex', 1e300, false) m:setProperty('vstIndex', -1e300, false)"));
    // The processor keeps its own int copies of these properties; they must hold the clamped
    // limits, as a double like 1e300 has no int value to convert to.
    EXPECT_EQ (m.getProcessor().getCustomIndexMirror(), std::numeric_limits<int>::max());
    EXPECT_EQ (m.getProcessor().getVstIndexMirror(), std::numeric_limits<int>::min());
    // Put back again, so that the modulator leaves the test with the index it was given.
    m.getObjectTree().setProperty (TreskIds::vstIndex, index, nullptr);
}
