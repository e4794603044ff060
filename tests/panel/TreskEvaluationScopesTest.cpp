/*
 * Exercises what expressions can reach in a panel: the functions behind TRESK::expr, and the
 * "panel" and "global" scopes that a modulator's processor offers. Functions are called directly
 * with a name and an array of doubles, while scopes are tested by parsing and evaluating
 * expression text. Setting a global variable also involves the message loop, so that test pumps it
 * before looking at the delayed effects.
 */
#include "../panel/TreskModulatorFixture.h"

#include "panel/TreskEvaluationScopes.h"
#include "panel/TreskPanelUndoManager.h"

class TreskEvaluationScopesTest : public TreskModulatorTest
{
protected:
    // Copies the arguments into a vector because the function takes a pointer and a count; an
    // empty list passes a count of 0.
    double call (const juce::String& name, std::initializer_list<double> args)
    {
        std::vector<double> values (args);
        return TRESK::expr (*panel, name, values.data(), (int) values.size());
    }

    // Parses the text and evaluates it with the modulator's processor as scope. The error is
    // checked after each of the two steps, so a failure shows which one caused it.
    double evaluate (TreskModulator& m, const juce::String& text)
    {
        juce::String error;
        const juce::Expression expression (text, error);
        EXPECT_TRUE (error.isEmpty()) << text << ": " << error;
        const double result = expression.evaluate (m.getProcessor(), error);
        EXPECT_TRUE (error.isEmpty()) << text << ": " << error;
        return result;
    }
};

TEST_F (TreskEvaluationScopesTest, FunctionTable)
{
    struct Case
    {
        const char* name;
        std::initializer_list<double> args;
        double result;
    };

    // Comparisons take two operands, then the result for true and the one for false. Bit functions
    // work on 32 bits and return them unsigned, so clearing bit 0 of -1 gives 4294967294. Bits
    // outside 0 to 31 change nothing, and a range running past bit 31 is cut: 15 placed at bit 30
    // leaves 3 << 30 = 3221225472. mod truncates its operands first, so 7.9 mod 3 is 1, where fmod
    // keeps fractions. Names are case-sensitive, and an unknown one gives 1.
    const Case cases[] = {
        { "gte", { 3, 3, 10, 20 }, 10 }, { "gt", { 3, 3, 10, 20 }, 20 }, { "lte", { 2, 3, 10, 20 }, 10 },
        { "lt", { 3, 2, 10, 20 }, 20 }, { "eq", { 1, 1, 10, 20 }, 10 }, { "eq", { 1, 2, 10, 20 }, 20 },
        { "ceil", { -1.5 }, -1 }, { "floor", { -1.5 }, -2 }, { "ceil", { 2 }, 2 }, { "ceil", { 1e300 }, 1e300 },
        { "abs", { -3.5 }, 3.5 }, { "pow", { 2, 10 }, 1024 }, { "max", { 2, 7 }, 7 }, { "min", { 2, 7 }, 2 },
        { "mod", { -7, 3 }, -1 }, { "mod", { 7.9, 3 }, 1 }, { "fmod", { -7.5, 2 }, -1.5 },
        { "setBit", { 0, 3, 1 }, 8 }, { "setBit", { -1, 0, 0 }, 4294967294.0 }, { "setBit", { 5, 40, 1 }, 5 },
        { "isBitSet", { 8, 3 }, 1 }, { "isBitSet", { 8, 40 }, 0 }, { "clearBit", { 15, 0 }, 14 },
        { "clearBit", { 15, -1 }, 15 },
        { "setBitRangeAsInt", { 0, 4, 4, 15 }, 240 }, { "setBitRangeAsInt", { 0, 30, 4, 15 }, 3221225472.0 },
        { "setBitRangeAsInt", { 7, 0, 0, 15 }, 7 },
        { "getBitRangeAsInt", { 240, 4, 4 }, 15 }, { "getBitRangeAsInt", { 255, 4, 40 }, 15 },
        { "getBitRangeAsInt", { 255, 32, 4 }, 0 }, { "getBitRangeAsInt", { 255, 0, 0 }, 0 },
        { "sin", { 1 }, 1 }, { "Ceil", { 1 }, 1 },
    };

    for (auto& c : cases)
        EXPECT_EQ (call (c.name, c.args), c.result) << c.name;
}

TEST_F (TreskEvaluationScopesTest, UndefinedArithmeticDoesNotFault)
{
    // Any number will do; the sanitized build shows there is no fault.
    for (auto args : { std::vector<double> { 5, 0 }, std::vector<double> { -2147483648.0, -1 },
                       std::vector<double> { 1e300, 0.1 }, std::vector<double> { std::nan (""), 3 } })
        EXPECT_TRUE (std::isfinite (TRESK::expr (*panel, "mod", args.data(), 2)));

    // Negative and huge start bits; only the upper limit, the largest unsigned 32-bit number, is
    // demanded of the result.
    for (auto args : { std::vector<double> { 1, -3, 4 }, std::vector<double> { 1, -2147483648.0, 2147483647.0 },
                       std::vector<double> { 1e300, 1, 1 } })
        EXPECT_LE (TRESK::expr (*panel, "getBitRangeAsInt", args.data(), 3), 4294967295.0);

    // Start plus length exceeds the largest 32-bit integer here. The range begins far above bit
    // 31, so the 0 comes back unchanged.
    std::vector<double> range { 0, 2147483647.0, 32, 1 };
    EXPECT_EQ (TRESK::expr (*panel, "setBitRangeAsInt", range.data(), 4), 0.0);
}

TEST_F (TreskEvaluationScopesTest, WrongArgumentCountWarnsAndGivesOne)
{
    TreskLog log;
    TreskLogCapture capture (log);

    EXPECT_EQ (call ("ceil", { 1, 2 }), 1.0);
    EXPECT_TRUE (logged (capture, TreskLog::Warn, "TRESK::expr: ceil incorrent number of parameters 2"));

    // Emptied so that the count at the end covers only the next two calls. It must be 1: the
    // unknown name "sin" gives 1 silently, and only setGlobal without arguments warns.
    capture.messages.clear();
    EXPECT_EQ (call ("sin", { 1 }), 1.0);
    EXPECT_EQ (call ("setGlobal", {}), 1.0);
    EXPECT_TRUE (logged (capture, TreskLog::Warn, "TRESK::expr: setGlobal incorrent number of parameters 0"));
    EXPECT_EQ (capture.messages.size(), 1u);
}

TEST_F (TreskEvaluationScopesTest, SetGlobalWritesTheTruncatedValueAsValueTraffic)
{
    auto& calls = recordScriptCalls();
    panel->luaPanelGlobalChangedCbk = scriptMethod ("globalChanged");
    // Compared at the end: setting globals must neither count as a change to the panel nor leave
    // an undo step.
    const int changes = panel->getChangeCounter();

    // 7.9 is cut to 7, which is both the result and the stored value, readable at once.
    EXPECT_EQ (call ("setGlobal", { 2, 7.9 }), 7.0);
    EXPECT_EQ (panel->getGlobalVariable (2), 7);
    EXPECT_TRUE (calls.empty());   // the text and the script follow on the message loop
    EXPECT_TRUE (pumpUntil ([&] { return panel->getProperty (TreskIds::panelGlobalVariables).toString().startsWith ("-1:-1:7:"); }));
    ASSERT_EQ (calls.size(), 1u);
    // The script receives the variable's index and its new value.
    EXPECT_EQ (calls[0].second, juce::Array<juce::var> (2, 7));

    // Index 500 is outside the variables, so the value is returned but no script call follows. The
    // second recorded call therefore belongs to variable 1.
    EXPECT_EQ (call ("setGlobal", { 500, 3 }), 3.0);
    EXPECT_EQ (call ("setGlobal", { 1, 9 }), 9.0);
    EXPECT_TRUE (pumpUntil ([&] { return calls.size() == 2; }));
    EXPECT_TRUE (panel->getProperty (TreskIds::panelGlobalVariables).toString().startsWith ("-1:9:7:-1"));
    EXPECT_EQ (calls[1].second, juce::Array<juce::var> (1, 9));

    EXPECT_EQ (panel->getChangeCounter(), changes);
    EXPECT_FALSE (panel->getUndoManager()->canUndo());
}

TEST_F (TreskEvaluationScopesTest, FindsModulatorsByHostAndCustomIndex)
{
    // These functions return the value of the modulator they find, or -1 if there is none, as in
    // this still empty panel.
    EXPECT_EQ (call ("getModulatorByVstIndex", { 0 }), -1.0);

    auto& a = add (TreskIds::uiSlider, "A");
    auto& b = add (TreskIds::uiSlider, "B");
    a.getProcessor().setValueGeneric ({ 11, changedByLua });
    b.getProcessor().setValueGeneric ({ 22, changedByLua });
    b.setProperty (TreskIds::modulatorCustomIndex, 9);

    EXPECT_EQ (call ("getModulatorByVstIndex", { (double) b.getVstIndex() }), 22.0);
    // The index is truncated, so a fraction of 0.7 still finds A.
    EXPECT_EQ (call ("getModulatorByVstIndex", { (double) a.getVstIndex() + 0.7 }), 11.0);
    EXPECT_EQ (call ("getModulatorByVstIndex", { 77 }), -1.0);
    EXPECT_EQ (call ("getModulatorByCustomIndex", { 9 }), 22.0);
    EXPECT_EQ (call ("getModulatorByCustomIndex", { 0 }), 11.0);   // the first in list order
    EXPECT_EQ (call ("getModulatorByCustomIndex", { 5 }), -1.0);
}

TEST_F (TreskEvaluationScopesTest, PanelAndGlobalScopes)
{
    auto& m = add (TreskIds::uiSlider, "M");
    panel->setGlobalVariable (10, 42);
    // Variable 0 gets a value other than 0, so that "global.k" giving 0 below cannot be mistaken
    // for a reading of variable 0.
    panel->setGlobalVariable (0, 5);

    // The digits after the letter are hexadecimal, so kA and n0A both mean variable 10. Unlike in
    // SysEx formulas, n adds no offset here. A missing number, an unknown letter or an index out
    // of range gives 0.
    EXPECT_EQ (evaluate (m, "global.kA"), 42.0);
    EXPECT_EQ (evaluate (m, "global.n0A"), 42.0);
    EXPECT_EQ (evaluate (m, "global.l0"), 5.0);
    EXPECT_EQ (evaluate (m, "global.k"), 0.0);
    EXPECT_EQ (evaluate (m, "global.x1"), 0.0);
    EXPECT_EQ (evaluate (m, "global.kFFF"), 0.0);

    // A name that no modulator has gives 0 rather than an error. Once Cutoff is added, the same
    // name gives its value, fraction included: 64.5 * 2 = 129.
    EXPECT_EQ (evaluate (m, "panel.Cutoff"), 0.0);
    auto& cutoff = add (TreskIds::uiSlider, "Cutoff");
    cutoff.getProcessor().setValueGeneric ({ 64.5, changedByLua });
    EXPECT_EQ (evaluate (m, "panel.Cutoff * 2"), 129.0);
    EXPECT_EQ (TreskPanelEvaluationScope (*panel).getScopeUID(), "panel");
    EXPECT_EQ (TreskGlobalEvaluationScope (*panel).getScopeUID(), "global");
}

TEST_F (TreskEvaluationScopesTest, OnlyPanelAndGlobalScopesAreVisited)
{
    // Notes the UID of each scope it is shown, so names that lead to no visit leave no trace.
    struct Recorder : juce::Expression::Scope::Visitor
    {
        void visit (const juce::Expression::Scope& scope) override { visited.add (scope.getScopeUID()); }
        juce::StringArray visited;
    };

    auto& m = add();
    Recorder recorder;
    for (auto* name : { "foo", "panel", "global", "mProcessor" })
        m.getProcessor().visitRelativeScope (name, recorder);

    // "foo" and even the processor's own UID, "mProcessor", lead to no visit; the other two arrive
    // in the order asked.
    EXPECT_EQ (recorder.visited, juce::StringArray ({ "panel", "global" }));
    EXPECT_EQ (m.getProcessor().getScopeUID(), "mProcessor");
}
