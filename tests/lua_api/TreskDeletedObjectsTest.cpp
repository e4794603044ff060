/*
 * Checks what a script's handle to a panel object does once the engine has deleted that object:
 * the listed uses raise a Lua error that names the class. A Lua prelude keeps two handles in
 * globals and uses them from two timers, while the C++ side deletes the object in the engine's own
 * ways and reads the results back through eval. Further tests cover several handles of one object,
 * layers replaced during a restore, and finalizers that run while the Lua state closes. Timers
 * need the message loop to be pumped, and recorded dialogs are cleared before they are counted
 * again.
 */
#include "TreskScriptBindingsFixture.h"

#include "panel/TreskPanelResourceManager.h"
#include "panel_editor/TreskComponentSelection.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "panel_editor/TreskPanelCanvasLayer.h"
#include "panel_editor/TreskPanelEditor.h"

#include <functional>
#include <vector>

namespace
{
    // The script keeps an object; timer 1 uses it plainly, timer 2 in a
    // protected call that records the failure.
    const char* const keeper = R"(
        function keep(object, again)
            kept, keptAgain, keptClass = object, again, class_info(object).name
            reads, failures, lastFailure = 0, 0, ''
        end
        function watch(use)
            timer:setCallback(1, function() use(kept, keptAgain) reads = reads + 1 end)
            timer:setCallback(2, function()
                local ok, e = pcall(use, kept, keptAgain)
                if not ok then failures = failures + 1 lastFailure = e end
            end)
            timer:startTimer(1, 5)
            timer:startTimer(2, 5)
        end
        function failureOf(use)
            local ok, e = pcall(use, kept, keptAgain)
            if ok then return 'no error' end
            return e
        end)";

    // Builds the saved form of one visible layer. The null undo manager passed with each property
    // keeps these writes out of any undo history.
    juce::ValueTree savedLayer (const juce::String& name, const juce::String& uid)
    {
        juce::ValueTree layer (TreskIds::uiPanelCanvasLayer);
        layer.setProperty (TreskIds::uiPanelCanvasLayerName, name, nullptr);
        layer.setProperty (TreskIds::uiPanelCanvasLayerUid, uid, nullptr);
        layer.setProperty (TreskIds::uiPanelCanvasLayerColour, "0x000000", nullptr);
        layer.setProperty (TreskIds::uiPanelCanvasLayerVisibility, true, nullptr);
        layer.setProperty (TreskIds::uiPanelCanvasLayerIndex, 0, nullptr);
        return layer;
    }

    /** A saved panel whose editor holds one layer of that name. */
    juce::ValueTree savedPanelWithLayer (const juce::String& layerName)
    {
        // The tree nests panel, editor and layer, the shape that restoreState gets in the tests
        // below. The uid is fixed, so the layer name is what tells one saved layer from another.
        juce::ValueTree saved (TreskIds::panel);
        juce::ValueTree editor (TreskIds::uiPanelEditor);
        editor.setProperty (TreskIds::uiPanelCanvasRectangle, "0 0 400 300", nullptr);
        editor.appendChild (savedLayer (layerName, "saved-layer"), nullptr);
        saved.appendChild (editor, nullptr);
        return saved;
    }

    juce::ValueTree savedMethod (const juce::String& name, const juce::String& code)
    {
        juce::ValueTree method (TreskIds::luaMethod);
        method.setProperty (TreskIds::luaMethodName, name, nullptr);
        method.setProperty (TreskIds::luaMethodCode, code, nullptr);
        // A fresh uuid per method keeps two methods of one saved tree apart.
        method.setProperty (TreskIds::uuid, juce::Uuid().toString(), nullptr);
        return method;
    }
}

class TreskDeletedObjectsTest : public TreskScriptBindingsTest
{
protected:
    // The base set-up has to come first, since run needs the Lua state it prepares. The dialog
    // recorder is reached through a static get, so records from before this test could otherwise
    // spoil the counts of modal boxes.
    void SetUp() override
    {
        TreskScriptBindingsTest::SetUp();
        ASSERT_TRUE (run (keeper));
        dialogs().records.clear();
    }

    static TreskScriptedDialogs& dialogs() { return TreskScriptedDialogs::get(); }

    // atoi turns text that isn't a number, such as nil, into 0, so a pumpUntil on a counter that
    // isn't set yet goes on waiting.
    int number (const std::string& expression) { return std::atoi (eval (expression).c_str()); }

    /** A resource of a few bytes, named. */
    void addResource (const juce::String& name)
    {
        // The file gets the .bin ending but the resource is registered under the bare name, so it
        // is looked up as blob and not blob.bin. Fatal gtest assertions need a void method, and a
        // failure here leaves this method alone, not the calling test.
        auto file = home.getChildFile (name + ".bin");
        ASSERT_TRUE (file.replaceWithData ("\x01\x02\x03", 3));
        ASSERT_TRUE (panel->getResourceManager().addResource (file, name).wasOk());
    }
};

// Runs one procedure over a table of objects and ways to delete them: keep two handles, see the
// uses work, start both timers, delete, then see the same uses fail with one exact message. The
// pass before the deletion shows that a later error comes from the deletion and not from a
// mistyped expression.
TEST_F (TreskDeletedObjectsTest, EveryUseOfADeletedObjectIsALuaErrorAndTimersLiveOn)
{
    auto& ed = editorOf (*panel, 400, 300);
    panel->setEditMode (true);
    add (TreskIds::uiSlider, "ByEditor");
    add (TreskIds::uiSlider, "WidgetOf");
    add (TreskIds::uiSlider, "MessageOf");
    auto& retyped = add (TreskIds::uiSlider, "Retyped");
    addResource ("blob");

    auto removeNamed = [this] (const char* name) { panel->removeModulator (panel->getModulatorByName (name)); };

    struct Case
    {
        const char* what;
        const char* keep;                  // a Lua expression of the kept object
        // Called while both timers run. A fatal assertion inside one of these lambdas returns from
        // the lambda alone, and the loop goes on.
        std::function<void()> remove;
        std::vector<const char*> uses;     // Lua expressions of o (the kept object) and o2 (kept again)
    };

    // The canvas case has to stay last: editors.clear() takes away the editor that ed refers to,
    // and the Delete and restore cases still use ed.
    const Case cases[] =
    {
        { "a modulator, by the editor's Delete", "panel:getModulatorByName('ByEditor')",
          [&]
          {
              ed.getSelection().addToSelection (panel->getModulatorByName ("ByEditor")->getComponent());
              ASSERT_TRUE (ed.getCanvas()->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey), &ed));
          },
          { "o:getValue()", "o:getValueInt()", "o:setValue(3, false)", "o:setModulatorValue(1, false, false, false)",
            "o:getMaxModulatorValue()", "o:getName()", "o:getComponent()", "o:getMidiMessage()", "o:getMidiMessage(2)",
            "o:getPropertyString('name')", "o:setPropertyInt('x', 1)", "o:getObjectTree()", "tostring(o)", "o == o2" } },

        { "its widget, by removeModulator", "panel:getModulatorByName('WidgetOf'):getComponent()",
          [&] { removeNamed ("WidgetOf"); },
          { "o:getPropertyInt('componentVisibility')", "o:setPropertyString('componentVisibleName', 'x')",
            "o:getObjectTree()", "o:removeProperty('x')", "tostring(o)" } },

        { "its MIDI message, by removeModulator", "panel:getModulatorByName('MessageOf'):getMidiMessage()",
          [&] { removeNamed ("MessageOf"); },
          { "o:getValue()", "o:setChannel(2)", "o:setValue(5)", "o:toString()", "o:getData()", "o:getSize()",
            "o:getProperty('midiMessageType')", "panel:sendMidiMessageNow(o)", "panel:sendMidi(o, 0)" } },

        { "a widget its modulator replaced", "panel:getModulatorByName('Retyped'):getComponent()",
          [&] { retyped.replaceComponentType (TreskIds::uiLabel); },
          { "o:getPropertyString('uiType')", "o:setPropertyDouble('x', 1)" } },

        { "a layer, by a restore", "panel:getCanvas():getLayerFromArray(0)",
          [&] { ed.getCanvas()->restoreState (savedPanelWithLayer ("Back")); },
          { "o:moveUp()", "o:moveDown()", "o:setVisible(false)", "o:getPropertyString('uiPanelCanvasLayerName')",
            "o:setCustomLookAndFeel(nil)" } },

        { "a resource, by removeResource", "resources:getResource('blob')",
          [&] { ASSERT_TRUE (panel->getResourceManager().removeResource (panel->getResourceManager().getResource ("blob")).wasOk()); },
          { "o:getName()", "o:asText()", "o:asData()", "o:getSizeDouble()", "o:getType()", "o:getFile()" } },

        { "the canvas, with its editor", "panel:getCanvas()",
          [&] { editors.clear(); },
          { "o:getNumLayers()", "o:getLayerFromArray(0)", "o:getLayerName(0)" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const std::string keep = c.keep;
        // The expression is evaluated twice, so the script gets its two handles from two separate
        // lookups of one object, which is what the use o == o2 compares.
        ASSERT_TRUE (run ("keep(" + keep + ", " + keep + ")"));
        ASSERT_NE (eval ("kept"), "nil");

        for (auto* use : c.uses)
            EXPECT_EQ (eval ("failureOf(function(o, o2) return " + std::string (use) + " end)"), "no error") << use;

        // Both timers repeat the first listed use of the case every 5 ms. Waiting for two counted
        // reads proves that the callback worked on the live object before it is deleted.
        ASSERT_TRUE (run ("watch(function(o, o2) return " + std::string (c.uses.front()) + " end)"));
        ASSERT_TRUE (pumpUntil ([this] { return number ("reads") >= 2; }));

        c.remove();

        // keptClass was stored by keep while the object lived. In the first case the text is
        // "TreskModulator: the object was deleted".
        const auto deleted = eval ("keptClass") + ": the object was deleted";
        for (auto* use : c.uses)
            EXPECT_EQ (eval ("failureOf(function(o, o2) return " + std::string (use) + " end)"), deleted) << use;

        // The plain timer fails once, with the box, and runs on; the
        // protected one keeps reading the error.
        ASSERT_TRUE (pumpUntil ([this] { return number ("failures") >= 3 && dialogs().count ("modal") > 0; }));
        // The protected timer has failed at least three times by now, so a plain callback that was
        // still active would have had its chance to raise a second box. A count of 1 shows it was
        // dropped after the first failure.
        ASSERT_EQ (dialogs().count ("modal"), 1);
        const auto& box = dialogs().records.back();
        EXPECT_EQ (box.title, "Timer callback error, timer id that failed was: 1");
        EXPECT_TRUE (box.message.contains (deleted)) << box.message;
        EXPECT_TRUE (box.message.endsWith ("Callback disabled")) << box.message;
        EXPECT_EQ (eval ("lastFailure"), deleted);
        EXPECT_EQ (eval ("timer:isTimerRunning(1)"), "true");

        // The timers stop before the kept handles become nil, or their callbacks would run on nil.
        // The records are cleared after the last use of box, which refers into them.
        ASSERT_TRUE (run ("timer:stopTimer(1) timer:stopTimer(2) keep(nil)"));
        dialogs().records.clear();
    }

    // The panel makes a new editor, and with it a canvas to hand out.
    EXPECT_EQ (eval ("class_info(panel:getCanvas()).name"), "TreskPanelCanvas");
    adoptEditor (*panel);
}

TEST_F (TreskDeletedObjectsTest, HandlesOfOneObjectDieTogetherAndOthersLive)
{
    auto& a = add (TreskIds::uiSlider, "A");
    add (TreskIds::uiSlider, "B");
    // Sets 7 before the callback is attached, so the later 8 is a real change and makes onChange
    // run with a handle of its own.
    a.getProcessor().setValueGeneric ({ 7.0, changedByGUI }, true, true);

    // Handles from lookups, tables, callbacks and the widget's way back.
    ASSERT_TRUE (run ("byName = panel:getModulatorByName('A') "
                      "byIndex = panel:getModulatorByIndex(0) "
                      "fromTable = panel:getModulatorsWildcard('A', false)[1] "
                      "fromWidget = byName:getComponent() "
                      "other = panel:getModulatorByName('B')"));
    ASSERT_TRUE (addScript ("onChange", "function onChange(m, value) fromCallback = m end"));
    a.setProperty (TreskIds::luaModulatorValueChange, "onChange");
    a.getProcessor().setValueGeneric ({ 8.0, changedByGUI }, true, true);
    ASSERT_TRUE (pumpUntil ([this] { return eval ("fromCallback") != "nil"; }));

    EXPECT_EQ (eval ("byName == byIndex"), "true");
    EXPECT_EQ (eval ("fromCallback:getValue()"), "8");
    // A was added first, so index 0 is A, and while it lives the handle converts back to the very
    // object the test holds.
    EXPECT_EQ (global<TreskModulator> ("byIndex"), &a);

    panel->removeModulator (&a);

    // On failure pcall gives false and the message, and select(2, ...) keeps the message. Had a
    // call succeeded, its value would stand there and not match.
    for (auto* name : { "byName", "byIndex", "fromTable", "fromCallback" })
        EXPECT_EQ (eval ("select(2, pcall(function() return " + std::string (name) + ":getValue() end))"),
                   "TreskModulator: the object was deleted") << name;

    EXPECT_EQ (eval ("select(2, pcall(function() return fromWidget:getPropertyInt('x') end))"),
               "TreskComponent: the object was deleted");
    // Comparing a live handle with a dead one raises as well; it doesn't quietly give false.
    EXPECT_EQ (eval ("select(2, pcall(function() return other == byName end))"), "TreskModulator: the object was deleted");
    EXPECT_EQ (eval ("other:getName() + ''"), "B");
    EXPECT_EQ (eval ("class_info(byName).name"), "TreskModulator");
    // C++ code that asks for the object behind a dead handle gets an exception, so no dangling
    // pointer comes out of global.
    EXPECT_THROW (global<TreskModulator> ("byName"), std::runtime_error);

    // The script lets go of the handles: nothing is left behind.
    ASSERT_TRUE (run ("byName, byIndex, fromTable, fromWidget, fromCallback = nil collectgarbage('collect')"));
}

TEST_F (TreskDeletedObjectsTest, ALayerTakenWhileThePanelLoadsIsReportedDeletedByTheRestore)
{
    auto& fresh = makePanel ("Fresh");
    // This local hides the fixture's lua, so the checks here go through evalLua with the fresh
    // panel's own state.
    auto& lua = *fresh.getLuaManager();

    juce::ValueTree saved = savedPanelWithLayer ("Restored");
    saved.setProperty (TreskIds::name, "Fresh", nullptr);
    // Both properties name methods held in the same saved tree. Each method stores the first layer
    // it finds in a global while restoreState runs.
    saved.setProperty (TreskIds::luaPanelBeforeLoad, "beforeLoad", nullptr);
    saved.setProperty (TreskIds::luaPanelResourcesLoaded, "resourcesLoaded", nullptr);

    juce::ValueTree methods (TreskIds::luaManagerMethods);
    methods.appendChild (savedMethod ("beforeLoad", "function beforeLoad() early = panel:getCanvas():getLayerFromArray(0) end"), nullptr);
    methods.appendChild (savedMethod ("resourcesLoaded", "function resourcesLoaded() late = panel:getCanvas():getLayerFromArray(0) end"), nullptr);
    juce::ValueTree luaTree (TreskIds::luaManager);
    luaTree.appendChild (methods, nullptr);
    saved.appendChild (luaTree, nullptr);

    EXPECT_TRUE (fresh.restoreState (saved).isEmpty());
    adoptEditor (fresh);

    // Proves that the script did get a layer during the load; with nil in early, the check below
    // would fail for another reason.
    EXPECT_EQ (evalLua (lua, "class_info(early).name"), "TreskPanelCanvasLayer");
    for (auto* name : { "early", "late" })
        EXPECT_EQ (evalLua (lua, "select(2, pcall(function() return " + std::string (name)
                                     + ":getPropertyString('uiPanelCanvasLayerName') end))"),
                   "TreskPanelCanvasLayer: the object was deleted") << name;

    // The same lookup after the load gives a live layer, told by its saved name, so the lookup
    // itself isn't what fails above.
    EXPECT_EQ (evalLua (lua, "panel:getCanvas():getLayerFromArray(0):getPropertyString('uiPanelCanvasLayerName') + ''"),
               "Restored");
    EXPECT_TRUE (dialogs().records.empty());
}

// The finalizer can't report through eval, because its state is gone afterwards, so it writes one
// line per use into a file. Each use runs under pcall, which lets the finalizer go on after an
// error.
TEST_F (TreskDeletedObjectsTest, FinalizersRunAsTheStateClosesFindTheEngineGone)
{
    auto& closing = makePanel ("Closing");
    // The pop_back below destroys the last panel, so this one has to be last. After that the
    // reference closing must not be used.
    ASSERT_EQ (panels.back().get(), &closing);
    const auto report = home.getChildFile ("finalizer.txt");

    // A finalizer that outlives everything the engine deletes before it
    // closes the state: the panel's own objects and the globals.
    const auto code = "local path = '" + report.getFullPathName() + "' "
                      "guard = newproxy(true) "
                      "getmetatable(guard).__gc = function() "
                      "  local uses = { function() return panel:getNumModulators() end, "
                      "                 function() return timer:isRegistered(1) end, "
                      "                 function() return tostring(utils) end, "
                      "                 function() return tostring(converter) end, "
                      "                 function() return tostring(afm) end, "
                      "                 function() return resources:getNumResources() end } "
                      "  local f = io.open(path, 'w') "
                      "  for _, use in ipairs(uses) do f:write(tostring(select(2, pcall(use))), '\\n') end "
                      "  f:close() "
                      "end";
    // In Lua 5.1 a __gc field works on userdata and not on plain tables, hence newproxy(true),
    // which makes a userdata with a metatable of its own. The path is a local caught by the
    // closure, so it doesn't depend on a global at closing time.
    ASSERT_TRUE (closing.getLuaManager()->runCode (code));

    panels.pop_back();

    ASSERT_TRUE (report.existsAsFile());
    juce::StringArray lines;
    // Every use ends its line with a newline; trimming the last one leaves six entries to compare.
    lines.addLines (report.loadFileAsString().trimEnd());
    // Five uses raise the deleted error, while the resource count still answers, with 0.
    EXPECT_EQ (lines, juce::StringArray ({ "TreskPanel: the object was deleted",
                                           "TreskLuaMultiTimer: the object was deleted",
                                           "TreskLuaUtils: the object was deleted",
                                           "TreskLuaAudioConverter: the object was deleted",
                                           "AudioFormatManager: the object was deleted",
                                           "0" }));
}
