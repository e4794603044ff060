#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskComponent;
class TreskPanelEditor;

/** The widgets selected in a panel editor; a change broadcaster that the
    widgets, the canvas and the property sidebar listen to. A widget knows
    the selection it is in and leaves it as it goes, so the selection, and
    every change message it delivers, holds living widgets only. */
class TreskComponentSelection : public juce::SelectedItemSet<TreskComponent*>
{
public:
    explicit TreskComponentSelection (TreskPanelEditor& owner);
    ~TreskComponentSelection() override;

    /** A widget carrying a transform drops it when it joins or leaves. */
    void itemSelected (TreskComponent* widget) override;
    void itemDeselected (TreskComponent* widget) override;

    /** Resets every selected widget's transform and deselects all. */
    void clearSelection();

    TreskPanelEditor& getOwner() noexcept { return owner; }

private:
    TreskPanelEditor& owner;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TreskComponentSelection)
    JUCE_DECLARE_NON_COPYABLE (TreskComponentSelection)
};
