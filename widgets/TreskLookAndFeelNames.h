#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

/** A new look-and-feel for a name: "V1", "V2", "V3", or V4 with the colour
    scheme named after an optional "V4 " prefix (Light for anything else). */
std::unique_ptr<juce::LookAndFeel> lookAndFeelFromName (const juce::String& name);

/** The look-and-feel of that name shared by everyone who asks for it while
    one of them still holds it; its users never change it. */
std::shared_ptr<juce::LookAndFeel> sharedLookAndFeelFromName (const juce::String& name);

/** The colour scheme of that exact name (no prefix); Light otherwise. */
juce::LookAndFeel_V4::ColourScheme colourSchemeFromName (const juce::String& name);

/** The fourteen scheme names, in order. */
juce::StringArray getColourSchemeNames();
