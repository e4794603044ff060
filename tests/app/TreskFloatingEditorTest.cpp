/*
 * Exercises the strip a host embeds in its plug-in window together with the separate wrapper
 * window that carries the main editor. The fixture makes processor, host window and strip in that
 * order; each test adds the strip itself through addStrip(). Changes that start at the host window
 * are awaited with pumpUntil, while those between wrapper and strip are checked at once.
 */
#include "TreskProcessorFixture.h"
#include "TreskXErrors.h"

#include "app/TreskEditor.h"
#include "app/TreskProcessorEditorForLive.h"

/** A host's plug-in window on the desktop holding the strip. */
class TreskFloatingEditorTest : public TreskProcessorTestBase
{
protected:
    void SetUp() override
    {
        TreskProcessorTestBase::SetUp();
        TRESK_NEEDS_WINDOWS();

        host().standalone = false;
        processor = makeProcessor();
        hostWindow = std::make_unique<juce::Component> ("host window");
        hostWindow->setBounds (300, 200, 640, 480);
        hostWindow->addToDesktop (0);
        hostWindow->setVisible (true);
    }

    void TearDown() override
    {
        // The strip is a child of the host window and was built from references to the processor
        // and its manager, so it has to go before either of them.
        strip.reset();
        hostWindow.reset();
        processor.reset();
        TreskProcessorTestBase::TearDown();
    }

    TreskProcessorEditorForLive& addStrip()
    {
        strip = std::make_unique<TreskProcessorEditorForLive> (*processor, *processor->getManager());
        hostWindow->addAndMakeVisible (*strip);
        strip->setTopLeftPosition (0, 0);
        return *strip;
    }

    std::unique_ptr<TreskProcessor> processor;
    std::unique_ptr<juce::Component> hostWindow;
    std::unique_ptr<TreskProcessorEditorForLive> strip;
};

TEST_F (TreskFloatingEditorTest, TheWrapperSitsBelowTheStripAndFollowsIt)
{
    auto& live = addStrip();
    auto& wrapper = live.getWrapper();

    ASSERT_NE (wrapper.getEditor(), nullptr);
    EXPECT_EQ (wrapper.getName(), "Tresk");
    EXPECT_TRUE (wrapper.isAlwaysOnTop());
    EXPECT_EQ (live.getHeight(), 16);
    EXPECT_EQ (live.getWidth(), wrapper.getWidth());

    // The wrapper takes the host window's x. Its y is 200 + 24 = 224: the strip's 16 pixels and 8
    // more. After the move below it is 80 + 24 = 104.
    EXPECT_TRUE (pumpUntil ([&] { return wrapper.getPosition() == juce::Point<int> (300, 224); }));

    hostWindow->setTopLeftPosition (120, 80);
    EXPECT_TRUE (pumpUntil ([&] { return wrapper.getPosition() == juce::Point<int> (120, 104); }));

    // Size travels the other way: the strip takes over the wrapper's width but keeps its own
    // height of 16.
    wrapper.setSize (500, 300);
    EXPECT_EQ (live.getWidth(), 500);
    EXPECT_EQ (live.getHeight(), 16);
}

TEST_F (TreskFloatingEditorTest, TheWrapperIsVisibleExactlyWhileTheHostWindowIs)
{
    auto& wrapper = addStrip().getWrapper();
    EXPECT_TRUE (pumpUntil ([&] { return wrapper.isVisible(); }));

    hostWindow->setVisible (false);
    EXPECT_TRUE (pumpUntil ([&] { return ! wrapper.isVisible(); }));

    hostWindow->setVisible (true);
    EXPECT_TRUE (pumpUntil ([&] { return wrapper.isVisible(); }));
}

TEST_F (TreskFloatingEditorTest, ClosingTheStripDeletesTheMainEditor)
{
    addStrip();
    // A SafePointer turns null once its component is deleted, so it can still be asked after the
    // strip has gone.
    juce::Component::SafePointer<TreskEditor> editor (strip->getWrapper().getEditor());
    ASSERT_NE (editor.getComponent(), nullptr);

    strip.reset();
    EXPECT_EQ (editor.getComponent(), nullptr);
    EXPECT_EQ (processor->getManager()->getEditor(), nullptr);
}

TEST_F (TreskFloatingEditorTest, TheStripPaintsTheViewportBackground)
{
    processor->getManager()->getManagerTree().setProperty (TreskIds::uiPanelViewPortBackgroundColour, "ff336699", nullptr);
    auto& live = addStrip();
    const auto image = live.createComponentSnapshot (live.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (5, 5).getARGB(), 0xff336699u);
}
