#pragma once

#include "widgets/TreskComponent.h"

/** Stand-in for the widget types not built yet (and for unknown types): it
    keeps and saves every property of its tree, its uiType included, and
    has no value and no drawing of its own. */
class TreskCustomComponent : public TreskComponent
{
public:
    explicit TreskCustomComponent (TreskModulator& owner);

    void setComponentValue (double newValue, bool sendChangeMessage = false) override;
    double getComponentValue() override { return value; }
    double getComponentMaxValue() override { return getMaximum(); }
    void customLookAndFeelChanged (juce::LookAndFeel*) override {}

    /** Registers "DragAndDropSourceDetails", then "TreskCustomComponent"
        (based on "TreskComponent", no members of its own). */
    static void wrapForLua (lua_State* L);

private:
    double value = 0.0;

    JUCE_DECLARE_NON_COPYABLE (TreskCustomComponent)
};
