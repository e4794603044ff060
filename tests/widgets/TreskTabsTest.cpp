/*
 * Checks that a tabs widget keeps its child trees, its tab bar and its current-tab property in
 * step while tabs are added, selected, clicked, removed and turned. The tests act through
 * properties, values and button clicks and read the result from the trees and the bar, so a change
 * that reaches only one of them shows. Removal goes through dialogs, whose answers have to be
 * queued before the property is set. Where unsaved changes are checked, the panel is marked as
 * saved first.
 */
#include "TreskContainersFixture.h"

#include "manager/TreskVstIndexMap.h"

namespace
{
    // Returns the tab children in tree order and leaves out children of other types. The array is
    // a snapshot, but its elements share their data with the widget, so setting a property on one
    // edits the live tab, as later tests do.
    juce::Array<juce::ValueTree> tabTreesOf (TreskTabsComponent& tabs)
    {
        juce::Array<juce::ValueTree> trees;
        for (const auto& child : tabs.getObjectTree())
            if (child.hasType (TreskIds::uiTabsTab))
                trees.add (child);
        return trees;
    }

    /** The bounds of the pixels a tab's text leaves on a clear image. */
    juce::Rectangle<int> textInk (TreskTabsComponent& tabs, int tab)
    {
        auto* button = tabs.getTabs().getTabbedButtonBar().getTabButton (tab);
        juce::Image image (juce::Image::ARGB, juce::jmax (1, button->getWidth()), juce::jmax (1, button->getHeight()), true);
        {
            // The block ends the graphics context before the pixels are read, so that all drawing
            // has reached the image.
            juce::Graphics g (image);
            tabs.getTabsLookAndFeel().drawTabButtonText (*button, g, false, false);
        }

        // Grows to take in each pixel that is not fully transparent: ink at (3, 4) and (10, 6)
        // gives x 3, y 4, width 8, height 3. Without ink it stays empty.
        juce::Rectangle<int> ink;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
        return ink;
    }
}

//==============================================================================
TEST_F (TreskContainersTest, AddingTabs)
{
    auto& canvas = editCanvas();
    auto& tabs = tabsAt (canvas, 10, 10, 0, "T");
    EXPECT_EQ (tabs.getWidth(), 256);
    EXPECT_EQ (tabs.getHeight(), 256);
    EXPECT_TRUE (tabs.getOwner().isStatic());
    EXPECT_EQ (tabs.getTabs().getName(), "treskTabs");
    EXPECT_EQ (tabs.getTabs().getNumTabs(), 0);
    EXPECT_TRUE (TreskComponentFactory::isGrouppingComponent (&tabs));
    markSaved();
    undo().clearUndoHistory();

    // The property works like a button: writing true adds a tab and the property falls back to
    // false, so the same write works again below.
    tabs.setProperty (TreskIds::uiTabsAddTab, true);
    ASSERT_EQ (tabTreesOf (tabs).size(), 1);
    EXPECT_EQ ((int) tabTreesOf (tabs)[0].getProperty (TreskIds::uiTabsTabIndex), 0);
    EXPECT_EQ (tabTreesOf (tabs)[0].getProperty (TreskIds::uiTabsTabName).toString(), "Tab 0");
    EXPECT_EQ (tabs.getTabs().getCurrentTabIndex(), 0);
    EXPECT_EQ ((int) tabs.getProperty (TreskIds::uiTabsCurrentTab), 0);
    EXPECT_EQ (tabs.getProperty (TreskIds::uiTabsAddTab), juce::var (false));
    EXPECT_TRUE (panel->hasChangesToSave());
    EXPECT_FALSE (undo().canUndo()) << "not undoable";

    tabs.setProperty (TreskIds::uiTabsAddTab, true);
    ASSERT_EQ (tabTreesOf (tabs).size(), 2);
    EXPECT_EQ (tabTreesOf (tabs)[1].getProperty (TreskIds::uiTabsTabName).toString(), "Tab 1");
    EXPECT_EQ (tabs.getTabs().getTabNames(), juce::StringArray ({ "Tab 0", "Tab 1" }));
}

TEST_F (TreskContainersTest, TheValueSelectsTheTab)
{
    auto& canvas = editCanvas();
    auto& tabs = tabsAt (canvas, 10, 10, 3, "T");

    struct Case { double value; int tab; };
    // With three tabs, 5.0 and 3.0 lie past the end and select tab 0, 1.7 loses its fraction, and
    // -1.0 leaves no tab selected. The order counts: 5.0 follows 2.0, so a value that was ignored
    // would stay on tab 2 and fail.
    const Case cases[] = { { 2.0, 2 }, { 5.0, 0 }, { 1.7, 1 }, { -1.0, -1 }, { 3.0, 0 }, { 0.2, 0 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        tabs.setComponentValue (c.value, false);
        EXPECT_EQ (tabs.getTabs().getCurrentTabIndex(), c.tab);
        EXPECT_EQ (tabs.getComponentValue(), (double) c.tab);
        EXPECT_EQ ((int) tabs.getProperty (TreskIds::uiTabsCurrentTab), c.tab);
    }

    EXPECT_EQ (tabs.getComponentMaxValue(), 2.0);
}

TEST_F (TreskContainersTest, AClickOnATabCallsTheScriptWithoutChangingTheValue)
{
    auto& canvas = editCanvas();
    auto& tabs = tabsAt (canvas, 10, 10, 3, "T");
    auto* method = scriptMethod ("tabChanged");
    auto& calls = recordScriptCalls();
    tabs.setProperty (TreskIds::uiTabsCurrentTabChanged, "tabChanged");
    EXPECT_EQ (tabs.getCurrentTabChangedMethod(), method);
    const double valueBefore = tabs.getOwner().getModulatorValue();

    auto click = [&tabs] (int tab)
    {
        // triggerClick only posts the click, so its effect is awaited through the property.
        tabs.getTabs().getTabbedButtonBar().getTabButton (tab)->triggerClick();
        return pumpUntil ([&] { return (int) tabs.getProperty (TreskIds::uiTabsCurrentTab) == tab; });
    };

    ASSERT_TRUE (click (2));
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].first, method);
    ASSERT_EQ (calls[0].second.size(), 2);
    // The script gets the modulator as an address held in a 64-bit integer, then the index of the
    // tab.
    EXPECT_EQ ((juce::int64) calls[0].second[0], (juce::int64) (juce::pointer_sized_int) &tabs.getOwner());
    EXPECT_EQ ((int) calls[0].second[1], 2);
    EXPECT_EQ (tabs.getOwner().getModulatorValue(), valueBefore);

    // The empty name keeps the method.
    tabs.setProperty (TreskIds::uiTabsCurrentTabChanged, "");
    ASSERT_TRUE (click (1));
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ ((int) calls[1].second[1], 1);
}

TEST_F (TreskContainersTest, RemovingATabRemovesItsWidgetsAndRenumbersTheRest)
{
    auto& canvas = editCanvas();
    auto& dialogs = TreskScriptedDialogs::get();
    auto& tabs = tabsAt (canvas, 10, 10, 3, "T");
    auto& hostMap = manager->getVstIndexMap();

    // Tab 0 holds one widget, tab 1 four, and tab 2 one widget and a group with two more, so
    // removing the middle tab shows both what goes and what has to move down.
    tabs.setOwned (&named (canvas, 1, 1, "first"), 0, true);
    juce::Array<int> hostNumbers;
    for (auto name : { "m1", "m2", "m3", "m4" })
    {
        auto& w = named (canvas, 2, 2, name);
        // Noted while the widget exists, because the map is asked for these numbers after the
        // widget is gone.
        hostNumbers.add (hostMap.getIndexOf (&w.getOwner()));
        tabs.setOwned (&w, 1, true);
    }
    tabs.setOwned (&named (canvas, 3, 3, "late"), 2, true);
    auto& group = groupAt (canvas, 4, 4, "G");
    tabs.setOwned (&group, 2, true);
    group.setOwned (&named (canvas, 5, 5, "s1"), 0, true);
    group.setOwned (&named (canvas, 6, 6, "s2"), 0, true);
    const int widgets = panel->getNumModulators();
    markSaved();

    // Cancelled, or the menu closed: nothing goes.
    for (auto answers : { std::deque<int> { 2, 0 }, std::deque<int> { 0 } })
    {
        // The first answer goes to the menu, the second to the confirmation. Item ids start at 1,
        // so 2 means Tab 1, while 0 is a closed menu or a refusal.
        dialogs.answers = answers;
        tabs.setProperty (TreskIds::uiTabsRemoveTab, true);
        EXPECT_EQ (tabs.getTabs().getNumTabs(), 3);
        EXPECT_EQ (panel->getNumModulators(), widgets);
        EXPECT_EQ (tabs.getProperty (TreskIds::uiTabsRemoveTab), juce::var (false));
    }
    EXPECT_FALSE (panel->hasChangesToSave());

    dialogs.records.clear();
    dialogs.answers = { 2, 1 };
    tabs.setProperty (TreskIds::uiTabsRemoveTab, true);

    ASSERT_EQ (dialogs.records.size(), 2u);
    EXPECT_EQ (dialogs.records[0].kind, "menu");
    EXPECT_EQ (dialogs.records[0].menuItems, juce::StringArray ({ "Tab 0", "Tab 1", "Tab 2" }));
    {
        juce::PopupMenu::MenuItemIterator items (dialogs.lastMenu);
        int id = 0;
        while (items.next())
            EXPECT_EQ (items.getItem().itemID, ++id);
        EXPECT_EQ (id, 3);
    }
    EXPECT_EQ (dialogs.records[1].kind, "okCancel");
    EXPECT_EQ (dialogs.records[1].title, "Removing tab");
    EXPECT_EQ (dialogs.records[1].message,
               "Are you sure you want to remove this tab? All child components in it will also be removed");

    EXPECT_EQ (tabs.getTabs().getTabNames(), juce::StringArray ({ "Tab 0", "Tab 2" }));
    EXPECT_EQ (panel->getNumModulators(), widgets - 4);
    for (auto name : { "m1", "m2", "m3", "m4" })
        EXPECT_EQ (panel->getModulatorByName (name), nullptr);
    for (int number : hostNumbers)
        EXPECT_EQ (hostMap.getModulator (number), nullptr);

    // The last tab moves from index 2 to 1 but keeps its name. The tab ids of its widget and its
    // group have to follow, or they would point past the last tab.
    const auto trees = tabTreesOf (tabs);
    ASSERT_EQ (trees.size(), 2);
    EXPECT_EQ ((int) trees[0].getProperty (TreskIds::uiTabsTabIndex), 0);
    EXPECT_EQ ((int) trees[1].getProperty (TreskIds::uiTabsTabIndex), 1);
    EXPECT_EQ (trees[1].getProperty (TreskIds::uiTabsTabName).toString(), "Tab 2");
    EXPECT_EQ ((int) widgetNamed (*panel, "late")->getProperty (TreskIds::componentTabId), 1);
    EXPECT_EQ ((int) group.getProperty (TreskIds::componentTabId), 1);
    EXPECT_TRUE (panel->hasChangesToSave());

    // Written straight into the tree, past the widget's own setter, and the bar has to follow.
    trees[1].setProperty (TreskIds::uiTabsTabName, "Renamed", nullptr);
    EXPECT_EQ (tabs.getTabs().getTabNames(), juce::StringArray ({ "Tab 0", "Renamed" }));

    {
        auto& copy = reload();
        auto* tabs2 = dynamic_cast<TreskTabsComponent*> (widgetNamed (copy, "T"));
        ASSERT_NE (tabs2, nullptr);
        // Only if the saved tab ids and the renumbered tabs fit together do the widgets come back
        // inside the right tab.
        EXPECT_EQ (parentOf (copy, "first"), tabs2->getTabContent (0));
        EXPECT_EQ (parentOf (copy, "late"), tabs2->getTabContent (1));
        EXPECT_EQ (parentOf (copy, "G"), tabs2->getTabContent (1));
    }

    // A tab holding a group loses the group and its members too.
    dialogs.answers = { 2, 1 };
    // Item 2 is now the tab renamed above. s1 and s2 sit in the group, not directly in the tab, so
    // the removal has to reach down through it.
    tabs.setProperty (TreskIds::uiTabsRemoveTab, true);
    EXPECT_EQ (tabs.getTabs().getTabNames(), juce::StringArray ({ "Tab 0" }));
    for (auto name : { "late", "G", "s1", "s2" })
        EXPECT_EQ (panel->getModulatorByName (name), nullptr) << name;
    EXPECT_NE (panel->getModulatorByName ("first"), nullptr);
}

TEST_F (TreskContainersTest, TabsAtTheLeftDrawTheirTextUpwards)
{
    auto& canvas = editCanvas();
    auto& tabs = tabsAt (canvas, 10, 10, 2, "T");
    // A long name makes the ink clearly wider than tall, so the comparison flips when the text is
    // turned.
    tabTreesOf (tabs)[0].setProperty (TreskIds::uiTabsTabName, "A long tab name", nullptr);

    const auto across = textInk (tabs, 0);
    EXPECT_GT (across.getWidth(), across.getHeight());

    tabs.setProperty (TreskIds::uiTabsOrientation, 2);
    EXPECT_EQ (tabs.getTabs().getOrientation(), juce::TabbedButtonBar::TabsAtLeft);
    const auto upwards = textInk (tabs, 0);
    EXPECT_GT (upwards.getHeight(), upwards.getWidth());
}
