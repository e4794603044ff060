#include "TreskTestHarness.h"
#include "TreskXErrors.h"

#include "app/TreskApplication.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace
{
    /** The desktop's windows that are not the given ones. */
    int othersOnDesktop (const juce::Array<juce::Component*>& known)
    {
        auto& desktop = juce::Desktop::getInstance();
        int count = 0;

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (! known.contains (desktop.getComponent (i)))
                ++count;

        return count;
    }

    juce::Array<juce::Component*> desktopNow()
    {
        auto& desktop = juce::Desktop::getInstance();
        juce::Array<juce::Component*> now;

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            now.add (desktop.getComponent (i));

        return now;
    }
}

// The framework closes its display connection before it deletes the desktop;
// a fading image the desktop's animator still holds then would be removed
// from a closed connection. The application's shutdown ends such fades first.
TEST (TreskApplicationShutdown, EndsTheFadesOfBubblesThatHidThemselves)
{
    TRESK_NEEDS_WINDOWS();

    struct Case { const char* name; bool deleteSelfAfterUse; };
    const Case cases[] =
    {
        { "a bubble that deletes itself", true },
        { "a bubble that stays", false },
    };

    auto& animator = juce::Desktop::getInstance().getAnimator();

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto before = desktopNow();
        ASSERT_FALSE (animator.isAnimating());

        // A bubble in a window of its own, as a script's is, whose long fade
        // its own timer begins once its time is up.
        juce::Component::SafePointer<juce::BubbleMessageComponent> bubble (new juce::BubbleMessageComponent (600000));
        juce::AttributedString text;
        text.append ("fading");
        bubble->setBounds (100, 100, 60, 30);
        bubble->addToDesktop (0);
        bubble->showAt ({ 100, 100, 40, 20 }, text, 1, false, c.deleteSelfAfterUse);

        ASSERT_TRUE (pumpUntil ([&] { return animator.isAnimating(); }, 10000));
        EXPECT_EQ (bubble == nullptr, c.deleteSelfAfterUse);
        delete bubble.getComponent();
        ASSERT_EQ (othersOnDesktop (before), 1);

        TreskApplication app;
        app.shutdown();

        EXPECT_FALSE (animator.isAnimating());
        EXPECT_EQ (othersOnDesktop (before), 0);
        animator.cancelAllAnimations (false);
    }
}
