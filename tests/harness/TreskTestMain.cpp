#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "TreskHeadless.h"
#include "TreskScriptedSeams.h"

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    TreskHeadless::nameNoDisplayWhenUnset();

    juce::ScopedJuceInitialiser_GUI juce;
    const TreskScriptedSeams seams;

    return RUN_ALL_TESTS();
}
