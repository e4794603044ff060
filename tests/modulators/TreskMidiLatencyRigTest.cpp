/*
 * Sends one controller message through the latency rig and checks both the measurement it returns
 * and the modulator and slider it should have moved. The fixture builds a fresh rig on top of a
 * temporary home and removes it before that home is torn down.
 */
#include <gtest/gtest.h>

#include "TreskMidiLatencyRig.h"
#include "TreskTestHarness.h"

#include "foundation/TreskIds.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskPanelMIDIInputThread.h"
#include "widgets/TreskSlider.h"

/** The rig the latency benchmarks measure with, on a smaller panel: what it
    injects on the port must reach the processors and the sliders. */
class TreskMidiLatencyRigTest : public TreskTempHomeTest
{
protected:
    void SetUp() override
    {
        TreskTempHomeTest::SetUp();
        rig = std::make_unique<TreskMidiLatencyRig> (numModulators, numControllers);
    }

    void TearDown() override
    {
        // The rig goes first, while what the base fixture set up still exists.
        rig.reset();
        TreskTempHomeTest::TearDown();
    }

    static constexpr int numControllers = 2 * TreskMidiLatencyRig::numbersPerChannel;
    static constexpr int numModulators = numControllers + 8;
    std::unique_ptr<TreskMidiLatencyRig> rig;
};

TEST_F (TreskMidiLatencyRigTest, OneMessageOnThePortReachesTheSliderWhileTheMessageLoopRuns)
{
    EXPECT_EQ (rig->getNumControllers(), numControllers);
    auto& modulator = rig->controllerModulator (2, 74);
    auto& slider = rig->controllerSlider (2, 74);
    // A slider already at 93 would let the check after the injection pass without any message
    // arriving.
    ASSERT_NE (slider.getOwnedSlider()->getValue(), 93.0);

    const auto result = rig->injectOne (2, 74, 93);

    EXPECT_TRUE (result.complete);
    EXPECT_EQ (result.controllers, 1);
    EXPECT_EQ (result.value.count, 1u);
    EXPECT_EQ (result.widget.count, 1u);
    // With one sample in either series the medians are the samples themselves, so the value must
    // have been reached no later than the widget.
    EXPECT_LE (result.value.p50, result.widget.p50);
    EXPECT_EQ (slider.getOwnedSlider()->getValue(), 93.0);
    EXPECT_EQ (modulator.getProcessor().getCurrent().value, 93.0);
    EXPECT_EQ (modulator.getProcessor().getCurrent().source, changedByMidiIn);
    EXPECT_EQ ((double) modulator.getProperty (TreskIds::modulatorValue), 93.0);

    // Its neighbours on the same number and channel did not move.
    EXPECT_NE (rig->controllerSlider (1, 74).getOwnedSlider()->getValue(), 93.0);
    EXPECT_NE (rig->controllerSlider (2, 73).getOwnedSlider()->getValue(), 93.0);
}
