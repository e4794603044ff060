#include "panel/TreskPanelUndoManager.h"

#include "panel/TreskPanel.h"

#include <limits>

TreskPanelUndoManager::TreskPanelUndoManager (TreskPanel& p)
    : panel (p)
{
    addChangeListener (this);
}

TreskPanelUndoManager::~TreskPanelUndoManager()
{
    removeChangeListener (this);
}

void TreskPanelUndoManager::addToCounter (int delta)
{
    // A new transaction recorded below the saved point drops the redo steps
    // that led back to it: the saved state can no longer be reached.
    if (delta > 0 && panel.changeCounter < panel.savedChangeCount)
        panel.savedChangeCount = std::numeric_limits<int>::min();

    panel.changeCounter += delta;
}

void TreskPanelUndoManager::countNewTransactions()
{
    // The framework opens a transaction with the first action performed after
    // a new one was begun (or after an undo, a redo or a clear); until then
    // the current transaction holds no action.
    if (currentCounted || getNumActionsInCurrentTransaction() == 0)
        return;

    currentCounted = true;

    if (gestureOpen)
        ++gestureTransactions;
    else
        addToCounter (1);
}

void TreskPanelUndoManager::changeListenerCallback (juce::ChangeBroadcaster*)
{
    countNewTransactions();
    panel.updatePanelWindowTitle();
}

void TreskPanelUndoManager::beginNewTransaction()
{
    beginNewTransaction ({});
}

void TreskPanelUndoManager::beginNewTransaction (const juce::String& actionName)
{
    countNewTransactions();
    currentCounted = false;
    juce::UndoManager::beginNewTransaction (actionName);
}

bool TreskPanelUndoManager::undo()
{
    countNewTransactions();

    if (! juce::UndoManager::undo())
        return false;

    currentCounted = false;
    panel.changeCounter -= 1;
    panel.updatePanelWindowTitle();
    return true;
}

bool TreskPanelUndoManager::redo()
{
    countNewTransactions();

    if (! juce::UndoManager::redo())
        return false;

    currentCounted = false;
    panel.changeCounter += 1;
    panel.updatePanelWindowTitle();
    return true;
}

void TreskPanelUndoManager::clearUndoHistory()
{
    juce::UndoManager::clearUndoHistory();
    currentCounted = false;
    gestureTransactions = 0;
    panel.savedChangeCount = panel.changeCounter;
}

void TreskPanelUndoManager::beginGesture()
{
    countNewTransactions();
    gestureOpen = true;
    gestureTransactions = 0;
}

void TreskPanelUndoManager::endGesture()
{
    if (gestureOpen)
    {
        countNewTransactions();
        gestureOpen = false;

        if (gestureTransactions > 0)
        {
            addToCounter (gestureTransactions);
            panel.updatePanelWindowTitle();
        }
    }

    gestureOpen = false;
    gestureTransactions = 0;
}
