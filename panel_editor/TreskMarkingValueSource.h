#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <functional>

/** A value bound to one property of a tree, outside any undo history. It
    follows every change of the property, and calls its write callback only
    for a write made through it that changes the property, so the panel is
    marked changed by its user's edits and never by changes from elsewhere
    (MIDI, scripts) echoed back. */
class TreskMarkingValueSource : public juce::Value::ValueSource,
                                private juce::ValueTree::Listener
{
public:
    TreskMarkingValueSource (const juce::ValueTree& tree, const juce::Identifier& property,
                             std::function<void()> onWrite);
    ~TreskMarkingValueSource() override;

    juce::var getValue() const override;
    void setValue (const juce::var& newValue) override;

    /** A value over a new source of this kind. */
    static juce::Value makeValue (const juce::ValueTree& tree, const juce::Identifier& property,
                                  std::function<void()> onWrite);

private:
    void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& changedProperty) override;

    juce::ValueTree tree;
    const juce::Identifier property;
    std::function<void()> onWrite;

    JUCE_DECLARE_NON_COPYABLE (TreskMarkingValueSource)
};
