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

    const int result = RUN_ALL_TESTS();

    // ctest reports a run that skipped a test (and failed none) as skipped.
    const auto* unit = ::testing::UnitTest::GetInstance();
    return result == 0 && unit->skipped_test_count() > 0 ? 77 : result;
}
