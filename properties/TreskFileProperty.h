#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "properties/TreskDisplayLabel.h"
#include "properties/TreskPropertyChild.h"

/** A file path: shown in a label and chosen with the "Browse" button in the
    program's own file chooser, which starts in the home folder. */
class TreskFileProperty : public juce::Component,
                          public juce::Label::Listener,
                          public juce::Button::Listener,
                          public TreskPropertyChild
{
public:
    explicit TreskFileProperty (const juce::Value& value);
    ~TreskFileProperty() override;

    void resized() override;

    /** Shows the property's path; writes nothing. */
    void refresh() override;

    void labelTextChanged (juce::Label* label) override;
    void buttonClicked (juce::Button* clicked) override;

    TreskDisplayLabel& getPathLabel() noexcept { return *pathLabel; }
    juce::TextButton& getBrowseButton() noexcept { return *browseButton; }

private:
    void chooseFile();

    juce::Value value;
    std::unique_ptr<TreskDisplayLabel> pathLabel;
    std::unique_ptr<juce::TextButton> browseButton;

    JUCE_DECLARE_NON_COPYABLE (TreskFileProperty)
};
