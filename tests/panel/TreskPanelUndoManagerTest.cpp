/*
 * Checks how a panel's change counter and its unsaved mark follow the undo history. Tests record
 * edits, undo or redo them, and compare the counter with the value noted when the panel was fresh.
 * Change messages arrive later and may be merged, so several tests look at the counter both before
 * and after delivery; it must be right at either moment. The later tests cover a history that has
 * dropped its oldest steps.
 */
#include "TreskPanelFixture.h"

#include "panel/TreskPanelUndoManager.h"

class TreskPanelUndoTest : public TreskPanelTest
{
protected:
    void SetUp() override
    {
        TreskPanelTest::SetUp();
        freshPanel();
    }

    // Also called in the middle of a test to start over. The counter is read after setRestoreState
    // has cleared the history, so delta() starts at 0.
    void freshPanel()
    {
        panel = &makePanel();
        undo = panel->getUndoManager();
        panel->setRestoreState (false);   // a loaded panel: empty history, unchanged
        start = panel->getChangeCounter();
    }

    // Opening a transaction first makes this edit an undo step of its own; without it, consecutive
    // edits would join one step and the counts would not match. Callers pass a value that differs
    // from the current one, so there is a change to record.
    void edit (const juce::String& value)
    {
        undo->beginNewTransaction();
        panel->setProperty (TreskIds::panelAuthorName, value, true);
    }

    int delta() { return panel->getChangeCounter() - start; }

    TreskPanel* panel = nullptr;
    TreskPanelUndoManager* undo = nullptr;
    int start = 0;
};

TEST_F (TreskPanelUndoTest, EveryTransactionCountsEvenWhenMessagesArriveTogether)
{
    ASSERT_FALSE (panel->hasUnsavedChanges());

    edit ("a"); edit ("b"); edit ("c");
    EXPECT_EQ (delta(), 3);                // before any change message was delivered

    ASSERT_TRUE (undo->undo());
    pumpUntil ([] { return false; }, 30);   // the coalesced messages change nothing
    EXPECT_EQ (delta(), 2);
    EXPECT_TRUE (panel->hasUnsavedChanges());

    // Two more steps take the count from 2 to 0, the unchanged state. The undo after that has
    // nothing left, returns false and must not push the count below 0.
    ASSERT_TRUE (undo->undo());
    ASSERT_TRUE (undo->undo());
    EXPECT_FALSE (panel->hasUnsavedChanges());
    EXPECT_FALSE (undo->undo());
    EXPECT_EQ (delta(), 0);

    ASSERT_TRUE (undo->redo());
    EXPECT_TRUE (panel->hasUnsavedChanges());
    pumpUntil ([] { return false; }, 30);
    EXPECT_EQ (delta(), 1);
}

TEST_F (TreskPanelUndoTest, ClearingMarksUnchangedUntilTheNextAction)
{
    edit ("a"); edit ("b");
    undo->clearUndoHistory();
    EXPECT_FALSE (panel->hasUnsavedChanges());
    // Messages still pending from the two edits arrive after the clearing and must not mark the
    // panel changed again.
    pumpUntil ([] { return false; }, 30);
    EXPECT_FALSE (panel->hasUnsavedChanges());

    edit ("c");
    EXPECT_TRUE (panel->hasUnsavedChanges());
}

TEST_F (TreskPanelUndoTest, AGestureCountsOnceAtItsEnd)
{
    undo->beginGesture();
    undo->beginNewTransaction ("Move multiple");
    for (int i = 0; i < 50; ++i)
        panel->setProperty (TreskIds::panelAuthorDesc, juce::String (i), true);

    // The 50 changes share one transaction and stay uncounted while the gesture is open, whether
    // or not messages have been delivered; endGesture adds the single 1.
    EXPECT_EQ (delta(), 0);
    pumpUntil ([] { return false; }, 30);
    EXPECT_EQ (delta(), 0);

    undo->endGesture();
    EXPECT_EQ (delta(), 1);
    pumpUntil ([] { return false; }, 30);
    EXPECT_EQ (delta(), 1);

    // A press and release that moved nothing counts nothing.
    undo->beginGesture();
    undo->endGesture();
    EXPECT_EQ (delta(), 1);
}

TEST_F (TreskPanelUndoTest, UndoWithEmptyHistoryLeavesCountingIntact)
{
    EXPECT_FALSE (undo->undo());
    EXPECT_FALSE (undo->redo());
    EXPECT_EQ (delta(), 0);

    // An undo or redo that failed must leave nothing behind that would make this edit count
    // wrongly.
    edit ("x");
    EXPECT_EQ (delta(), 1);
    pumpUntil ([] { return false; }, 30);
    EXPECT_EQ (delta(), 1);
}

TEST_F (TreskPanelUndoTest, ANewEditAfterUndoingPastTheSavedPointStaysUnsaved)
{
    edit ("a"); edit ("b");
    panel->setSavedChangeCount (panel->getChangeCounter());   // saved, history kept
    ASSERT_TRUE (undo->undo());
    EXPECT_TRUE (panel->hasUnsavedChanges());

    // Recording something else drops the redo step back to the saved state:
    // the counter comes back to the saved count, the content does not.
    edit ("other");
    // Counted from the start, the save was at 2, the undo went to 1 and this edit is back at 2.
    // Comparing the numbers alone would call the panel saved.
    EXPECT_TRUE (panel->hasUnsavedChanges());
    ASSERT_TRUE (undo->undo());
    EXPECT_TRUE (panel->hasUnsavedChanges());
}

TEST_F (TreskPanelUndoTest, WindowTitleShowsUnsavedChanges)
{
    auto& editor = editorOf (*panel);
    panel->setProperty (TreskIds::name, "Synth");
    EXPECT_EQ (panel->getPanelWindowTitle(), "Synth");

    edit ("a");
    pumpUntil ([&] { return editor.getName() == "Synth*"; }, 2000);
    EXPECT_EQ (editor.getName(), "Synth*");

    ASSERT_TRUE (undo->undo());
    // No pumping here: undo has to update the title before it returns.
    EXPECT_EQ (editor.getName(), "Synth");

    // The property marks the title by itself, even though the undo has just brought the counter
    // back to the unchanged state.
    panel->setProperty (TreskIds::panelIsDirty, true);
    EXPECT_EQ (panel->getPanelWindowTitle(), "Synth*");
}

TEST_F (TreskPanelUndoTest, EditsPastTheHistoryLimitStayCounted)
{
    // The framework keeps a few hundred of these and drops the oldest.
    for (bool delivered : { false, true })
    {
        SCOPED_TRACE (delivered ? "each change message delivered" : "the messages arriving together");
        freshPanel();

        for (int i = 0; i < 1000; ++i)
        {
            edit (juce::String (i));
            // Delivers the change message synchronously, so this round handles one per edit while
            // the other leaves them to merge.
            if (delivered)
                undo->dispatchPendingMessages();
        }

        EXPECT_EQ (delta(), 1000);

        int undone = 0;
        while (undo->undo())
            ++undone;

        ASSERT_LT (undone, 1000);
        // Edits that fell out of the history can't be undone and remain counted: if 300 steps
        // could be undone, 700 would be left, and the panel stays unsaved.
        EXPECT_EQ (delta(), 1000 - undone);
        EXPECT_TRUE (panel->hasUnsavedChanges());
        EXPECT_EQ (panel->getPanelWindowTitle(), "Synth*");

        while (undo->redo())
            ;
        EXPECT_EQ (delta(), 1000);
    }
}

TEST_F (TreskPanelUndoTest, ADragOnAFullHistoryCountsOnce)
{
    for (int i = 0; i < 1000; ++i)
        edit (juce::String (i));
    panel->setSavedChangeCount (panel->getChangeCounter());   // saved, the full history kept
    // Moves the reference to the saved point, so delta() below measures the drag alone and not the
    // 1000 edits that filled the history.
    start = panel->getChangeCounter();

    // A press, 200 moves of one transaction with the messages delivered
    // between them as the message loop would, and the release.
    undo->beginGesture();
    undo->beginNewTransaction ("Move A");
    for (int step = 0; step < 200; ++step)
    {
        panel->setProperty (TreskIds::panelAuthorDesc, juce::String (step), true);
        undo->dispatchPendingMessages();
    }
    undo->endGesture();
    undo->dispatchPendingMessages();

    EXPECT_EQ (delta(), 1);
    EXPECT_TRUE (panel->hasUnsavedChanges());

    // One undo takes back the 200 moves together and returns the counter to the saved count, even
    // though the full history may have dropped old steps during the drag.
    ASSERT_TRUE (undo->undo());
    EXPECT_FALSE (panel->hasUnsavedChanges());
}
