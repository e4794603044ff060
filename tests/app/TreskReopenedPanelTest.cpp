/*
 * Checks that widgets look and read the same after their panel has been saved, closed and loaded
 * from its file. The test records labels, values and pictures of three widgets, sends the panel
 * through the file, finds the widgets again by name and compares. Bars are animated, so a picture
 * counts only once it has stopped changing.
 */
#include "TreskEditorCommandFixture.h"

#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "widgets/TreskComponent.h"
#include "widgets/TreskProgressBar.h"
#include "widgets/TreskXYModulator.h"
#include "widgets/TreskXYSurface.h"

/** Panels saved through File › Save, closed and opened again from their file. */
class TreskReopenedPanelTest : public TreskEditorCommandTest
{
protected:
    // Closes the open panel, checks that none is left, then loads the file. The scripted dialog
    // answer has to be in place before the command that asks for it. The last pump's condition
    // never holds, so it just gives pending messages time to run.
    TreskPanel& reopen (const juce::File& file)
    {
        invoke (0x3015);
        EXPECT_EQ (manager().getNumPanels(), 0);
        dialogs().files = { file };
        invoke (0x2001);
        auto* panel = manager().getActivePanel();
        EXPECT_NE (panel, nullptr);
        pumpUntil ([] { return false; }, 100);
        return *panel;
    }

    // Null stands both for an unknown name and for a widget of another class, so one check by the
    // caller covers both.
    template <class Widget>
    static Widget* widgetOf (TreskPanel& panel, const juce::String& name)
    {
        auto* m = panel.getModulatorByName (name);
        return m != nullptr ? dynamic_cast<Widget*> (m->getComponent()) : nullptr;
    }
};

TEST_F (TreskReopenedPanelTest, WidgetsComeBackAsTheyWereShown)
{
    const auto file = home.getChildFile ("Shown.panel");
    invoke (0x2002);
    auto* panel = manager().getActivePanel();
    ASSERT_NE (panel, nullptr);
    auto& canvas = *panel->getCanvas();

    auto add = [&canvas] (const juce::Identifier& type, juce::Point<int> at, const juce::String& name)
    {
        auto* widget = canvas.addNewComponent (type, at, nullptr);
        EXPECT_NE (widget, nullptr);
        // The name is the only link to the widget after reopening, as these pointers belong to the
        // panel that gets closed.
        if (widget != nullptr)
            widget->getOwner().setProperty (TreskIds::name, name, false);
        return widget;
    };

    // A surface without destinations with its point moved, a bar at 60 %
    // and a bar never set.
    auto* xy = dynamic_cast<TreskXYSurface*> (add (TreskIds::uiXYSurface, { 10, 10 }, "XY"));
    auto* bar = dynamic_cast<TreskProgressBar*> (add (TreskIds::uiProgressBar, { 300, 10 }, "Bar"));
    auto* fresh = dynamic_cast<TreskProgressBar*> (add (TreskIds::uiProgressBar, { 300, 80 }, "Fresh"));
    ASSERT_TRUE (xy != nullptr && bar != nullptr && fresh != nullptr);

    xy->getPoint().setTopLeftPosition (40, 200);
    bar->getOwner().getProcessor().setValueGeneric ({ 0.6, changedByLua }, true);

    // The bars move to their values on a timer of their own.
    auto settled = [] (TreskProgressBar* b)
    {
        return pumpUntil ([b]
        {
            // Two pictures taken some time apart must match in every pixel; one difference fails
            // this attempt and the outer pump tries again with a new pair. Without the pump
            // between them, a bar in mid-movement could pass as settled.
            const auto one = b->createComponentSnapshot (b->getLocalBounds());
            pumpUntil ([] { return false; }, 60);
            const auto two = b->createComponentSnapshot (b->getLocalBounds());
            for (int y = 0; y < one.getHeight(); ++y)
                for (int x = 0; x < one.getWidth(); ++x)
                    if (one.getPixelAt (x, y) != two.getPixelAt (x, y))
                        return false;
            return true;
        });
    };
    ASSERT_TRUE (settled (bar) && settled (fresh));

    const auto label = xy->getLabelText();
    // The move must have changed the label, or comparing it after reopening would prove little.
    ASSERT_NE (label, "X=64 Y=64");
    const juce::Image before[] = { xy->createComponentSnapshot (xy->getLocalBounds()),
                                   bar->createComponentSnapshot (bar->getLocalBounds()),
                                   fresh->createComponentSnapshot (fresh->getLocalBounds()) };
    const double progress[] = { bar->getComponentValue(), fresh->getComponentValue() };
    EXPECT_EQ (progress[1], 0.0);

    dialogs().files = { file };
    invoke (0x3007);
    ASSERT_TRUE (file.existsAsFile());
    auto& again = reopen (file);

    auto* xy2 = widgetOf<TreskXYSurface> (again, "XY");
    auto* bar2 = widgetOf<TreskProgressBar> (again, "Bar");
    auto* fresh2 = widgetOf<TreskProgressBar> (again, "Fresh");
    ASSERT_TRUE (xy2 != nullptr && bar2 != nullptr && fresh2 != nullptr);

    EXPECT_TRUE (pumpUntil ([xy2] { return xy2->getPoint().getPosition() == juce::Point<int> (40, 200); }));
    EXPECT_EQ (xy2->getLabelText(), label);
    EXPECT_EQ (bar2->getComponentValue(), progress[0]);
    EXPECT_EQ (fresh2->getComponentValue(), progress[1]);

    // Drawn the same, pixel for pixel.
    ASSERT_TRUE (settled (bar2) && settled (fresh2));
    // Same order as the pictures taken before saving, which are paired by index.
    TreskComponent* widgets[] = { xy2, bar2, fresh2 };
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        const auto after = widgets[i]->createComponentSnapshot (widgets[i]->getLocalBounds());
        // Both images are read with the bounds of the new one, so the sizes must agree first.
        ASSERT_EQ (after.getBounds(), before[i].getBounds());
        int differing = 0;
        for (int y = 0; y < after.getHeight(); ++y)
            for (int x = 0; x < after.getWidth(); ++x)
                differing += after.getPixelAt (x, y) != before[i].getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0);
    }

    // The point is kept as text, x before y.
    EXPECT_EQ (xy2->getProperty (TreskIds::uiXYSurfacePointPosition).toString(), "40 200");
}
