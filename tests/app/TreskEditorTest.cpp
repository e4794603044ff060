#include "TreskEditorFixture.h"

#include "app/TreskDocumentPanel.h"
#include "panel/TreskPanel.h"
#include "panel_editor/TreskPanelEditor.h"
#include "widgets/TreskLookAndFeelNames.h"

TEST_F (TreskEditorTest, FreshSettingsGiveACentred800By600Editor)
{
    auto editor = makeEditor();
    EXPECT_EQ (editor->getWidth(), 800);
    EXPECT_EQ (editor->getHeight(), 600);

    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        EXPECT_EQ (editor->getBounds().getCentre(), display->userArea.getCentre());

    EXPECT_EQ (manager().getEditor(), editor.get());
    EXPECT_EQ (manager().getCommandManager().getFirstCommandTarget (0), editor.get());
}

TEST_F (TreskEditorTest, MenuBarIsAsHighAsTheSetting)
{
    auto editor = makeEditor();
    EXPECT_EQ (editor->getMenuBar().getHeight(), 24);
    EXPECT_EQ (TreskDocumentPanel::of (manager()).getY(), 24);

    settings().setProperty (TreskIds::treskMenuBarHeight, 30, nullptr);
    editor->setSize (700, 500);

    EXPECT_EQ (editor->getMenuBar().getBounds(), juce::Rectangle<int> (0, 0, 700, 30));
    EXPECT_EQ (TreskDocumentPanel::of (manager()).getBounds(), juce::Rectangle<int> (0, 30, 700, 470));
}

TEST_F (TreskEditorTest, WithoutAnActivePanelTheLookIsV4LightWithTheMenuBar)
{
    auto editor = makeEditor();
    EXPECT_TRUE (isScheme (editor->getCurrentLookAndFeel(), "Light"));
    EXPECT_TRUE (editor->isMenuBarVisible());
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &editor->getCurrentLookAndFeel());
    EXPECT_EQ (&editor->getMenuBar().getLookAndFeel(), &editor->getCurrentLookAndFeel());

    auto& panelEditor = openPanel();
    panelEditor.getObjectTree().setProperty (TreskIds::uiPanelMenuBarVisible, false, nullptr);
    panelEditor.getObjectTree().setProperty (TreskIds::uiPanelLookAndFeel, "V4", nullptr);
    panelEditor.getObjectTree().setProperty (TreskIds::treskColourScheme, "Midnight", nullptr);
    editor->updateLookAndFeel();

    EXPECT_TRUE (isScheme (editor->getCurrentLookAndFeel(), "Midnight"));
    EXPECT_FALSE (editor->isMenuBarVisible());
    EXPECT_EQ (TreskDocumentPanel::of (manager()).getY(), 0);   // the tab area starts at the top

    panelEditor.getObjectTree().setProperty (TreskIds::uiPanelLegacyMode, true, nullptr);
    editor->updateLookAndFeel();
    EXPECT_NE (dynamic_cast<juce::LookAndFeel_V3*> (&editor->getCurrentLookAndFeel()), nullptr);
    EXPECT_EQ (dynamic_cast<juce::LookAndFeel_V4*> (&editor->getCurrentLookAndFeel()), nullptr);

    // Closing the last panel brings both back.
    closeAll();
    editor->updateLookAndFeel();
    EXPECT_TRUE (isScheme (editor->getCurrentLookAndFeel(), "Light"));
    EXPECT_TRUE (editor->isMenuBarVisible());
    EXPECT_EQ (TreskDocumentPanel::of (manager()).getY(), 24);
}

TEST_F (TreskEditorTest, TheTabAreaKeepsTheLookInStepWithItsActivePanel)
{
    auto editor = makeEditor();

    juce::ValueTree saved (TreskIds::panel);
    saved.setProperty (TreskIds::name, "Drums", nullptr);
    juce::ValueTree look (TreskIds::uiPanelEditor);
    look.setProperty (TreskIds::uiPanelMenuBarVisible, false, nullptr);
    look.setProperty (TreskIds::uiPanelLookAndFeel, "V4 Midnight", nullptr);
    look.setProperty (TreskIds::uiPanelLegacyMode, false, nullptr);   // a saved tree without it restores as legacy
    saved.appendChild (look, nullptr);

    auto* panel = manager().addPanel (saved);
    ASSERT_EQ (manager().getActivePanel(), panel);
    EXPECT_TRUE (isScheme (editor->getCurrentLookAndFeel(), "Midnight"));
    EXPECT_FALSE (editor->isMenuBarVisible());

    // Closing the last panel brings back the light look and the menu bar.
    manager().removePanel (panel->getEditor (false));
    EXPECT_EQ (manager().getActivePanel(), nullptr);
    EXPECT_TRUE (isScheme (editor->getCurrentLookAndFeel(), "Light"));
    EXPECT_TRUE (editor->isMenuBarVisible());
}

TEST_F (TreskEditorTest, UnknownNamesFallBackToLight)
{
    auto editor = makeEditor();
    editor->setColourScheme ("V4 Nowhere", juce::var());
    EXPECT_TRUE (isScheme (editor->getCurrentLookAndFeel(), "Light"));

    editor->setColourScheme ("V4", "Nowhere");
    EXPECT_TRUE (isScheme (editor->getCurrentLookAndFeel(), "Light"));

    editor->setColourScheme ("V4 Midnight", juce::var());
    EXPECT_TRUE (isScheme (editor->getCurrentLookAndFeel(), "Midnight"));
}

TEST_F (TreskEditorTest, UpdatingTheLookTellsTheProcessorsListeners)
{
    struct Counter : juce::ChangeListener
    {
        int count = 0;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    } counter;

    processor->addChangeListener (&counter);
    auto editor = makeEditor();
    pumpUntil ([&] { return counter.count > 0; }, 2000);
    EXPECT_GE (counter.count, 1);
    processor->removeChangeListener (&counter);
}

TEST_F (TreskEditorTest, BoundsAreKeptAndTheNextMultiModeEditorTakesThem)
{
    {
        auto editor = makeEditor();
        editor->setBounds (33, 44, 640, 410);
        EXPECT_EQ (settings().getProperty (TreskIds::treskEditorBounds).toString(), "33 44 640 410");
    }

    auto next = makeEditor();
    EXPECT_EQ (next->getBounds(), juce::Rectangle<int> (33, 44, 640, 410));
}

TEST_F (TreskEditorTest, SingleModeWithAPanelGrowsByTheMenuBar)
{
    manager().setInstanceMode (TreskManager::InstanceSingle);
    settings().setProperty (TreskIds::treskEditorBounds, "10 20 500 300", nullptr);
    settings().setProperty (TreskIds::treskMenuBarHeight, 30, nullptr);
    openPanel().getObjectTree().setProperty (TreskIds::uiPanelMenuBarVisible, true, nullptr);

    auto editor = makeEditor();
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (10, 20, 500, 330));
    EXPECT_TRUE (editor->isMenuBarVisible());
}

TEST_F (TreskEditorTest, SingleModeWithoutAPanelIsEmpty)
{
    manager().setInstanceMode (TreskManager::InstanceSingleRestriced);
    settings().setProperty (TreskIds::treskEditorBounds, "10 20 500 300", nullptr);

    auto editor = makeEditor();
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int>());
}

TEST_F (TreskEditorTest, RestrictedPluginLimitsFollowTheViewport)
{
    struct Case
    {
        const char* what;
        bool fixedRatio; double ratio; bool limits; juce::var minW, minH, maxW, maxH;
        juce::Rectangle<int> expectedMin, expectedMax;   // as width and height
    };

    const juce::Rectangle<int> none (0, 0, 0x3fffffff, 0x3fffffff);

    const Case cases[] = {
        { "fixed ratio 2 with widths", true, 2.0, true, 400, 0, 1000, 0, { 400, 200 }, { 1000, 500 } },
        { "free with all four", false, 0.0, true, 400, 300, 1200, 900, { 400, 300 }, { 1200, 900 } },
        { "free with one limit 0", false, 0.0, true, 400, 0, 1200, 900, { 0, 0 }, { none.getWidth(), none.getHeight() } },
        { "limits off", false, 0.0, false, 400, 300, 1200, 900, { 0, 0 }, { none.getWidth(), none.getHeight() } },
        // A limit that holds no usable size is no limit.
        { "limits beyond any size", false, 0.0, true, 1.0e300, "1e300", 2147483647, -1.0e300,
          { 0, 0 }, { none.getWidth(), none.getHeight() } },
    };

    host().standalone = false;
    manager().setInstanceMode (TreskManager::InstanceSingleRestriced);
    settings().setProperty (TreskIds::treskEditorBounds, "0 0 600 300", nullptr);
    auto& tree = openPanel().getObjectTree();
    tree.setProperty (TreskIds::uiPanelMenuBarVisible, false, nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        tree.setProperty (TreskIds::uiViewPortEnableFixedAspectRatio, c.fixedRatio, nullptr);
        tree.setProperty (TreskIds::uiViewPortFixedAspectRatio, c.ratio, nullptr);
        tree.setProperty (TreskIds::uiViewPortEnableResizeLimits, c.limits, nullptr);
        tree.setProperty (TreskIds::uiViewPortMinWidth, c.minW, nullptr);
        tree.setProperty (TreskIds::uiViewPortMinHeight, c.minH, nullptr);
        tree.setProperty (TreskIds::uiViewPortMaxWidth, c.maxW, nullptr);
        tree.setProperty (TreskIds::uiViewPortMaxHeight, c.maxH, nullptr);

        auto editor = makeEditor();
        auto* constrainer = editor->getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        EXPECT_EQ (constrainer->getMinimumWidth(), c.expectedMin.getWidth());
        EXPECT_EQ (constrainer->getMinimumHeight(), c.expectedMin.getHeight());
        EXPECT_EQ (constrainer->getMaximumWidth(), c.expectedMax.getWidth());
        EXPECT_EQ (constrainer->getMaximumHeight(), c.expectedMax.getHeight());
        EXPECT_EQ (constrainer->getFixedAspectRatio(), c.fixedRatio ? c.ratio : 0.0);
        settings().setProperty (TreskIds::treskEditorBounds, "0 0 600 300", nullptr);
    }
}

TEST_F (TreskEditorTest, RestrictedModeReadsTheMenuHideFlags)
{
    manager().setInstanceMode (TreskManager::InstanceSingleRestriced);
    auto& tree = openPanel().getObjectTree();
    tree.setProperty (TreskIds::uiPanelProgramsMenuHideOnExport, true, nullptr);
    tree.setProperty (TreskIds::uiPanelMidiThruMenuHideOnExport, true, nullptr);

    auto editor = makeEditor();
    EXPECT_TRUE (editor->getHideProgramsMenu());
    EXPECT_FALSE (editor->getHideMidiControllerMenu());
    EXPECT_TRUE (editor->getHideMidiThruMenu());
    EXPECT_FALSE (editor->getHideMidiChannelMenu());
}

TEST_F (TreskEditorTest, APluginOutsideTheRestrictedModeGetsTheCorner)
{
    host().standalone = false;
    auto plugin = makeEditor();
    EXPECT_EQ (plugin->getWidth(), 800);
    EXPECT_EQ (plugin->getHeight(), 600);

    int corners = 0;
    for (auto* child : plugin->getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr && child->isVisible())
            ++corners;
    EXPECT_EQ (corners, 1);
}
