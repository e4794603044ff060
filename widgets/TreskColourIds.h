#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The framework keeps a component's colours as properties named after the
    colour id, and makes that name from the id (a pooled-text look-up) on
    every setColour and findColour. This keeps each name once and sets and
    reads colours by it, with the framework's own meaning. */
struct TreskColourIds
{
    /** The property name of a colour id, as the framework names it. */
    static const juce::Identifier& propertyOf (int colourId);

    /** Component::setColour: the component is told only of a change. */
    static void set (juce::Component& component, int colourId, juce::Colour colour);

    /** Component::findColour: the component's own colour, else what the
        framework finds for it (parents, look-and-feel). */
    static juce::Colour find (const juce::Component& component, int colourId);
};
