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
    const int now = numUndoTransactions();
    const int added = now - seenTransactions;
    seenTransactions = now;

    if (added <= 0)
        return;

    if (gestureOpen)
        gestureTransactions += added;
    else
        addToCounter (added);
}

void TreskPanelUndoManager::changeListenerCallback (juce::ChangeBroadcaster*)
{
    countNewTransactions();
    panel.updatePanelWindowTitle();
}

bool TreskPanelUndoManager::undo()
{
    countNewTransactions();

    if (! juce::UndoManager::undo())
        return false;

    seenTransactions = numUndoTransactions();
    panel.changeCounter -= 1;
    panel.updatePanelWindowTitle();
    return true;
}

bool TreskPanelUndoManager::redo()
{
    countNewTransactions();

    if (! juce::UndoManager::redo())
        return false;

    seenTransactions = numUndoTransactions();
    panel.changeCounter += 1;
    panel.updatePanelWindowTitle();
    return true;
}

void TreskPanelUndoManager::clearUndoHistory()
{
    juce::UndoManager::clearUndoHistory();
    seenTransactions = 0;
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
