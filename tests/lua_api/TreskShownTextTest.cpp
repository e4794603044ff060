// Texts that a panel file or a script hands to the framework's text layouts:
// each road shows the start of a huge text (TreskShownText), the whole text
// staying where it is a value, so that a paint lays out a bounded text. The
// default face counts what is laid out (TreskCountingTypeface).

#include "TreskScriptBindingsFixture.h"
#include "TreskCountingTypeface.h"

#include "foundation/TreskShownText.h"
#include "widgets/TreskGroup.h"
#include "widgets/TreskTabsComponent.h"

#include <functional>

namespace
{
    /** Four times what a layout takes. */
    const int hugeLength = 4 * TreskShownText::maxChars + 1;

    // The letter w is what the tests look for later: startsWith ("www") shows that the kept part
    // is the start of the text, and the script function len counts w's.
    juce::String huge()
    {
        return juce::String::repeatedString ("w", hugeLength);
    }

    /** The first component of the type inside c (c itself included). */
    template <class T>
    T* firstOf (juce::Component& c)
    {
        // c itself is tested before its children, and each child's subtree is searched to the
        // bottom before the next child. Where several components match, the first in that order is
        // returned, so a widget that is itself a T hides any T inside it.
        if (auto* t = dynamic_cast<T*> (&c))
            return t;

        for (auto* child : c.getChildren())
            if (auto* t = firstOf<T> (*child))
                return t;

        // The lambdas below use the result without a test, so a road must name a widget type that
        // holds the component it asks for.
        return nullptr;
    }

    juce::String sectionHeadingOf (juce::ComboBox& box)
    {
        // A combo's getItemText (index) counts only selectable items, so a heading has to be read
        // from the root menu. The iterator stays at the top level and does not enter submenus.
        // With no heading the result is empty, which then fails the caller's startsWith check.
        for (juce::PopupMenu::MenuItemIterator i (*box.getRootMenu()); i.next();)
            if (i.getItem().isSectionHeader)
                return i.getItem().text;

        return {};
    }
}

// Adds two measures to the script fixture: the error a piece of script raises, and the longest
// text a paint lays out. Most tests pair such a count with the length of the text the framework's
// component holds, since either one could be in bounds while the other is not.
class TreskShownTextTest : public TreskWidgetScriptTest
{
protected:
    /** The error a protected run of the code gives, or "no error". */
    std::string failureOf (const std::string& code)
    {
        // On success pcall returns only true, so select (2, ...) yields nothing and the or gives
        // 'no error'. On failure the second result is the message. The code is put inside a
        // function body, so its locals end with it while globals it sets remain for later evals.
        return eval ("select(2, pcall(function () " + code + " end)) or 'no error'");
    }

    /** The widget laid out and painted: the most it laid out at once, and
        whether it laid out any text. */
    std::pair<int, bool> longestPainted (TreskComponent& widget)
    {
        // The counter must exist before the widget is sized and painted, so that text laid out in
        // either step is counted. Being local, it starts afresh for each call.
        TreskCountingTypeface counted;
        // The widget keeps this size after the call. The snapshot then paints it at once, with no
        // window or message loop needed.
        widget.setSize (120, 40);
        widget.createComponentSnapshot (widget.getLocalBounds(), true, 1.0f);
        return { counted.longest(), counted.texts() > 0 };
    }
};

TEST_F (TreskShownTextTest, AWidgetShowsTheStartOfAHugeTextFromItsFileAndKeepsItWhole)
{
    const auto text = huge();
    using Shown = std::function<juce::String (TreskComponent&)>;

    // Each of these reads the framework's own component inside the widget, not the widget's text,
    // because that component's text is what gets laid out.
    auto innerButton = [] (TreskComponent& w) { return firstOf<juce::Button> (w)->getButtonText(); };
    auto comboItem = [] (TreskComponent& w) { return firstOf<juce::ComboBox> (w)->getItemText (0); };
    auto sliderText = [] (TreskComponent& w) { return firstOf<juce::Slider> (w)->getTextFromValue (0.0); };

    // One way for a text to get from a panel file to a component. Rows that leave out the last two
    // fields get the usual bound and must lay out some text when painted.
    struct Road
    {
        juce::Identifier type, property;
        juce::String value;
        Shown shown;                  // what the framework holds to lay out
        juce::String whole;           // the widget's text, when it has one
        // The hyperlink's URL is read back as a tooltip and is held to maxBalancedChars instead. A
        // row that sets painted has to spell this out too, since the fields are filled in order.
        int bound = TreskShownText::maxChars;
        // False drops only the demand that some text was laid out; the upper limit on the longest
        // layout still applies to the road.
        bool painted = true;          // whether a paint lays the text out
    };

    // Where a value has several lines, the huge text is the first entry, and whole names that
    // entry alone: text + "\nB" is expected to give text. The section road has its huge text in
    // the heading, so its entries are just A and B and whole stays empty.
    const Road roads[] =
    {
        { TreskIds::uiButton, TreskIds::uiButtonContent, text + "\nFalse", innerButton, text },
        { TreskIds::uiImageButton, TreskIds::uiImageButtonContent, text + "\nFalse", innerButton, text },
        { TreskIds::uiHyperlink, TreskIds::uiButtonContent, text + "\nFalse", innerButton, text },
        { TreskIds::uiToggleButton, TreskIds::uiToggleButtonText, text, innerButton, {} },
        { TreskIds::uiCombo, TreskIds::uiComboContent, text + "\nB", comboItem, text },
        { TreskIds::uiCombo, TreskIds::uiComboContent, "__SECTION " + text + "\nA\nB",
          [] (TreskComponent& w) { return sectionHeadingOf (*firstOf<juce::ComboBox> (w)); }, {},
          TreskShownText::maxChars, false },
        { TreskIds::uiFixedSlider, TreskIds::uiFixedSliderContent, text + "\nB", sliderText, text },
        { TreskIds::uiSlider, TreskIds::uiSliderValueSuffix, text,
          [] (TreskComponent& w) { return firstOf<juce::Slider> (w)->getTextValueSuffix(); }, {},
          TreskShownText::maxChars, false },
        { TreskIds::uiGroup, TreskIds::uiGroupText, text,
          [] (TreskComponent& w) { return static_cast<TreskGroup&> (w).getCaption().getText(); }, text },
        { TreskIds::uiHyperlink, TreskIds::uiHyperlinkUrl, "https://example.org/" + text,
          [] (TreskComponent& w) { return firstOf<juce::HyperlinkButton> (w)->getTooltip(); }, {},
          TreskShownText::maxBalancedChars, false },
    };

    for (auto& road : roads)
    {
        const auto name = road.type.toString() + " " + road.property.toString();
        auto& widget = named (road.type, "w", { { road.property, road.value } });
        // Puts the widget at value 0, so that getComponentText below is compared with the first
        // entry of the content.
        widget.setComponentValue (0.0, false);

        const auto shown = road.shown (widget);
        EXPECT_LE (shown.length(), road.bound) << name;
        // An empty text would meet the length bound as well, so the start of the text must really
        // be there. The https form is for the URL road, whose value does not begin with w. Only 20
        // characters go into the message.
        EXPECT_TRUE (shown.startsWith ("www") || shown.startsWith ("https")) << name << ": " << shown.substring (0, 20);
        const auto [longest, laidOut] = longestPainted (widget);
        EXPECT_LE (longest, TreskShownText::maxChars) << name;
        EXPECT_TRUE (laidOut || ! road.painted) << name;

        // The file's text stays whole in the widget's tree and value list.
        EXPECT_EQ (widget.getProperty (road.property).toString().length(), road.value.length()) << name;
        // An empty whole means that the road makes no claim about the widget's text. Comparing
        // inside EXPECT_TRUE keeps two huge strings out of a failure message.
        if (road.whole.isNotEmpty())
            EXPECT_TRUE (widget.getComponentText() == road.whole) << name;
    }
}

TEST_F (TreskShownTextTest, ATabShowsTheStartOfAHugeName)
{
    auto saved = savedWidget (TreskIds::uiTabs);
    juce::ValueTree tab (TreskIds::uiTabsTab);
    tab.setProperty (TreskIds::uiTabsTabName, huge(), nullptr);
    // The name is in the tree before the widget is made from it, so this first part tests the road
    // taken while the tabs are built. The change further down tests the road of a later edit.
    saved.appendChild (tab, nullptr);

    auto& widget = placeOnCanvas (makeWidgetFromTree (saved));
    auto& tabs = static_cast<TreskTabsComponent&> (widget).getTabs();
    // Stops the test here if no tab was made, since the checks below read the name at index 0.
    ASSERT_GT (tabs.getNumTabs(), 0);
    EXPECT_LE (tabs.getTabNames()[0].length(), TreskShownText::maxChars);
    EXPECT_TRUE (tabs.getTabNames()[0].startsWith ("www"));
    EXPECT_LE (longestPainted (widget).first, TreskShownText::maxChars);

    // A name set later is held too.
    widget.getObjectTree().getChild (0).setProperty (TreskIds::uiTabsTabName, huge() + "x", nullptr);
    // A ValueTree reports a property only when its value changes, and the added x makes this one
    // differ from the first name. Nothing pumps messages or paints in between, so the tab bar must
    // have the shortened name as soon as setProperty returns.
    EXPECT_LE (tabs.getTabNames()[0].length(), TreskShownText::maxChars);
}

TEST_F (TreskShownTextTest, ScriptTextsForTheFrameworksLayoutsAreHeldToTheBoundWhereverTheyEnter)
{
    named (TreskIds::uiSlider, "s");
    // These globals serve all the roads below. gsub returns the new string and the number of
    // replacements, so len gives the count of w's and ignores any other character, such as an
    // ellipsis.
    ASSERT_TRUE (run ("big = string.rep('w', " + std::to_string (hugeLength) + ") "
                      "function len (x) return select(2, toLuaString(x):gsub('w', 'w')) end "
                      "function painted (c) c:setSize(120, 40) c:createComponentSnapshot(Rectangle(0, 0, 120, 40), true, 1) end"));

    // Each road, then how much of its text the framework keeps (len counts the w).
    struct Road { const char* code; const char* shown; int bound = TreskShownText::maxChars; };
    // Each code leaves its object in the global c, which the second expression reads in a separate
    // eval, so c must not be made local. The glyph roads that loop check the total of one
    // arrangement: five lines each within the bound could exceed it together, and adding an
    // arrangement to itself three times would make it eight times as long.
    const Road roads[] =
    {
        { "c = ComboBox('c') c:setText(big, 0) painted(c)",                            "len(c:getText())" },
        { "c = ComboBox('c') c:addItem(big, 1) c:setSelectedId(1, 0) painted(c)",      "len(c:getItemText(0))" },
        { "c = ComboBox('c') local l = StringArray() l:add(big) c:addItemList(l, 1)",  "len(c:getItemText(0))" },
        { "c = ComboBox('c') c:addItem('a', 1) c:changeItemText(1, big)",              "len(c:getItemText(0))" },
        { "c = ComboBox('c') c:setTextWhenNothingSelected(big) painted(c)",            "len(c:getTextWhenNothingSelected())" },
        { "c = TextButton('b') c:setButtonText(big) painted(c)",                       "len(c:getButtonText())" },
        { "c = TextButton(big) painted(c)",                                            "len(c:getButtonText())" },
        { "c = ToggleButton(big) painted(c)",                                          "len(c:getButtonText())" },
        { "c = ToggleButton() c:setButtonText(big) painted(c)",                        "len(c:getButtonText())" },
        { "c = panel:getSlider('s'):getOwnedSlider() c:setTextValueSuffix(big) c:updateText()",
          "len(c:getTextValueSuffix())" },
        { "c = GroupComponent('g', big)",                                              "len(c:getText())" },
        { "c = GroupComponent('g', 'x') c:setText(big)",                               "len(c:getText())" },
        { "c = TextButton('b') c:setTooltip(big)",                                     "len(c:getTooltip())", TreskShownText::maxBalancedChars },
        { "c = TextButton('b', big)",                                                  "len(c:getTooltip())", TreskShownText::maxBalancedChars },
        { "c = GlyphArrangement() c:addFittedText(Font(12, 0), big, 0, 0, 100, 30, Justification(36), 2, 0.7)",
          "c:getNumGlyphs()" },
        { "c = GlyphArrangement() for i = 1, 5 do c:addLineOfText(Font(12, 0), big, 0, 10) end", "c:getNumGlyphs()" },
        { "c = GlyphArrangement() c:addJustifiedText(Font(12, 0), big, 0, 10, 100, Justification(1), 0) "
          "for i = 1, 3 do c:addGlyphArrangement(c) end",                              "c:getNumGlyphs()" },
        { "c = GlyphArrangement() c:addCurtailedLineOfText(Font(12, 0), big, 0, 10, 100, true)", "c:getNumGlyphs()" },
    };

    for (auto& road : roads)
    {
        // Made anew for each road and before its code runs, so the count covers that road's
        // layouts alone.
        TreskCountingTypeface counted;
        ASSERT_TRUE (run (road.code)) << road.code;
        const auto shown = std::stoi (eval (road.shown));
        // Guards against a road that passes by dropping the text altogether.
        EXPECT_GT (shown, 0) << road.code;
        EXPECT_LE (shown, road.bound) << road.code;
        EXPECT_LE (counted.longest(), TreskShownText::maxChars) << road.code;
    }

    // A combo's tooltip (no getter for scripts) and a menu's items.
    ASSERT_TRUE (run ("c = ComboBox('c') c:setTooltip(big) "
                      "m = PopupMenu() m:addItem(1, big, true, false) m:addSectionHeader(big) "
                      "m:addSubMenu(big, PopupMenu(), true, Image(), false, 0) m:show(0)"));
    auto* box = global<juce::ComboBox> ("c");
    ASSERT_NE (box, nullptr);
    EXPECT_LE (box->getTooltip().length(), TreskShownText::maxBalancedChars);

    int items = 0;
    // Goes through the top level of the menu last recorded by the scripted dialogs, after the
    // script's m:show(0). The submenu's own huge name is checked here as the text of its item.
    for (juce::PopupMenu::MenuItemIterator i (TreskScriptedDialogs::get().lastMenu); i.next(); ++items)
        EXPECT_LE (i.getItem().text.length(), TreskShownText::maxChars);

    // The item, the heading and the submenu's entry. Without this count an empty menu would pass,
    // as the loop would check nothing.
    EXPECT_EQ (items, 3);
}

TEST_F (TreskShownTextTest, APaintMethodDrawsTheStartOfAHugeText)
{
    // big is one word with no place to break, while words has about the same length but can wrap
    // over many lines, so both ways of laying out a text are tried.
    ASSERT_TRUE (run ("big = string.rep('w', " + std::to_string (hugeLength) + ") "
                      "words = string.rep('word ', " + std::to_string (hugeLength / 5) + ")"));

    // A graphics context's first font is the default face.
    const char* const draws[] =
    {
        "g:drawFittedText(big, 0, 0, 100, 30, Justification(36), 2, 0.7)",
        "g:drawFittedText(words, Rectangle(0, 0, 100, 60), Justification(36), 10, 0.7)",
        "g:drawMultiLineText(words, 0, 20, 100, Justification(1), 0)",
        "g:drawText(big, 0, 0, 100, 30, Justification(36), true)",
        "g:drawSingleLineText(big, 0, 20, Justification(1))",
    };

    for (auto* draw : draws)
    {
        // Counting starts before the image and its graphics context exist, so the default face
        // that the context takes is the counting one.
        TreskCountingTypeface counted;
        ASSERT_TRUE (run (std::string ("local img = Image(Image.ARGB, 100, 60, true) local g = Graphics(img) ") + draw)) << draw;
        // Shows that the call did lay text out with the counted face; otherwise a longest of 0
        // would satisfy the next check.
        EXPECT_GT (counted.texts(), 0) << draw;
        EXPECT_LE (counted.longest(), TreskShownText::maxChars) << draw;
    }
}

TEST_F (TreskShownTextTest, AWrappingEditorTakesOnlyATextWhoseWordsItBreaksInBoundedWork)
{
    // Breaking a word wider than the editor lays its rest out again for each
    // line: long words together cost what one beyond the bound does.
    ASSERT_TRUE (run ("long = string.rep('x', 1000) "
                      "function words (n, w) local t = {} for i = 1, n do t[i] = w end return table.concat(t, ' ') end "
                      "function wrapped (width) local e = TextEditor('w') e:setMultiLine(true, true) e:setSize(width, 100) return e end"));

    struct Case { const char* code; const char* failure; };
    // The figures fit a cost of n * (n + 1) / 2 for a word of n characters: 1000 gives 500500,
    // eight such words 4004000 and five 2502500. Widths 3 and 300 give the same figure. The last
    // two cases first put the text into an editor that does not wrap, where it is taken, and are
    // refused only when wrapping would meet it: on switching it on, or on an undo that brings the
    // cut text back.
    const Case cases[] =
    {
        { "wrapped(3):setText(words(8, long), false)",          "TextEditor:setText: wrapping work out of range (4004000)" },
        { "wrapped(300):setText(words(8, long), false)",        "TextEditor:setText: wrapping work out of range (4004000)" },
        { "e = wrapped(300) e:setText(words(4, long), false) e:moveCaretToEnd() e:insertTextAtCaret(' ' .. long)",
          "TextEditor:insertTextAtCaret: wrapping work out of range (2502500)" },
        { "e = TextEditor('p') e:setMultiLine(true, false) e:setText(words(8, long), false) e:setMultiLine(true, true)",
          "TextEditor:setMultiLine: wrapping work out of range (4004000)" },
        { "e = TextEditor('p') e:setMultiLine(true, false) e:insertTextAtCaret(words(8, long)) e:selectAll() e:cut() "
          "e:setMultiLine(true, true) e:undo()",               "TextEditor:undo: wrapping work out of range (4004000)" },
    };

    // The message after the check is built only when the check fails, and failureOf then runs the
    // code a second time. Each case makes its own editor, so that run starts from the same state.
    for (auto& c : cases)
        EXPECT_TRUE (containsText (failureOf (c.code), c.failure)) << c.code << ": " << failureOf (c.code);

    // What it still takes: four such words, and any amount of plain words.
    const TreskLuaCase held[] =
    {
        { "(function () local e = wrapped(3) e:setText(words(4, long), false) return e:getTotalNumChars() end)()", "4003" },
        { "(function () local e = wrapped(3) e:setText(words(10000, 'plain'), false) return e:getTotalNumChars() end)()", "59999" },
    };

    // Four long words come to 2002000 by the same sum, so the limit lies between that and 2502500.
    // The counts include the joining spaces: 4 * 1000 + 3 = 4003, and 10000 * 5 + 9999 = 59999.
    for (auto& c : held)
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;
}

TEST_F (TreskShownTextTest, ATextValueSetsTheTextAsSetTextDoesChecked)
{
    // The editor, the label and their values stay global, so the cases below all act on the same
    // two components and their order matters.
    ASSERT_TRUE (run ("e = TextEditor('w') e:setMultiLine(true, true) e:setSize(100, 100) v = e:getTextValue() "
                      "l = LookAndFeel.createLabel() lv = l:getTextValue()"));

    struct Case { const char* code; const char* failure; };
    // Length alone does not decide: 3000 times 'x ' is 6000 characters but has words of one
    // letter, and is taken, while a single word of 3000 is refused. The copy made by Value(v) and
    // the one joined by referTo share v's source, so they are checked like v itself.
    const Case cases[] =
    {
        { "v:setValue(string.rep('x', 3000))",               "Value:setValue: word length out of range (3000)" },
        { "v:setValue(string.rep('x', 200000))",             "Value:setValue: line length out of range (200000)" },
        { "Value(v):setValue(string.rep('x ', 3000))",       "no error" },
        { "local r = Value() r:referTo(v) r:setValue(string.rep('x', 3000))", "Value:setValue: word length out of range (3000)" },
        { "lv:setValue(string.rep('x', 70000))",             "Value:setValue: text length out of range (70000)" },
    };

    for (auto& c : cases)
        EXPECT_TRUE (containsText (failureOf (c.code), c.failure)) << c.code << ": " << failureOf (c.code);

    // A refused text never reaches the editor, later either.
    pumpUntil ([] { return false; }, 200);
    // Values may pass on changes through the message loop, so the pump above, whose condition is
    // never met, gives a late change time to arrive. The 6000 characters are those of the one
    // accepted write, 3000 * 2, which the refused case after it must leave alone.
    EXPECT_EQ (eval ("e:getTotalNumChars()"), "6000");

    // A text it takes is there at once, and read back through the value.
    const TreskLuaCase taken[] =
    {
        { "(function () v:setValue('abc') return e:getText() .. ' ' .. v:toString() end)()", "abc abc" },
        { "(function () e:setText('typed', false) return v:toString() end)()",              "typed" },
        { "(function () lv:setValue('label') return l:getText(false) end)()",                "label" },
    };

    // These run in order with no pump between a write and its reading, so a change must pass at
    // once both ways: from value to editor or label, and from the editor's setText back to the
    // value.
    for (auto& c : taken)
        EXPECT_EQ (eval (c.expression), c.result) << c.expression;
}
