#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Sets the context's fill from a gradient type and two colour properties of
    the tree (hexadecimal ARGB texts; absent gives transparent black): 1 a
    vertical gradient, 2 a horizontal one, 3 a radial one from the centre out
    to the top-left corner, anything else the plain first colour. Only the
    size of the bounds counts: the points are in the context's coordinates. */
void fillTypeFromProperties (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::ValueTree& tree,
                             const juce::Identifier& typeProperty, const juce::Identifier& colour1Property,
                             const juce::Identifier& colour2Property);

/** The framework's justification flags of a justification name ("left",
    "centredTop", ...), compared exactly; centred (36) for any other text. */
int justificationFromProperty (const juce::var& value);
