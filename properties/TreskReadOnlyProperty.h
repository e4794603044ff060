#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "properties/TreskDisplayLabel.h"
#include "properties/TreskPropertyChild.h"

class TreskPanel;

/** A property the user cannot change: its current text, read from the tree
    at each refresh, in a dimmed label. */
class TreskReadOnlyProperty : public juce::Component,
                              public TreskPropertyChild
{
public:
    /** The panel is not needed. */
    TreskReadOnlyProperty (const juce::Identifier& identifier, const juce::ValueTree& tree, TreskPanel* panel);

    void resized() override;
    void refresh() override;

    TreskDisplayLabel& getLabel() noexcept { return label; }

private:
    TreskDisplayLabel label;
    juce::ValueTree tree;
    const juce::Identifier identifier;

    JUCE_DECLARE_NON_COPYABLE (TreskReadOnlyProperty)
};
