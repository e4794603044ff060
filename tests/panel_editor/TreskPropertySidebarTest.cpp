/*
 * Checks the properties sidebar of the panel editor from outside: tests change settings, selection
 * or widgets through the fixture's manager, panel (drums) and editor, then read back bounds,
 * colours, page contents and preview text. The tests share the fixture's widgets cutoff, reso and
 * drive and drive the pages by tab index, 0 for General and 2 for Utility. Selection and change
 * messages travel partly through the message queue, so tests about deletion check once directly
 * after the deletion and again after the queue has run. The last test destroys the editor itself
 * and so must clear the fixture's pointer to it.
 */
#include "TreskPropertySidebarFixture.h"

#include "app/TreskProgramShell.h"
#include "panel_editor/TreskPanelFindProperty.h"
#include "panel_editor/TreskPanelUtilities.h"
#include "widgets/TreskLookAndFeelNames.h"

//==============================================================================
// The sidebar: pages, layout and tab colours

TEST_F (TreskPropertySidebarTest, ThreePagesBelowTheFilterBox)
{
    auto& tabs = sidebar().getTabs();
    EXPECT_EQ (sidebar().getName(), "Properties");
    EXPECT_EQ (tabs.getTabNames(), juce::StringArray ({ "General", "Resources", "Utility" }));
    EXPECT_EQ (tabs.getCurrentTabIndex(), 0);
    EXPECT_NE (dynamic_cast<TreskPanelComponentProperties*> (tabs.getCurrentContentComponent()), nullptr);
    EXPECT_EQ (sidebar().getFindProperty().getTextEditor().getName(), "Filter Input");
    EXPECT_EQ (sidebar().getFindProperty().getButton().getName(), "Filter");

    struct Case { juce::var depth; juce::Rectangle<int> box, tabArea; };
    // The depth is taken off the right of the filter box only: 300 - 30 leaves 270. An unset depth
    // counts as 0, so the box keeps the full 300. The tabs take the rest in both cases, 500 - 32 =
    // 468 high.
    const Case cases[] = {
        { 30, { 0, 0, 270, 32 }, { 0, 32, 300, 468 } },
        { juce::var(), { 0, 0, 300, 32 }, { 0, 32, 300, 468 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.depth.toString());
        auto& settings = manager->getManagerTree();
        if (c.depth.isVoid())
            settings.removeProperty (TreskIds::treskTabBarDepth, nullptr);
        else
            settings.setProperty (TreskIds::treskTabBarDepth, c.depth, nullptr);

        sidebar().setSize (300, 500);
        // setSize() lays out only when the size changes, and the second case asks for the same 300
        // by 500. The direct call is what makes the new depth take effect there.
        sidebar().resized();
        EXPECT_EQ (sidebar().getFindProperty().getBounds(), c.box);
        EXPECT_EQ (tabs.getBounds(), c.tabArea);
    }

    // The filter box lays out its button and its text at its own width.
    auto& box = sidebar().getFindProperty();
    // The button is a square as high as the box, 32, and the text gets what remains: 200 - 32 =
    // 168.
    box.setSize (200, 32);
    EXPECT_EQ (box.getButton().getBounds(), juce::Rectangle<int> (0, 0, 32, 32));
    EXPECT_EQ (box.getTextEditor().getBounds(), juce::Rectangle<int> (32, 0, 168, 32));
}

TEST_F (TreskPropertySidebarTest, TabColoursFollowTheLook)
{
    auto& tabs = sidebar().getTabs();

    struct Case { const char* look; bool v3; };
    for (auto c : { Case { "V3", true }, Case { "V4 Dark", false }, Case { "V4 Light", false } })
    {
        SCOPED_TRACE (c.look);
        editor->setProperty (TreskIds::uiPanelLookAndFeel, c.look);
        sidebar().resized();

        const auto look = lookAndFeelFromName (c.look);
        const auto background = look->findColour (juce::TabbedComponent::backgroundColourId);
        // V3 marks the current tab with a fixed grey, while the V4 looks derive the mark from
        // their own background, so the expected value has to be computed from the same look.
        const auto current = c.v3 ? juce::Colour (0xffcccccc) : background.contrasting (0.2f);

        EXPECT_EQ (tabs.getTabBackgroundColour (0), current);
        EXPECT_EQ (tabs.getTabBackgroundColour (1), background);
        EXPECT_EQ (tabs.getTabBackgroundColour (2), background);

        auto& bar = tabs.getTabbedButtonBar();
        const auto text = look->findColour (juce::Label::textColourId);
        EXPECT_EQ (bar.findColour (juce::TabbedButtonBar::frontTextColourId), text);
        // Tabs in the background use the label's text colour at alpha 153 of 255, which is 0.6.
        // The cast picks the overload that takes 0 to 255 and not the one that takes a float
        // fraction.
        EXPECT_EQ (bar.findColour (juce::TabbedButtonBar::tabTextColourId), text.withAlpha ((juce::uint8) 153));
    }

    // The highlight follows the page.
    editor->setProperty (TreskIds::uiPanelLookAndFeel, "V3");
    tabs.setCurrentTabIndex (1);
    EXPECT_EQ (tabs.getTabBackgroundColour (1), juce::Colour (0xffcccccc));
    EXPECT_NE (tabs.getTabBackgroundColour (0), juce::Colour (0xffcccccc));
}

TEST_F (TreskPropertySidebarTest, RefreshAllRebuildsTheGeneralPageLists)
{
    select ({});
    ASSERT_TRUE (drums->getResourceManager().addResource (write (home.getChildFile ("src/pad.png"), png())).wasOk());
    // The count is read after the resource has been added, so only refreshes caused by
    // refreshAll() are measured, and exactly one is allowed.
    const int before = sidebar().getNumRefreshes();

    sidebar().refreshAll();
    EXPECT_EQ (sidebar().getNumRefreshes(), before + 1);
    EXPECT_TRUE (general().getResourceNames().contains ("pad"));
    EXPECT_TRUE (choicesOf (TreskIds::uiPanelImageResource).contains ("pad"));
}

//==============================================================================
// The Utility page

TEST_F (TreskPropertySidebarTest, UtilityLeavesOutTheCertificatePassCode)
{
    auto& tabs = sidebar().getTabs();
    auto& document = sidebar().getUtilityPage()->getDocument();

    // The panel's own, and one a hostile file left on a modulator.
    drums->setProperty (TreskIds::panelCertificateWinPassCode, "hunter2");
    // Written straight into the modulator's tree, with a value different from the panel's, so a
    // failure tells which of the two got into the text.
    cutoff->getOwner().getObjectTree().setProperty (TreskIds::panelCertificateWinPassCode, "letmein", nullptr);

    // Nothing selected and two selected show the panel, one its modulator.
    auto shownWithout = [&] (const char* what)
    {
        SCOPED_TRACE (what);
        // Leaving the page and coming back makes it build its text anew. Clearing the selection
        // alone would leave the old text standing, and the checks would then read the preview of
        // an earlier step.
        tabs.setCurrentTabIndex (0);
        tabs.setCurrentTabIndex (2);

        const auto text = document.getAllContent();
        // Guards the checks below: an empty document would also contain neither pass code and
        // would pass them for nothing.
        EXPECT_TRUE (text.contains ("name=\"Cutoff\"")) << "the preview shows the tree";
        EXPECT_FALSE (text.contains ("hunter2"));
        EXPECT_FALSE (text.contains ("letmein"));
        EXPECT_FALSE (text.contains ("panelCertificateWinPassCode"));
    };

    select ({});
    shownWithout ("nothing selected");
    select ({ cutoff, reso });
    shownWithout ("two selected");
    select ({ cutoff });
    shownWithout ("one selected");

    // The panel keeps it.
    EXPECT_EQ (drums->getProperty (TreskIds::panelCertificateWinPassCode).toString(), "hunter2");
}

TEST_F (TreskPropertySidebarTest, UtilityShowsThePanelOrTheOneModulator)
{
    auto& tabs = sidebar().getTabs();
    auto& utility = *sidebar().getUtilityPage();
    auto& document = utility.getDocument();
    const juce::String declaration ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

    ASSERT_TRUE (editor->isVisible());
    EXPECT_EQ (utility.getPreview().getName(), "xmlPreview");

    auto show = [&]
    {
        tabs.setCurrentTabIndex (0);
        tabs.setCurrentTabIndex (2);
    };

    auto panelText = [&] { return drums->getObjectTree().toXmlString(); };
    // A panel's text holds its modulators too, so the panel is recognised by its own element, and
    // isModulatorOf() must also rule that element out.
    auto isPanel = [&] { return document.getAllContent().startsWith (declaration) && document.getAllContent().contains ("<panel "); };
    auto isModulatorOf = [&] (const char* name)
    {
        const auto text = document.getAllContent();
        return text.startsWith (declaration) && text.contains ("<modulator ") && ! text.contains ("<panel ")
            && text.contains (juce::String ("name=\"") + name + "\"");
    };

    // Nothing selected: the whole panel.
    select ({});
    show();
    EXPECT_TRUE (isPanel());
    EXPECT_GT (document.getNumLines(), 10);
    juce::ignoreUnused (panelText);

    select ({ cutoff });
    EXPECT_TRUE (isModulatorOf ("Cutoff"));

    select ({ cutoff, reso });
    EXPECT_TRUE (isPanel());

    // A modulator text above 8192 characters leaves the preview as it was.
    select ({ drive });
    EXPECT_TRUE (isModulatorOf ("Drive"));
    // The 9000 characters of this one property already exceed the limit of 8192, whatever else the
    // modulator holds.
    reso->getOwner().getObjectTree().setProperty ("bulk", juce::String::repeatedString ("x", 9000), nullptr);
    select ({ reso });
    EXPECT_TRUE (isModulatorOf ("Drive"));

    // Clearing the selection while shown changes nothing until shown again.
    select ({});
    EXPECT_TRUE (isModulatorOf ("Drive"));
    show();
    EXPECT_TRUE (isPanel());

    // Hidden, the page follows no selection.
    tabs.setCurrentTabIndex (0);
    // The panel text from the last showing must still stand, although one modulator is now
    // selected, which would replace it on a visible page.
    select ({ cutoff });
    EXPECT_TRUE (isPanel());
}

//==============================================================================
// Widgets that go while they are selected

TEST_F (TreskPropertySidebarTest, AWidgetDeletedWhileSelectedLeavesTheSelectionFirst)
{
    struct Case
    {
        const char* name;
        std::function<void (TreskPanel&, TreskComponent&)> remove;
    };

    const Case cases[] = {
        { "removed from the panel", [] (TreskPanel& p, TreskComponent& w) { p.removeModulator (&w.getOwner()); } },
        { "its type replaced", [] (TreskPanel&, TreskComponent& w) { w.getOwner().replaceComponentType (TreskIds::uiLabel); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new widget for each round, as the one before was removed or had its component
        // replaced. The reference is dead once c.remove() returns and must not be used after that.
        auto& gone = addWidget (TreskIds::uiSlider, "Gone", 250);
        select ({ &gone, reso });
        ASSERT_EQ (editor->getSelection().getNumSelected(), 2);

        // A change is still queued as the widget goes.
        editor->getSelection().sendChangeMessage();
        c.remove (*drums, gone);

        // Checked before any message is delivered: the selection has to drop the widget during the
        // removal itself, not when the queued change arrives.
        EXPECT_EQ (editor->getSelection().getNumSelected(), 1);
        EXPECT_TRUE (editor->getSelection().isSelected (reso));
        settle();
        EXPECT_EQ (general().getShownTree(), reso->getOwner().getObjectTree()) << "the sidebar shows the other";
    }
}

TEST_F (TreskPropertySidebarTest, AnEditorMadeOnDemandGoesWithItsPanel)
{
    // A panel no window shows: a widget asking whether it is edited makes its
    // editor, and a change of the editor's selection is still queued as the
    // panel goes.
    auto other = std::make_unique<TreskManager> (TreskProgramShell::create());
    auto alone = std::make_unique<TreskPanel> (*other, "Alone");
    auto* slider = alone->createNewModulator (TreskIds::uiSlider);
    slider->replaceComponentType (TreskIds::uiSlider);
    // getEditor (false) makes no editor, as the end of this test shows, so a result here means
    // that the type replacement above made one. The weak reference lets the test see that editor
    // go without owning it.
    juce::WeakReference<TreskPanelEditor> made (alone->getEditor (false));
    ASSERT_NE (made.get(), nullptr);
    made->getSelection().addToSelection (slider->getComponent());
    made->getSelection().sendChangeMessage();

    // The panel holds a reference to its manager, so it has to go before the manager does.
    alone.reset();
    EXPECT_EQ (made.get(), nullptr);
    other.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);   // nothing queued reaches what went

    // The editor of a shown panel closed with two widgets selected and a
    // change queued: its canvas takes the widgets with it.
    select ({ cutoff, reso });
    editor->getSelection().sendChangeMessage();
    // The fixture owns its editors in a list and keeps a plain pointer beside it, so the owner is
    // found by address.
    auto owned = std::find_if (editors.begin(), editors.end(), [this] (auto& e) { return e.get() == editor; });
    ASSERT_NE (owned, editors.end());
    editors.erase (owned);
    // The pointer dangles once its owner has been erased, and later fixture code must find it
    // null.
    editor = nullptr;
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (drums->getEditor (false), nullptr);
    EXPECT_EQ (drums->getNumModulators(), 0);
}
