// The message boxes scripts ask through the class functions of AlertWindow,
// on the scripted dialog service, and the bubble's content size, headless.

#include "../lua/TreskLuaTestSupport.h"
#include "TreskScriptedDialogs.h"
#include "TreskStandInDisplay.h"

#include "lua_api/LBubbleMessageComponent.h"

#include <thread>

namespace
{
    // Gives each test a fresh panel with its Lua manager, and an emptied dialog service. Scripts
    // ask their boxes through that service, which replies from the prepared answers and texts and
    // keeps a record of each box.
    class TreskScriptBoxesTest : public TreskPanelTest
    {
    protected:
        void SetUp() override
        {
            TreskPanelTest::SetUp();
            // The service is a single object that outlives a test, so records and answers from an
            // earlier one would otherwise be counted or used here.
            dialogs().records.clear();
            dialogs().answers.clear();
            dialogs().texts.clear();
            lua = makePanel ("Boxes").getLuaManager();
            // eval dereferences this pointer, so no test may go on without it.
            ASSERT_NE (lua, nullptr);
        }

        void TearDown() override
        {
            // Answers that a test prepared but didn't use must not reach the next one, which may
            // be in a different fixture.
            dialogs().answers.clear();
            dialogs().texts.clear();
            TreskPanelTest::TearDown();
        }

        // Being static, it can also be called from lambdas that capture nothing, as the pumped
        // condition further down does.
        static TreskScriptedDialogs& dialogs() { return TreskScriptedDialogs::get(); }
        std::string eval (const std::string& expression) { return evalLua (*lua, expression); }

        // Belongs to the panel made in SetUp and is only borrowed here.
        TreskLuaManager* lua = nullptr;
    };
}

// Checks both ends of each box: what the script gets back for the button chosen, and what the
// service was asked to show.
TEST_F (TreskScriptBoxesTest, BoxesAnswerThroughTheDialogService)
{
    struct Case
    {
        const char* what;
        // The button that the service reports, counted from 1, with 0 for a box that was
        // dismissed. It's empty where the result doesn't depend on a choice.
        std::vector<int> answers;
        const char* code;
        const char* result;   // a Lua expression that must be true
        // The form in which the box reached the service, which can differ from the Lua function's
        // name.
        const char* kind;
        juce::StringArray buttons;
    };

    // For yes/no/cancel the third button and dismissing both give 0, so a script can't tell them
    // apart. The system's box arrives in two forms: with cancel as an OK/Cancel box giving true or
    // false, without it as a plain modal box with one button that gives true. The asynchronous box
    // must stay the last row, because its icon is checked after the loop.
    const Case cases[] =
    {
        { "OK/Cancel, first button", { 1 },
          "r = AlertWindow.showOkCancelBox(AlertWindow.QuestionIcon, 'T', 'M', 'Go', 'Stay')", "r == true",
          "okCancel", { "Go", "Stay" } },
        { "OK/Cancel, second button", { 2 },
          "r = AlertWindow.showOkCancelBox(AlertWindow.QuestionIcon, 'T', 'M', 'Go', 'Stay')", "r == false",
          "okCancel", { "Go", "Stay" } },
        { "yes/no/cancel, first button", { 1 },
          "r = AlertWindow.showYesNoCancelBox(AlertWindow.QuestionIcon, 'T', 'M', 'Y', 'N', 'C')", "r == 1",
          "modal", { "Y", "N", "C" } },
        { "yes/no/cancel, second button", { 2 },
          "r = AlertWindow.showYesNoCancelBox(AlertWindow.QuestionIcon, 'T', 'M', 'Y', 'N', 'C')", "r == 2",
          "modal", { "Y", "N", "C" } },
        { "yes/no/cancel, third button", { 3 },
          "r = AlertWindow.showYesNoCancelBox(AlertWindow.QuestionIcon, 'T', 'M', 'Y', 'N', 'C')", "r == 0",
          "modal", { "Y", "N", "C" } },
        { "yes/no/cancel, dismissed", { 0 },
          "r = AlertWindow.showYesNoCancelBox(AlertWindow.QuestionIcon, 'T', 'M', 'Y', 'N', 'C')", "r == 0",
          "modal", { "Y", "N", "C" } },
        { "the system's box without cancel", {},
          "r = AlertWindow.showNativeDialogBox('T', 'M', false)", "r == true",
          "modal", { "OK" } },
        { "the system's box with cancel, cancelled", { 2 },
          "r = AlertWindow.showNativeDialogBox('T', 'M', true)", "r == false",
          "okCancel", { "OK", "Cancel" } },
        { "a message box", {},
          "r = AlertWindow.showMessageBox(AlertWindow.InfoIcon, 'T', 'M', 'Fine')", "r == nil",
          "modal", { "Fine" } },
        { "a message box that does not wait", {},
          "r = AlertWindow.showMessageBoxAsync(AlertWindow.WarningIcon, 'T', 'M', 'Fine')", "r == nil",
          "async", { "Fine" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Cleared for each row, so that the count of one below speaks for this row's box alone.
        dialogs().records.clear();
        dialogs().answers.assign (c.answers.begin(), c.answers.end());

        ASSERT_TRUE (lua->runCode (c.code)) << lua->getLastError();
        // The code left its result in the Lua global r, and the comparison is made in Lua, where
        // nil, false and 0 are different values.
        EXPECT_EQ (eval (c.result), "true") << c.result;

        // Stops here if there is no record, as front on an empty list is undefined.
        ASSERT_EQ (dialogs().records.size(), 1u);
        const auto& record = dialogs().records.front();
        EXPECT_EQ (record.kind, c.kind);
        EXPECT_EQ (record.title, "T");
        EXPECT_EQ (record.message, "M");
        EXPECT_EQ (record.buttons, c.buttons);
    }

    // Only the last row's record is left by now, the box shown with WarningIcon.
    EXPECT_EQ (dialogs().records.front().icon, juce::MessageBoxIconType::WarningIcon);
}

TEST_F (TreskScriptBoxesTest, AlertWindowTextsAreHeldToWhatItLaysOut)
{
    // Must exist before the script below builds its window and stay until the end of the test.
    TreskStandInDisplay display;   // the window measures the screen while it is built

    // The title and the text blocks, laid out in balanced lines each time the
    // window changes: their characters together; the other texts as a
    // label's and an editor's.
    ASSERT_TRUE (lua->runCode ("w = AlertWindow(string.rep('t', 2048), 'm', 0) w:addTextBlock(string.rep('x', 2000)) "
                               "long = string.rep('y', 70000) items = StringArray() items:add(long)")) << lua->getLastError();

    struct Case { const char* code; const char* failure; };
    // The window w already has a text block of 2000 characters, so 49 more make 2049, one over the
    // bound of 2048; the title is counted on its own. Buttons, editors and combo boxes have a
    // larger bound, which 70000 characters exceed. Each message gives the length that was refused.
    const Case cases[] =
    {
        { "AlertWindow(string.rep('t', 2049), 'm', 0)",       "AlertWindow:AlertWindow: title length out of range (2049)" },
        { "w:setName(string.rep('t', 2049))",                 "Component:setName: title length out of range (2049)" },
        { "w:addTextBlock(string.rep('x', 49))",              "AlertWindow:addTextBlock: text length out of range (2049)" },
        { "AlertWindow('t', 'm', 0):addTextBlock(string.rep('x', 100000))", "AlertWindow:addTextBlock: text length out of range (100000)" },
        { "w:addButton(long, 1, KeyPress(), KeyPress())",     "AlertWindow:addButton: text length out of range (70000)" },
        { "w:addTextEditor('e', long, '', false)",            "AlertWindow:addTextEditor: line length out of range (70000)" },
        { "w:addTextEditor('e', '', long, false)",            "AlertWindow:addTextEditor: text length out of range (70000)" },
        { "w:addComboBox('c', items, '')",                    "AlertWindow:addComboBox: text length out of range (70000)" },
        { "w:addComboBox('c', StringArray(), long)",          "AlertWindow:addComboBox: text length out of range (70000)" },
    };

    for (auto& c : cases)
    {
        // pcall returns false and the message on an error, and select(2, ...) picks the message.
        // When the call goes through there is no second value, and the text becomes 'no error',
        // which matches none of the rows.
        const auto text = eval ("select(2, pcall(function () " + std::string (c.code) + " end)) or 'no error'");
        EXPECT_TRUE (textContains (text, c.failure)) << c.code << ": " << text;
    }

    // Up to the bounds, and what a refusal leaves, is the framework's.
    EXPECT_EQ (eval ("(function () w:addTextBlock(string.rep('x', 48)) w:setName(string.rep('t', 2048)) "
                     "w:addButton('ok', 1, KeyPress(), KeyPress()) w:addTextEditor('e', 'text', 'label', false) "
                     "w:addComboBox('c', StringArray(), 'label') return w:getNumButtons() .. ' ' .. w:getTextEditorContents('e') end)()"),
              "1 text");
    // The same 70000 characters are accepted as the name of a plain Component: the bound on the
    // title holds for the window, which lays its title out, and not for setName in general.
    EXPECT_EQ (eval ("(function () Component('c'):setName(long) return 'named' end)()"), "named");
}

// Covers the four forms of showAt, a rectangle or a component as the target combined with a plain
// or an attributed text, since a bound missing in one form would be enough to let a long text in.
TEST_F (TreskScriptBoxesTest, BubbleTextsAreHeldToWhatItLaysOut)
{
    // Laid out in balanced lines twice a show, in time that grows with the
    // square of the longest word: every form holds its text to the bound.
    ASSERT_TRUE (lua->runCode ("words = string.rep('word ', 410):sub(1, 2049) huge = string.rep('x', 100000)")) << lua->getLastError();

    const char* const forms[] =
    {
        "BubbleMessageComponent(0):showAt(Rectangle(0, 0, 10, 10), %s, 10, false, false)",
        "BubbleMessageComponent(0):showAt(Rectangle(0, 0, 10, 10), AttributedString(%s), 10, false, false)",
        "BubbleMessageComponent(0):showAt(Component('c'), %s, 10, false, false)",
        "BubbleMessageComponent(0):showAt(Component('c'), AttributedString(%s), 10, false, false)",
    };

    // The placeholder is replaced by a Lua expression and not by the text itself, so the long
    // strings stay in the globals words and huge and the code remains short.
    auto failureOf = [this] (const char* form, const char* text)
    {
        const auto code = juce::String (form).replace ("%s", text).toStdString();
        return eval ("select(2, pcall(function () " + code + " end)) or 'no error'");
    };

    for (auto* form : forms)
    {
        // words is 410 times five characters, 2050, cut to 2049: one over the bound, and made of
        // short words, so the length alone must cause the refusal.
        EXPECT_TRUE (textContains (failureOf (form, "words"), "BubbleMessageComponent:showAt: text length out of range (2049)")) << form;
        // One single word of 100000 characters, the slowest kind to lay out, must be refused
        // before any layout begins.
        EXPECT_TRUE (textContains (failureOf (form, "huge"), "BubbleMessageComponent:showAt: text length out of range (100000)")) << form;

        // At the bound the show goes on (here it needs a display to be shown on).
        EXPECT_FALSE (textContains (failureOf (form, "words:sub(1, 2048)"), "out of range")) << form;
    }
}

// queryText returns its results by filling the table passed as its last argument: the button at
// index 1 and the text at index 2.
TEST_F (TreskScriptBoxesTest, QueryTextFillsTheTable)
{
    // Answer and text must be in place before the script runs, because the call waits for the box
    // and comes back with the result already in the table.
    dialogs().answers = { 1 };
    dialogs().texts = { "abc" };
    ASSERT_TRUE (lua->runCode ("t = {} AlertWindow.queryText(AlertWindow.QuestionIcon, 'Name', 'Your name', 'x', 'Name:', "
                               "'OK', 'Cancel', true, t)"));
    EXPECT_EQ (eval ("t[1]"), "1");
    EXPECT_EQ (eval ("t[2]"), "abc");
    // The text is a plain Lua string, so unlike a String object it can be compared with == in a
    // script.
    EXPECT_EQ (eval ("type(t[2])"), "string");

    ASSERT_EQ (dialogs().records.size(), 1u);
    const auto& record = dialogs().records.front();
    EXPECT_EQ (record.kind, "text");
    EXPECT_EQ (record.title, "Name");
    // The script passes no field name; this one is set by the binding itself.
    EXPECT_EQ (record.fieldName, "userInput");
    EXPECT_EQ (record.fieldLabel, "Name:");
    EXPECT_EQ (record.initialText, "x");
    EXPECT_EQ (record.buttons, juce::StringArray ({ "OK", "Cancel" }));
    EXPECT_TRUE (record.passwordField);
    // Nor does the script have an argument for key shortcuts, which are off for this box.
    EXPECT_FALSE (record.keyShortcuts);

    // The second button; the text is the field's, which kept its first text.
    dialogs().answers = { 0 };
    // Icon 0 and a false password flag take the other path through the arguments, and a new table
    // keeps the first results out of the checks.
    ASSERT_TRUE (lua->runCode ("u = {} AlertWindow.queryText(0, 'T', 'M', 'start', 'L', 'OK', 'Cancel', false, u)"));
    EXPECT_EQ (eval ("u[1]"), "0");
    EXPECT_EQ (eval ("u[2]"), "start");
    // The records now hold two boxes, so the newest is at the back.
    EXPECT_FALSE (dialogs().records.back().passwordField);

    // No table: a Lua error, and no box.
    dialogs().records.clear();
    // Passing the function and its arguments to pcall keeps the error inside the script, where ok
    // and e hold the outcome; the last argument is the number 5 where a table is needed.
    ASSERT_TRUE (lua->runCode ("ok, e = pcall(AlertWindow.queryText, 0, 'T', 'M', 'i', 'L', 'OK', 'Cancel', false, 5)"));
    EXPECT_EQ (eval ("ok"), "false");
    EXPECT_TRUE (textContains (eval ("e"), "attempt to index a number value")) << eval ("e");
    // The table has to be tested before the box is asked for, or the user would answer a question
    // whose result can't be stored.
    EXPECT_TRUE (dialogs().records.empty());
}

TEST_F (TreskScriptBoxesTest, ModalBoxesRefuseOtherThreads)
{
    // The thread is joined at once, so the test's own thread handles no messages meanwhile. A
    // function that waited for the message thread instead of refusing would never return.
    std::thread ([this]
    {
        // Each function runs in its own pcall, so one refusal doesn't keep the others from being
        // tried. A function that gets through leaves 'ran' in the list, which then fails the
        // search for the message below.
        lua->runCode ("errors = {}\n"
                      "for _, f in ipairs { function() AlertWindow.showMessageBox(0, 'T', 'M', 'OK') end,\n"
                      "                     function() return AlertWindow.showOkCancelBox(0, 'T', 'M', 'A', 'B') end,\n"
                      "                     function() return AlertWindow.showYesNoCancelBox(0, 'T', 'M', 'A', 'B', 'C') end,\n"
                      "                     function() return AlertWindow.showNativeDialogBox('T', 'M', true) end,\n"
                      "                     function() AlertWindow.queryText(0, 'T', 'M', 'i', 'L', 'A', 'B', false, {}) end,\n"
                      "                     function() return AlertWindow('T', 'M', 0) end,\n"
                      "                     function() return ThreadWithProgressWindow('T', true, true, 100, 'Stop') end,\n"
                      "                     function() return BubbleMessageComponent(100) end } do\n"
                      "  local ok, e = pcall(f) errors[#errors + 1] = ok and 'ran' or e\n"
                      "end");
    }).join();

    EXPECT_EQ (eval ("#errors"), "8");
    // Lua lists start at 1. The 8 here and above is the number of functions in the script, so
    // adding one there means changing both.
    for (int i = 1; i <= 8; ++i)
        EXPECT_TRUE (textContains (eval ("errors[" + std::to_string (i) + "]"), "must be called on the message thread"))
            << i << ": " << eval ("errors[" + std::to_string (i) + "]");

    // The refusal must come before the service is reached, so not one box may have been recorded.
    EXPECT_TRUE (dialogs().records.empty());
}

TEST_F (TreskScriptBoxesTest, WindowsOfTheirOwnNeedADisplay)
{
    // The refusals depend on there being no display at all, so on a machine with a screen the test
    // is skipped and doesn't fail.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        GTEST_SKIP() << "needs no display";

    // The framework would lay them out on a display it reads without looking.
    const std::pair<const char*, const char*> refused[] =
    {
        { "AlertWindow('T', 'M', 0)",                                         "AlertWindow:AlertWindow" },
        { "ThreadWithProgressWindow('T', true, true, 100, 'Stop')",           "ThreadWithProgressWindow:ThreadWithProgressWindow" },
        { "BubbleMessageComponent(0):showAt(Rectangle(0, 0, 10, 10), 'x', 10, false, false)", "BubbleMessageComponent:showAt" },
        { "BubbleMessageComponent(0):showAt(Component('c'), AttributedString('x'), 10, false, true)", "BubbleMessageComponent:showAt" },
    };

    // The whole message is compared, not just a part of it: the class and function that refused,
    // followed by the reason.
    for (auto& [code, where] : refused)
        EXPECT_EQ (eval (std::string ("select(2, pcall(function() return ") + code + " end))"),
                   std::string (where) + ": there is no display to show it on") << code;

    // The boxes go through the dialog service, which needs none.
    EXPECT_EQ (eval ("AlertWindow.showNativeDialogBox('T', 'M', false)"), "true");
}

TEST_F (TreskScriptBoxesTest, AnAsyncBoxAskedOnAnotherThreadShowsOnTheMessageThread)
{
    // When join returns, the script's call has come back but the box may not have been shown yet,
    // since that is left to the message thread.
    std::thread ([this] { lua->runCode ("AlertWindow.showMessageBoxAsync(0, 'Later', 'M', 'OK')"); }).join();

    // Runs the message loop until the box has been recorded; without it the request would stay in
    // the queue.
    EXPECT_TRUE (pumpUntil ([] { return dialogs().count ("async") == 1; }));
    EXPECT_EQ (dialogs().records.front().title, "Later");
}

// Works on the component directly, with no panel or Lua state, so that the layout's numbers can be
// chosen exactly.
TEST (TreskBubbleContentSizeTest, TheTextsSizeWithItsPadding)
{
    struct Case { float width, ascent, descent; int expectedWidth, expectedHeight; };
    // The padding adds 20 to the width and 14 to the height. The first row has ascent 20 plus
    // descent 10, so 30 becomes 44. In the second, 100.6 and 30.7 are cut to 100 and 30 and give
    // the same result, where rounding would give 121 and 45.
    const Case cases[] =
    {
        { 100.0f, 20.0f, 10.0f, 120, 44 },
        { 100.6f, 20.5f, 10.2f, 120, 44 },   // truncated, not rounded
        { 0.0f,   0.0f,  0.0f,  20,  14 },
    };

    for (auto& c : cases)
    {
        juce::TextLayout layout;
        // The line's origin lies one ascent down, which puts its top at 0, so its height is just
        // ascent plus descent.
        auto line = std::make_unique<juce::TextLayout::Line> (juce::Range<int> (0, 2), juce::Point<float> (0.0f, c.ascent),
                                                              c.ascent, c.descent, 0.0f, 1);
        auto run = std::make_unique<juce::TextLayout::Run> (juce::Range<int> (0, 2), 1);
        // A single glyph with a set width determines the width of the line, so no font is measured
        // and the result is the same on every machine.
        run->glyphs.add (juce::TextLayout::Glyph (0, {}, c.width));
        // The line takes over ownership of the run, hence release; keeping the unique_ptr as well
        // would delete the run twice.
        line->runs.add (run.release());
        layout.addLine (std::move (line));
        // Adding a line doesn't update the layout's width and height; they are worked out from the
        // lines here, before the bubble is given the layout.
        layout.recalculateSize();

        LBubbleMessageComponent bubble (100);
        bubble.setTextLayout (layout);

        int width = 0, height = 0;
        bubble.getContentSize (width, height);
        EXPECT_EQ (width, c.expectedWidth) << c.width;
        EXPECT_EQ (height, c.expectedHeight) << c.width;
    }
}

TEST_F (TreskScriptBoxesTest, ABubbleOfNoTextIsItsPadding)
{
    // In C++ the size is written through two reference arguments; Lua gets it as two return
    // values, which select('#', ...) counts.
    EXPECT_EQ (eval ("select('#', BubbleMessageComponent(100):getContentSize())"), "2");
    // A bubble that was never given a text has a size of 0 by 0 before padding, so this matches
    // the row of zeros in the test above.
    EXPECT_EQ (eval ("table.concat({ BubbleMessageComponent(100):getContentSize() }, 'x')"), "20x14");
}
