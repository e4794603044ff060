// Framework objects that scripts keep: every one is a handle that sees its
// object deleted, whoever deletes it (the user, the framework restyling, a
// restore), and raises the Lua error on every member from then on.

#include "TreskScriptBindingsFixture.h"
#include "TreskSyntheticMouse.h"

#include "panel_editor/TreskComponentSelection.h"
#include "widgets/TreskCombo.h"
#include "widgets/TreskSlider.h"

#include <functional>

namespace
{
    // Every member of the object's class, with zero to six arguments: the
    // number of members, how many raised the deleted error, how many calls
    // ran, and the names of members that did either wrong.
    const char* const everyMember = R"(
        function everyMember(x)
            local names, deleted, ran, wrong = {}, 0, 0, ''
            for name in pairs(class_info(x).methods) do names[#names + 1] = name end
            table.sort(names)
            for _, name in ipairs(names) do
                local f, hit = x[name], false
                for n = 0, 6 do
                    if DEBUGME then io.stderr:write(name, ' ', n, '\n') end
                    local ok, e = pcall(f, x, unpack({0, 0, 0, 0, 0, 0}, 1, n))
                    if ok then ran = ran + 1 wrong = wrong .. ' ran:' .. name end
                    if not ok and tostring(e):find('the object was deleted', 1, true) then hit = true end
                end
                if hit then deleted = deleted + 1 else wrong = wrong .. ' missed:' .. name end
            end
            return #names .. ' ' .. deleted .. ' ' .. ran .. wrong
        end)";


    // Three counts in everyMember's order: members found, members that raised, calls that ran. For
    // 12 members it gives "12 12 0", and a name that everyMember appends for a wrong member breaks
    // the match.
    std::string allRaised (int members) { return std::to_string (members) + " " + std::to_string (members) + " 0"; }
}

class TreskScriptHandleTest : public TreskWidgetScriptTest
{
protected:
    void SetUp() override
    {
        TreskWidgetScriptTest::SetUp();
        // The helper is a global of the Lua state, so the tests can call it by name. A fatal
        // failure here keeps the test body from running.
        ASSERT_TRUE (run (everyMember));
    }

    /** What the user's Delete does to the selected widge */
    void deleteByUser (TreskComponent& widget)
    {
        auto& canvas = *panel->getCanvas();
        // deleteSelected takes no component, so the widget has to be made the selection first.
        editor->getSelection().selectOnly (&widget);
        canvas.deleteSelected();
    }

    // Counts in Lua the same class_info table that everyMember walks, so the two numbers can be
    // compared. Text that is no number, such as an error, becomes 0 through atoi, which the
    // caller's lower bound of 10 catches.
    int members (const char* global) { return std::atoi (eval ("(function () local n = 0 for _ in pairs(class_info("
                                                                 + std::string (global) + ").methods) do n = n + 1 end return n end)()").c_str()); }
};

TEST_F (TreskScriptHandleTest, KeptFrameworkComponentsRaiseOnEveryMemberOnceDeleted)
{
    // Runs as a mouse-down callback and stores both the event and its component in globals, so
    // that they outlive the callback. The last case refers to it by name.
    ASSERT_TRUE (addScript ("keepEvent", "function keepEvent(w, e) kept = e.eventComponent keptEvent = e end"));

    struct Case
    {
        const char* what;
        // Both run inside the loop, not when the table is built, so modulator is read at the
        // moment of removal. They pass objects to each other through the Lua globals kept,
        // keptEvent and inner.
        std::function<void()> keep, remove;
        // The class name the error must start with; null means the name read from the live handle
        // is used.
        const char* className;
    };

    const Case cases[] =
    {
        { "a kept getOwnedSlider()",
          [this] { named (TreskIds::uiSlider, "s"); EXPECT_TRUE (run ("kept = panel:getSlider('s'):getOwnedSlider()")); },
          [this] { deleteByUser (*modulator->getComponent()); },
          "Slider" },
        { "a kept getOwnedComboBox()",
          [this] { named (TreskIds::uiCombo, "c"); EXPECT_TRUE (run ("kept = panel:getCombo('c'):getOwnedComboBox()")); },
          [this] { deleteByUser (*modulator->getComponent()); },
          "ComboBox" },
        { "the slider's child, kept across setTextBoxStyle",
          [this]
          {
              named (TreskIds::uiSlider, "box");
              // The label is found by class, not by a fixed index. The slider's own handle stays
              // in inner because remove needs it to change the text box style.
              EXPECT_TRUE (run ("inner = panel:getSlider('box'):getOwnedSlider()\n"
                                  "for i = 0, inner:getNumChildComponents() - 1 do\n"
                                  "  local c = inner:getChildComponent(i)\n"
                                  "  if class_info(c).name == 'Label' then kept = c end\n"
                                  "end")) << lua->getLastError();
              EXPECT_EQ (eval ("class_info(kept).name"), "Label");
          },
          [this] { EXPECT_TRUE (run ("inner:setTextBoxStyle(Slider.TextBoxLeft, false, 40, 20)")); },
          "Label" },
        { "the canvas's getChildComponent(0), a layer the restore deletes",
          [this]
          {
              panel->getCanvas()->addLayer();
              EXPECT_TRUE (run ("kept = panel:getCanvas():getChildComponent(0)"));
              EXPECT_EQ (eval ("class_info(kept).name"), "TreskPanelCanvasLayer");
          },
          [this]
          {
              // The saved state is built from the inside out: panel, then panel editor, then one
              // layer. Restoring it replaces the layer that kept refers to.
              juce::ValueTree layer (TreskIds::uiPanelCanvasLayer);
              layer.setProperty (TreskIds::uiPanelCanvasLayerName, "Restored", nullptr);
              juce::ValueTree editorTree (TreskIds::uiPanelEditor);
              editorTree.appendChild (layer, nullptr);
              juce::ValueTree saved (TreskIds::panel);
              saved.appendChild (editorTree, nullptr);
              panel->getCanvas()->restoreState (saved);
          },
          nullptr },
        { "e.eventComponent, kept after the callback",
          [this]
          {
              auto& slider = dynamic_cast<TreskSlider&> (named (TreskIds::uiSlider, "ev"));
              slider.setProperty (TreskIds::componentLuaMouseDown, "keepEvent");
              auto& inner = *slider.getOwnedSlider();
              // The event is sent to the widget but names the inner slider as its component, which
              // is why the script sees class Slider. The position 5, 5 is read back from keptEvent
              // at the end.
              slider.mouseDown (treskMouseEvent (inner, { 5.0f, 5.0f }));
              EXPECT_EQ (eval ("class_info(kept).name"), "Slider");
          },
          [this] { deleteByUser (*modulator->getComponent()); },
          "Slider" },
    };

    for (auto& c : cases)
    {
        // Clears what the previous case left, so an old handle cannot satisfy this one. Since this
        // runs before a case and not after it, keptEvent survives the loop only because the event
        // case is last.
        ASSERT_TRUE (run ("kept = nil keptEvent = nil inner = nil collectgarbage()"));
        c.keep();
        const auto className = eval ("class_info(kept).name");
        const int n = members ("kept");
        // Without this bound an empty member list would pass: everyMember would return "0 0 0",
        // which equals allRaised (0).
        ASSERT_GT (n, 10) << c.what << ": " << className;
        EXPECT_EQ (eval ("kept:isVisible() ~= nil"), "true") << c.what;

        c.remove();

        const auto expected = (c.className != nullptr ? std::string (c.className) : className) + ": the object was deleted";
        // Fatal, because everyMember would otherwise call each member of a component that is still
        // alive with zeros as arguments.
        ASSERT_TRUE (containsText (eval ("kept:getWidth()"), expected)) << c.what << ": " << eval ("kept:getWidth()");
        EXPECT_EQ (eval ("everyMember(kept)"), allRaised (n)) << c.what;
        EXPECT_TRUE (containsText (eval ("tostring(kept)"), expected)) << c.what;
        // tostring and == reach the handle as Lua operations, not through a lookup by member name,
        // so they are checked apart from everyMember.
        EXPECT_TRUE (containsText (eval ("kept == panel"), expected)) << c.what;
    }

    // The kept event names its component as it was: gone now.
    EXPECT_TRUE (containsText (eval ("keptEvent.eventComponent:getWidth()"), "Component: the object was deleted"))
        << eval ("keptEvent.eventComponent:getWidth()");
    // Only the component is gone: the event's own values can still be read.
    EXPECT_EQ (eval ("keptEvent.x"), "5");
}

TEST_F (TreskScriptHandleTest, TheSameObjectIsOneObjectAndLuaOwnsOnlyWhatItMade)
{
    auto& slider = dynamic_cast<TreskSlider&> (named (TreskIds::uiSlider, "s"));
    ASSERT_TRUE (run ("s = panel:getSlider('s') a = s:getOwnedSlider() b = s:getOwnedSlider()\n"
                      "made = Component('m') child = Component('c') made:addAndMakeVisible(child, -1)"));

    // The two handles come from separate calls, so == has to compare the objects behind them.
    EXPECT_EQ (eval ("a == b"), "true");
    EXPECT_EQ (eval ("a:getParentComponent() == s"), "true");
    EXPECT_EQ (eval ("child:getParentComponent() == made"), "true");
    EXPECT_EQ (eval ("made:getChildComponent(0) == child"), "true");

    // Collecting handles deletes only what the script made: the parent goes
    // and lets go of its child, which the script still holds.
    juce::Component::SafePointer<juce::Component> made (global<juce::Component> ("made"));
    // The second collection picks up what the finalizers of the first one released. child stays in
    // a global, so only made loses its last reference.
    ASSERT_TRUE (run ("a = nil b = nil made = nil collectgarbage() collectgarbage()"));
    EXPECT_EQ (made, nullptr);
    EXPECT_NE (slider.getOwnedSlider(), nullptr);
    EXPECT_EQ (eval ("child:getParentComponent()"), "nil");
    EXPECT_EQ (eval ("s:getOwnedSlider():getParentComponent() == s"), "true");

    // A constructor run again on an object that exists would lose it.
    for (auto* again : { "s:getOwnedSlider():__init()", "child:__init('x')", "Component.__init(child)" })
        EXPECT_TRUE (containsText (eval ("select(2, pcall(function () " + std::string (again) + " end))"), ": the object exists already"))
            << again << ": " << eval ("select(2, pcall(function () " + std::string (again) + " end))");

    // The refused constructor calls left the object in place: the handle still answers, and still
    // without a parent.
    EXPECT_EQ (eval ("child:getParentComponent()"), "nil");
}

