#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "properties/TreskPropertyChild.h"

class TreskPanel;

/** A callback property: picks one of the panel's script methods by name
    ("-- None" for none), opens the picked one for editing, or adds a new
    method, linked to this property, that the user can then pick. */
class TreskLuaMethodProperty : public juce::Component,
                               public juce::ComboBox::Listener,
                               public juce::Button::Listener,
                               public TreskPropertyChild
{
public:
    TreskLuaMethodProperty (const juce::Value& value, const juce::Identifier& identifier, TreskPanel* panel);
    ~TreskLuaMethodProperty() override;

    void resized() override;

    /** Fills the selector again from the panel's methods and shows the
        property; writes nothing. */
    void refresh() override;

    void comboBoxChanged (juce::ComboBox* changed) override;
    void buttonClicked (juce::Button* clicked) override;

    juce::ComboBox& getMethodSelector() noexcept { return *methodSelector; }
    juce::Button& getEditButton() noexcept { return *editButton; }
    juce::Button& getNewButton() noexcept { return *newButton; }
    juce::Button& getDeleteButton() noexcept { return *deleteButton; }

private:
    void editMethod();
    void newMethod();
    juce::String selectedName() const;

    juce::Value value;
    const juce::Identifier identifier;
    TreskPanel* const panel;
    std::unique_ptr<juce::ComboBox> methodSelector;
    juce::StringArray itemNames;   // the whole name of each item, by id - 1
    std::unique_ptr<juce::DrawableButton> editButton, newButton, deleteButton;

    JUCE_DECLARE_NON_COPYABLE (TreskLuaMethodProperty)
};
