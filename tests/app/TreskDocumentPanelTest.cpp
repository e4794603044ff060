/*
 * Checks the tabbed document area by bounds and pixels: its background, the depth of the tab bar,
 * the frame it leaves around an editor, and the close button on each tab. The fixture looks up
 * tabs and buttons afresh on each call, because closing a document changes them. A triggered click
 * takes effect later through the message loop, so the tests pump until the panel count or a prompt
 * shows the result. Layout tests set the defaults first, then their own settings and the size, and
 * add panels last.
 */
#include "../manager/TreskManagerFixture.h"

#include "app/TreskDocumentPanelCloseButton.h"

namespace
{
    /** Each channel within the tolerance (the snapshot keeps colours
        premultiplied, so light alpha costs a little precision). */
    ::testing::AssertionResult nearArgb (juce::Colour actual, juce::uint32 expected, int tolerance = 3)
    {
        const juce::Colour e (expected);
        // With a tolerance of 3, a channel of 0x80 matches 0x83 but not 0x84; one channel out of
        // range fails the pixel.
        auto close = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

        if (close (actual.getAlpha(), e.getAlpha()) && close (actual.getRed(), e.getRed())
             && close (actual.getGreen(), e.getGreen()) && close (actual.getBlue(), e.getBlue()))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "pixel " << actual.toString() << ", expected " << e.toString();
    }

    class TreskDocumentPanelTest : public TreskManagerTest
    {
    protected:
        juce::TabbedComponent& tabs()
        {
            auto* t = documents().getCurrentTabbedComponent();
            EXPECT_NE (t, nullptr);
            return *t;
        }

        /** The close button of each tab, in tab order. */
        std::vector<TreskDocumentPanelCloseButton*> closeButtons()
        {
            std::vector<TreskDocumentPanelCloseButton*> buttons;
            auto& bar = tabs().getTabbedButtonBar();

            // A tab without such a button adds a null entry, so a position in the list is also the
            // position of the tab.
            for (int i = 0; i < bar.getNumTabs(); ++i)
                buttons.push_back (dynamic_cast<TreskDocumentPanelCloseButton*> (bar.getTabButton (i)->getExtraComponent()));

            return buttons;
        }

        // -100 stands for a tab without a close button and -99 for a button without an index.
        // Neither can be a real index, so a failed comparison shows which of the two is missing.
        std::vector<int> closeButtonIndices()
        {
            std::vector<int> indices;
            for (auto* b : closeButtons())
                indices.push_back (b != nullptr ? (int) b->getProperties().getWithDefault ("index", -99) : -100);
            return indices;
        }

        // Clicks the close button of a tab and waits until the given number of panels is left.
        // triggerClick only posts the click, so the count cannot be read right after it.
        void click (int tab, int expectedPanels)
        {
            closeButtons()[(size_t) tab]->triggerClick();
            ASSERT_TRUE (pumpUntil ([&] { return manager->getNumPanels() == expectedPanels; }));
        }
    };
}

TEST_F (TreskDocumentPanelTest, BackgroundIsADarkerLightGrey)
{
    documents().setSize (60, 40);
    const auto image = documents().createComponentSnapshot (documents().getLocalBounds());
    // No tolerance here: the colour is opaque, so premultiplying loses nothing.
    EXPECT_TRUE (nearArgb (image.getPixelAt (30, 20), 0xffafafaf, 0));
    EXPECT_EQ (documents().getWidth(), 60);
}

TEST_F (TreskDocumentPanelTest, TabBarDepthFollowsTheSettingAtTheNextActiveDocumentChange)
{
    manager->setDefaults();
    manager->getManagerTree().setProperty (TreskIds::treskTabBarDepth, 30, nullptr);
    documents().setSize (600, 400);

    auto& a = add ("A");
    EXPECT_EQ (tabs().getTabBarDepth(), 30);
    EXPECT_EQ (tabs().getTabbedButtonBar().getHeight(), 30);
    EXPECT_EQ (a.getEditor (false)->getY(), 30);

    // Seen in pixels: the tab bar's row differs from the editor's.
    manager->getManagerTree().setProperty (TreskIds::treskTabBarDepth, 40, nullptr);
    // Changing the setting alone moves nothing. The depth stays at 30 until the next panel becomes
    // the active document and the new value is read.
    EXPECT_EQ (tabs().getTabBarDepth(), 30);

    auto& b = add ("B");
    EXPECT_EQ (tabs().getTabBarDepth(), 40);
    EXPECT_EQ (b.getEditor (false)->getY(), 40);
    EXPECT_GE (tabs().getTabbedButtonBar().getTabButton (0)->getWidth(), 20);   // not squeezed
}

TEST_F (TreskDocumentPanelTest, RestrictedInstanceHidesTheTabBar)
{
    manager->setDefaults();
    manager->setInstanceMode (TreskManager::InstanceSingleRestriced);
    documents().setSize (600, 400);

    auto& solo = add ("Solo");
    auto* editor = solo.getEditor (false);

    EXPECT_EQ (tabs().getTabBarDepth(), 0);
    EXPECT_EQ (tabs().getTabbedButtonBar().getHeight(), 0);
    EXPECT_EQ (tabs().getBounds(), documents().getLocalBounds());

    // The editor fills the whole area: no outline is left around it.
    EXPECT_EQ (editor->getBounds(), documents().getLocalBounds());
    EXPECT_EQ (documents().getDocumentFrame(), juce::BorderSize<int>());
}

TEST_F (TreskDocumentPanelTest, TheDocumentFrameIsWhatTheTabsTakeAroundAnEditor)
{
    // The border lists top, left, bottom, right: the top is the depth of the tab bar, the other
    // sides are one pixel of outline. Without a tab bar the outline goes too, and all four are 0.
    const struct { const char* name; int mode; int depth; juce::BorderSize<int> frame; } cases[] = {
        { "a normal start: the tab bar and the outline", TreskManager::InstanceMulti, 24, { 24, 1, 1, 1 } },
        { "a deeper tab bar", TreskManager::InstanceMulti, 40, { 40, 1, 1, 1 } },
        { "a plain exported copy keeps its tabs", TreskManager::InstanceSingle, 24, { 24, 1, 1, 1 } },
        { "no tab bar: nothing", TreskManager::InstanceMulti, 0, {} },
        { "the restricted copy: nothing", TreskManager::InstanceSingleRestriced, 24, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Rebuilds the fixture so that each row starts with a new manager and no panels; the test
        // framework does this only once per test. The last SetUp is paired with the framework's
        // own TearDown.
        TearDown();
        SetUp();
        manager->setDefaults();
        manager->setInstanceMode (c.mode);
        manager->getManagerTree().setProperty (TreskIds::treskTabBarDepth, c.depth, nullptr);
        documents().setSize (600, 400);

        auto* editor = add ("P").getEditor (false);
        EXPECT_EQ (documents().getDocumentFrame(), c.frame);
        // For { 24, 1, 1, 1 } in 600 x 400 the editor lies at 1, 24 and measures 598 x 375.
        EXPECT_EQ (editor->getBounds(), c.frame.subtractedFrom (documents().getLocalBounds()));
    }
}

TEST_F (TreskDocumentPanelTest, EveryTabCarriesOneCloseButtonWithItsIndex)
{
    manager->setDefaults();
    documents().setSize (600, 400);
    add ("A");
    add ("B");
    add ("C");

    EXPECT_EQ (closeButtonIndices(), std::vector<int> ({ 0, 1, 2 }));

    for (auto* b : closeButtons())
    {
        ASSERT_NE (b, nullptr);
        EXPECT_EQ (b->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    }

    // The middle tab is not the active one: its close still renumbers.
    click (1, 2);
    EXPECT_EQ (panelNames(), juce::Array<juce::String> ({ "A", "C" }));
    // C has moved from index 2 to 1, and its button must follow, since the index is stored in the
    // button and not derived from its place.
    EXPECT_EQ (closeButtonIndices(), std::vector<int> ({ 0, 1 }));

    // The same position now belongs to C, so this click also proves that the new index is the one
    // in effect.
    click (1, 1);
    EXPECT_EQ (panelNames(), juce::Array<juce::String> ({ "A" }));
    EXPECT_EQ (closeButtonIndices(), std::vector<int> ({ 0 }));
}

TEST_F (TreskDocumentPanelTest, AClosePromptCancelledLeavesEveryTab)
{
    manager->setDefaults();
    documents().setSize (600, 400);
    add ("A");
    auto& b = add ("B");
    add ("C");
    // An unsaved change is what makes closing B ask first.
    b.setDirty (true);

    // Queued before the click, as the prompt takes its answer the moment it is shown.
    dialogs().answers.push_back (TreskDialogs::cancel);
    closeButtons()[1]->triggerClick();
    // Cancelling leaves the panel count alone, so the click helper has nothing to wait for here;
    // the recorded prompt is the sign that the click was handled.
    ASSERT_TRUE (pumpUntil ([&] { return dialogs().count ("saveDiscardCancel") == 1; }));

    EXPECT_EQ (dialogs().records.back().title, juce::String ("Save panel (B)"));
    // The manager, the document area and the tab bar each have their own count, and a cancelled
    // close must leave all three in step.
    EXPECT_EQ (manager->getNumPanels(), 3);
    EXPECT_EQ (documents().getNumDocuments(), 3);
    EXPECT_EQ (tabs().getNumTabs(), 3);

    // Discard lets it go.
    dialogs().answers.push_back (TreskDialogs::discard);
    click (1, 2);
    EXPECT_EQ (panelNames(), juce::Array<juce::String> ({ "A", "C" }));

    // An index that names no tab does nothing.
    documents().closeTab (7);
    EXPECT_EQ (manager->getNumPanels(), 2);
}

TEST_F (TreskDocumentPanelTest, CloseButtonDrawsItsCrossForEachState)
{
    TreskDocumentPanelCloseButton button;
    EXPECT_EQ (button.getName(), juce::String());
    EXPECT_EQ (button.getWidth(), 18);
    // The pixel positions below are chosen for a button of 20 x 20.
    button.setSize (20, 20);

    const auto onColour = button.findColour (juce::TextButton::buttonOnColourId);

    // An empty background means that the state draws the cross alone, on a transparent button.
    struct Row { juce::Button::ButtonState state; juce::uint32 cross; std::optional<juce::uint32> background; };
    const Row rows[] {
        { juce::Button::buttonNormal, TreskDocumentPanelCloseButton::idleCross, std::nullopt },
        { juce::Button::buttonOver, 0xffffffff, onColour.getARGB() },
        { juce::Button::buttonDown, TreskDocumentPanelCloseButton::pressedCross, TreskDocumentPanelCloseButton::pressedBackground },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE ((int) row.state);
        button.setState (row.state);
        const auto image = button.createComponentSnapshot (button.getLocalBounds());

        // A pixel inside one stroke only (the two overlap in the middle).
        const auto under = row.background ? juce::Colour (*row.background) : juce::Colour();
        EXPECT_TRUE (nearArgb (image.getPixelAt (12, 7), under.overlaidWith (juce::Colour (row.cross)).getARGB()));
        // The mirror image of the pixel above: the centres 7.5 and 12.5 are equally far from the
        // middle at 10, so each of the two strokes is sampled once.
        EXPECT_TRUE (nearArgb (image.getPixelAt (7, 7), under.overlaidWith (juce::Colour (row.cross)).getARGB()));

        // Beside the cross, inside the rounded square.
        if (row.background)
            EXPECT_TRUE (nearArgb (image.getPixelAt (3, 10), *row.background));
        else
            EXPECT_EQ (image.getPixelAt (3, 10).getAlpha(), 0);

        // Outside the square nothing is drawn.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    }
}
