/*
 * Checks that a widget saved as a value tree comes back as the type its uiType names, with its
 * properties restored and its tree attached to a modulator. The fixture registers two stub types
 * before each test and removes them afterwards, so createComponentFromTree can find them by name.
 * The stubs hold just a value or a toggle flag, which keeps the checks on the factory and the
 * shared base class. The last test follows property writes on such a widget into the panel's
 * change counter.
 */
#include "../panel/TreskPanelFixture.h"

#include "modulators/TreskModulator.h"
#include "widgets/TreskComponentFactory.h"

namespace
{
    const juce::Identifier testSlider ("testSlider"), testToggle ("testToggle");

    struct TestWidget : TreskComponent
    {
        explicit TestWidget (TreskModulator& m) : TreskComponent (m) {}
        void setComponentValue (double v, bool) override { value = v; }
        double getComponentValue() override { return value; }
        double getComponentMaxValue() override { return 1.0; }
        void customLookAndFeelChanged (juce::LookAndFeel*) override {}
        double value = 0.0;
    };

    struct TestSlider : TestWidget
    {
        explicit TestSlider (TreskModulator& m) : TestWidget (m) {}
    };

    struct TestToggle : TestWidget
    {
        explicit TestToggle (TreskModulator& m) : TestWidget (m) {}
        bool getToggleState() override { return on; }
        void setToggleState (bool state, bool) override { on = state; }
        bool isToggleButton() override { return true; }
        bool on = false;
    };

    class TreskComponentFactoryTest : public TreskPanelTest
    {
    protected:
        void SetUp() override
        {
            TreskPanelTest::SetUp();
            TreskComponentFactory::registerType (testSlider, [] (TreskModulator& m) { return std::make_unique<TestSlider> (m); });
            TreskComponentFactory::registerType (testToggle, [] (TreskModulator& m) { return std::make_unique<TestToggle> (m); });
        }

        void TearDown() override
        {
            // Types are registered on the class and not on a fixture object, so they would outlast
            // the test if they were not removed here.
            TreskComponentFactory::unregisterType (testSlider);
            TreskComponentFactory::unregisterType (testToggle);
            TreskPanelTest::TearDown();
        }
    };
}

TEST_F (TreskComponentFactoryTest, MakesTheWidgetOfTheSavedTypeAndRestoresIt)
{
    auto& panel = makePanel();
    TreskModulator modulator (panel);

    struct Case { const juce::Identifier& type; bool toggle; };
    for (auto& c : { Case { testSlider, false }, Case { testToggle, true } })
    {
        juce::ValueTree saved (TreskIds::component);
        saved.setProperty (TreskIds::uiType, c.type.toString(), nullptr);
        saved.setProperty (TreskIds::componentVisibleName, "Cutoff", nullptr);

        auto widget = createComponentFromTree (saved, modulator);
        ASSERT_NE (widget, nullptr);
        // The toggle flag tells the two stub types apart, so a factory that ignored uiType would
        // fail one of the two cases.
        EXPECT_EQ (widget->isToggleButton(), c.toggle);
        EXPECT_EQ (widget->getProperty (TreskIds::uiType).toString(), c.type.toString());
        EXPECT_EQ (widget->getProperty (TreskIds::componentVisibleName).toString(), "Cutoff");

        // The widget's own tree hangs below the modulator's.
        EXPECT_TRUE (modulator.getObjectTree().indexOf (widget->getObjectTree()) >= 0);
        // The modulator takes ownership here. The second pass replaces the slider, so the toggle
        // is the widget that getComponent returns after the loop.
        modulator.setComponent (std::move (widget));
    }

    auto* toggle = modulator.getComponent();
    toggle->setToggleState (true, false);
    EXPECT_TRUE (toggle->getToggleState());
}

TEST_F (TreskComponentFactoryTest, ATreeWithoutATypeGivesNothing)
{
    auto& panel = makePanel();
    TreskModulator modulator (panel);

    // A component tree without uiType and an invalid tree both give null, and the child count of 0
    // shows that neither attempt left a widget tree behind.
    EXPECT_EQ (createComponentFromTree (juce::ValueTree (TreskIds::component), modulator), nullptr);
    EXPECT_EQ (createComponentFromTree (juce::ValueTree(), modulator), nullptr);
    EXPECT_EQ (modulator.getObjectTree().getNumChildren(), 0);
}

TEST_F (TreskComponentFactoryTest, UndoableWidgetChangesGoThroughThePanelsUndoManager)
{
    auto& panel = makePanel();
    panel.setRestoreState (false);
    TreskModulator modulator (panel);
    EXPECT_EQ (modulator.getName(), "<unnamed>");

    juce::ValueTree saved (TreskIds::component);
    saved.setProperty (TreskIds::uiType, testSlider.toString(), nullptr);
    auto widget = createComponentFromTree (saved, modulator);

    // The third argument makes a write undoable. Of the two writes just the first raises the
    // change counter, so it ends at the saved count plus 1, not plus 2.
    widget->setProperty (TreskIds::componentRectangle, "0 0 10 10", true);
    EXPECT_TRUE (panel.hasUnsavedChanges());
    widget->setProperty (TreskIds::componentRectangle, "0 0 20 20", false);
    EXPECT_EQ (panel.getChangeCounter(), panel.getSavedChangeCount() + 1);
}
