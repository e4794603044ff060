/*
 * Checks how a panel's list of global integers and the colon-separated text property behind it
 * follow each other. Text set on the property is parsed into the list, while a write to one index
 * goes to the list, the text and a script callback, with undo and the change counter depending on
 * where the write came from. A write from another thread shows in the list at once, but the tree
 * and the callback wait for the message loop, which the tests must pump first.
 */
#include "TreskModulatorFixture.h"

#include "panel/TreskPanelUndoManager.h"

#include <thread>

namespace
{
    juce::Array<int> globalsOf (TreskPanel& panel)
    {
        auto& list = panel.getGlobalVariables();
        // The lock spans both the pointer and the size, so a writer on another thread can't change
        // the list during the copy.
        const juce::ScopedLock sl (list.getLock());
        return juce::Array<int> (list.getRawDataPointer(), list.size());
    }

    juce::Array<int> repeated (int count, int value)
    {
        juce::Array<int> values;
        values.insertMultiple (0, value, count);
        return values;
    }
}

TEST_F (TreskModulatorTest, GlobalVariablesFollowTheirText)
{
    EXPECT_EQ (globalsOf (*panel), repeated (64, -1));
    EXPECT_EQ (panel->getGlobalVariable (64), 0);
    // 64 entries of two characters and 63 colons: 64 * 2 + 63 = 191.
    EXPECT_EQ (panel->getProperty (TreskIds::panelGlobalVariables).toString().length(), 191);

    struct Case { juce::String text; juce::Array<int> values; };
    // A token that is no number reads as 0, quotes keep a colon inside one token, and 9z reads as
    // 9. The empty text must stay last, because the write after the loop relies on an empty list.
    for (auto& c : { Case { "1:2:x:4", { 1, 2, 0, 4 } }, Case { "'1:2':3", { 0, 3 } }, Case { " -7:+8:9z", { -7, 8, 9 } },
                     Case { "", {} } })
    {
        panel->setProperty (TreskIds::panelGlobalVariables, c.text);
        EXPECT_EQ (globalsOf (*panel), c.values) << c.text;
    }

    auto& calls = recordScriptCalls();
    panel->luaPanelGlobalChangedCbk = scriptMethod ("globalChanged");
    // Index 0 is past the end now, so the write is dropped instead of growing the list.
    panel->setGlobalVariable (0, 5);
    EXPECT_TRUE (globalsOf (*panel).isEmpty());
    EXPECT_TRUE (calls.empty());

    // Beyond 64 only the list changes.
    const auto seventy = TreskPanel::globalVariablesToText (repeated (70, 1));
    panel->setProperty (TreskIds::panelGlobalVariables, seventy);
    panel->setGlobalVariable (66, 9);
    EXPECT_EQ (panel->getGlobalVariable (66), 9);
    EXPECT_EQ (panel->getProperty (TreskIds::panelGlobalVariables).toString(), seventy);
}

TEST_F (TreskModulatorTest, ScriptWritesAreUndoableValueTrafficIsNot)
{
    auto& calls = recordScriptCalls();
    auto* method = scriptMethod ("globalChanged");
    panel->luaPanelGlobalChangedCbk = method;
    const int counter = panel->getChangeCounter();

    // A transaction of its own makes the undo below take back just this write.
    panel->getUndoManager()->beginNewTransaction();
    panel->setGlobalVariable (3, 12);
    auto expected = repeated (64, -1);
    expected.set (3, 12);
    EXPECT_EQ (panel->getProperty (TreskIds::panelGlobalVariables).toString(), TreskPanel::globalVariablesToText (expected));
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].first, method);
    EXPECT_EQ (calls[0].second, juce::Array<juce::var> ({ 3, 12 }));
    EXPECT_EQ (panel->getChangeCounter(), counter + 1);

    ASSERT_TRUE (panel->getUndoManager()->undo());
    EXPECT_EQ (globalsOf (*panel), repeated (64, -1));

    panel->getUndoManager()->beginNewTransaction();
    panel->setGlobalVariable (4, 2, TreskPanel::fromValueTraffic);
    EXPECT_EQ (panel->getGlobalVariable (4), 2);
    EXPECT_EQ (calls.size(), 2u);
    EXPECT_FALSE (panel->getUndoManager()->canUndo());
    // The undo brought the counter back to its start, and value traffic doesn't move it.
    EXPECT_EQ (panel->getChangeCounter(), counter);

    // A modulator bound to a variable writes it the same way.
    auto& m = add();
    m.setProperty (TreskIds::modulatorGlobalVariable, 7);
    // The fraction is cut off, not rounded: 7.9 is stored as 7.
    m.getProcessor().setValueGeneric ({ 7.9, changedByLua });
    ASSERT_TRUE (pumpUntil ([&] { return panel->getGlobalVariable (7) == 7; }));
    EXPECT_EQ (panel->getChangeCounter(), counter);
}

TEST_F (TreskModulatorTest, WritesFromAnotherThreadReachTheTreeOnTheMessageThread)
{
    struct ThreadCheck : public juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override
        {
            ++changes;
            offThread += juce::MessageManager::existsAndIsCurrentThread() ? 0 : 1;
        }
        int changes = 0, offThread = 0;
    } check;
    panel->getObjectTree().addListener (&check);

    auto& calls = recordScriptCalls();
    panel->luaPanelGlobalChangedCbk = scriptMethod ("globalChanged");

    std::thread writer ([this] { panel->setGlobalVariable (2, 33, TreskPanel::fromValueTraffic); });
    // Joining before the checks, without pumping, shows the state in which the list is written but
    // the script is not yet called.
    writer.join();
    EXPECT_EQ (panel->getGlobalVariable (2), 33);
    EXPECT_TRUE (calls.empty());

    ASSERT_TRUE (pumpUntil ([&] { return ! calls.empty(); }));
    EXPECT_EQ (calls[0].second, juce::Array<juce::var> ({ 2, 33 }));
    EXPECT_EQ (TreskPanel::parseGlobalVariables (panel->getProperty (TreskIds::panelGlobalVariables).toString())[2], 33);
    EXPECT_GT (check.changes, 0);
    EXPECT_EQ (check.offThread, 0);

    // The listener lives on this stack frame, so it has to leave the tree before the test returns.
    panel->getObjectTree().removeListener (&check);
}
