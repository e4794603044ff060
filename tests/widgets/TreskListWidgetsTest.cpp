// The combo and the list box as a load makes them and as a played panel uses
// them: restored from full trees they are built once, and over the loopback
// ports a choice sends its controller while incoming MIDI selects without
// sending.
#include "TreskWidgetFixture.h"

#include "lua/TreskLuaManager.h"
#include "widgets/TreskCombo.h"
#include "widgets/TreskListBox.h"

namespace
{
    // The row index is the value and the number after "=" the MIDI value, so "Noise" has the value
    // 2 and sends 64.
    const char* const rowsOfWaves = "Saw=0\nSquare=32\nNoise=64";

    /** A saved combo with every property of its own set. */
    juce::ValueTree fullCombo()
    {
        using namespace TreskIds;
        juce::ValueTree tree (component);
        // The colours all differ, so a property that lands on the wrong part of the box shows up
        // as a wrong colour.
        const std::pair<const juce::Identifier*, juce::var> saved[] = {
            { &uiType, "uiCombo" }, { &componentVisibleName, "Wave" }, { &componentRectangle, "10 10 150 50" },
            { &componentLabelColour, "ff102030" }, { &uiComboContent, rowsOfWaves }, { &uiComboDynamicContent, 0 },
            { &uiComboSelectedId, 2 }, { &uiComboSelectedIndex, 1 }, { &uiComboTextJustification, "centredLeft" },
            { &uiComboFont, "<Sans-Serif>;18;0;0;0;0;1;0" }, { &uiComboMenuFont, "<Sans-Serif>;19;0;0;0;0;1;0" },
            { &uiComboArrowColour, "ff010101" }, { &uiComboOutlineColour, "ff020202" }, { &uiComboTextColour, "ff030303" },
            { &uiComboButtonColour, "ff040404" }, { &uiComboBgColour, "ff050505" },
            { &uiComboMenuBackgroundColour, "ff060606" }, { &uiComboMenuFontColour, "ff070707" },
            { &uiComboMenuHighlightColour, "ff080808" }, { &uiComboMenuFontHighlightedColour, "ff090909" },
            { &uiComboMenuBackgroundRibbed, true }, { &uiComboButtonGradient, false },
            { &uiComboButtonGradientColour1, "ff0a0a0a" }, { &uiComboButtonGradientColour2, "ff0b0b0b" },
            { &uiComboButtonWidthOverride, true }, { &uiComboButtonWidth, 24 }, { &uiButtonLookAndFeel, "V4 Dark" },
            { &uiButtonLookAndFeelIsCustom, true },
        };
        // Set without an undo manager, so building the tree leaves nothing in an undo history.
        for (auto& p : saved)
            tree.setProperty (*p.first, p.second, nullptr);
        return tree;
    }

    /** A saved list box with every property of its own set. */
    juce::ValueTree fullList()
    {
        using namespace TreskIds;
        juce::ValueTree tree (component);
        // The vertical and horizontal scroll bars have different colours for the same parts, so a
        // mix-up of the two bars can be seen. The row events hold "-- None", which stands for no
        // script method.
        const std::pair<const juce::Identifier*, juce::var> saved[] = {
            { &uiType, "uiListBox" }, { &componentVisibleName, "Rows" }, { &componentRectangle, "10 70 150 200" },
            { &uiListBoxContent, rowsOfWaves }, { &uiListBoxRowHeight, 20 }, { &uiListBoxJustification, "centredLeft" },
            { &uiListBoxTextColour, "ff111111" }, { &uiListBoxFont, "<Sans-Serif>;15;0;0;0;0;1;0" },
            { &uiListBoxHighlightFont, "<Sans-Serif>;16;1;0;0;0;1;0" }, { &uiListBoxBackgroundColour, "ff121212" },
            { &uiListBoxHighlightBgColour, "ff131313" }, { &uiListBoxHighlightFgColour, "ff141414" },
            { &uiListBoxOutline, 2 }, { &uiListBoxOutlineColour, "ff151515" },
            { &uiListBoxVScrollBgColour, "ff161616" }, { &uiListBoxVScrollThumbColour, "ff171717" },
            { &uiListBoxVScrollTrackColour, "ff181818" }, { &uiListBoxHScrollBgColour, "ff191919" },
            { &uiListBoxHScrollThumbColour, "ff1a1a1a" }, { &uiListBoxHScrollTrackColour, "ff1b1b1b" },
            { &uiListBoxMultipleSelection, false }, { &uiListBoxItemClicked, "-- None" },
            { &uiListBoxItemDoubleClicked, "-- None" }, { &uiListBoxItemDeleteKeyPressed, "-- None" },
            { &uiListBoxItemReturnKeyPressed, "-- None" },
        };
        for (auto& p : saved)
            tree.setProperty (*p.first, p.second, nullptr);
        return tree;
    }
}

class TreskListWidgetsTest : public TreskWidgetTest
{
protected:
    /** A widget made as the factory makes it, not yet restored. */
    template <class Widget>
    Widget& makeUnrestored (const juce::Identifier& type)
    {
        // The modulator has to exist first, because the factory ties the new component to it.
        auto* m = panel->createNewModulator (type);
        auto made = TreskComponentFactory::createComponent (type, *m);
        auto* widget = dynamic_cast<Widget*> (made.get());
        EXPECT_NE (widget, nullptr);
        // The modulator takes over ownership. The plain pointer was taken before the move and
        // stays valid for as long as the modulator keeps the component.
        m->setComponent (std::move (made));
        // Makes this the fixture's current modulator, on which its other helpers work.
        modulator = m;
        return *widget;
    }
};

//==============================================================================
TEST_F (TreskListWidgetsTest, TheFactoryMakesBothTypesAndScriptsFindThemByType)
{
    auto& combo = makeWidget (TreskIds::uiCombo);
    // The fixture's modulator is the one of the widget made last, so each name has to be set
    // before the next widget is made.
    modulator->setProperty (TreskIds::name, "Wave");
    auto& list = makeWidget (TreskIds::uiListBox);
    modulator->setProperty (TreskIds::name, "Rows");

    struct Row { TreskComponent* widget; const juce::Identifier* type; bool isCombo; };
    const Row rows[] = { { &combo, &TreskIds::uiCombo, true }, { &list, &TreskIds::uiListBox, false } };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.type->toString());
        EXPECT_EQ (dynamic_cast<TreskCombo*> (row.widget) != nullptr, row.isCombo);
        EXPECT_EQ (dynamic_cast<TreskListBox*> (row.widget) != nullptr, ! row.isCombo);
        EXPECT_EQ (TreskComponentFactory::getComponentTypeName (row.widget), *row.type);

        // Each widget must answer to its own type and to none of the others. The comparison is by
        // address, which works because both sides point at the same identifiers.
        for (auto* other : { &TreskIds::uiCombo, &TreskIds::uiListBox, &TreskIds::uiSlider, &TreskIds::uiCustomComponent })
            EXPECT_EQ (TreskComponentFactory::isOfType (row.widget, *other), other == row.type) << other->toString();
    }

    // Scripts ask for a widget by its type.
    auto& lua = *panel->getLuaManager();
    // Asking for a widget of the other type by name must give nil, not the widget itself. The Lua
    // asserts turn a wrong answer into a failed run, whose error is then printed.
    EXPECT_TRUE (lua.runCode ("assert (panel:getCombo ('Wave') ~= nil and panel:getCombo ('Rows') == nil)\n"
                              "assert (panel:getListBox ('Rows') ~= nil and panel:getListBox ('Wave') == nil)"))
        << lua.getLastError();
}

TEST_F (TreskListWidgetsTest, RestoredCombosAndListsAreBuiltOnce)
{
    // Everything runs under two panel looks, since the look a panel hands down must neither cause
    // a second build nor replace saved colours.
    for (auto* look : { "V4 Light", "V2" })
    {
        SCOPED_TRACE (look);
        // The look is set before the widgets exist, so they are made under it and don't have to
        // switch later.
        editor->setProperty (TreskIds::uiPanelLookAndFeel, look);
        // Changing the look may itself count as a change. Clearing the history and taking the
        // present count as saved leaves the checks at the end of the loop to what the widgets do.
        undo().clearUndoHistory();
        panel->setSavedChangeCount (panel->getChangeCounter());

        auto& combo = makeUnrestored<TreskCombo> (TreskIds::uiCombo);
        auto& box = combo.getBox();
        EXPECT_EQ (box.getNumLookAndFeelResets(), 0) << "the constructor only records its look";
        EXPECT_EQ (box.getNumFills(), 0);
        // Attached after the constructor has run, so it counts just the labels the box gets from
        // here on.
        TreskNewChildCounter<juce::Label> labels (box);

        combo.restoreState (fullCombo());
        // The tree sets many properties that affect the look and the rows, yet the box must take
        // its look once and be filled once.
        EXPECT_EQ (box.getNumLookAndFeelResets(), 1);
        EXPECT_EQ (box.getNumFills(), 1);
        EXPECT_EQ (labels.made, 0) << "the label the box was made with serves";
        EXPECT_EQ (&box.getLookAndFeel(), &combo.getComboLookAndFeel());
        ASSERT_NE (box.getTextLabel(), nullptr);
        EXPECT_FLOAT_EQ (box.getTextLabel()->getFont().getHeight(), 18.0f);
        // The saved button width of 24 is in force because its override is on, and the label gets
        // the rest of the usable width.
        EXPECT_EQ (box.getTextLabel()->getWidth(), combo.getUsableRect().getWidth() - 24);
        EXPECT_EQ (box.getTextLabel()->findColour (juce::Label::textColourId).getARGB(), 0xff030303u);
        EXPECT_EQ (box.findColour (juce::ComboBox::backgroundColourId).getARGB(), 0xff050505u);
        EXPECT_EQ (box.getNumItems(), 3);
        EXPECT_EQ (combo.getBounds(), juce::Rectangle<int> (10, 10, 150, 50));
        EXPECT_EQ (combo.getProperty (TreskIds::uiComboBgColour).toString(), "ff050505") << "no look rewrote it";
        // The combo saved "V4 Dark" as its own look, so it must have a V4 look even when the panel
        // uses V2.
        EXPECT_NE (dynamic_cast<juce::LookAndFeel_V4*> (&combo.getLookAndFeel()), nullptr);

        // A later colour recolours the label the box has.
        auto* label = box.getTextLabel();
        // A single property changed after the restore must update the existing label in place:
        // same pointer, no new label and no further look reset.
        combo.setProperty (TreskIds::uiComboTextColour, "ff0000ff");
        EXPECT_EQ (box.getNumLookAndFeelResets(), 1);
        EXPECT_EQ (labels.made, 0);
        EXPECT_EQ (box.getTextLabel(), label);
        EXPECT_EQ (label->findColour (juce::Label::textColourId).getARGB(), 0xff0000ffu);

        auto& list = makeUnrestored<TreskListBox> (TreskIds::uiListBox);
        const int reads = list.getNumRowCountReads();
        EXPECT_EQ (reads, 0) << "the constructor only records its rows";
        list.restoreState (fullList());
        // The restore sets content, row height, fonts and colours, but the list may ask for its
        // row count just once, after all of them are in place.
        EXPECT_EQ (list.getNumRowCountReads(), 1);
        EXPECT_EQ (list.getOwnedListBox().getRowHeight(), 20);
        EXPECT_EQ (list.getOwnedListBox().getOutlineThickness(), 2);
        // One colour is checked on each bar, the thumb on the vertical and the track on the
        // horizontal, to show that each bar gets its own set.
        EXPECT_EQ (list.getOwnedListBox().getVerticalScrollBar().findColour (juce::ScrollBar::thumbColourId).getARGB(),
                   0xff171717u);
        EXPECT_EQ (list.getOwnedListBox().getHorizontalScrollBar().findColour (juce::ScrollBar::trackColourId).getARGB(),
                   0xff1b1b1bu);
        EXPECT_EQ (list.getNumRows(), 3);

        // Making and restoring both widgets, and recolouring the combo in between, must leave no
        // undo step and no unsaved change.
        EXPECT_TRUE (undoHistoryIsEmpty());
        EXPECT_FALSE (panel->hasUnsavedChanges());
    }
}

//==============================================================================
TEST_F (TreskListWidgetsTest, ChoicesSendTheirControllerAndIncomingMidiSelectsWithoutSending)
{
    connectLoopback();
    // The last argument is the controller number. 24 and 23 are hex 18 and 17, which tells the two
    // widgets' messages apart in the sent events.
    auto& combo = makeWidgetAs<TreskCombo> (TreskIds::uiCombo, { { TreskIds::uiComboContent, rowsOfWaves } }, 24);
    auto& list = makeWidgetAs<TreskListBox> (TreskIds::uiListBox, { { TreskIds::uiListBoxContent, rowsOfWaves } }, 23);
    leaveEditMode();
    drainMessages();
    // Cleared after draining, so messages queued by making the widgets and leaving edit mode don't
    // count as choices.
    backend->clearSentBlocks();
    undo().clearUndoHistory();

    // The popup's choice, as the framework makes it.
    combo.getOwnedComboBox()->setSelectedId (3, juce::sendNotificationAsync);
    // The choice is announced asynchronously, so the controller goes out once the message loop has
    // run.
    drainMessages();
    // Item ids start at 1, so id 3 is the third row, "Noise", whose 64 is sent as hex 40.
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b01840" }));

    // The incoming 32 is turned back into a row: it belongs to "Square", so the value becomes 1,
    // not 32. It arrives on another thread, so the test waits for the text to change.
    injectFromAnotherThread (juce::MidiMessage::controllerEvent (1, 24, 32),
                             [&] { return combo.getComponentText() == "Square"; });
    drainMessages();
    // Still the one event from the popup's choice. Draining first makes sure that an echo would
    // have been sent by now.
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b01840" }));
    EXPECT_DOUBLE_EQ (combo.getComponentValue(), 1.0);

    list.getOwnedListBox().selectRow (1);
    drainMessages();
    // Row 1 sends its 32, hex 20, on the list's own controller, and the combo adds nothing.
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b01840", "b01720" }));

    // 64 belongs to row 2, which has to replace the selected row 1 and not join it, so one row
    // stays selected.
    injectFromAnotherThread (juce::MidiMessage::controllerEvent (1, 23, 64),
                             [&] { return list.getOwnedListBox().isRowSelected (2); });
    drainMessages();
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b01840", "b01720" }));
    EXPECT_EQ (list.getNumSelectedRows(), 1);
    EXPECT_EQ (list.getComponentText(), "Noise");
    // Neither the choices made by hand nor the values from MIDI are undoable steps.
    EXPECT_TRUE (undoHistoryIsEmpty());
}
