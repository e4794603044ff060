/*
 * Follows widgets in and out of groups and tabs, and checks that the parent component and the
 * saved properties agree. Membership is held in the container's name, a grouped flag and, for
 * tabs, a tab id; setOwned, a write of the flag, a drop or a reload can each lead to a change of
 * parent. The panel scheme decides how much the name alone counts, so the ownership and reload
 * tests run under schemes 0 and 4. Undo checks first open a transaction, so that one undo covers
 * exactly the step in question.
 */
#include "TreskContainersFixture.h"

#include "manager/TreskVstIndexMap.h"

//==============================================================================
TEST_F (TreskContainersTest, OwnershipByContainerAndScheme)
{
    struct Case { const char* name; bool tabs; int scheme; };
    const Case cases[] = { { "group, scheme 0", false, 0 }, { "group, scheme 4", false, 4 },
                           { "tabs, scheme 0", true, 0 },   { "tabs, scheme 4", true, 4 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case reuses the names "member" and "box" and looks at undo, so it starts with a
        // panel of its own.
        freshPanel();
        auto& canvas = editCanvas();
        setScheme (c.scheme);

        auto* lower = canvas.getLayerFromArray (0);
        // With a second layer present, a return to the lower one shows that the widget's own layer
        // was remembered.
        auto* upper = canvas.addLayer();
        auto& w = named (canvas, 5, 6, "member", lower);

        TreskComponent* container = nullptr;
        juce::Component* content = nullptr;
        // Groups and tabs keep the container's name in different properties; the flag is common to
        // both.
        const juce::Identifier nameProperty = c.tabs ? TreskIds::componentTabName : TreskIds::componentGroupName;

        if (c.tabs)
        {
            auto& t = tabsAt (canvas, 100, 100, 2, "box");
            container = &t;
            content = t.getTabContent (1);
        }
        else
        {
            auto& g = groupAt (canvas, 100, 100, "box", upper);
            container = &g;
            content = &g.getContent();
        }

        auto& owning = *dynamic_cast<TreskGrouppingComponent*> (container);
        // Without a new transaction the undo below could also take back the creation of the
        // widgets.
        undo().beginNewTransaction();
        // Index 1 picks the second of the two tabs. A group has a single content, so the widget
        // lands there whatever the index.
        owning.setOwned (&w, 1, true);

        EXPECT_EQ (w.getParentComponent(), content);
        EXPECT_EQ (w.getPosition(), juce::Point<int> (5, 6)) << "bounds are kept, read in the new parent";
        EXPECT_EQ (w.getProperty (nameProperty).toString(), "box");
        EXPECT_EQ (w.getProperty (TreskIds::componentGroupped), juce::var (true));
        if (c.tabs)
            EXPECT_EQ ((int) w.getProperty (TreskIds::componentTabId), 1);
        EXPECT_TRUE (container->getOwnedChildren().contains (&w));

        ASSERT_TRUE (undo().undo());
        EXPECT_EQ (w.getParentComponent(), lower) << "one undo puts it back on its layer";
        EXPECT_EQ (w.getProperty (TreskIds::componentGroupped), juce::var (false));
        ASSERT_TRUE (undo().redo());
        EXPECT_EQ (w.getParentComponent(), content) << "and a redo back in";

        // Released, it goes to the layer its uid names, not the current one.
        w.setProperty (TreskIds::componentGroupped, false, true);
        EXPECT_EQ (w.getParentComponent(), lower);
        EXPECT_TRUE (w.isVisible());
        // On release scheme 0 also clears the container's name, while scheme 4 keeps it and clears
        // just the flag.
        EXPECT_EQ (w.getProperty (nameProperty).toString(), c.scheme == 0 ? "" : "box");
        EXPECT_FALSE (container->getOwnedChildren().contains (&w));

        // Set by hand, the flag adopts it into the container its name designates.
        w.setProperty (nameProperty, "box");
        // Name and tab id are written before the flag, because setting the flag is what moves the
        // widget and it needs both by then.
        w.setProperty (TreskIds::componentTabId, 1);
        w.setProperty (TreskIds::componentGroupped, true);
        EXPECT_EQ (w.getParentComponent(), content);

        if (c.tabs)
        {
            auto& lost = named (canvas, 7, 7, "lost", lower);
            // The container has tabs 0 and 1. The properties are written even for the absent tab
            // 7; only the move is left out.
            owning.setOwned (&lost, 7, true);
            EXPECT_EQ ((int) lost.getProperty (TreskIds::componentTabId), 7);
            EXPECT_EQ (lost.getProperty (TreskIds::componentTabName).toString(), "box");
            EXPECT_EQ (lost.getProperty (TreskIds::componentGroupped), juce::var (true));
            EXPECT_EQ (lost.getParentComponent(), lower) << "no tab 7: the widget stays where it is";
            // A null widget has to be accepted without effect.
            owning.setOwned (nullptr, 0, true);
        }
    }
}

TEST_F (TreskContainersTest, AFlagNamingNoContainerDoesNothing)
{
    auto& canvas = editCanvas();
    auto& slider = named (canvas, 10, 10, "plain");
    auto& w = named (canvas, 50, 10, "w");
    auto* layer = w.getParentComponent();

    // "plain" is the name of a real widget, but one that cannot hold others.
    w.setProperty (TreskIds::componentGroupName, "plain");
    w.setProperty (TreskIds::componentGroupped, true);
    EXPECT_EQ (w.getParentComponent(), layer);

    w.setProperty (TreskIds::componentGroupName, "nobody");
    // The flag is still true from above, so it is lowered first to make the next write a real
    // change.
    w.setProperty (TreskIds::componentGroupped, false);
    w.setProperty (TreskIds::componentGroupped, true);
    EXPECT_EQ (w.getParentComponent(), layer);
    // Two is the number of children the widget has by itself, so a third would be the adopted one.
    EXPECT_EQ (slider.getNumChildComponents(), 2) << "the slider took nothing in";

    // A container never takes itself, nor one that holds it.
    auto& outer = groupAt (canvas, 100, 100, "outer");
    auto& inner = groupAt (canvas, 0, 0, "inner");
    outer.setOwned (&inner, 0, true);
    // Accepting this call or the next would close a loop in the parent chain, and JUCE walks that
    // chain upwards until it meets a null parent.
    inner.setOwned (&outer, 0, true);
    inner.setOwned (&inner, 0, true);
    EXPECT_EQ (inner.getParentComponent(), &outer.getContent());
    EXPECT_EQ (outer.getParentComponent(), layer);
}

//==============================================================================
TEST_F (TreskContainersTest, AReloadReattachesMembersByScheme)
{
    for (int scheme : { 0, 4 })
    {
        SCOPED_TRACE (scheme);
        freshPanel();
        auto& canvas = editCanvas();
        setScheme (scheme);

        auto& group = groupAt (canvas, 10, 10, "G");
        auto& a = named (canvas, 1, 1, "a");
        auto& b = named (canvas, 2, 2, "b");
        auto& named_only = named (canvas, 300, 200, "byName");
        group.setOwned (&a, 0, true);
        group.setOwned (&b, 0, true);
        b.setProperty (TreskIds::componentSentBack, true);
        // Carries the group's name but not the flag, which is the case the schemes treat
        // differently.
        named_only.setProperty (TreskIds::componentGroupName, "G");

        auto& tabs = tabsAt (canvas, 150, 10, 2, "T");
        auto& t0 = named (canvas, 3, 3, "t0");
        auto& inner = groupAt (canvas, 4, 4, "inner");
        auto& e = named (canvas, 5, 5, "e");
        tabs.setOwned (&t0, 0, true);
        tabs.setOwned (&inner, 1, true);
        // The inner group is a member and a container at once, so the reload has to rebuild both
        // levels.
        inner.setOwned (&e, 0, true);

        auto& copy = reload();
        auto* g2 = dynamic_cast<TreskGroup*> (widgetNamed (copy, "G"));
        auto* tabs2 = dynamic_cast<TreskTabsComponent*> (widgetNamed (copy, "T"));
        auto* inner2 = dynamic_cast<TreskGroup*> (widgetNamed (copy, "inner"));
        ASSERT_NE (g2, nullptr);
        ASSERT_NE (tabs2, nullptr);
        ASSERT_NE (inner2, nullptr);

        EXPECT_EQ (parentOf (copy, "a"), &g2->getContent());
        EXPECT_EQ (parentOf (copy, "b"), &g2->getContent());
        // Index 0 is the rearmost child in JUCE. b was added after a, so it can be there only if
        // its sent-back property was applied again on reload.
        EXPECT_EQ (g2->getContent().getIndexOfChildComponent (widgetNamed (copy, "b")), 0) << "sent back";
        // Compares two truth values: the widget must be in the group under scheme 0 and must not
        // be there under scheme 4.
        EXPECT_EQ (parentOf (copy, "byName") == &g2->getContent(), scheme == 0)
            << "scheme 0 takes every widget carrying the name, later ones only grouped ones";
        EXPECT_EQ (parentOf (copy, "t0"), tabs2->getTabContent (0));
        EXPECT_EQ (parentOf (copy, "inner"), tabs2->getTabContent (1));
        EXPECT_EQ (parentOf (copy, "e"), &inner2->getContent()) << "a group on a tab keeps its own members";

        // Reattaching changes parents, yet a freshly loaded panel must offer nothing to undo and
        // must not ask to be saved.
        EXPECT_FALSE (copy.getUndoManager()->canUndo());
        EXPECT_FALSE (copy.hasChangesToSave());
    }
}

TEST_F (TreskContainersTest, RenamingAContainerRenamesItsMembers)
{
    auto& canvas = editCanvas();
    auto& group = groupAt (canvas, 10, 10, "G");
    auto& tabs = tabsAt (canvas, 150, 10, 2, "T");
    auto& a = named (canvas, 1, 1, "a");
    auto& b = named (canvas, 2, 2, "b");
    auto& t0 = named (canvas, 3, 3, "t0");
    auto& t1 = named (canvas, 4, 4, "t1");
    group.setOwned (&a, 0, true);
    group.setOwned (&b, 0, true);
    tabs.setOwned (&t0, 0, true);
    tabs.setOwned (&t1, 1, true);
    undo().clearUndoHistory();

    // Both renames share one transaction, so the single undo reaches everything that was recorded.
    // Group members get "G" back, while tab members stay at "T2" because their writes are not
    // recorded.
    undo().beginNewTransaction();
    group.getOwner().setProperty (TreskIds::name, "G2");
    tabs.getOwner().setProperty (TreskIds::name, "T2");

    for (auto* w : { &a, &b })
        EXPECT_EQ (w->getProperty (TreskIds::componentGroupName).toString(), "G2");
    for (auto* w : { &t0, &t1 })
        EXPECT_EQ (w->getProperty (TreskIds::componentTabName).toString(), "T2");

    ASSERT_TRUE (undo().undo());
    for (auto* w : { &a, &b })
        EXPECT_EQ (w->getProperty (TreskIds::componentGroupName).toString(), "G") << "each write undoable";
    for (auto* w : { &t0, &t1 })
        EXPECT_EQ (w->getProperty (TreskIds::componentTabName).toString(), "T2") << "without undo";
}

//==============================================================================
TEST_F (TreskContainersTest, DropsAdoptOnlyFreeUnlockedWidgetsAtTheDropPoint)
{
    auto& canvas = editCanvas();
    auto& selection = canvas.getEditor().getSelection();
    auto& group = groupAt (canvas, 200, 100, "G");
    auto& member = named (canvas, 1, 1, "member");
    group.setOwned (&member, 0, true);
    auto& locked = named (canvas, 10, 10, "locked");
    locked.setProperty (TreskIds::componentIsLocked, true);
    auto& free1 = named (canvas, 20, 30, "free1");
    auto& free2 = named (canvas, 60, 70, "free2");

    // The selection deliberately holds the target group, a locked widget and an existing member
    // beside the two free ones. The list type is spelled out because the pointers have different
    // types and could not be deduced.
    for (auto* w : std::initializer_list<TreskComponent*> { &group, &locked, &member, &free1, &free2 })
        selection.addToSelection (w);

    EXPECT_FALSE (group.isInterestedInDragSource ({ "something else", nullptr, { 0, 0 } }));
    EXPECT_TRUE (group.isInterestedInDragSource (selectionDrop ({ 0, 0 })));

    // itemDropped checks the description itself and does not rely on isInterestedInDragSource
    // having been asked first.
    group.itemDropped ({ "something else", nullptr, { 30, 40 } });
    EXPECT_EQ (free1.getParentComponent(), canvas.getCurrentLayer());

    // The transform and the expected bounds are taken before the drop, while the widgets still
    // have their old positions.
    const auto move = canvas.getEditor().getSelectionMoveTransform (30, 40);
    const auto expected1 = free1.getBounds().toFloat().transformedBy (move).getSmallestIntegerContainer();
    const auto expected2 = free2.getBounds().toFloat().transformedBy (move).getSmallestIntegerContainer();
    const auto lockedBounds = locked.getBounds();

    group.itemDropped (selectionDrop ({ 30, 40 }));

    // The existing member stays first and is not added twice; the new ones follow in the order of
    // selection.
    EXPECT_EQ (group.getOwnedChildren(), juce::Array<TreskComponent*> ({ &member, &free1, &free2 }));
    EXPECT_EQ (free1.getBounds(), expected1);
    EXPECT_EQ (free2.getBounds(), expected2);
    EXPECT_EQ (locked.getParentComponent(), canvas.getCurrentLayer());
    EXPECT_EQ (locked.getBounds(), lockedBounds);
    // The group was selected too, but it must not become its own member.
    EXPECT_EQ (group.getParentComponent(), canvas.getCurrentLayer());

    // On tabs the current tab takes them, the drop point less the tab bar.
    auto& tabs = tabsAt (canvas, 50, 150, 3, "T");
    // The component value of a tabs widget is its current tab index, so 2 shows the third tab.
    tabs.setComponentValue (2);
    auto& free3 = named (canvas, 100, 20, "free3");
    // Otherwise the widgets still selected from the first drop would be moved along with free3.
    selection.deselectAll();
    selection.addToSelection (&free3);
    EXPECT_FALSE (tabs.isInterestedInDragSource ({ "layer_item_1", nullptr, { 0, 0 } }));
    tabs.itemDropped (selectionDrop ({ 40, 60 }));
    EXPECT_EQ (free3.getParentComponent(), tabs.getTabContent (2));
    EXPECT_EQ ((int) free3.getProperty (TreskIds::componentTabId), 2);
    // The tab bar is 24 high, so a drop at y 60 on the tabs widget is y 36 in the content; x stays
    // 40.
    EXPECT_EQ (free3.getPosition(), juce::Point<int> (40, 60 - 24));
}

TEST_F (TreskContainersTest, DroppedOnTheCanvasMembersLeaveTheirGroup)
{
    auto& canvas = editCanvas();
    // Scheme 4 is chosen because it keeps the group's name on release, which is checked below.
    setScheme (4);
    auto& group = groupAt (canvas, 200, 100, "G");
    auto& member = named (canvas, 5, 5, "member");
    group.setOwned (&member, 0, true);
    auto& selection = canvas.getEditor().getSelection();
    selection.addToSelection (&member);
    undo().clearUndoHistory();

    undo().beginNewTransaction();
    // The drop both releases the member and moves it. With one widget selected, its corner lands
    // on the drop point.
    canvas.itemDropped (selectionDrop ({ 100, 50 }));
    EXPECT_EQ (member.getParentComponent(), canvas.getCurrentLayer());
    EXPECT_EQ (member.getPosition(), juce::Point<int> (100, 50));
    EXPECT_EQ (member.getProperty (TreskIds::componentGroupped), juce::var (false));
    EXPECT_EQ (member.getProperty (TreskIds::componentGroupName).toString(), "G");

    ASSERT_TRUE (undo().undo());
    EXPECT_EQ (member.getParentComponent(), &group.getContent());
}

TEST_F (TreskContainersTest, TheLassoNeverTakesWidgetsInsideAGroup)
{
    auto& canvas = editCanvas();
    auto& group = groupAt (canvas, 10, 10, "G");
    auto& inside = named (canvas, 20, 20, "inside");
    auto& outside = named (canvas, 80, 60, "outside");
    group.setOwned (&inside, 0, true);

    // The rectangle covers the place of the inner widget too, so it is left out because of its
    // parent and not because of its position.
    lasso (canvas, *canvas.getCurrentLayer(), { 0.0f, 0.0f }, { 200.0f, 150.0f });
    const auto caught = selected (canvas);
    EXPECT_TRUE (caught.contains (&group));
    EXPECT_TRUE (caught.contains (&outside));
    EXPECT_FALSE (caught.contains (&inside));
}

//==============================================================================
TEST_F (TreskContainersTest, ALookAndFeelReachesMembersOfNestedGroups)
{
    auto& canvas = editCanvas();
    auto& outer = groupAt (canvas, 10, 10, "outer");
    auto& inner = groupAt (canvas, 0, 0, "inner");
    auto& a = named (canvas, 1, 1, "a");
    auto& b = named (canvas, 2, 2, "b");
    outer.setOwned (&a, 0, true);
    outer.setOwned (&inner, 0, true);
    inner.setOwned (&b, 0, true);
    auto& stranger = named (canvas, 300, 200, "stranger");

    // A local object that the widgets outlive, so it has to be taken off them again before the
    // test ends.
    juce::LookAndFeel_V4 look;
    outer.setCustomLookAndFeel (&look);
    for (auto* w : std::initializer_list<juce::Component*> { &outer, &inner, &a, &b })
        EXPECT_EQ (&w->getLookAndFeel(), &look);
    // A widget on the same layer but outside the group keeps its own look.
    EXPECT_NE (&stranger.getLookAndFeel(), &look);

    outer.setCustomLookAndFeel ((juce::LookAndFeel*) nullptr);
    for (auto* w : std::initializer_list<juce::Component*> { &outer, &inner, &a, &b })
        EXPECT_NE (&w->getLookAndFeel(), &look);
}

TEST_F (TreskContainersTest, DeletingAGroupPutsItsMembersBackOnTheirLayer)
{
    auto& canvas = editCanvas();
    auto* l2 = canvas.addLayer (savedLayer ("L2", "uid-l2", 1));
    // A further layer is added after L2, so the members' return to L2 cannot be explained by it
    // being the newest.
    canvas.addLayer (savedLayer ("L3", "uid-l3", 2));
    auto& group = groupAt (canvas, 10, 10, "G", l2);
    auto& a = named (canvas, 1, 1, "a", l2);
    auto& b = named (canvas, 2, 2, "b", l2);
    group.setOwned (&a, 0, true);
    group.setOwned (&b, 0, true);

    auto& selection = canvas.getEditor().getSelection();
    // Only the group is selected; its members must outlive the deletion although they lie inside
    // it.
    selection.addToSelection (&group);
    canvas.deleteSelected();

    EXPECT_EQ (panel->getModulatorByName ("G"), nullptr);
    for (auto* w : { &a, &b })
    {
        EXPECT_EQ (w->getParentComponent(), l2);
        EXPECT_TRUE (w->isVisible());
        // Unlike a release through the flag, deletion leaves name and flag as they were. The
        // members then name a group that is gone, and such a flag moves nothing.
        EXPECT_EQ (w->getProperty (TreskIds::componentGroupName).toString(), "G");
        EXPECT_EQ (w->getProperty (TreskIds::componentGroupped), juce::var (true));
    }
}
