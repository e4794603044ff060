#include "widgets/TreskComboInternal.h"

#include "panel/TreskValueMap.h"
#include "widgets/TreskColourIds.h"

TreskComboInternal::TreskComboInternal (TreskComponent& o, const juce::String& name, juce::LookAndFeel& own)
    : juce::ComboBox (name), owner (o), ownLookAndFeel (own)
{
}

void TreskComboInternal::requestWork (juce::uint32 work)
{
    if (! detached)
        owner.requestWork (work);
}

void TreskComboInternal::lookAndFeelChanged()
{
    requestWork (TreskComponent::workLook);
}

void TreskComboInternal::colourChanged()
{
    requestWork (workLabelColours);
}

void TreskComboInternal::parentHierarchyChanged()
{
    // A look-and-feel of its own does not change with the parents.
    if (! hasOwnLookAndFeel)
        requestWork (TreskComponent::workLook);
}

void TreskComboInternal::rebuildLook()
{
    // The framework's looks and the widget's own make the same plain label;
    // another look may make a label of its own.
    const bool ownKind = &getLookAndFeel() == &ownLookAndFeel;

    if (ownKind && labelIsOwnKind && getTextLabel() != nullptr)
    {
        applyLabelColours();
        resized();
        return;
    }

    juce::ComboBox::lookAndFeelChanged();
    labelIsOwnKind = ownKind;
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

    const auto text = TreskColourIds::find (*this, juce::ComboBox::textColourId);
    const auto none = juce::Colours::transparentBlack;
    TreskColourIds::set (*label, juce::Label::backgroundColourId, none);
    TreskColourIds::set (*label, juce::Label::textColourId, text);
    TreskColourIds::set (*label, juce::TextEditor::textColourId, text);
    TreskColourIds::set (*label, juce::TextEditor::backgroundColourId, none);
    TreskColourIds::set (*label, juce::TextEditor::highlightColourId,
                         TreskColourIds::find (*this, juce::TextEditor::highlightColourId));
    TreskColourIds::set (*label, juce::TextEditor::outlineColourId, none);
    repaint();
}

void TreskComboInternal::fill (const TreskValueMap& map, juce::NotificationType notification)
{
    ++numFills;
    clear (notification);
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
