/*
 * Checks the test harness itself, from inside its own message thread. One test paints components
 * into images with no display present, and the other two drive the message queue through pumpUntil
 * and emptyMessageQueue. Each queue test first leaves work pending and then lets the helper
 * dispatch it, so the flags and counters change only while the helper runs.
 */
#include "TreskHeadless.h"
#include "TreskTestHarness.h"

#include <cstdlib>
#include <thread>

TEST (TreskHarness, ComponentsPaintIntoImagesWithoutADisplay)
{
    // The label runs without DISPLAY; the test main then names no display,
    // so that the framework does not take ":0.0" (a desktop's own screen).
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr);
    EXPECT_STREQ (std::getenv ("DISPLAY"), TreskHeadless::noDisplay);
    EXPECT_TRUE (juce::Desktop::getInstance().getDisplays().displays.isEmpty());

    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setColour (juce::Slider::backgroundColourId, juce::Colours::red);
    slider.setColour (juce::Slider::trackColourId, juce::Colours::red);
    slider.setRange (0.0, 1.0);
    slider.setValue (1.0);
    slider.setBounds (0, 0, 120, 30);

    juce::Label label ("l", "Text");
    label.setColour (juce::Label::backgroundColourId, juce::Colours::blue);
    label.setBounds (0, 0, 60, 20);

    const auto sliderImage = slider.createComponentSnapshot (slider.getLocalBounds());
    const auto labelImage = label.createComponentSnapshot (label.getLocalBounds());

    EXPECT_EQ (sliderImage.getWidth(), 120);
    EXPECT_EQ (labelImage.getPixelAt (2, 2), juce::Colours::blue);

    int reddish = 0;
    // Row 15 is the middle of the 30-pixel slider, where a horizontal track runs. Background and
    // track are both red, so either part counts.
    for (int x = 0; x < 120; ++x)
        if (sliderImage.getPixelAt (x, 15).getRed() > 150 && sliderImage.getPixelAt (x, 15).getBlue() < 100)
            ++reddish;
    EXPECT_GT (reddish, 10);
}

TEST (TreskHarness, PumpUntilSeesWorkPostedFromAnotherThread)
{
    struct Flag : juce::AsyncUpdater
    {
        void handleAsyncUpdate() override { done = true; }
        std::atomic<bool> done { false };
    } flag;

    // Joining first means the update is already pending when the pump starts, so a pass does not
    // depend on thread timing.
    std::thread ([&] { flag.triggerAsyncUpdate(); }).join();
    EXPECT_TRUE (pumpUntil ([&] { return flag.done.load(); }, 2000));

    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (pumpUntil ([] { return false; }, 50));
    // The unsigned difference stays right even if the millisecond counter wraps between the two
    // readings.
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 50u);
}

TEST (TreskHarness, EmptyMessageQueueDispatchesWhatMessagesPostInTurn)
{
    // Each message posts the next, as async updates of torn-down objects do.
    struct Chain : juce::AsyncUpdater
    {
        void handleAsyncUpdate() override
        {
            // Runs 1 to 49 post a successor and run 50 does not, so the chain ends at exactly 50.
            if (++count < 50)
                triggerAsyncUpdate();
        }
        int count = 0;
    } chain;

    int calls = 0;
    chain.triggerAsyncUpdate();
    for (int i = 0; i < 20; ++i)
        juce::MessageManager::callAsync ([&calls] { ++calls; });

    EXPECT_GT (emptyMessageQueue(), 0);
    EXPECT_EQ (chain.count, 50);
    EXPECT_EQ (calls, 20);
    EXPECT_EQ (emptyMessageQueue(), 0);
}
