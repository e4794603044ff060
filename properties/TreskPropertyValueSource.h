#pragma once

#include <juce_data_structures/juce_data_structures.h>

class TreskPanelUndoManager;

/** A value bound to one property of a tree: reading gives the tree's current
    property, writing sets it, and a change of the property, from wherever it
    comes, reaches the value's listeners asynchronously.

    With an undo manager every write is an undoable step of its own, named
    after the property: it begins a new transaction first, unless a gesture
    is open, whose opener has begun the transaction that gathers its steps
    (or ScopedOwnSteps asks for steps of their own). */
class TreskPropertyValueSource : public juce::Value::ValueSource
{
public:
    TreskPropertyValueSource (const juce::ValueTree& tree, const juce::Identifier& property,
                              TreskPanelUndoManager* undoManager);
    ~TreskPropertyValueSource() override;

    juce::var getValue() const override;
    void setValue (const juce::var& newValue) override;

    /** While one lives, every write is an undo step of its own, also inside
        a gesture: an edit that is finished while a press goes on. Message
        thread only. */
    struct ScopedOwnSteps
    {
        ScopedOwnSteps() noexcept { ++ownSteps; }
        ~ScopedOwnSteps() { --ownSteps; }
        JUCE_DECLARE_NON_COPYABLE (ScopedOwnSteps)
    };

private:
    /** The one listener of a tree for all values bound to it. */
    class TreeValues;

    juce::ValueTree tree;
    const juce::Identifier property;
    TreskPanelUndoManager* const undoManager;
    static inline int ownSteps = 0;

    JUCE_DECLARE_NON_COPYABLE (TreskPropertyValueSource)
};
