// What a stranger's script may hand the bound members: sizes that become
// allocations, positions the framework adds up, numbers outside an
// enumeration, texts it lays out, components it hands over. Each is a Lua
// error, a WARN line or a bounded result, and the memory stays bounded.

#include "TreskScriptBindingsFixture.h"
#include "TreskSyntheticMouse.h"

#include "foundation/TreskText.h"
#include "lua_api/TreskLuaLimits.h"
#include "panel_editor/TreskComponentSelection.h"
#include "widgets/LookAndFeelBase.h"
#include "widgets/TreskCombo.h"
#include "widgets/TreskLabel.h"
#include "widgets/TreskSlider.h"

namespace
{
    constexpr size_t megabytes = 1024 * 1024;
}

class TreskScriptLimitsTest : public TreskWidgetScriptTest
{
protected:
    void TearDown() override
    {
        TreskLuaLimits::setMaxBytesForTests (0);
        TreskWidgetScriptTest::TearDown();
    }

    /** The error a protected run of the code gives, or "no error". */
    std::string failureOf (const std::string& code)
    {
        return eval ("select(2, pcall(function () " + code + " end)) or 'no error'");
    }
};

TEST_F (TreskScriptLimitsTest, HostileSizesNumbersAndTextsAreRefusedWithBoundedMemory)
{
    named (TreskIds::uiSlider, "s");
    named (TreskIds::uiWaveform, "w");
    ASSERT_TRUE (run ("s = panel:getSlider('s') w = panel:getWaveform('w')"));

    // Made before the limit is lowered: string.rep makes no text beyond it.
    ASSERT_TRUE (run ("hugeText = string.rep('x', 20000000)"));

    // A low byte limit, so that a component of the largest size is beyond it.
    TreskLuaLimits::setMaxBytesForTests (16 * megabytes);
    const auto before = residentBytes();

    struct Case { const char* code; const char* failure; };
    const Case cases[] =
    {
        { "c = Component('b') c:setSize(600000000, 600000000) c:setBufferedToImage(true)",
          "Component:setBufferedToImage: area out of range (1073741824)" },
        { "w:reset(1, 44100, 2147483647)", "TreskWaveform:reset: samples out of range (2147483647)" },
        { "w:reset(200000, 44100, 1)", "TreskWaveform:reset: channels out of range (200000)" },
        { "return MouseCursor(2147483647)", "MouseCursor:MouseCursor: value out of range (2147483647)" },
        { "return MouseCursor(-1)", "value out of range (-1)" },
        { "s:getOwnedSlider():setSliderStyle(2^31 - 1)", "Slider:setSliderStyle: value out of range (2147483647)" },
        { "s:getOwnedSlider():setTextBoxStyle(99, false, 10, 10)", "value out of range (99)" },
        { "return String('abc'):paddedLeft(-2^31, 5)", "String:paddedLeft: pad out of range (-2147483648)" },
        { "return String('abc'):paddedRight(0, 5)", "String:paddedRight: pad out of range (0)" },
        { "s:addAndMakeVisible(s, -1)", "Component:addAndMakeVisible: a component cannot hold itself" },
        { "s:getOwnedSlider():addAndMakeVisible(s, -1)", "a component cannot hold itself or a component that holds it" },
        { "panel:getCanvas():getChildComponent(0):addChildComponent(panel:getCanvas(), 0)", "a component cannot hold itself" },
        { "LookAndFeel.createLabel():setText(hugeText, 0)", "Label:setText: text length out of range (20000000)" },
        { "TextEditor('e'):setText(hugeText, false)", "TextEditor:setText: line length out of range (20000000)" },
        { "TextEditor('e'):insertTextAtCaret(string.rep('x', 70000))", "TextEditor:insertTextAtCaret: line length out of range (70000)" },
    };

    for (auto& c : cases)
        EXPECT_TRUE (containsText (failureOf (c.code), c.failure)) << c.code << ": " << failureOf (c.code);

    // What is held to a bound instead: the framework sees positions, sizes
    // and paddings it can add up.
    struct Held { const char* code; std::string result; };
    const Held held[] =
    {
        { "String('abc'):paddedLeft(-2^31, -2^31)", "abc" },
        { "String('abc'):paddedLeft(48, -2^31)", "abc" },
        { "String('abc'):paddedLeft(48, 5)", "00abc" },
        { "String('abc'):paddedRight(48, -2^31)", "abc" },
        { "(function () local e = TextEditor('e') e:setIndents(2^31 - 1, 2^31 - 1) e:setBounds(0, 0, 100, 40) "
          "e:setText('indented', false) e:createComponentSnapshot(e:getLocalBounds(), true, 1) return 'painted' end)()", "painted" },
        { "(function () local b = ComboBox('c') b:setSize(100, 2^31 - 1) return b:getHeight() end)()", std::to_string (TreskLuaUi::maxSize) },
        { "(function () local c = Component('r') c:setSize(100, 100) local p = Component('p') p:setSize(10, 10) "
          "p:addChildComponent(c, 0) c:setBoundsRelative(1e30, 1e30, 1e30, 1e30) return c:getWidth() end)()",
          std::to_string ((int) (10 * TreskLuaUi::maxProportion)) },
        { "(function () local c = Component('x') c:setSize(1, 1) c:setBufferedToImage(true) c:setSize(2^31 - 1, 2^31 - 1) "
          "return c:getWidth() end)()", std::to_string (TreskLuaUi::maxSize) },
    };

    for (auto& h : held)
        EXPECT_EQ (eval (h.code), h.result) << h.code;

    ASSERT_TRUE (run ("c = nil hugeText = nil collectgarbage() collectgarbage()"));
    EXPECT_LT (residentBytes(), before + 512 * megabytes);
}

TEST_F (TreskScriptLimitsTest, DroppedObjectsThatHoldFrameworkMemoryAreCollectedAsTheyAreMade)
{
    // Each loop makes a hundred objects of about 4 MB and drops them: only
    // their handles are in the Lua heap, so nothing else would make the
    // collector run. A table with weak values counts those not collected.
    ASSERT_TRUE (run ("small = Image(Image.RGB, 8, 8, true) view = Component() view:setSize(10, 10) "
                      "text = string.rep('x', 4000000)"));
    struct Case { const char* what; const char* make; };
    const Case cases[] =
    {
        { "images",    "Image(Image.ARGB, 1000, 1000, true)" },
        { "rescaled",  "small:rescaled(1000, 1000, 0)" },
        { "snapshots", "view:createComponentSnapshot(Rectangle(0, 0, 1000, 1000), false, 1)" },
        { "buffers",   "AudioSampleBuffer(2, 500000)" },
        { "blocks",    "MemoryBlock(4000000, true)" },
        { "grown",     "(function() local m = MemoryBlock() m:setSize(4000000, true) return m end)()" },
        { "from text", "MemoryBlock.fromLuaString(text)" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (run (std::string ("collectgarbage() alive = setmetatable({}, { __mode = 'v' }) "
                                       "for i = 1, 100 do alive[i] = ") + c.make + " end")) << lua->getLastError();
        const auto alive = eval ("(function() local n = 0 for _ in pairs(alive) do n = n + 1 end return n end)()");
        EXPECT_LE (std::stoi (alive), 10);
    }
}

TEST_F (TreskScriptLimitsTest, SizesAreHeldToWhatTheFrameworkLaysOut)
{
    named (TreskIds::uiListBox, "l", { { TreskIds::uiListBoxContent, "a\nb\nc" } });
    ASSERT_TRUE (run ("l = panel:getListBox('l') box = l:getChildComponent(0) editor = panel:getPanelEditor() "
                      "p = Component('p') p:setSize(100, 100) q = Component('q') q:setSize(10, 10) p:addChildComponent(q, 0) "
                      "anim = TreskLuaComponentAnimator() "
                      "function size(c) return c:getWidth() .. ' ' .. c:getHeight() end")) << lua->getLastError();

    auto* list = dynamic_cast<juce::ListBox*> (global<juce::Component> ("box"));
    ASSERT_NE (list, nullptr);

    const auto held = std::to_string (TreskLuaUi::maxSize);
    const auto square = held + " " + held;
    const auto before = residentBytes();

    // Every way a script sizes a component, on a framework list box, the
    // panel editor (whose stretchable layout multiplies sizes), a widget and
    // a component in a parent held at the bound.
    struct Case { std::string code, size; };
    const Case cases[] =
    {
        { "box:setSize(100, 2^24) return size(box)",                                   "100 " + held },
        { "box:setBounds(0, 0, 2^31 - 1, 2^24) return size(box)",                      square },
        { "box:setBounds(Rectangle(0, 0, 100, 2^31 - 1)) return size(box)",            "100 " + held },
        { "box:centreWithSize(2^24, 2^24) return size(box)",                           square },
        { "box:setBoundsToFit(Rectangle(0, 0, 2^24, 2^24), Justification(36), false) return size(box)", square },
        { "editor:centreWithSize(2^24, 2^24) return size(editor)",                     square },
        { "editor:setSize(65536, 65536) return size(editor)",                          square },
        { "editor:setBounds(0, 0, 2^24, 2^24) return size(editor)",                    square },
        { "editor:setBounds(Rectangle(0, 0, 2^24, 2^24)) return size(editor)",         square },
        { "editor:getTopLevelComponent():setSize(2^24, 2^24) return size(editor:getTopLevelComponent())", square },
        { "l:setSize(2^24, 2^24) return size(l)",                                      square },
        { "l:setBounds(0, 0, 100, 2^24) return size(l)",                               "100 " + held },
        { "l:setBounds(Rectangle(0, 0, 2^24, 100)) return size(l)",                    held + " 100" },
        { "local r = l:getLuaBounds() r:setSize(2^24, 2^24) anim:animateComponent(l, r, 1, 60000, false, 1, 1) "
          "anim:cancelAnimation(l, true) return size(l)",                              square },
        { "p:setSize(2^24, 2^24) q:setBoundsRelative(0, 0, 64, 64) return size(q)",    square },
        { "q:setBoundsRelative(RectangleFloat(0, 0, 0.5, 64)) return size(q)",          std::to_string (TreskLuaUi::maxSize / 2) + " " + held },
        { "q:setBoundsRelative(0, 0, 0.25, 0.5) return size(q)",                       std::to_string (TreskLuaUi::maxSize / 4) + " "
                                                                                        + std::to_string (TreskLuaUi::maxSize / 2) },
        { "q:setBounds(-2^31, 2^31 - 1, 1, 1) return q:getX() .. ' ' .. q:getY()",     "-16777216 16777216" },
    };

    for (auto& c : cases)
        EXPECT_EQ (eval ("(function () " + c.code + " end)()"), c.size) << c.code;

    // The list box at its tallest makes a row component for each row it can
    // show, and a few more.
    ASSERT_TRUE (run ("box:setSize(100, 2^24)"));
    EXPECT_LE (list->getViewport()->getViewedComponent()->getNumChildComponents(),
               TreskLuaUi::maxSize / juce::jmax (1, list->getRowHeight()) + 4);
    EXPECT_LT (residentBytes(), before + 256 * megabytes);
}

TEST_F (TreskScriptLimitsTest, ABufferedComponentTooLargeToKeepPaintsWithoutItsImage)
{
    // Grown past the limit after it was buffered: it paints as it would
    // without the image, which it does not keep.
    TreskLuaLimits::setMaxBytesForTests (16 * megabytes);
    ASSERT_TRUE (run ("c = Component('x') c:setSize(10, 10) c:setBufferedToImage(true)"));
    auto* c = global<juce::Component> ("c");
    ASSERT_NE (c, nullptr);
    ASSERT_NE (c->getCachedComponentImage(), nullptr);

    c->setSize (4096, 4096);
    const auto before = residentBytes();
    const auto image = c->createComponentSnapshot ({ 0, 0, 8, 8 }, true, 1.0f);
    EXPECT_EQ (image.getWidth(), 8);
    EXPECT_LT (residentBytes(), before + 48 * megabytes);

    c->setSize (64, 64);
    c->createComponentSnapshot ({ 0, 0, 8, 8 }, true, 1.0f);
}

TEST_F (TreskScriptLimitsTest, ALookHandsOverOnlyWhatItsFactoriesMadeAndOnlyOnce)
{
    named (TreskIds::uiCombo, "c");
    ASSERT_TRUE (run ("shared = LookAndFeel.createLabel()\n"
                      "twice = LookAndFeel()\n"
                      "twice:setMethod('createSliderTextBox', function (s) return shared end)\n"
                      "other = LookAndFeel()\n"
                      "other:setMethod('createSliderTextBox', function (s) return panel:getCombo('c'):getOwnedComboBox():getChildComponent(0) end)\n"
                      "none = LookAndFeel()\n"
                      "none:setMethod('createSliderTextBox', function (s) return nil end)\n"
                      "none:setMethod('createSliderButton', function (s, up) end)")) << lua->getLastError();

    auto* shared = global<juce::Label> ("shared");
    ASSERT_NE (shared, nullptr);
    auto look = [this] (const char* name) { return global<LookAndFeelBase> (name); };

    TreskLog log;
    TreskLogCapture capture (log);
    const juce::String refused ("createSliderTextBox: only a component that a LookAndFeel factory made");
    auto warned = [&capture] (const juce::String& prefix) { emptyMessageQueue(); return countLogged (capture, TreskLog::Warn, prefix); };

    // Asked for two sliders' boxes: the first takes the factory's label,
    // the second gets the framework's own, with a warning.
    juce::Slider a, b;
    std::unique_ptr<juce::Label> taken (look ("twice")->createSliderTextBox (a));
    EXPECT_EQ (taken.get(), shared);
    std::unique_ptr<juce::Label> own (look ("twice")->createSliderTextBox (b));
    ASSERT_NE (own, nullptr);
    EXPECT_NE (own.get(), shared);
    EXPECT_EQ (warned (refused), 1);

    // Another widget's component is never taken; it stays where it is.
    std::unique_ptr<juce::Label> notTheCombos (look ("other")->createSliderTextBox (b));
    ASSERT_NE (notTheCombos, nullptr);
    EXPECT_EQ (warned (refused), 2);
    EXPECT_EQ (eval ("panel:getCombo('c'):getOwnedComboBox():getChildComponent(0):getParentComponent() == "
                     "panel:getCombo('c'):getOwnedComboBox()"), "true");

    // Nil is the framework's own, without a warning.
    const auto warnings = warned ({});
    std::unique_ptr<juce::Label> v2 (look ("none")->createSliderTextBox (b));
    std::unique_ptr<juce::Button> v2Button (look ("none")->createSliderButton (b, true));
    EXPECT_NE (v2, nullptr);
    EXPECT_NE (v2Button, nullptr);
    EXPECT_EQ (warned ({}), warnings);

    // The label taken over is the framework's to delete, once; the
    // script's handle sees it gone, and collecting it deletes nothing.
    taken.reset();
    EXPECT_TRUE (containsText (eval ("shared:getWidth()"), "Label: the object was deleted")) << eval ("shared:getWidth()");

    // Sliders that ask again as they restyle: no label is freed twice.
    juce::Slider c, d;
    ASSERT_TRUE (run ("again = LookAndFeel.createLabel() twice:setMethod('createSliderTextBox', function (s) return again end)"));
    c.setLookAndFeel (look ("twice"));
    d.setLookAndFeel (look ("twice"));
    c.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 40, 20);
    c.setLookAndFeel (nullptr);
    d.setLookAndFeel (nullptr);

    ASSERT_TRUE (run ("shared = nil again = nil twice = nil other = nil none = nil collectgarbage() collectgarbage()"));
}

TEST_F (TreskScriptLimitsTest, ALabelWidgetLaysOutTheStartOfAHugeTextAndKeepsItWhole)
{
    auto& label = named (TreskIds::uiLabel, "l");
    ASSERT_TRUE (run ("l = panel:getLabel('l') l:setText(string.rep('y', 20000000)) l:appendText('z')"));

    const auto before = residentBytes();
    label.setSize (300, 40);
    label.createComponentSnapshot (label.getLocalBounds(), true, 1.0f);
    EXPECT_LT (residentBytes(), before + 256 * megabytes);

    EXPECT_EQ (eval ("#toLuaString(l:getText())"), "20000001");
    EXPECT_EQ (label.getProperty (TreskIds::uiLabelText).toString().length(), 20000001);

    // Its editor counts every character it shows (the framework's editor
    // counts those of a word in 16 bits).
    TreskLabelInternal* inner = nullptr;
    for (auto* child : label.getChildren())
        if (auto* l = dynamic_cast<TreskLabelInternal*> (child))
            inner = l;

    ASSERT_NE (inner, nullptr);
    inner->showEditor();
    auto* editor = inner->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getTotalNumChars(), editor->getText().length());
    EXPECT_EQ (editor->getTotalNumChars(), TreskText::maxLaidOutLine);
    inner->hideEditor (true);
}

TEST_F (TreskScriptLimitsTest, AnEditorTakesNoLineOrWrappedWordItWouldLayOutWithoutEnd)
{
    // An editor that wraps breaks a word wider than itself in time that grows
    // with the square of the word; any editor counts a word's characters in
    // 16 bits. The text an edit would make is what counts: the words and
    // lines around it joined.
    ASSERT_TRUE (run ("x = string.rep('x', 1000) y = string.rep('y', 1000) "
                      "function wrapped (text) local e = TextEditor('w') e:setMultiLine(true, true) e:setSize(100, 100) "
                      "  e:setText(text or '', false) return e end "
                      "function plain (text) local e = TextEditor('p') e:setSize(200, 30) e:setText(text or '', false) return e end"));

    struct Case { const char* code; const char* failure; };
    const Case cases[] =
    {
        { "wrapped(string.rep('x', 1025))",                                     "TextEditor:setText: word length out of range (1025)" },
        { "wrapped(x):insertTextAtCaret(string.rep('x', 25))",                  "TextEditor:insertTextAtCaret: word length out of range (1025)" },
        { "e = wrapped(x .. ' ' .. y) e:setCaretPosition(1001) e:deleteBackwards(false)", "TextEditor:deleteBackwards: word length out of range (2000)" },
        { "e = wrapped(x .. '- ' .. y) e:setCaretPosition(1002) e:deleteBackwards(true)",  "TextEditor:deleteBackwards: word length out of range (2000)" },
        { "e = wrapped(x .. ' ' .. y) e:setCaretPosition(1000) e:deleteForwards(false)",   "TextEditor:deleteForwards: word length out of range (2000)" },
        { "e = wrapped(x .. ' ' .. y) e:setHighlightedRegion(Range(1000, 1001)) e:cut()",  "TextEditor:cut: word length out of range (2000)" },
        { "e = wrapped(x .. ' ' .. y) e:setHighlightedRegion(Range(1000, 1001)) e:cutToClipboard()", "TextEditor:cutToClipboard: word length out of range (2000)" },
        { "e = plain(x .. y) e:setMultiLine(true, true)",                        "TextEditor:setMultiLine: word length out of range (2000)" },
        { "e = plain() e:insertTextAtCaret(x .. y) e:selectAll() e:cut() e:setMultiLine(true, true) e:undo()",
          "TextEditor:undo: word length out of range (2000)" },
        { "e = plain() e:insertTextAtCaret(x .. y) e:undo() e:setMultiLine(true, true) e:redo()",
          "TextEditor:redo: word length out of range (2000)" },
        { "plain(string.rep('x', 65536))",                                      "TextEditor:setText: line length out of range (65536)" },
        { "e = plain(string.rep('x', 40000)) e:moveCaretToEnd() e:insertTextAtCaret(string.rep('x', 30000))",
          "TextEditor:insertTextAtCaret: line length out of range (70000)" },
        { "e = TextEditor('m') e:setMultiLine(true, false) e:setText(string.rep('x', 40000) .. '\\n' .. string.rep('x', 30000), false) "
          "e:setCaretPosition(40001) e:deleteBackwards(false)",                 "TextEditor:deleteBackwards: line length out of range (70000)" },
    };

    for (auto& c : cases)
        EXPECT_TRUE (containsText (failureOf (c.code), c.failure)) << c.code << ": " << failureOf (c.code);

    // A refused edit leaves the text, and the selection it made, as they were.
    struct Left { const char* code; std::string result; };
    const Left left[] =
    {
        { "(function () local e = wrapped(x .. '- ' .. y) e:setCaretPosition(1002) pcall(e.deleteBackwards, e, true) "
          "return #e:getText() .. ' ' .. e:getCaretPosition() .. ' ' .. e:getHighlightedRegion():getLength() end)()", "2002 1002 0" },
        { "(function () local e = wrapped(x .. ' ' .. y) e:setCaretPosition(1001) pcall(e.deleteBackwards, e, false) "
          "return #e:getText() .. ' ' .. e:getCaretPosition() end)()", "2001 1001" },
        { "(function () local e = plain() e:insertTextAtCaret(x .. y) e:selectAll() e:cut() e:setMultiLine(true, true) "
          "pcall(e.undo, e) return #e:getText() .. ' ' .. tostring(e:isMultiLine()) end)()", "0 true" },
        { "(function () local e = plain(x .. y) pcall(e.setMultiLine, e, true, true) return tostring(e:isMultiLine()) end)()", "false" },
    };

    for (auto& l : left)
        EXPECT_EQ (eval (l.code), l.result) << l.code;

    // Up to the bounds, and where the lines do not wrap, the framework's.
    const Left taken[] =
    {
        { "wrapped(string.rep('x', 1024)):getTotalNumChars()", "1024" },
        { "(function () local e = wrapped(x) e:moveCaretToEnd() e:insertTextAtCaret(' ' .. y) e:setCaretPosition(1002) "
          "e:deleteBackwards(false) return e:getTotalNumChars() end)()", "2000" },
        { "(function () local e = wrapped(string.rep('x', 400) .. ' ' .. y) e:setCaretPosition(401) e:deleteBackwards(true) "
          "return e:getText() == y end)()", "true" },
        { "(function () local e = TextEditor('m') e:setMultiLine(true, false) e:setText(x .. y, false) "
          "e:moveCaretToEnd() e:insertTextAtCaret(x) e:undo() return e:getTotalNumChars() end)()", "2000" },
        { "plain(string.rep('x', 65535)):getTotalNumChars()", "65535" },
        { "(function () local e = plain(x) e:setMultiLine(true, true) e:undo() e:redo() return e:getTotalNumChars() end)()", "1000" },
    };

    for (auto& t : taken)
        EXPECT_EQ (eval (t.code), t.result) << t.code;
}
