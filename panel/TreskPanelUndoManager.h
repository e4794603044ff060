#pragma once

#include <juce_data_structures/juce_data_structures.h>

class TreskPanel;

/** The framework's undo manager, keeping the panel's change counter in step
    with the transactions it records, undoes and redoes.

    Each transaction counts once, when it is first seen holding an action: at
    the next look at the counter, the next change message, or when the next
    transaction begins. Undo and redo count one each. Nothing depends on the
    length of the stored history, which the framework shortens on its own
    once it holds too much. Edits that never enter the history (widgets added
    or deleted, resources, script methods) mark the panel dirty instead. */
class TreskPanelUndoManager : public juce::UndoManager,
                              private juce::ChangeListener
{
public:
    explicit TreskPanelUndoManager (TreskPanel& panel);
    ~TreskPanelUndoManager() override;

    bool undo();
    bool redo();
    void clearUndoHistory();

    /** Counts the transaction being recorded, then starts the next one. */
    void beginNewTransaction();
    void beginNewTransaction (const juce::String& actionName);

    /** Between these two, the transactions recorded count once they end. */
    void beginGesture();
    void endGesture();
    bool isGestureOpen() const noexcept { return gestureOpen; }

    /** Counts the transaction being recorded, when it is not counted yet. */
    void countNewTransactions();

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void addToCounter (int delta);

    TreskPanel& panel;
    bool gestureOpen = false;
    bool currentCounted = false;   // the transaction being recorded has been counted
    int gestureTransactions = 0;

    JUCE_DECLARE_NON_COPYABLE (TreskPanelUndoManager)
};
