#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "properties/TreskPropertyChild.h"

/** A choice from a list of names. With numeric matching the property holds
    the value beside the chosen name (each name keeps its place in the list,
    empty names included, though they get no item); without, the chosen name
    itself. Showing the stored value writes nothing. */
class TreskChoicePropertyComponent : public juce::Component,
                                     public juce::ComboBox::Listener,
                                     public TreskPropertyChild
{
public:
    TreskChoicePropertyComponent (const juce::Value& value, const juce::StringArray& choiceNames,
                                  const juce::Array<juce::var>& choiceValues, bool numericMatching);
    ~TreskChoicePropertyComponent() override;

    void resized() override;
    void refresh() override;
    void comboBoxChanged (juce::ComboBox* changed) override;

    juce::ComboBox& getComboBox() noexcept { return *combo; }

private:
    void selectStoredValue();

    juce::Value value;
    juce::Array<juce::var> choiceValues;
    juce::StringArray choiceNames;
    std::unique_ptr<juce::ComboBox> combo;
    const bool numericMatching;

    JUCE_DECLARE_NON_COPYABLE (TreskChoicePropertyComponent)
};
