#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "panel/TreskPanel.h"
#include "properties/TreskPropertyChild.h"

/** Picks a modulator of the panel by name: "-- None" first, then every
    modulator in the panel's order. The property holds the chosen name; a
    name that no modulator has is shown in red and left as it is. The list
    follows the modulators as they are added to and removed from the panel. */
class TreskModulatorListProperty : public TreskPropertyChild,
                                   public juce::Component,
                                   public juce::ComboBox::Listener,
                                   public TreskPanel::Listener
{
public:
    /** Without a panel only "-- None" is offered. */
    TreskModulatorListProperty (const juce::Value& value, TreskPanel* panel);
    ~TreskModulatorListProperty() override;

    /** Shows the stored name again, red when no modulator has it and black
        otherwise. */
    void refresh() override;

    void resized() override;
    void comboBoxChanged (juce::ComboBox* changed) override;

    void modulatorAdded (TreskModulator* added) override;
    void modulatorRemoved (TreskModulator* removed) override;

    /** Fills the names and the choices from the panel's modulators, leaving
        out the one given (it is on its way out), and shows the stored name. */
    void fillModulatorList (TreskModulator* leavingOut = nullptr);

    juce::ComboBox& getCombo() noexcept { return *combo; }
    const juce::StringArray& getNames() const noexcept { return names; }

private:
    TreskPanel* const panel;
    juce::WeakReference<TreskPanel> listenedTo;   // left in the destructor unless it went first
    juce::Value value;
    juce::StringArray names;
    std::unique_ptr<juce::ComboBox> combo;

    JUCE_DECLARE_NON_COPYABLE (TreskModulatorListProperty)
};
