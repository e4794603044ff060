#include "properties/TreskChoicePropertyComponent.h"

#include "foundation/TreskText.h"

TreskChoicePropertyComponent::TreskChoicePropertyComponent (const juce::Value& v, const juce::StringArray& names,
                                                            const juce::Array<juce::var>& values, bool numeric)
    : value (v), numericMatching (numeric)
{
    combo = std::make_unique<juce::ComboBox> (juce::String());
    addAndMakeVisible (*combo);
    combo->setEditableText (false);
    combo->setJustificationType (juce::Justification::centredLeft);
    combo->setTextWhenNothingSelected ({});
    combo->setTextWhenNoChoicesAvailable ("(no choices)");
    combo->addListener (this);

    // An item's id is its place in the names list plus one, empty names
    // counted: the same place in the values list is its value. Items show
    // the start of a long name; the name itself is what a choice stores.
    choiceNames = names;
    for (int i = 0; i < choiceNames.size(); ++i)
        if (choiceNames[i].isNotEmpty())
            combo->addItem (TreskText::forDisplay (choiceNames[i]), i + 1);

    if (! choiceNames.isEmpty())
        combo->setTextWhenNothingSelected (TreskText::forDisplay (choiceNames[0]));

    choiceValues = values;
    if (choiceValues.isEmpty())
        for (int i = 0; i < choiceNames.size(); ++i)
            choiceValues.add (i);

    setSize (256, 25);
    selectStoredValue();
}

TreskChoicePropertyComponent::~TreskChoicePropertyComponent()
{
    combo->removeListener (this);
}

void TreskChoicePropertyComponent::resized()
{
    combo->setBounds (getLocalBounds());
}

void TreskChoicePropertyComponent::refresh()
{
    selectStoredValue();
}

void TreskChoicePropertyComponent::selectStoredValue()
{
    // Showing the stored value notifies nobody, so nothing is written back.
    const auto stored = value.getValue();

    if (numericMatching)
    {
        const int index = choiceValues.indexOf (stored);
        if (index >= 0 && combo->indexOfItemId (index + 1) >= 0)
            combo->setSelectedId (index + 1, juce::dontSendNotification);
        else
            combo->setSelectedId (0, juce::dontSendNotification);
        return;
    }

    const auto text = stored.toString();
    for (int i = 0; i < combo->getNumItems(); ++i)
    {
        if (choiceNames[combo->getItemId (i) - 1] == text)
        {
            combo->setSelectedItemIndex (i, juce::dontSendNotification);
            return;
        }
    }

    combo->setText (TreskText::forDisplay (text), juce::dontSendNotification);
}

void TreskChoicePropertyComponent::comboBoxChanged (juce::ComboBox*)
{
    if (numericMatching)
    {
        const int index = combo->getSelectedId() - 1;
        if (index >= 0 && index < choiceValues.size())
            value = choiceValues[index];
        return;
    }

    const int id = combo->getSelectedId();
    if (id > 0 && id <= choiceNames.size())
        value = choiceNames[id - 1];
}
