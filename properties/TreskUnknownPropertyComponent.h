#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "properties/TreskDisplayLabel.h"
#include "properties/TreskPropertyChild.h"

/** Shows, read-only and in light red, the text of a property that has no
    description or no editor of its kind. */
class TreskUnknownPropertyComponent : public juce::Component,
                                      public TreskPropertyChild
{
public:
    TreskUnknownPropertyComponent (const juce::Identifier& identifier, const juce::ValueTree& tree);

    void resized() override;
    void refresh() override;

    TreskDisplayLabel& getLabel() noexcept { return label; }

private:
    TreskDisplayLabel label;
    const juce::Identifier identifier;
    juce::ValueTree tree;

    JUCE_DECLARE_NON_COPYABLE (TreskUnknownPropertyComponent)
};
