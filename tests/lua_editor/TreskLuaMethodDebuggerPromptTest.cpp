// The debugger pane: its buttons, what it reads out of the debugger script's
// output, its two views and its layout, headless.

#include "TreskLuaDebuggerFixture.h"
#include "TreskImages.h"
#include "TreskSyntheticMouse.h"

#include "lua_editor/TreskDebuggerRows.h"

namespace
{
    using Prompt = TreskLuaMethodDebuggerPrompt;
    using StackTrace = TreskLuaMethodDebuggerStackTrace;
    using Vars = TreskLuaMethodDebuggerVars;

    // Writes each frame as level|function|script|line, with |current behind a frame that has the
    // mark, so a whole view can be compared as one string array.
    juce::StringArray traceRows (StackTrace& trace)
    {
        juce::StringArray rows;
        for (int i = 0; i < trace.getNumRows(); ++i)
        {
            const auto f = trace.getFrame (i);
            rows.add (juce::String (f.level) + "|" + f.function + "|" + f.script + "|" + juce::String (f.line)
                      + (f.current ? "|current" : ""));
        }
        return rows;
    }

    // Writes each variable as name|type|value. A void value becomes (void), which keeps it apart
    // from an empty string.
    juce::StringArray varRows (Vars& vars)
    {
        juce::StringArray rows;
        for (int i = 0; i < vars.getNumRows(); ++i)
        {
            const auto v = vars.getVariable (i);
            rows.add (v.name + "|" + v.type + "|" + (v.value.isVoid() ? "(void)" : v.value.toString()));
        }
        return rows;
    }

    juce::Image snapshotUnclipped (juce::Component& c)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f);
    }

    /** Pixels darker than mid grey: how much ink a text left. */
    int inkOf (const juce::Image& image)
    {
        // Only counts made at the same size and on the same background can be compared: the number
        // rises with longer text as well as with bolder text.
        int ink = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getBrightness() < 0.5f)
                    ++ink;
        return ink;
    }

    // One pixel with some alpha is enough, so this tells something only for an image that starts
    // out transparent.
    bool hasInk (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    return true;
        return false;
    }

    bool allWhite (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y) != juce::Colours::white)
                    return false;
        return true;
    }

    // A trace block as it arrives, one piece per debuggerOutput call. The start marker has a break
    // before it, and *** marks the current frame, here level 1. The block gives three rows.
    const char* const sampleTrace[] = { "\n::start trace\n",
                                        "[0]\tpause in [string \"debugger.lua\"]:230\n",
                                        "[1]***\tonVolume in [string \"onVolume\"]:9\n",
                                        "[2]\tmain in [string \"main\"]:1\n",
                                        "::end\n" };

    // The lines between the markers form one JSON member without outer braces. "table": "2" is the
    // count and gives no row, so the view shows two: s with its value, and t, whose table number 3
    // is shown as [3].
    const char* const sampleDump[] = { "\n::start dumpvar\n",
                                       "\"variables\": {\n",
                                       "\t\"table\": \"2\",\n",
                                       "\t\"s\": {\"string\": \"x\"},\n",
                                       "\t\"t\": {\"table\": \"3\"},\n",
                                       "}\n",
                                       "::end\n" };
}

// Adds to the debugger fixture what these tests read back: the output from a given offset on, and
// the method and selected text of the current tab. Without a tab the last two give "(no tab)", so
// a test fails with a readable difference instead of following a null pointer. Methods made by
// addLines carry the line number in each line, so the selected text alone tells which line was
// opened.
class TreskLuaMethodDebuggerPromptTest : public TreskLuaDebuggerTest
{
protected:
    juce::String lastOutput (int from) { return paneText().substring (from); }

    /** A method of that many numbered lines. */
    TreskLuaMethod& addLines (const juce::String& name, int lines)
    {
        juce::String code;
        for (int i = 1; i <= lines; ++i)
            code << "local line" << i << " = " << i << "\n";
        return add (name, code);
    }

    /** The selected text of the current tab. */
    juce::String currentSelection()
    {
        auto* codeEditor = scriptEditor->getCurrentEditor();
        if (codeEditor == nullptr)
            return "(no tab)";

        auto& component = codeEditor->getCodeComponent();
        const auto range = component.getHighlightedRegion();
        return codeEditor->getDocument().getTextBetween (juce::CodeDocument::Position (codeEditor->getDocument(), range.getStart()),
                                                         juce::CodeDocument::Position (codeEditor->getDocument(), range.getEnd()));
    }

    juce::String currentMethod()
    {
        auto* codeEditor = scriptEditor->getCurrentEditor();
        return codeEditor != nullptr ? codeEditor->getMethodName() : juce::String ("(no tab)");
    }
};

TEST_F (TreskLuaMethodDebuggerPromptTest, ButtonsSendTheirCommandsOnlyWhileTheLinkWaits)
{
    const struct { Prompt::Button button; const char* label; const char* command; } sending[] = {
        { Prompt::continueButton, "Continue", "run" },
        { Prompt::stepOverButton, "Step Over", "over" },
        { Prompt::stepIntoButton, "Step Into", "step" },
        { Prompt::stepOutButton, "Step Out", "out" },
        { Prompt::restartButton, "Restart", "exit" },
    };

    // The warnings add up over the loop, so this is both the count to expect and, less one, the
    // index of the newest.
    int refused = 0;
    for (const auto& row : sending)
    {
        SCOPED_TRACE (row.label);
        auto& button = prompt().getButton (row.button);
        EXPECT_EQ (button.getName(), row.label);
        EXPECT_TRUE (button.isEnabled());

        // While the link waits: recorded, echoed in black, the wait ends with 1.
        const int start = prompt().getOutput().getTotalNumChars();
        // The click has to be set up before the wait begins, because waitForDebuggerCommand
        // returns only when something ends the wait.
        onNextWait ([&button] { button.triggerClick(); });
        EXPECT_EQ (scriptEditor->waitForDebuggerCommand(), 1);
        EXPECT_EQ (lastOutput (start), juce::String (row.command) + "\n");
        EXPECT_EQ (prompt().getOutput().getColourAt (start), juce::Colour (0xff000000));
        EXPECT_EQ (scriptEditor->getDebuggerCommand(), row.command);

        // With nothing waiting: refused and logged.
        const int before = prompt().getOutput().getTotalNumChars();
        button.triggerClick();
        ++refused;
        const auto logged = warnings (refused);
        // This check stops the test, since the next line reads logged at refused - 1.
        ASSERT_EQ (logged.size(), refused);
        EXPECT_EQ (logged[refused - 1], "TreskLuaMethodDebuggerPrompt::sendCommand debugger is not active");
        EXPECT_EQ (prompt().getOutput().getTotalNumChars(), before);
        EXPECT_EQ (scriptEditor->getDebuggerCommand(), "");
    }

    // Stop is off: a click during a wait sends nothing.
    auto& stop = prompt().getButton (Prompt::stopButton);
    EXPECT_FALSE (stop.isEnabled());
    const int before = prompt().getOutput().getTotalNumChars();
    // The disabled button cannot end the wait, so after the click a second action is left to close
    // the holder with 0. A result of 1 would mean that a command got through.
    onNextWait ([this, &stop]
    {
        stop.triggerClick();
        answerer->action = [this] { holder->exitModalState (0); };
    });
    EXPECT_EQ (scriptEditor->waitForDebuggerCommand(), 0);
    EXPECT_EQ (prompt().getOutput().getTotalNumChars(), before);
    EXPECT_EQ (scriptEditor->getDebuggerCommand(), "");
    EXPECT_EQ (warnings (refused).size(), refused);
}

TEST_F (TreskLuaMethodDebuggerPromptTest, ClearEmptiesTheOutputAndLeavesTheViews)
{
    for (auto* piece : sampleTrace)
        prompt().debuggerOutput (piece);
    for (auto* piece : sampleDump)
        prompt().debuggerOutput (piece);
    // Filled views and output are needed first; with empty ones the checks after the click would
    // prove nothing.
    ASSERT_EQ (prompt().getStackTrace().getNumRows(), 3);
    ASSERT_EQ (prompt().getVariables().getNumRows(), 2);
    ASSERT_GT (prompt().getOutput().getTotalNumChars(), 0);

    prompt().getButton (Prompt::clearButton).triggerClick();
    // triggerClick only posts the click, so messages must run before the output is empty.
    EXPECT_TRUE (pumpUntil ([this] { return prompt().getOutput().getTotalNumChars() == 0; }));
    EXPECT_EQ (prompt().getStackTrace().getNumRows(), 3);
    EXPECT_EQ (prompt().getVariables().getNumRows(), 2);
}

TEST_F (TreskLuaMethodDebuggerPromptTest, ButtonsShowTheirOwnIconsAndTellTheirLabels)
{
    // In the order of the Prompt::Button values, because the loop uses i both as a button and as
    // an index here.
    const char* const labels[] = { "Continue", "Step Over", "Step Into", "Step Out", "Restart", "Stop", "Clear" };
    std::vector<juce::Image> shots;
    Prompt pane (*scriptEditor);

    for (int i = 0; i < Prompt::numButtons; ++i)
    {
        auto& button = pane.getButton ((Prompt::Button) i);
        SCOPED_TRACE (labels[i]);
        EXPECT_EQ (button.getName(), labels[i]);
        EXPECT_EQ (button.getTooltip(), labels[i]);
        EXPECT_EQ (button.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
        ASSERT_TRUE (button.getNormalImage().isValid());
        shots.push_back (snapshotUnclipped (button));
        EXPECT_TRUE (hasInk (shots.back()));
    }

    // Each pair is compared once, since b starts behind a: seven buttons give 6 + 5 + 4 + 3 + 2 +
    // 1 = 21 comparisons.
    for (size_t a = 0; a < shots.size(); ++a)
        for (size_t b = a + 1; b < shots.size(); ++b)
            EXPECT_FALSE (treskSamePixels (shots[a], shots[b])) << labels[a] << " looks like " << labels[b];
}

TEST_F (TreskLuaMethodDebuggerPromptTest, TheCommandButtonsAreDrawnAsStrongAsContinue)
{
    // Drawn as the user sees them, on a light background: a button that
    // works does not look greyed next to Continue.
    Prompt pane (*scriptEditor);
    // Paints the button on light grey and returns the lowest brightness found, so a smaller result
    // means stronger ink. The grey alone measures about 0.94, which is what an empty button would
    // give.
    auto darkest = [&pane] (Prompt::Button which)
    {
        auto& button = pane.getButton (which);
        juce::Image image (juce::Image::RGB, button.getWidth(), button.getHeight(), true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xffefefef));
            button.paintEntireComponent (g, true);
        }
        float least = 1.0f;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                least = juce::jmin (least, image.getPixelAt (x, y).getBrightness());
        return least;
    };

    pane.resized();
    const float continueInk = darkest (Prompt::continueButton);
    // The reference has to be dark itself. If Continue were washed out, the others would pass just
    // by being as pale.
    ASSERT_LT (continueInk, 0.7f);

    const struct { Prompt::Button button; const char* label; } working[] = {
        { Prompt::stepOverButton, "Step Over" }, { Prompt::stepIntoButton, "Step Into" },
        { Prompt::stepOutButton, "Step Out" }, { Prompt::restartButton, "Restart" }, { Prompt::clearButton, "Clear" },
    };
    for (const auto& row : working)
    {
        EXPECT_TRUE (pane.getButton (row.button).isEnabled()) << row.label;
        EXPECT_LE (darkest (row.button), continueInk + 0.05f) << row.label << " looks greyed";
    }

    // Stop, which does nothing, is the one drawn greyed.
    EXPECT_GT (darkest (Prompt::stopButton), continueInk + 0.15f);
}

TEST_F (TreskLuaMethodDebuggerPromptTest, APauseReportOpensTheMethodAtItsLine)
{
    addLines ("myMethod", 15);
    addLines ("other", 3);
    // With this tab open first, the first report must add a second tab, and the count stays at 2
    // from then on.
    scriptEditor->openMethod ("other");
    ASSERT_EQ (currentMethod(), "other");

    const struct { const char* name; const char* piece; const char* method; const char* selection; int tabs; } cases[] = {
        { "a report with a line", "Paused at file myMethod line 12 (main)\n", "myMethod", "local line12 = 12", 2 },
        { "without \" line \": the first line", "Paused at file myMethod (main)\n", "myMethod", "local line1 = 1", 2 },
        { "inside other text", "heading\nPaused at file other line 2 (level 1)\nhint\n", "other", "local line2 = 2", 2 },
        { "a name no method has: nothing opens", "Paused at file nowhere line 3 (main)\n", "other", "local line2 = 2", 2 },
        { "names are exact", "Paused at file MYMETHOD line 3 (main)\n", "other", "local line2 = 2", 2 },
        { "no report", "Paused somewhere else line 4\n", "other", "local line2 = 2", 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const int start = prompt().getOutput().getTotalNumChars();
        prompt().debuggerOutput (c.piece);

        // The report is read from the output but stays in it, in grey; the commands sent by the
        // buttons are echoed in black.
        EXPECT_EQ (lastOutput (start), c.piece);
        EXPECT_EQ (prompt().getOutput().getColourAt (start), juce::Colour (0xff5c5c5c));
        EXPECT_EQ (prompt().getOutput().getColourAt (prompt().getOutput().getTotalNumChars() - 1), juce::Colour (0xff5c5c5c));
        EXPECT_EQ (currentMethod(), c.method);
        EXPECT_EQ (currentSelection(), c.selection);
        EXPECT_EQ (tabs().getNumTabs(), c.tabs);
    }
}

TEST_F (TreskLuaMethodDebuggerPromptTest, BlocksFillTheirViews)
{
    using Pieces = std::vector<const char*>;
    const Pieces trace (std::begin (sampleTrace), std::end (sampleTrace));
    const Pieces dump (std::begin (sampleDump), std::end (sampleDump));
    const juce::StringArray traced { "0|pause|debugger.lua|230", "1|onVolume|onVolume|9|current", "2|main|main|1" };
    const juce::StringArray dumped { "s|string|x", "t|table|[3]" };

    // first is taken by value, so the shared dump itself is not changed when more pieces are put
    // behind it.
    auto then = [] (Pieces first, const Pieces& second)
    {
        first.insert (first.end(), second.begin(), second.end());
        return first;
    };

    // The cases about keeping or clearing rows send the sample dump first, so there are rows to
    // keep or clear. A dump that cannot be read leaves those rows, one that holds no variables
    // empties the view. Where a trace starts inside a dump, "lost" does not show, the sample rows
    // stay, and the one end marker closes the trace. Rows appear only at the end marker, so the
    // open trace block gives none.
    const struct { const char* name; Pieces pieces; juce::StringArray trace, vars; Prompt::BlockState state; } cases[] = {
        { "a trace block", trace, traced, {}, Prompt::noBlock },
        { "a dumpvar block, without a row for the count", dump, {}, dumped, Prompt::noBlock },
        { "bound classes in parentheses, other userdata as it is",
          { "\n::start dumpvar\n", "\"variables\": {\n", "\t\"table\": \"3\",\n", "\t\"p\": {\"userdata\": \"TreskPanel\"},\n",
            "\t\"q\": {\"userdata\": \"lower\"},\n", "\t\"n\": {\"number\": \"4.5\"},\n", "}\n", "::end\n" },
          {}, { "p|(TreskPanel)|(void)", "q|lower|(void)", "n|number|4.5" }, Prompt::noBlock },
        { "a block that is not JSON keeps the rows",
          then (dump, { "\n::start dumpvar\n", "\"variables\": {\n", "\t\"s\" {\n", "::end\n" }), {}, dumped, Prompt::noBlock },
        { "an empty dump clears them", then (dump, { "\n::start dumpvar\n", "::end\n" }), {}, {}, Prompt::noBlock },
        { "a dump whose first member is no object clears them",
          then (dump, { "\n::start dumpvar\n", "\"variables\": \"none\"\n", "::end\n" }), {}, {}, Prompt::noBlock },
        { "a trace start inside an open dump drops the dump",
          then (dump, { "\n::start dumpvar\n", "\"variables\": {\n", "\t\"lost\": {\"string\": \"y\"},\n",
                        "\n::start trace\n", "[1]***\tf in [string \"m\"]:2\n", "::end\n" }),
          { "1|f|m|2|current" }, dumped, Prompt::noBlock },
        { "an end outside a block only resets the state", { "::end\n", "text ::end\n" }, {}, {}, Prompt::noBlock },
        { "an open block waits for its end", { "\n::start trace\n", "[1]\tf in [string \"m\"]:2\n" }, {}, {}, Prompt::traceBlock },
        { "blank lines give no row",
          { "\n::start trace\n", "\n", "[4]\tg in [string \"m\"]:7\n\n \t\n", "::end\n" }, { "4|g|m|7" }, {}, Prompt::noBlock },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new pane for each case, so neither rows nor an open block carry over from the one
        // before.
        Prompt pane (*scriptEditor);
        for (auto* piece : c.pieces)
            pane.debuggerOutput (piece);

        EXPECT_EQ (traceRows (pane.getStackTrace()), c.trace);
        EXPECT_EQ (varRows (pane.getVariables()), c.vars);
        EXPECT_EQ (pane.getBlockState(), c.state);
    }
}

TEST_F (TreskLuaMethodDebuggerPromptTest, ADumpNestedTooDeeplyIsNotRead)
{
    Prompt pane (*scriptEditor);
    // These two rows are the ones that must still be there after the refused dump.
    for (auto* piece : sampleDump)
        pane.debuggerOutput (piece);

    // A script can write anything between the markers.
    const auto deep = juce::String::repeatedString ("{\"a\": ", 200000) + juce::String::repeatedString ("}", 200000);
    // The text nests 200000 objects. A recursive JSON reader would go deeper for each of them, so
    // the depth has to be known before the text is parsed.
    pane.debuggerOutput ("\n::start dumpvar\n");
    pane.debuggerOutput ("\"variables\": " + deep + "\n");
    pane.debuggerOutput ("::end\n");
    EXPECT_EQ (varRows (pane.getVariables()), juce::StringArray ("s|string|x", "t|table|[3]"));

    // Braces inside strings do not count; the limit itself is read.
    const auto withinLimit = juce::String::repeatedString ("{\"a\": ", Vars::maxNesting - 3) + "\"x\""
                           + juce::String::repeatedString ("}", Vars::maxNesting - 3);
    pane.debuggerOutput ("\n::start dumpvar\n");
    // The string holds 1000 opening brackets without a closing one. Counted as nesting, they would
    // make a flat value look 1000 levels deep.
    pane.debuggerOutput ("\"variables\": {\"q\": {\"string\": \"" + juce::String::repeatedString ("{[", 500) + "\"},\n");
    pane.debuggerOutput ("\"deep\": " + withinLimit + "}\n");
    pane.debuggerOutput ("::end\n");
    // The sample had two rows as well, so it is the value of row 0 that shows that this dump was
    // taken.
    EXPECT_EQ (pane.getVariables().getNumRows(), 2);
    EXPECT_EQ (pane.getVariables().getVariable (0).value.toString(), juce::String::repeatedString ("{[", 500));
}

TEST_F (TreskLuaMethodDebuggerPromptTest, TraceLinesAreReadTokenByToken)
{
    const struct { const char* line; int level; const char* function; const char* script; int lineNumber; bool current; } cases[] = {
        { "[1]***\tonVolume in [string \"onVolume\"]:9", 1, "onVolume", "onVolume", 9, true },
        { "[2]\tinner in [string \"onVolume\"]:3", 2, "inner", "onVolume", 3, false },
        { "[3]", 3, "", "", 0, false },
        { "", 0, "", "", 0, false },
        { "[12]\tf in [string 'single quoted']:40\n", 12, "f", "single quoted", 40, false },
        { "[0]\tpause in [C]:-1", 0, "pause", "", 0, false },
        { "nobrackets\there in [string \"m\"]:x", 0, "here", "m", 0, false },
        { "[5]*\tmain chunk in [string \"a b\"]:7", 5, "main", "[string", 0, true },
        { "[6]\t\tf in [string \"m\"]:8", 6, "", "[string", 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        const auto frame = StackTrace::parseTraceLine (c.line);
        EXPECT_EQ (frame.level, c.level);
        EXPECT_EQ (frame.function, c.function);
        EXPECT_EQ (frame.script, c.script);
        EXPECT_EQ (frame.line, c.lineNumber);
        EXPECT_EQ (frame.current, c.current);
    }
}

TEST_F (TreskLuaMethodDebuggerPromptTest, ADoubleClickOnAStackRowOpensItsMethodAtItsLine)
{
    addLines ("onVolume", 12);
    addLines ("inner", 5);
    auto& pane = prompt();
    for (auto* piece : { "\n::start trace\n", "[1]***\tinner in [string \"inner\"]:4\n",
                         "[2]\tonVolume in [string \"onVolume\"]:9\n", "::end\n" })
        pane.debuggerOutput (piece);
    for (auto* piece : sampleDump)
        pane.debuggerOutput (piece);

    auto doubleClickRow = [] (juce::TableListBox& table, int row)
    {
        // A table has row components only for rows in view, so the view must be given a size
        // before this is called.
        auto* rowComponent = table.getComponentForRowNumber (row);
        // This check leaves only the lambda, not the test, but it keeps a null from being used in
        // the next line.
        ASSERT_NE (rowComponent, nullptr);
        rowComponent->mouseDoubleClick (treskMouseEvent (*rowComponent, { 50.0f, 5.0f }, 2));
    };

    auto& trace = pane.getStackTrace();
    trace.setSize (400, 200);
    doubleClickRow (trace.getTable(), 1);
    EXPECT_EQ (currentMethod(), "onVolume");
    EXPECT_EQ (currentSelection(), "local line9 = 9");

    doubleClickRow (trace.getTable(), 0);
    EXPECT_EQ (currentMethod(), "inner");
    EXPECT_EQ (currentSelection(), "local line4 = 4");

    // In the variables view nothing happens.
    auto& vars = pane.getVariables();
    vars.setSize (400, 200);
    doubleClickRow (vars.getTable(), 0);
    EXPECT_EQ (currentMethod(), "inner");
    EXPECT_EQ (tabs().getNumTabs(), 2);
}

TEST_F (TreskLuaMethodDebuggerPromptTest, RowsArePaintedAsTheirStateSays)
{
    Prompt pane (*scriptEditor);
    for (auto* piece : sampleTrace)
        pane.debuggerOutput (piece);
    for (auto* piece : sampleDump)
        pane.debuggerOutput (piece);
    auto& trace = pane.getStackTrace();
    auto& vars = pane.getVariables();

    // Runs paint on a red image. Red left in the result shows where nothing was painted, so an all
    // white image proves that the whole row was filled.
    auto paintInto = [] (int w, int h, const std::function<void (juce::Graphics&)>& paint)
    {
        juce::Image image (juce::Image::RGB, w, h, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::red);   // whatever a row leaves unpainted
        paint (g);
        return image;
    };

    for (juce::TableListBoxModel* model : { static_cast<juce::TableListBoxModel*> (&trace), static_cast<juce::TableListBoxModel*> (&vars) })
    {
        // Selected: a blue gradient, brighter at the top than at the bottom.
        const auto selected = paintInto (200, 20, [model] (juce::Graphics& g) { model->paintRowBackground (g, 0, 200, 20, true); });
        const auto top = selected.getPixelAt (100, 3), bottom = selected.getPixelAt (100, 16);
        EXPECT_GT (top.getBrightness(), bottom.getBrightness());
        EXPECT_GT (top.getBlue(), top.getRed());
        EXPECT_GT (bottom.getBlue(), bottom.getRed());

        const auto unselected = paintInto (200, 20, [model] (juce::Graphics& g) { model->paintRowBackground (g, 0, 200, 20, false); });
        EXPECT_TRUE (allWhite (unselected));

        // Rows past the count paint nothing of their own.
        const auto past = paintInto (200, 20, [model] (juce::Graphics& g)
        {
            // White first, so that even one drawn letter would be seen. Row 7 lies past the end of
            // both views, which have three and two rows.
            g.fillAll (juce::Colours::white);
            for (int column = 1; column <= 4; ++column)
                model->paintCell (g, 7, column, 200, 20, false);
        });
        EXPECT_TRUE (allWhite (past));
    }

    // The gradient's two ends, from the colour with less saturation and alpha.
    const auto base = juce::Colour (TreskDebuggerRows::selectedRowColour).withMultipliedSaturation (0.9f).withMultipliedAlpha (0.9f);
    const auto drawn = paintInto (200, 100, [] (juce::Graphics& g)
    {
        TreskDebuggerRows::drawSelectedRowBackground (g, 200, 100, juce::Colour (TreskDebuggerRows::selectedRowColour));
    });
    // With its alpha multiplied by 0.9 the colour is not opaque, so some of the red shows through
    // and has to be part of the expected colours.
    const auto expectedTop = juce::Colours::red.overlaidWith (base.brighter (0.2f));
    const auto expectedBottom = juce::Colours::red.overlaidWith (base.darker (0.25f));
    const auto nearTop = drawn.getPixelAt (100, 4), nearBottom = drawn.getPixelAt (100, 95);
    // The samples lie 4 pixels inside each end, where the gradient has already moved a little,
    // hence the margin of 12.
    EXPECT_NEAR (nearTop.getBlue(), expectedTop.getBlue(), 12);
    EXPECT_NEAR (nearBottom.getBlue(), expectedBottom.getBlue(), 12);

    // The current frame's text in bold, the others plain, both in black.
    auto cell = [&trace, &paintInto] (int row)
    {
        return paintInto (150, 20, [&trace, row] (juce::Graphics& g)
        {
            g.fillAll (juce::Colours::white);
            trace.paintCell (g, row, StackTrace::functionColumn, 150, 20, false);
        });
    };
    // The same text in a current and in another row.
    trace.setData ("[1]***\tonVolume in [string \"m\"]:1\n[2]\tonVolume in [string \"m\"]:1\n");
    // Both rows now hold the same word in cells of the same size, so more ink can only come from
    // the heavier font.
    const auto bold = cell (0), plain = cell (1);
    EXPECT_GT (inkOf (bold), inkOf (plain));
    EXPECT_GT (inkOf (plain), 0);

    auto darkest = [] (const juce::Image& image)
    {
        float least = 1.0f;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                least = juce::jmin (least, image.getPixelAt (x, y).getBrightness());
        return least;
    };
    // Soft edges make thin strokes paler than thick ones, so the plain text gets the wider limit
    // although both are black.
    EXPECT_LT (darkest (bold), 0.1f);
    EXPECT_LT (darkest (plain), 0.25f);
}

TEST_F (TreskLuaMethodDebuggerPromptTest, TheLayoutPutsButtonsAboveAndTheInputBelow)
{
    Prompt pane (*scriptEditor);
    // The pane has this size from its construction; the numbers below are worked out from 600 by
    // 400.
    ASSERT_EQ (pane.getBounds(), juce::Rectangle<int> (0, 0, 600, 400));
    pane.resized();

    // Squares of 32 at steps of 40, which leaves 8 between them; the seventh ends at 6 * 40 + 32 =
    // 272.
    for (int i = 0; i < Prompt::numButtons; ++i)
        EXPECT_EQ (pane.getButton ((Prompt::Button) i).getBounds(), juce::Rectangle<int> (i * 40, 0, 32, 32)) << i;

    // The input takes the lowest 18 pixels, from 382 on. With 32 for the buttons above, 382 - 32 =
    // 350 is left for the middle.
    EXPECT_EQ (pane.getInput().getBounds(), juce::Rectangle<int> (0, 382, 600, 18));
    // Output, bar and information across, the first and the last 59 to 39.
    const auto output = pane.getOutput().getBounds();
    const auto bar = pane.getResizerBar().getBounds();
    const auto info = pane.getInformationArea().getBounds();
    EXPECT_EQ (output.withWidth (0), juce::Rectangle<int> (0, 32, 0, 350));
    EXPECT_EQ (bar, juce::Rectangle<int> (output.getRight(), 32, 8, 350));
    EXPECT_EQ (info, juce::Rectangle<int> (bar.getRight(), 32, 600 - bar.getRight(), 350));
    // The bar takes 8 of the 600, and the other 592 are shared 59 to 39: about 356 for the output
    // and 236 for the information. 0.59 * 600 is 354, so the margins cover the bar and the
    // rounding.
    EXPECT_NEAR (output.getWidth(), 0.59 * 600, 3.0);
    EXPECT_NEAR (info.getWidth() * 59.0 / 39.0, output.getWidth(), 2.0);

    // The information area holds both views, each under its name.
    auto& information = pane.getInformationArea();
    EXPECT_EQ (information.getName(), "Realtime information");
    EXPECT_EQ (information.getExplicitFocusOrder(), 50);
    // The panels are fetched by index next, so a wrong count must stop the test here.
    ASSERT_EQ (information.getNumPanels(), 2);
    EXPECT_EQ (information.getPanel (0), &pane.getStackTrace());
    EXPECT_EQ (information.getPanel (1), &pane.getVariables());
    EXPECT_GT (pane.getStackTrace().getHeight(), 100);
    EXPECT_GT (pane.getVariables().getHeight(), 100);

    // Columns as the views name them.
    auto columnsOf = [] (juce::TableListBox& table)
    {
        juce::StringArray names;
        auto& header = table.getHeader();
        // The true counts only the visible columns. Name and width are looked up by column id,
        // which need not equal the index.
        for (int i = 0; i < header.getNumColumns (true); ++i)
        {
            const int id = header.getColumnIdOfIndex (i, true);
            names.add (header.getColumnName (id) + " " + juce::String (header.getColumnWidth (id)));
        }
        return names;
    };
    EXPECT_EQ (columnsOf (pane.getStackTrace().getTable()), juce::StringArray ("No 30", "Script 120", "Method 150", "Line 40"));
    EXPECT_EQ (columnsOf (pane.getVariables().getTable()), juce::StringArray ("Name 120", "Type 120", "Value 140"));
}
