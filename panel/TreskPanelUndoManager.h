#pragma once

#include <juce_data_structures/juce_data_structures.h>

class TreskPanel;

/** The framework's undo manager, keeping the panel's change counter in step
    with the transactions it records, undoes and redoes.

    New transactions are counted when the counter is next looked at (or when
    the change message arrives), from the length of the undo list, so quick
    edits whose change messages arrive together still count one each. */
class TreskPanelUndoManager : public juce::UndoManager,
                              private juce::ChangeListener
{
public:
    explicit TreskPanelUndoManager (TreskPanel& panel);
    ~TreskPanelUndoManager() override;

    bool undo();
    bool redo();
    void clearUndoHistory();

    /** Between these two, the transactions recorded count once they end. */
    void beginGesture();
    void endGesture();
    bool isGestureOpen() const noexcept { return gestureOpen; }

    /** Adds the transactions recorded since the last look to the counter. */
    void countNewTransactions();

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void addToCounter (int delta);
    int numUndoTransactions() const { return getUndoDescriptions().size(); }

    TreskPanel& panel;
    bool gestureOpen = false;
    int seenTransactions = 0;
    int gestureTransactions = 0;

    JUCE_DECLARE_NON_COPYABLE (TreskPanelUndoManager)
};
