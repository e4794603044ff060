#include "widgets/TreskComboInternal.h"

#include "panel/TreskValueMap.h"

TreskComboInternal::TreskComboInternal (TreskComponent& o, const juce::String& name)
    : juce::ComboBox (name), owner (o)
{
}

void TreskComboInternal::lookAndFeelChanged()
{
    owner.requestWork (TreskComponent::workLook);
}

void TreskComboInternal::colourChanged()
{
    owner.requestWork (workLabelColours);
}

void TreskComboInternal::parentHierarchyChanged()
{
    // A look-and-feel of its own does not change with the parents.
    if (! hasOwnLookAndFeel)
        owner.requestWork (TreskComponent::workLook);
}

void TreskComboInternal::rebuildLook()
{
    juce::ComboBox::lookAndFeelChanged();
}

juce::Label* TreskComboInternal::getTextLabel() const
{
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;

    return nullptr;
}

void TreskComboInternal::applyLabelColours()
{
    auto* label = getTextLabel();
    if (label == nullptr)
        return;

    const auto text = findColour (juce::ComboBox::textColourId);
    label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::textColourId, text);
    label->setColour (juce::TextEditor::textColourId, text);
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour (juce::TextEditor::highlightColourId, findColour (juce::TextEditor::highlightColourId));
    label->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    repaint();
}

void TreskComboInternal::fill (const TreskValueMap& map)
{
    ++numFills;
    clear (juce::dontSendNotification);
    map.fillCombo (*this, false);

    // Each item tells the box when it is chosen, so that a choice of the
    // selected item, which changes nothing, is seen too.
    for (juce::PopupMenu::MenuItemIterator items (*getRootMenu(), true); items.next();)
    {
        auto& item = items.getItem();

        if (item.itemID != 0)
            item.action = [box = SafePointer<TreskComboInternal> (this), id = item.itemID]
            {
                if (box != nullptr && id == box->selectedWhenShown && box->onSelectedItemChosenAgain != nullptr)
                    box->onSelectedItemChosenAgain (id);
            };
    }
}

void TreskComboInternal::showPopup()
{
    selectedWhenShown = getSelectedId();
    juce::ComboBox::showPopup();
}

void TreskComboInternal::resetLookAndFeel (juce::LookAndFeel* lookAndFeel)
{
    ++numLookAndFeelResets;
    hasOwnLookAndFeel = lookAndFeel != nullptr;

    // Both changes ask for the label's rebuild; it is built once, with the new one.
    const TreskComponent::WorkBatch batch (owner);
    setLookAndFeel (nullptr);
    setLookAndFeel (lookAndFeel);
}

void TreskComboInternal::useLookAndFeel (juce::LookAndFeel* lookAndFeel)
{
    hasOwnLookAndFeel = lookAndFeel != nullptr;

    if (&getLookAndFeel() != lookAndFeel)
        setLookAndFeel (lookAndFeel);
}
