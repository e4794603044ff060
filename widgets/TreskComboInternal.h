#pragma once

#include "widgets/TreskComponent.h"

class TreskValueMap;

/** The framework combo box inside the combo widget. The framework rebuilds
    its text label on every look-and-feel, colour or parent change; here that
    is the owner's look work, done once at the end of a restore or property
    change. Under the widget's own look-and-feel, which makes the same label
    the framework's looks make, the label is recoloured and laid out in place;
    under another one it is built anew. A choice from its popup of the item
    already selected is handed to a callback (the framework tells its
    listeners of changes only). The owner creates it, deletes it and
    outlives it. */
class TreskComboInternal : public juce::ComboBox
{
public:
    TreskComboInternal (TreskComponent& owner, const juce::String& name, juce::LookAndFeel& ownLookAndFeel);

    /** The owner's work of recolouring the label (its rebuild is the
        owner's workLook). */
    static constexpr juce::uint32 workLabelColours = TreskComponent::firstWidgetWork;

    void lookAndFeelChanged() override;
    void colourChanged() override;
    void parentHierarchyChanged() override;
    void showPopup() override;

    /** The label as the current look-and-feel makes it, now. */
    void rebuildLook();

    /** The label takes the box's colours as the framework's rebuild gives them. */
    void applyLabelColours();

    /** Clears the box and adds the map's items (ids position + 1, markers as
        headings and separators). Clearing a selection tells the listeners as
        the notification says (no one by default). */
    void fill (const TreskValueMap& map, juce::NotificationType notification = juce::dontSendNotification);

    /** Sets the box's look-and-feel anew (none first), so that the label is
        laid out and measured with it. */
    void resetLookAndFeel (juce::LookAndFeel* lookAndFeel);

    /** Gives the box this look-and-feel unless it already draws with it. */
    void useLookAndFeel (juce::LookAndFeel* lookAndFeel);

    /** From now on changes ask the owner for nothing (it is going). */
    void detach() noexcept { detached = true; }

    /** Called with the id of an item chosen in the popup while it was
        already the selected one. */
    std::function<void (int itemId)> onSelectedItemChosenAgain;

    /** How often the box was filled and given a look-and-feel. */
    int getNumFills() const noexcept { return numFills; }
    int getNumLookAndFeelResets() const noexcept { return numLookAndFeelResets; }

    juce::Label* getTextLabel() const;

private:
    void requestWork (juce::uint32 work);

    TreskComponent& owner;
    juce::LookAndFeel& ownLookAndFeel;
    int selectedWhenShown = 0;
    bool hasOwnLookAndFeel = false;
    bool labelIsOwnKind = true;   // made by a look that makes the framework's plain label
    bool detached = false;
    int numFills = 0;
    int numLookAndFeelResets = 0;

    JUCE_DECLARE_NON_COPYABLE (TreskComboInternal)
};
