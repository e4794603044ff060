// Files, trees, resources and times that a real panel hands to its scripts.

#include "TreskScriptBindingsFixture.h"
#include "TreskScriptCases.h"
#include "TreskSyntheticMouse.h"

#include "panel/TreskPanelResourceManager.h"

// Runs tables of script expressions through the fixture's own eval.
class TreskCallbackDataTest : public TreskWidgetBindingsTest
{
protected:
    // The lambda binds eval to this fixture, so the shared table runner needs no knowledge of the
    // class.
    void expectAll (const std::vector<TreskScriptCase>& cases)
    {
        expectScriptCases ([this] (const std::string& e) { return eval (e); }, cases);
    }
};

TEST_F (TreskCallbackDataTest, ThePanelHandsItsSaveFileAndStateTrees)
{
    // The methods in this test leave what they receive in Lua globals, because the arguments can
    // be inspected by eval only after the callback has returned. savedFile also shows that the
    // file object outlives the call.
    ASSERT_TRUE (addScript ("saved", "function saved(kind, f) savedKind = kind savedName = f:getFileName() "
                                     "savedTime = f:getLastModificationTime():toMilliseconds() savedFile = f end"));
    ASSERT_TRUE (addScript ("saveState", "function saveState(t) t:setProperty('fromScript', 42, nil) stateType = t:getType() end"));
    ASSERT_TRUE (addScript ("restoreState", "function restoreState(t) restored = t:getProperty('fromScript') end"));
    panel->setProperty (TreskIds::luaPanelSaved, "saved");
    panel->setProperty (TreskIds::luaPanelSaveState, "saveState");
    panel->setProperty (TreskIds::luaPanelRestoreState, "restoreState");

    const auto target = home.getChildFile ("Out.panel");
    // The target exists before the save is prepared, so the existence and modification time rows
    // have a real file to look at.
    ASSERT_TRUE (target.replaceWithText ("old"));
    panel->prepareForSave (PanelFileXML, target);

    expectAll ({
        { "savedKind",                                                "0" },
        { "savedName",                                                "Out.panel" },
        { "savedTime == File('" + target.getFullPathName().toStdString() + "'):getLastModificationTime():toMilliseconds()", "true" },
        { "savedTime > 0",                                            "true" },
        { "savedFile:existsAsFile()",                                 "true" },
    });

    // saveState wrote 42 into the tree it was handed. Finding it here shows that the script got
    // the live tree and not a throwaway copy.
    const auto data = panel->getCustomData();
    EXPECT_EQ ((int) data.getProperty ("fromScript"), 42);
    EXPECT_EQ (eval ("stateType"), TreskIds::panelCustomData.toString().toStdString());

    // A ValueTree can have one parent at a time, so a copy goes into the new program tree and data
    // stays where it was. The 42 then makes the round trip back to restoreState.
    juce::ValueTree program (TreskIds::panelState);
    program.appendChild (data.createCopy(), nullptr);
    panel->setProgram (program);
    EXPECT_EQ (eval ("restored"), "42");
}

TEST_F (TreskCallbackDataTest, AMouseMethodReadsTheEventsTime)
{
    auto& slider = makeSlider();
    slider.setSize (60, 30);
    ASSERT_TRUE (addScript ("down", "function down(w, e) when = e.eventTime:toMilliseconds() whenClass = class_info(e.eventTime).name end"));
    slider.setProperty (TreskIds::componentLuaMouseDown, "down");

    // The two clock readings bracket the making and handling of the event, so its time must lie
    // between them, ends included, since all three can fall in one millisecond. A double holds
    // such millisecond counts exactly.
    const auto before = (double) juce::Time::getCurrentTime().toMilliseconds();
    slider.mouseDown (treskMouseEvent (slider, { 5.0f, 5.0f }));
    const auto after = (double) juce::Time::getCurrentTime().toMilliseconds();

    const auto when = std::stod (eval ("when"));
    EXPECT_GE (when, before);
    EXPECT_LE (when, after);
    EXPECT_EQ (eval ("whenClass"), "Time");
}

TEST_F (TreskCallbackDataTest, AResourceGivesItsFileAndStream)
{
    const auto file = home.getChildFile ("data/notes.xml");
    // The data folder has to be there before the file can be written into it.
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithText ("<notes><n/></notes>"));
    ASSERT_TRUE (panel->getResourceManager().addResource (file, "notes").wasOk());

    // The text is 7 + 4 + 8 = 19 bytes long. Seeking to 7 skips the opening tag, so three bytes
    // read are "<n/" and the position ends at 10. Each stream row opens its own stream, so no row
    // depends on where another one stopped.
    expectAll ({
        { "resources:getResource('notes'):getFile():existsAsFile()",                      "true" },
        { "resources:getResource('notes'):getFile():getSize()",                           "19" },
        { "resources:getResource('notes'):asXml():getTagName()",                          "notes" },
        { "resources:getResource('notes'):createInputStream():readEntireStreamAsString()", "<notes><n/></notes>" },
        { "resources:getResource('notes'):createInputStream():getTotalLength()",          "19" },
        { "(function() local s = resources:getResource('notes'):createInputStream() s:setPosition(7) "
          "local m = MemoryBlock() local n = s:readIntoMemoryBlock(m, 3) return n .. ' ' .. m:toString() .. ' ' .. s:getPosition() end)()",
          "3 <n/ 10" },
        { "(function() local s = resources:getResource('notes'):createInputStream() s:readEntireStreamAsString() return s:isExhausted() end)()", "true" },
    });
}
