/*
 * Presses widgets and layers of a panel canvas with the right button and checks which menu opens,
 * what each scripted choice does to the panel, and that a choice whose widget or canvas has gone
 * does nothing. A press queues an answer, the menu shown is kept in the scripted dialogs, and the
 * choice runs only when the message queue is emptied, so the tests can stop between the two. The
 * pointers to the layers and to the sliders "A" and "B" belong to the current panel: after a fresh
 * panel is made, the fixture's canvas has to be built again before they are used. Table-driven
 * tests do this for each case, so no case sees another's edits.
 */
#include "TreskCanvasMenusFixture.h"

namespace
{
    /** A test widget with a menu of its own and a property of its own type. */
    class MenuWidget : public TreskTestWidget
    {
    public:
        // Marks the tree with a property that no plain test widget sets, so a test can tell that a
        // replacement kept what its own constructor wrote.
        MenuWidget (TreskModulator& m, const juce::Identifier& type) : TreskTestWidget (m, type, false)
        {
            componentTree.setProperty ("menuWidgetOnly", 1, nullptr);
        }

        juce::PopupMenu getComponentMenu() override
        {
            juce::PopupMenu menu;
            menu.addItem (7, "Seven");
            return menu;
        }

        // Keeps the ids in the order they arrive, including the 0 that stands for a menu closed
        // without a choice.
        void handleComponentMenu (int id) override { handled.push_back (id); }

        std::vector<int> handled;
    };
}

class TreskCanvasMenusItemsTest : public TreskCanvasMenusTest
{
protected:
    // Registers the menu widget for two real types, so the ordinary "Add component" and "Replace
    // with" ids create it. The lambda copies the pointer to the identifier, not the loop variable,
    // and so stays valid after the loop.
    void SetUp() override
    {
        TreskCanvasMenusTest::SetUp();
        for (auto* type : { &TreskIds::uiImageSlider, &TreskIds::uiXYSurface })
            TreskComponentFactory::registerType (*type, [type] (TreskModulator& m)
            {
                return std::make_unique<MenuWidget> (m, *type);
            });
    }

    // Takes the two registrations back so that they don't reach tests of other fixtures in the
    // same run.
    void TearDown() override
    {
        for (auto* type : { &TreskIds::uiImageSlider, &TreskIds::uiXYSurface })
            TreskComponentFactory::unregisterType (*type);
        TreskCanvasMenusTest::TearDown();
    }

    // The menu most recently shown. The next press replaces it, so lists taken from it have to be
    // read again after each press.
    const juce::PopupMenu& lastMenu() { return dialogs().lastMenu; }
};

//==============================================================================
TEST_F (TreskCanvasMenusItemsTest, SelectionAndComponentMenus)
{
    auto& canvas = fixtureCanvas();
    // An unnamed layer must still get its line in "Send to layer", with an empty text.
    l0->setProperty (TreskIds::uiPanelCanvasLayerName, "");
    select (canvas, { a, b });

    // The answer 0 closes the menu without a choice: only its contents matter here.
    rightPress (canvas, *a, { 1.0f, 1.0f }, 0);
    EXPECT_EQ (textsOf (lastMenu()), juce::StringArray ({ "Edit", "Copy", "Paste", "Cut", "Delete", "Align", "Align to top",
                                                          "Align to bottom", "Align to left", "Align to right",
                                                          "Send to layer", "Replace with" }));
    // Headers and sub-menus carry no command, so the twelve texts above leave eight ids. They
    // follow the order of the texts, which is why 2056 (bottom) comes before 2055 (left).
    std::vector<int> ids;
    for (auto& i : itemsOf (lastMenu()))
        if (! i.header && ! i.hasSubMenu)
            ids.push_back (i.id);
    EXPECT_EQ (ids, std::vector<int> ({ 2048, 2049, 2050, 2051, 2054, 2056, 2055, 2057 }));

    // A layer's id is 4096 plus its index: 4096 for the first layer and 4097 for "L1".
    const auto layerItems = itemsOf (*subMenu (lastMenu(), "Send to layer"));
    ASSERT_EQ (layerItems.size(), 2u);
    EXPECT_EQ (layerItems[0].id, 4096);
    EXPECT_EQ (layerItems[0].text, "");
    EXPECT_EQ (layerItems[1].id, 4097);
    EXPECT_EQ (layerItems[1].text, "L1");
    EXPECT_EQ (textsOf (*subMenu (lastMenu(), "Replace with")), textsOf (getAddComponentMenu (true)));
    // A right press on a widget that is already selected keeps the whole selection.
    EXPECT_EQ (selected (canvas).size(), 2);

    // The component menu selects the pressed widget alone: no Align.
    select (canvas, { a });
    a->setProperty (TreskIds::componentIsLocked, true);
    rightPress (canvas, *a, { 1.0f, 1.0f }, 0);
    EXPECT_EQ (selected (canvas), juce::Array<TreskComponent*> ({ a }));
    EXPECT_EQ (textsOf (lastMenu()), juce::StringArray ({ "Actions", "Export component", "Lock", "Layout", "Send to back",
                                                          "Send to front", "Send to layer", "Replace with", "Edit", "Copy",
                                                          "Paste", "Cut", "Delete" }));
    // Positions count the headers: 0 is "Actions", 1 "Export component", 2 the ticked "Lock", 3
    // "Layout", and 4 and 5 the two stacking items.
    auto items = itemsOf (lastMenu());
    EXPECT_EQ (items[1].id, 512);
    EXPECT_EQ (items[2].id, 513);
    EXPECT_TRUE (items[2].ticked);
    EXPECT_EQ (items[4].id, 1024);
    EXPECT_EQ (items[5].id, 1025);

    // A container's menu ends with two more items, which act on its members too. The group isn't
    // locked, so the tick seen for "A" must not show up here.
    auto& g = groupAt (canvas, 200, 100, "G", l0);
    rightPress (canvas, g, { 1.0f, 1.0f }, 0);
    items = itemsOf (lastMenu());
    EXPECT_EQ (items[items.size() - 2].id, 1026);
    EXPECT_EQ (items[items.size() - 2].text, "Delete with children");
    EXPECT_EQ (items.back().id, 1027);
    EXPECT_EQ (items.back().text, "Copy with children");
    EXPECT_FALSE (items[2].ticked);
}

TEST_F (TreskCanvasMenusItemsTest, CanvasMenuAndPlayedWidgetMenu)
{
    auto& canvas = fixtureCanvas();

    // The press is on the bare layer, so the new widget has to take both its position and its
    // parent from the press: (120, 80) on "L1", not on the first layer.
    rightPress (canvas, *l1, { 120.0f, 80.0f }, 32);
    auto now = added();
    ASSERT_EQ (now.size(), 1);
    EXPECT_EQ (now[0]->getProperty (TreskIds::uiType).toString(), "uiXYSurface");
    EXPECT_EQ (now[0]->getPosition(), juce::Point<int> (120, 80));
    EXPECT_EQ (now[0]->getParentComponent(), l1);
    EXPECT_TRUE (itemsOf (lastMenu())[0].header);
    EXPECT_EQ (itemsOf (lastMenu())[0].text, "Add component");
    // The header and five entries fill positions 0 to 5, so the editing section starts at 6.
    EXPECT_EQ (textsOf (lastMenu())[6], "Edit");

    // Played, the widget's own menu and its choice.
    auto& own = *dynamic_cast<MenuWidget*> (now[0]);
    // Playing needs both switches turned off here, the editor's property and the panel's own edit
    // mode.
    canvas.getEditor().setProperty (TreskIds::uiPanelEditMode, false);
    panel->setEditMode (false);
    rightPress (canvas, own, { 2.0f, 2.0f }, 7);
    EXPECT_EQ (textsOf (lastMenu()), juce::StringArray ({ "Seven" }));
    // Closing the menu without a choice is passed on to the widget as well, as id 0, so it sees 7
    // and then 0.
    rightPress (canvas, own, { 2.0f, 2.0f }, 0);
    EXPECT_EQ (own.handled, std::vector<int> ({ 7, 0 }));
    EXPECT_EQ (added().size(), 1);
}

TEST_F (TreskCanvasMenusItemsTest, ItemResults)
{
    struct Case
    {
        const char* name;
        // Chosen one after the other, each from a new right press on "A".
        std::vector<int> ids;
        std::function<void()> check;
        // Whether the panel must count as changed afterwards.
        bool changes;
    };

    // The checks capture only the fixture and read its pointers when they are called, so they see
    // the widgets of their own case although the table is built before any canvas exists.
    const std::vector<Case> cases {
        { "lock twice", { 513, 513 }, [this]
          {
              // The item toggles: the second choice unlocks again, yet the panel still counts as
              // changed.
              EXPECT_EQ (a->getProperty (TreskIds::componentIsLocked), juce::var (false));
          }, true },
        { "lock", { 513 }, [this]
          {
              EXPECT_EQ (a->getProperty (TreskIds::componentIsLocked), juce::var (true));
          }, true },
        { "to back", { 1024 }, [this]
          {
              // The first child is painted first and so lies at the back. The property has to
              // record the move as well as the child order.
              EXPECT_EQ (l0->getChildComponent (0), a);
              EXPECT_EQ (a->getProperty (TreskIds::componentSentBack), juce::var (true));
          }, true },
        { "to front", { 1024, 1025 }, [this]
          {
              // "Send to back" runs first, so that there is a flag to clear and a move to reverse.
              // The last child is the front one.
              EXPECT_EQ (l0->getChildComponent (l0->getNumChildComponents() - 1), a);
              EXPECT_EQ (a->getProperty (TreskIds::componentSentBack), juce::var (false));
          }, true },
        { "to layer L1", { 4097 }, [this]
          {
              EXPECT_EQ (a->getParentComponent(), l1);
              EXPECT_EQ (a->getProperty (TreskIds::componentLayerUid).toString(), "uid-l1");
              EXPECT_TRUE (a->isVisible());
              // Besides the parent and the stored uid, the stacking is checked: the widget arrives
              // on top of what the new layer holds.
              EXPECT_EQ (l1->getChildComponent (l1->getNumChildComponents() - 1), a);
          }, true },
        { "no such layer", { 4099 }, [this]
          {
              // 4099 means index 3, but the layers end at index 1, so the widget stays where it is
              // and the panel stays unchanged.
              EXPECT_EQ (a->getParentComponent(), l0);
          }, false },
        { "cut", { 2050 }, [this]
          {
              EXPECT_EQ (panel->getModulatorByName ("A"), nullptr);
              // The clipboard holds XML of a tree whose children are the copied widgets, so the
              // cut one is the first child.
              const auto copied = valueTreeFromXmlString (clipboard().text);
              EXPECT_EQ (copied.getChild (0).getProperty (TreskIds::name).toString(), "A");
          }, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        freshPanel();
        auto& canvas = fixtureCanvas();
        // "A" is made before "B"; it is brought forward so that "Send to back" really has to move
        // it. This comes before the saved mark, so that only the menu's choice can count as a
        // change.
        a->toFront (false);
        markSaved();

        for (int id : c.ids)
            rightPress (canvas, *a, { 1.0f, 1.0f }, id);

        c.check();
        EXPECT_EQ (panel->hasChangesToSave(), c.changes);
    }
}

TEST_F (TreskCanvasMenusItemsTest, AlignIsOneUndoStep)
{
    // The expected tops of "A", "B" and "C". They start at 10, 30 and 50 with heights 20, 20 and
    // 40, so their bottoms are 30, 50 and 90. Aligned to the bottom edge 90 (2056) the tops become
    // 70, 70 and 50; aligned to the top (2054) each becomes 10.
    struct Case { int id; std::vector<int> ys; };
    const Case cases[] = { { 2056, { 70, 70, 50 } }, { 2054, { 10, 10, 10 } } };

    for (bool panelLocked : { false, true })
    {
        for (auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.id) + (panelLocked ? " locked" : ""));
            freshPanel();
            auto& canvas = fixtureCanvas();
            auto& third = named (canvas, 100, 50, "C", l0);
            a->setBounds (0, 10, 20, 20);
            b->setBounds (40, 30, 10, 20);
            third.setSize (10, 40);
            // Neither this widget's lock nor the lock of the whole panel, set next, keeps it from
            // being aligned: the same tops are expected in all four runs.
            b->setProperty (TreskIds::componentIsLocked, true);
            canvas.getEditor().setProperty (TreskIds::uiPanelLock, panelLocked);
            // Drops the steps the setup may have recorded, so that the undo below can only take
            // back the alignment.
            undo().clearUndoHistory();
            markSaved();

            select (canvas, { a, b, &third });
            canvas.alignSelection (c.id);

            EXPECT_EQ (std::vector<int> ({ a->getY(), b->getY(), third.getY() }), c.ys);
            EXPECT_EQ (a->getX(), 0);
            EXPECT_TRUE (panel->hasChangesToSave());

            // A single undo has to bring all three widgets back. With one step per widget, two of
            // them would still be out of place.
            EXPECT_TRUE (undo().undo());
            EXPECT_EQ (std::vector<int> ({ a->getY(), b->getY(), third.getY() }), std::vector<int> ({ 10, 30, 50 }));
        }
    }
}

// Takes the same path through a press on one of the two selected widgets. The right edges are 30
// and 60, so "A", 20 wide, moves to x = 40 and "B" stays at 50.
TEST_F (TreskCanvasMenusItemsTest, AlignFromTheSelectionMenu)
{
    auto& canvas = fixtureCanvas();
    select (canvas, { a, b });
    rightPress (canvas, *b, { 1.0f, 1.0f }, 2057);
    EXPECT_EQ (a->getX(), 40);
    EXPECT_EQ (b->getX(), 50);
}

//==============================================================================
TEST_F (TreskCanvasMenusItemsTest, ReplaceWithAnotherType)
{
    auto& canvas = fixtureCanvas();
    auto& g = groupAt (canvas, 100, 100, "G", l0);
    g.setSize (100, 80);
    auto& s1 = named (canvas, 1, 1, "S1", l0);
    auto& s2 = named (canvas, 2, 30, "S2", l0);
    g.setOwned (&s1, 0, true);
    g.setOwned (&s2, 0, true);
    // The visible name and the bounds are shared by all widgets and must be carried over;
    // "sliderOnly" stands for a property of the old type, which must not be.
    s1.setProperty (TreskIds::componentVisibleName, "shown");
    s1.setBounds (5, 6, 30, 20);
    s1.getObjectTree().setProperty ("sliderOnly", 3, nullptr);

    rightPress (canvas, s1, { 1.0f, 1.0f }, 12);
    // The replacement is a new object under the old name, so it is looked up again and the old
    // reference isn't used from here on.
    auto* replaced = panel->getModulatorByName ("S1")->getComponent();
    ASSERT_NE (replaced, nullptr);
    EXPECT_EQ (replaced->getProperty (TreskIds::uiType).toString(), "uiImageSlider");
    // The new widget must take the old one's place in the group, not just a place on the layer.
    EXPECT_TRUE (g.getOwnedChildren().contains (replaced));
    EXPECT_EQ (replaced->getProperty (TreskIds::componentVisibleName).toString(), "shown");
    EXPECT_EQ (replaced->getProperty (TreskIds::componentRectangle).toString(), "5 6 30 20");
    EXPECT_FALSE (replaced->getObjectTree().hasProperty ("sliderOnly"));
    EXPECT_TRUE (replaced->getObjectTree().hasProperty ("menuWidgetOnly"));

    // A container replaced gives its members back to its layer.
    rightPress (canvas, g, { 1.0f, 1.0f }, 18);
    EXPECT_EQ (panel->getModulatorByName ("G")->getComponent()->getProperty (TreskIds::uiType).toString(), "uiLabel");
    for (auto* name : { "S1", "S2" })
    {
        // Looked up by name because "S1" is no longer the widget created above.
        auto* w = widgetNamed (*panel, name);
        EXPECT_EQ (w->getParentComponent(), l0) << name;
        EXPECT_TRUE (w->isVisible()) << name;
    }
}

TEST_F (TreskCanvasMenusItemsTest, DeleteWithChildrenTakesNestedMembers)
{
    // Builds two levels: the tabs own "S" on the first tab and the group "G" on the second, and
    // "G" owns "M1" and "M2". Only the tabs are pressed, so the inner two are reached through the
    // group alone.
    auto& canvas = fixtureCanvas();
    auto& t = tabsAt (canvas, 100, 100, 2, "T");
    auto& slider = named (canvas, 1, 1, "S");
    auto& g = groupAt (canvas, 5, 5, "G");
    auto& m1 = named (canvas, 1, 1, "M1");
    auto& m2 = named (canvas, 2, 2, "M2");
    g.setOwned (&m1, 0, true);
    g.setOwned (&m2, 0, true);
    t.setOwned (&slider, 0, true);
    t.setOwned (&g, 1, true);
    markSaved();

    rightPress (canvas, t, { 1.0f, 1.0f }, 1026);
    for (auto* name : { "T", "S", "G", "M1", "M2" })
        EXPECT_EQ (panel->getModulatorByName (name), nullptr) << name;
    // The fixture's own "A" and "B" are all that may remain.
    EXPECT_EQ (panel->getNumModulators(), 2);
    EXPECT_TRUE (panel->hasChangesToSave());
}

TEST_F (TreskCanvasMenusItemsTest, ACtrlRightPressEndsWhenItsMenuDeletedThePressedWidget)
{
    // Each choice but "Lock" deletes the widget the press began on; the
    // press's Ctrl step must not run on it afterwards (under AddressSanitizer
    // a use of the freed widget fails the test). After "Lock" it still runs:
    // the Ctrl step takes the widget out of the selection again.
    struct Case
    {
        const char* name;
        int id;
        // Presses a group with one member instead of "A", since "Delete with children" is offered
        // on containers.
        bool onContainer;
        bool widgetStays;
    };

    const Case cases[] = {
        { "Cut", 2050, false, false },
        { "Delete", 2051, false, false },
        { "Replace with", 12, false, false },
        { "Delete with children", 1026, true, false },
        { "Lock", 513, false, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        freshPanel();
        auto& canvas = fixtureCanvas();
        TreskComponent* pressed = a;

        if (c.onContainer)
        {
            auto& g = groupAt (canvas, 100, 100, "G", l0);
            g.setSize (100, 80);
            auto& member = named (canvas, 1, 1, "M", l0);
            g.setOwned (&member, 0, true);
            pressed = &g;
        }

        // Copied before the press, because the widget and its modulator may be gone when the name
        // is needed.
        const auto name = pressed->getOwner().getProperty (TreskIds::name).toString();
        const juce::Component::SafePointer<juce::Component> watch (pressed);
        // Another widget is selected beforehand, so the checks below also show that the choice
        // acted on the pressed widget and not on the earlier selection.
        select (canvas, { b });

        // The press is spelled out here because the fixture's helper sends no Ctrl and releases
        // the button before the choice runs. Here the choice runs between press and release.
        dialogs().answers.push_back (c.id);
        const juce::Point<float> at (1.0f, 1.0f);
        const juce::ModifierKeys mods (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::ctrlModifier);
        canvas.mouseDown (event (*pressed, at, at, mods, ++clock));
        emptyMessageQueue();

        EXPECT_EQ (watch != nullptr, c.widgetStays);
        // The release needs a live component to refer to, so it is sent only where the widget is
        // still there.
        if (watch != nullptr)
            canvas.mouseUp (event (*pressed, at, at, {}, ++clock));

        EXPECT_EQ (selectionOf (canvas).getNumSelected(), 0);
        EXPECT_NE (panel->getModulatorByName ("B"), nullptr);

        auto* modulator = panel->getModulatorByName (name);
        // A replacement keeps the name but not the object: the watched widget is gone while its
        // modulator is found with a widget of the new type. In the other cases modulator and
        // widget share one fate.
        if (c.id == 12)
        {
            ASSERT_NE (modulator, nullptr);
            ASSERT_NE (modulator->getComponent(), nullptr);
            EXPECT_EQ (modulator->getComponent()->getProperty (TreskIds::uiType).toString(), "uiImageSlider");
        }
        else
        {
            EXPECT_EQ (modulator != nullptr, c.widgetStays);
        }
    }
}

TEST_F (TreskCanvasMenusItemsTest, AWidgetDeletedWhileItsMenuIsOpenIsLeftAlone)
{
    // Something that runs while a menu is open, or after it closed but before
    // its choice is acted on (a script's timer, say), deletes the widget
    // pressed; the chosen item then does nothing.
    struct Case
    {
        const char* name;
        bool played;
        bool twoSelected;
        int id;
    };

    const Case cases[] = {
        { "component menu, Lock", false, false, 513 },
        { "component menu, Send to front", false, false, 1025 },
        { "component menu, Export component", false, false, 512 },
        { "selection menu, Paste", false, true, 2049 },
        { "the played widget's own menu", true, false, 7 },
    };

    for (bool afterTheMenu : { false, true })
    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + (afterTheMenu ? ", deleted after the menu closed" : ""));
        freshPanel();
        auto& canvas = fixtureCanvas();
        auto* own = dynamic_cast<MenuWidget*> (canvas.addNewComponent (TreskIds::uiImageSlider, { 200, 200 }, l0));
        ASSERT_NE (own, nullptr);
        select (canvas, { b });
        // Puts "B" on the clipboard, so that a "Paste" that ran by mistake would have something to
        // add and would show in the modulator count.
        canvas.copySelectionToClipboard();

        TreskComponent* pressed = c.played ? static_cast<TreskComponent*> (own) : a;
        const juce::Component::SafePointer<juce::Component> watch (pressed);

        if (c.played)
        {
            canvas.getEditor().setProperty (TreskIds::uiPanelEditMode, false);
            panel->setEditMode (false);
        }
        else
        {
            // Two selected widgets bring up the selection menu, one brings up the component menu.
            select (canvas, c.twoSelected ? std::initializer_list<TreskComponent*> { a, b }
                                          : std::initializer_list<TreskComponent*> { a });
        }

        const int before = panel->getNumModulators();
        const auto records = dialogs().records.size();
        // Deselects before removing, so that the selection doesn't keep a pointer to a widget that
        // no longer exists.
        auto deletePressed = [&]
        {
            selectionOf (canvas).deselect (pressed);
            panel->removeModulator (&pressed->getOwner());
        };

        if (afterTheMenu)
        {
            // Leaves the choice waiting in the message queue, removes the widget, and only then
            // lets the choice arrive.
            rightPress (canvas, *pressed, { 1.0f, 1.0f }, c.id, false);
            deletePressed();
            emptyMessageQueue();
        }
        else
        {
            dialogs().onMenu = [&] (const TreskScriptedDialogs::Record&) { deletePressed(); };
            rightPress (canvas, *pressed, { 1.0f, 1.0f }, c.id);
            // The callback refers to locals of this pass, so it must not outlive it.
            dialogs().onMenu = nullptr;
        }

        EXPECT_EQ (watch, nullptr);
        // Exactly the removed widget is missing. A paste would bring the count back up to its old
        // value.
        EXPECT_EQ (panel->getNumModulators(), before - 1) << "nothing pasted";
        EXPECT_NE (panel->getModulatorByName ("B"), nullptr);
        // An export that went ahead would add a second record for its file chooser.
        EXPECT_EQ (dialogs().records.size(), records + 1) << "the menu alone, no file chooser";
    }
}

TEST_F (TreskCanvasMenusItemsTest, TheChosenItemRunsOnceThePressHasReturned)
{
    // A dialog an item opens from inside the press would leave the menu drawn
    // behind it: every menu's choice waits for the message loop.
    struct Case
    {
        const char* name;
        std::function<void (TreskPanelCanvas&)> press;
        std::function<bool()> done;
    };

    // Declared before the table because the last case captures it by reference; the loop gives it
    // the current canvas's widget before each press.
    MenuWidget* own = nullptr;
    const Case cases[] = {
        { "component menu, Export component",
          [this] (TreskPanelCanvas& canvas) { rightPress (canvas, *a, { 1.0f, 1.0f }, 512, false); },
          [] { return dialogs().records.back().kind == "save"; } },
        { "component menu, Send to back",
          [this] (TreskPanelCanvas& canvas) { rightPress (canvas, *a, { 1.0f, 1.0f }, 1024, false); },
          [this] { return l0->getChildComponent (0) == a; } },
        { "selection menu, Align to right",
          [this] (TreskPanelCanvas& canvas)
          {
              // "Align to right" moves "A" to x = 40, the right edge 60 of "B" less its own width
              // of 20. It starts at 10, so the condition is false until the choice has run.
              select (canvas, { a, b });
              rightPress (canvas, *b, { 1.0f, 1.0f }, 2057, false);
          },
          [this] { return a->getX() == 40; } },
        { "canvas menu, a new widget",
          [this] (TreskPanelCanvas& canvas) { rightPress (canvas, *l1, { 120.0f, 80.0f }, 32, false); },
          [this] { return added().size() == 2; } },
        { "the played widget's own menu",
          [this, &own] (TreskPanelCanvas& canvas)
          {
              canvas.getEditor().setProperty (TreskIds::uiPanelEditMode, false);
              panel->setEditMode (false);
              rightPress (canvas, *own, { 2.0f, 2.0f }, 7, false);
          },
          [&own] { return own->handled == std::vector<int> ({ 7 }); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        freshPanel();
        auto& canvas = fixtureCanvas();
        // This widget counts as added too, so the canvas menu's case waits for a second one.
        own = dynamic_cast<MenuWidget*> (canvas.addNewComponent (TreskIds::uiImageSlider, { 200, 200 }, l0));
        ASSERT_NE (own, nullptr);
        // Without this "A" could already be at the back, and "Send to back" would look done before
        // it ran.
        a->toFront (false);
        dialogs().records.clear();

        c.press (canvas);
        ASSERT_EQ (dialogs().records.size(), 1u);
        EXPECT_EQ (dialogs().records.back().kind, "menu");
        // Only the menu has been shown at this point and its effect must still be outstanding;
        // emptying the queue then brings it about.
        EXPECT_FALSE (c.done());

        emptyMessageQueue();
        EXPECT_TRUE (c.done());
    }
}

TEST_F (TreskCanvasMenusItemsTest, ACanvasDeletedBeforeTheChoiceRunsIsLeftAlone)
{
    // The choices wait for the message loop; the panel's editor may close
    // first (under AddressSanitizer a use of the freed canvas fails the test).
    struct Case { const char* name; bool onWidget; bool twoSelected; int id; };
    const Case cases[] = {
        { "component menu, Lock", true, false, 513 },
        { "selection menu, Delete", true, true, 2051 },
        { "canvas menu, Paste", false, false, 2049 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        freshPanel();
        auto& canvas = fixtureCanvas();
        // Gives the "Paste" case something that it could paste.
        select (canvas, { b });
        canvas.copySelectionToClipboard();
        if (c.twoSelected)
            select (canvas, { a, b });

        const juce::Component::SafePointer<juce::Component> watch (&canvas);
        rightPress (canvas, c.onWidget ? static_cast<juce::Component&> (*a) : *l0, { 1.0f, 1.0f }, c.id, false);
        // Replaces the panel while the choice is still queued. The canvas and the fixture's
        // widgets are gone from here on, so nothing below refers to them.
        freshPanel();
        ASSERT_EQ (watch, nullptr);

        emptyMessageQueue();
        // The choice must not land on the new panel either: a paste there would make this 1.
        EXPECT_EQ (panel->getNumModulators(), 0);
    }
}

TEST_F (TreskCanvasMenusItemsTest, TabsFromTheCanvasMenuShowTheirFirstTab)
{
    auto& canvas = fixtureCanvas();
    markSaved();

    rightPress (canvas, *l0, { 150.0f, 20.0f }, 27);
    ASSERT_EQ (added().size(), 1);
    auto* tabs = dynamic_cast<TreskTabsComponent*> (added()[0]);
    ASSERT_NE (tabs, nullptr);
    EXPECT_EQ (tabs->getPosition(), juce::Point<int> (150, 20));

    // The tab the tabs widget itself makes for a new tab tree.
    auto& internal = tabs->getTabs();
    // The later checks index the first tab, so a missing tab has to end the test here.
    ASSERT_EQ (internal.getNumTabs(), 1);
    EXPECT_EQ (internal.getTabNames(), juce::StringArray ({ "Tab 0" }));
    EXPECT_EQ (internal.getCurrentTabIndex(), 0);
    const auto tab = tabs->getTabTree (0);
    ASSERT_TRUE (tab.isValid());
    EXPECT_EQ ((int) tab.getProperty (TreskIds::uiTabsTabIndex), 0);
    EXPECT_EQ (tab.getProperty (TreskIds::uiTabsTabBackgroundImage).toString(), "-- None");
    EXPECT_EQ (tabs->getProperty (TreskIds::uiTabsAddTab), juce::var (false));
    EXPECT_TRUE (panel->hasChangesToSave());

    // Its tab button lies in the strip and is painted there in the tab's colour.
    auto* button = internal.getTabbedButtonBar().getTabButton (0);
    ASSERT_NE (button, nullptr);
    EXPECT_TRUE (button->isVisible());
    EXPECT_GT (button->getWidth(), 0);
    EXPECT_EQ (button->getHeight(), 24);

    // The button's area is converted to the coordinates of the tabs widget because the snapshot
    // covers that whole widget. At scale 1 a pixel is one unit, so the area can index the image
    // directly.
    const auto area = tabs->getLocalArea (button, button->getLocalBounds());
    const auto image = tabs->createComponentSnapshot (tabs->getLocalBounds(), true, 1.0f);
    const auto colour = TreskComponent::colourFromText (tab.getProperty (TreskIds::uiTabsTabBackgroundColour).toString());
    int inTabColour = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            inTabColour += near (image.getPixelAt (x, y), colour, 8) ? 1 : 0;
    // The tab's text and edges are painted in other colours, so more than a third of the area is
    // enough: a button of 60 by 24 has 1440 pixels and needs over 480.
    EXPECT_GT (inTabColour, area.getWidth() * area.getHeight() / 3);

    // Widgets dropped onto it have a page to go to.
    tabs->setOwned (a, 0, true);
    EXPECT_TRUE (tabs->getOwnedChildren().contains (a));

    // Tabs that come any other way keep the tabs they have.
    auto* made = canvas.addNewComponent (TreskIds::uiTabs, { 10, 200 });
    ASSERT_NE (dynamic_cast<TreskTabsComponent*> (made), nullptr);
    EXPECT_EQ (dynamic_cast<TreskTabsComponent*> (made)->getTabs().getNumTabs(), 0);
}
