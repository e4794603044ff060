#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "properties/TreskPropertyChild.h"
#include "properties/TreskTextPropLabel.h"

/** A text edited in place in its label, on one line or several; the label
    follows the property and writes what the user typed when an edit ends.
    A text that an editor does not take whole (TreskShownText::isEditedWhole)
    stays whole in the property alone: the label shows its start, and its
    editor opens on that read-only (TreskBoundedLabel::follow). */
class TreskTextPropertyComponent : public juce::Component,
                                   public TreskPropertyChild
{
public:
    TreskTextPropertyComponent (const juce::Value& value, int maximumCharacters, bool multiLine, bool legibility,
                                bool masked = false);

    void resized() override;
    void refresh() override;

    TreskTextPropLabel& getLabel() noexcept { return *label; }

private:
    juce::Value value;
    const bool legibility;
    std::unique_ptr<TreskTextPropLabel> label;

    JUCE_DECLARE_NON_COPYABLE (TreskTextPropertyComponent)
};
