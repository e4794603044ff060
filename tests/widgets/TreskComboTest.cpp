// The combo widget made from saved trees on a panel over the loopback ports:
// its initial properties by panel look, the value road in both directions,
// refills from content and from the panel, and its colours and looks.
#include "TreskWidgetFixture.h"

#include "manager/TreskManager.h"
#include "widgets/TreskCombo.h"
#include "widgets/TreskLookAndFeelNames.h"

namespace
{
    // Four numberings meet in this text. Noise is at place 3 in the map, which is its value; its
    // item id is place + 1 = 4; its MIDI value is the 96 after the sign; and its position among
    // the box's items is 2, since the entry without text makes no item.
    const char* const comboWaves = "Saw=0\nSquare=32\n=64\nNoise=96";

    // Joins id and text of the items in box order, as in "1:Saw 2:Square 4:Noise", so that a gap
    // in the ids shows as clearly as a missing name.
    juce::String comboItemsOf (juce::ComboBox& box)
    {
        juce::StringArray items;
        for (int i = 0; i < box.getNumItems(); ++i)
            items.add (juce::String (box.getItemId (i)) + ":" + box.getItemText (i));
        return items.joinIntoString (" ");
    }

    // Compares colours by meaning and not by spelling: "ff0000ff" and "0xff0000ff" both occur as
    // property text and give the same colour.
    juce::Colour colourOf (TreskComponent& widget, const juce::Identifier& property)
    {
        return TreskComponent::colourFromText (widget.getProperty (property).toString());
    }
}

class TreskComboTest : public TreskWidgetTest
{
protected:
    TreskCombo& makeCombo (std::initializer_list<std::pair<juce::Identifier, juce::var>> saved = {})
    {
        return makeWidgetAs<TreskCombo> (TreskIds::uiCombo, saved);
    }

    /** The choice of an item in the popup, as the framework makes it. */
    static void choose (TreskCombo& combo, int itemId)
    {
        // The notification is asynchronous, so the change reaches the widget while the messages
        // are drained; a check made before that would still see the old state.
        combo.getOwnedComboBox()->setSelectedId (itemId, juce::sendNotificationAsync);
        drainMessages();
    }

    // Read from the processor and not from the widget, so a test can notice when the two disagree.
    double modulatorValue() { return modulator->getProcessor().getValue(); }
};

//==============================================================================
TEST_F (TreskComboTest, ANewComboTakesItsSizeAndColoursFromThePanelLook)
{
    using namespace TreskIds;
    // The old flag marks the V2 row, where most expected colours are fixed numbers; the V4 rows
    // expect what the named look itself answers.
    struct Row { const char* look; bool old; int width, height; };
    const Row rows[] = {
        { "V4 Light", false, 120, 40 },
        { "V4 Midnight", false, 120, 40 },
        { "V2", true, 88, 32 },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.look);
        // The panel look has to be set before the combo is made, since the initial properties are
        // taken from it at that moment.
        editor->setProperty (uiPanelLookAndFeel, row.look);
        // Clears whatever the look change recorded, so that the check at the end of the pass
        // speaks for the making of the combo alone.
        undo().clearUndoHistory();

        auto& combo = makeCombo();
        auto& box = *combo.getOwnedComboBox();
        const auto look = lookAndFeelFromName (row.look);
        const auto lf = [&look] (int id) { return look->findColour (id); };

        EXPECT_EQ (combo.getWidth(), row.width);
        EXPECT_EQ (combo.getHeight(), row.height);

        // The outline is the look's colour darkened by 0.5, not the plain one. The first gradient
        // colour comes from the look's text button in the V2 row too, unlike the fixed colours
        // above it.
        const std::pair<const juce::Identifier*, juce::Colour> colours[] = {
            { &uiComboArrowColour, row.old ? juce::Colour (0xff0000ff) : lf (juce::ComboBox::arrowColourId) },
            { &uiComboOutlineColour, row.old ? juce::Colour (0xff0000ff) : lf (juce::ComboBox::outlineColourId).darker (0.5f) },
            { &uiComboButtonColour, row.old ? juce::Colour (0xff0000ff) : lf (juce::ComboBox::buttonColourId) },
            { &uiComboTextColour, row.old ? juce::Colour (0xff000000) : lf (juce::ComboBox::textColourId) },
            { &uiComboMenuFontColour, row.old ? juce::Colour (0xff000000) : lf (juce::ComboBox::textColourId) },
            { &uiComboBgColour, row.old ? juce::Colour (0xffffffff) : lf (juce::ComboBox::backgroundColourId) },
            { &uiComboMenuBackgroundColour, row.old ? juce::Colour (0xfff0f0f0) : lf (juce::ComboBox::backgroundColourId) },
            { &uiComboMenuHighlightColour, row.old ? juce::Colour (0xffadd8e6) : lf (juce::TextEditor::highlightColourId) },
            { &uiComboMenuFontHighlightedColour,
              row.old ? juce::Colour (0xff232323) : lf (juce::TextEditor::highlightedTextColourId) },
            { &uiComboButtonGradientColour1, lf (juce::TextButton::buttonColourId) },
        };

        for (auto& c : colours)
            EXPECT_EQ (colourOf (combo, *c.first), c.second) << c.first->toString();

        if (row.old)
        {
            // The colour checks above accept either spelling; this one pins the saved text itself,
            // with its 0x.
            EXPECT_EQ (combo.getProperty (uiComboButtonColour).toString(), "0xff0000ff");
        }

        // The second gradient colour is derived from the first, 0.2 darker, so it follows the
        // panel look without a colour id of its own.
        EXPECT_EQ (colourOf (combo, uiComboButtonGradientColour2), colourOf (combo, uiComboButtonGradientColour1).darker (0.2f));
        EXPECT_EQ ((bool) combo.getProperty (uiComboMenuBackgroundRibbed), row.old);
        EXPECT_TRUE ((bool) combo.getProperty (uiComboButtonGradient));
        // Filling in the initial colours must not count as a user's edit, or a look named later
        // would no longer bring its own colours.
        EXPECT_FALSE ((bool) combo.getProperty (uiButtonLookAndFeelIsCustom));
        EXPECT_EQ (combo.getProperty (uiButtonLookAndFeel).toString(), "Default");
        EXPECT_EQ (combo.getProperty (uiComboTextJustification).toString(), "centred");
        EXPECT_FLOAT_EQ (combo.getFontManager().getFontFromString (combo.getProperty (uiComboFont).toString()).getHeight(), 14.0f);
        EXPECT_FLOAT_EQ (combo.getFontManager().getFontFromString (combo.getProperty (uiComboMenuFont).toString()).getHeight(), 16.0f);

        // The box shows what the properties say, drawn by the widget's own look.
        EXPECT_EQ (box.getName(), "treskCombo");
        // The box is drawn by the widget's look even when the panel look is another; the panel
        // look gives the colours, which are copied onto the box.
        EXPECT_EQ (&box.getLookAndFeel(), &combo.getComboLookAndFeel());
        EXPECT_EQ (box.findColour (juce::ComboBox::backgroundColourId), colourOf (combo, uiComboBgColour));
        EXPECT_EQ (box.findColour (juce::ComboBox::arrowColourId), colourOf (combo, uiComboArrowColour));
        EXPECT_EQ (box.getNumItems(), 0);
        EXPECT_EQ (box.getTextWhenNoChoicesAvailable(), "(no choices)");
        EXPECT_EQ (box.getTextWhenNothingSelected(), "(no selection)");
        EXPECT_FALSE (box.isTextEditable());
        EXPECT_EQ (box.getBounds(), combo.getUsableRect());
        EXPECT_TRUE (undoHistoryIsEmpty());
    }
}

//==============================================================================
TEST_F (TreskComboTest, ChoicesSendTheMappedValueOfTheirPlaceInTheMap)
{
    connectLoopback();
    auto& combo = makeCombo ({ { TreskIds::uiComboContent, comboWaves } });
    auto& box = *combo.getOwnedComboBox();
    // Anything sent while the widget was being made is let through and then dropped, so the counts
    // below begin at zero.
    drainMessages();
    backend->clearSentBlocks();

    // The entry without text makes no item but keeps its place.
    EXPECT_EQ (comboItemsOf (box), "1:Saw 2:Square 4:Noise");
    // The maximum is the last place in the map, 4 entries - 1 = 3, although the box has three
    // items.
    EXPECT_DOUBLE_EQ (combo.getComponentMaxValue(), 3.0);

    // Item id 4 is place 3, whose MIDI value 96 is 0x60. The message is therefore b0 07 60: a
    // controller change on the first channel, controller 7, value 0x60.
    choose (combo, 4);
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b00760" }));
    EXPECT_DOUBLE_EQ (modulatorValue(), 3.0);
    EXPECT_EQ (combo.getComponentText(), "Noise");
    EXPECT_EQ (combo.getComponentMidiValue(), 96);

    // A value without an item selects nothing; nothing is sent.
    combo.setComponentValue (7, false);
    // Place 7 is beyond the last place, 3. The box falls back to id 0, the framework's number for
    // no selection; the value then reads -1, one less than the id as for real items, and the MIDI
    // value 0.
    EXPECT_EQ (box.getSelectedId(), 0);
    EXPECT_EQ (box.getText(), "");
    EXPECT_DOUBLE_EQ (combo.getComponentValue(), -1.0);
    EXPECT_EQ (combo.getComponentMidiValue(), 0);
    drainMessages();
    EXPECT_EQ (sentEvents().size(), 1);

    // Place 1 is id 2, Square, with 32 in the map: a value set without sending moves the box and
    // the MIDI value together.
    combo.setComponentValue (1, false);
    EXPECT_EQ (box.getText(), "Square");
    EXPECT_EQ (combo.getComponentMidiValue(), 32);
    EXPECT_TRUE (undoHistoryIsEmpty());
}

TEST_F (TreskComboTest, SelectionCommandsChooseOnceAndNeverWhileRestoring)
{
    using namespace TreskIds;
    connectLoopback();
    auto& combo = makeCombo ({ { uiComboContent, comboWaves } });
    drainMessages();
    backend->clearSentBlocks();

    // The sends field is a running total over the steps, not the number for one step: a row that
    // repeats the total above it means nothing was sent.
    struct Step { const juce::Identifier* property; int value; const char* shown; int sends; };
    const Step steps[] = {
        { &uiComboSelectedIndex, 1, "Square", 1 },
        { &uiComboSelectedIndex, -1, "Square", 1 },   // -1 does nothing
        { &uiComboSelectedId, 4, "Noise", 2 },
        { &uiComboSelectedId, -1, "Noise", 2 },
        { &uiComboSelectedIndex, 0, "Saw", 3 },
    };

    for (auto& step : steps)
    {
        // The steps build on each other: each -1 must leave the choice of the step before it in
        // place, so their order matters.
        combo.setProperty (*step.property, step.value);
        drainMessages();
        EXPECT_EQ (combo.getComponentText(), step.shown) << step.property->toString() << " " << step.value;
        EXPECT_EQ (sentEvents().size(), step.sends) << step.property->toString() << " " << step.value;
    }
    // The order of the blocks follows the three effective steps: 32 is 0x20, 96 is 0x60 and 0 is
    // 00.
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b00720", "b00760", "b00700" }));

    // A saved command does not act while the panel loads.
    backend->clearSentBlocks();
    // The saved id 2 stays readable as a property, yet selecting Square from it would have sent
    // b00720 on loading.
    auto& restored = makeCombo ({ { uiComboContent, comboWaves }, { uiComboSelectedId, 2 } });
    drainMessages();
    EXPECT_TRUE (sentEvents().isEmpty());
    EXPECT_EQ ((int) restored.getProperty (uiComboSelectedId), 2);
}

TEST_F (TreskComboTest, AValueSetWithSendingGoesToTheModulatorOnce)
{
    connectLoopback();
    auto& combo = makeCombo ({ { TreskIds::uiComboContent, comboWaves } });
    drainMessages();
    backend->clearSentBlocks();

    // As a script's setValue (v, true): with a change of the selection and
    // without one, each sends once, forced.
    combo.setComponentValue (3, true);
    drainMessages();
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b00760" }));

    // The value is already 3, so there is no change to carry the message; the sending flag alone
    // has to cause the second b00760.
    combo.setComponentValue (3, true);
    drainMessages();
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b00760", "b00760" }));

    // Zero is a proper value, the first place, and must be sent like the others and not be taken
    // for no choice.
    combo.setComponentValue (0, true);
    drainMessages();
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "b00760", "b00760", "b00700" }));
    EXPECT_EQ (combo.getComponentText(), "Saw");
    EXPECT_DOUBLE_EQ (modulatorValue(), 0.0);
}

TEST_F (TreskComboTest, ScriptSelectionsNotifyUnlessToldNotTo)
{
    connectLoopback();
    auto& combo = makeCombo ({ { TreskIds::uiComboContent, comboWaves } });
    drainMessages();
    backend->clearSentBlocks();

    // Id and position are separate fields because they part after the empty entry: Noise has id 4
    // but position 2. The sent list is cumulative, so a quiet step repeats the list of the row
    // above.
    struct Step
    {
        const char* name;
        std::function<void()> call;
        const char* shown;
        int id, position;
        juce::StringArray sent;
    };
    // The calls are stored with the combo captured by reference and run in the loop below, in
    // table order. Every step picks an item other than the one before, so a missing message cannot
    // be put down to an unchanged selection.
    const Step steps[] = {
        { "setSelectedId quietly", [&] { combo.setSelectedId (2, true); }, "Square", 2, 1, {} },
        { "setSelectedId", [&] { combo.setSelectedId (4, false); }, "Noise", 4, 2, { "b00760" } },
        { "setSelectedItemIndex quietly", [&] { combo.setSelectedItemIndex (0, true); }, "Saw", 1, 0, { "b00760" } },
        { "setSelectedItemIndex", [&] { combo.setSelectedItemIndex (1, false); }, "Square", 2, 1, { "b00760", "b00720" } },
        { "setText quietly", [&] { combo.setText ("Noise", true); }, "Noise", 4, 2, { "b00760", "b00720" } },
        { "setText", [&] { combo.setText ("Saw", false); }, "Saw", 1, 0, { "b00760", "b00720", "b00700" } },
        { "setComponentText", [&] { combo.setComponentText ("Noise"); }, "Noise", 4, 2,
          { "b00760", "b00720", "b00700", "b00760" } },
    };

    for (auto& step : steps)
    {
        step.call();
        drainMessages();
        EXPECT_EQ (combo.getText(), step.shown) << step.name;
        EXPECT_EQ (combo.getSelectedId(), step.id) << step.name;
        EXPECT_EQ (combo.getSelectedItemIndex(), step.position) << step.name;
        EXPECT_EQ (sentEvents(), step.sent) << step.name;
    }

    EXPECT_EQ (combo.getOwnedComboBox(), &combo.getBox());
    // The map counts the entry without text, so Noise is at index 3 here although its position in
    // the box is 2.
    EXPECT_EQ (combo.getValueMap().getTextForIndex (3), "Noise");
}

TEST_F (TreskComboTest, ARefillFromContentKeepsTheModulatorValueAndSendsNothing)
{
    connectLoopback();
    auto& combo = makeCombo ({ { TreskIds::uiComboContent, comboWaves } });
    combo.setProperty (TreskIds::uiComboSelectedIndex, 1);
    drainMessages();
    // Stops here if the starting choice is wrong, as the refill would then be judged from another
    // value than 1.
    ASSERT_EQ (combo.getComponentText(), "Square");
    backend->clearSentBlocks();

    // The refill keeps the value and lets the text change: value 1 was Square with 32 and becomes
    // Triangle with 16. The different MIDI value must still not be sent, because the user chose
    // nothing.
    combo.setProperty (TreskIds::uiComboContent, "Sine=0\nTriangle=16\nPulse=48");
    drainMessages();

    EXPECT_TRUE (sentEvents().isEmpty());
    EXPECT_DOUBLE_EQ (modulatorValue(), 1.0);
    EXPECT_EQ (combo.getComponentText(), "Triangle");
    EXPECT_EQ (combo.getComponentMidiValue(), 16);
    // Three entries end at place 2, and the new maximum must reach the modulator as well as the
    // widget.
    EXPECT_DOUBLE_EQ ((double) modulator->getProperty (TreskIds::modulatorMax), 2.0);
    EXPECT_DOUBLE_EQ (combo.getComponentMaxValue(), 2.0);
}

//==============================================================================
TEST_F (TreskComboTest, DynamicContentListsTheModulatorsOrTheRoots)
{
    using namespace TreskIds;
    auto& combo = makeCombo ({ { uiComboContent, comboWaves } });
    modulator->setProperty (name, "Wave");
    auto& second = add (uiLabel, "Cutoff");
    add (uiLabel, "Resonance");
    auto& box = *combo.getOwnedComboBox();

    // Kind 1 lists the modulators by name, the combo's own among them, with ids from 1. Three
    // names give places 0 to 2, hence the maximum of 2.
    combo.setProperty (uiComboDynamicContent, 1);
    EXPECT_EQ (comboItemsOf (box), "1:Wave 2:Cutoff 3:Resonance");
    EXPECT_DOUBLE_EQ ((double) modulator->getProperty (modulatorMax), 2.0);
    // Chooses Resonance, so that the refills below have a selection to carry over.
    combo.setComponentValue (2, false);

    // Names changed while editing show once editing ends; the shown item stays.
    editor->setProperty (uiPanelEditMode, true);
    second.setProperty (name, "Filter");
    // The list still has the old name: a rename during editing waits for the end of edit mode.
    EXPECT_EQ (comboItemsOf (box), "1:Wave 2:Cutoff 3:Resonance");
    leaveEditMode();
    EXPECT_EQ (comboItemsOf (box), "1:Wave 2:Filter 3:Resonance");
    EXPECT_EQ (combo.getComponentText(), "Resonance");

    // A removed modulator is no longer offered.
    panel->removeModulator (&second);
    leaveEditMode();
    EXPECT_EQ (comboItemsOf (box), "1:Wave 2:Resonance");
    EXPECT_DOUBLE_EQ ((double) modulator->getProperty (modulatorMax), 1.0);
    // The shown name wins over the number: Resonance stays selected while its place drops from 2
    // to 1, and the value follows.
    EXPECT_EQ (combo.getComponentText(), "Resonance");
    EXPECT_DOUBLE_EQ (combo.getComponentValue(), 1.0);

    combo.setProperty (uiComboDynamicContent, 2);
    EXPECT_EQ (comboItemsOf (box), "1:/");

    // Any other kind leaves the entries; 0 takes the content again.
    combo.setProperty (uiComboDynamicContent, 5);
    // An unknown kind is no request to empty the box: the entries of the kind before it remain.
    EXPECT_EQ (comboItemsOf (box), "1:/");
    // The content text was kept while the dynamic kinds were in use, so going back to 0 restores
    // the items with their gap at id 3.
    combo.setProperty (uiComboDynamicContent, 0);
    EXPECT_EQ (comboItemsOf (box), "1:Saw 2:Square 4:Noise");
}

TEST_F (TreskComboTest, AfterADynamicRefillTheModulatorFollowsWhatTheBoxShows)
{
    using namespace TreskIds;
    connectLoopback();
    auto& combo = makeCombo ({ { uiComboDynamicContent, 1 } });
    modulator->setProperty (name, "Wave");
    auto& cutoff = add (uiLabel, "Cutoff");
    auto& resonance = add (uiLabel, "Resonance");
    // The names and the two added modulators come after the combo, so the list is brought up to
    // date here before a value is chosen from it.
    leaveEditMode();
    drainMessages();
    // Sent on purpose: the modulator has to hold 2 as well, or its later move to 1 would prove
    // nothing.
    combo.setComponentValue (2, true);
    drainMessages();
    ASSERT_EQ (combo.getComponentText(), "Resonance");
    ASSERT_DOUBLE_EQ (modulatorValue(), 2.0);

    // The chosen entry moves up one place: the modulator takes its new place.
    panel->removeModulator (&cutoff);
    leaveEditMode();
    drainMessages();
    // Unlike a refill from content, which keeps the value and changes the text, a dynamic refill
    // keeps the text and moves the value: Resonance goes from place 2 to place 1 and the modulator
    // with it.
    EXPECT_EQ (combo.getComponentText(), "Resonance");
    EXPECT_DOUBLE_EQ (combo.getComponentValue(), 1.0);
    EXPECT_DOUBLE_EQ (modulatorValue(), 1.0);

    // The chosen entry is gone: the box shows no choice and the modulator
    // takes what that reads as.
    panel->removeModulator (&resonance);
    leaveEditMode();
    drainMessages();
    EXPECT_EQ (combo.getComponentText(), "");
    // Compared with what the combo itself reports and not with a fixed number: the rule tested is
    // that the two agree when nothing is selected.
    EXPECT_DOUBLE_EQ (modulatorValue(), combo.getComponentValue());
}

//==============================================================================
TEST_F (TreskComboTest, ColourAndFontEditsMarkTheLookCustom)
{
    using namespace TreskIds;
    auto& combo = makeCombo();
    auto& box = combo.getBox();

    const std::pair<const juce::Identifier*, int> boxColours[] = {
        { &uiComboBgColour, juce::ComboBox::backgroundColourId },
        { &uiComboButtonColour, juce::ComboBox::buttonColourId },
        { &uiComboTextColour, juce::ComboBox::textColourId },
        { &uiComboOutlineColour, juce::ComboBox::outlineColourId },
        { &uiComboArrowColour, juce::ComboBox::arrowColourId },
    };

    for (auto& c : boxColours)
    {
        // Cleared before each edit, so that every property has to set the flag by itself and
        // cannot rely on the edit before it.
        combo.setProperty (uiButtonLookAndFeelIsCustom, false);
        const int resets = box.getNumLookAndFeelResets();
        combo.setProperty (*c.first, "ff123456");
        EXPECT_EQ (box.findColour (c.second).getARGB(), 0xff123456u) << c.first->toString();
        EXPECT_TRUE ((bool) combo.getProperty (uiButtonLookAndFeelIsCustom)) << c.first->toString();
        // These colours are set straight on the box. The unchanged count shows that no new look
        // was set for them, which would also rebuild the box's label.
        EXPECT_EQ (box.getNumLookAndFeelResets(), resets) << c.first->toString();
    }
    // The label has a colour id of its own, so the text colour must be handed on to it from the
    // box.
    EXPECT_EQ (box.getTextLabel()->findColour (juce::Label::textColourId).getARGB(), 0xff123456u);

    // What the box lays out or measures with sets its look anew.
    const std::pair<const juce::Identifier*, juce::var> lookEdits[] = {
        { &uiComboFont, "<Sans-Serif>;20;0;0;0;0;1;0" },
        { &uiComboMenuFont, "<Sans-Serif>;22;0;0;0;0;1;0" },
        { &uiComboMenuBackgroundColour, "ff010203" },
        { &uiComboMenuFontColour, "ff010204" },
        { &uiComboMenuHighlightColour, "ff010205" },
        { &uiComboMenuFontHighlightedColour, "ff010206" },
        { &uiComboButtonWidthOverride, true },
        { &uiComboButtonWidth, 30 },
    };

    for (auto& edit : lookEdits)
    {
        combo.setProperty (uiButtonLookAndFeelIsCustom, false);
        const int resets = box.getNumLookAndFeelResets();
        combo.setProperty (*edit.first, edit.second);
        // One reset exactly: none would leave the box laid out with the old font or width, and two
        // would mean the same work done twice.
        EXPECT_EQ (box.getNumLookAndFeelResets(), resets + 1) << edit.first->toString();
        EXPECT_EQ (&box.getLookAndFeel(), &combo.getComboLookAndFeel()) << edit.first->toString();
        EXPECT_TRUE ((bool) combo.getProperty (uiButtonLookAndFeelIsCustom)) << edit.first->toString();
    }

    EXPECT_FLOAT_EQ (box.getTextLabel()->getFont().getHeight(), 20.0f);
    // The last two edits work together: the override makes the look heed the width, and 30 is what
    // it then takes off the box width. The 20 above comes from the font edit in the first row.
    EXPECT_EQ (box.getTextLabel()->getWidth(), combo.getUsableRect().getWidth() - 30);
}

TEST_F (TreskComboTest, NamedLooksAdoptTheirColoursUnlessTheyAreCustom)
{
    using namespace TreskIds;
    // Makes this editor the active one before the refreshes of its property sidebar are counted.
    manager->setActivePanelEditor (editor);
    auto& combo = makeCombo();
    auto& sidebar = editor->getPanelProperties();

    // Checks colours taken straight from the look as well as derived ones, the outline 0.5 darker
    // and the second gradient colour 0.2 darker, and the name label's colour, which belongs to the
    // component and not to the box.
    const auto adopted = [&combo] (const juce::String& lookName)
    {
        const auto look = lookAndFeelFromName (lookName);
        return colourOf (combo, uiComboBgColour) == look->findColour (juce::ComboBox::backgroundColourId)
            && colourOf (combo, uiComboMenuBackgroundColour) == look->findColour (juce::ComboBox::backgroundColourId)
            && colourOf (combo, uiComboTextColour) == look->findColour (juce::ComboBox::textColourId)
            && colourOf (combo, uiComboOutlineColour) == look->findColour (juce::ComboBox::outlineColourId).darker (0.5f)
            && colourOf (combo, uiComboMenuHighlightColour) == look->findColour (juce::TextEditor::highlightColourId)
            && colourOf (combo, uiComboButtonGradientColour2)
                   == look->findColour (juce::TextButton::buttonColourId).darker (0.2f)
            && colourOf (combo, componentLabelColour) == look->findColour (juce::Label::textColourId);
    };

    // Not custom: a named look brings its colours.
    int refreshes = sidebar.getNumRefreshes();
    combo.setProperty (uiButtonLookAndFeel, "V4 Midnight");
    EXPECT_TRUE (adopted ("V4 Midnight"));
    EXPECT_FALSE ((bool) combo.getProperty (uiButtonLookAndFeelIsCustom));
    // Many properties change at once, yet the sidebar is refreshed a single time for the whole
    // set.
    EXPECT_EQ (sidebar.getNumRefreshes(), refreshes + 1);
    EXPECT_NE (dynamic_cast<juce::LookAndFeel_V4*> (&combo.getLookAndFeel()), nullptr);
    // The named look goes to the component; the box keeps the combo's own look, which draws with
    // the adopted colours.
    EXPECT_EQ (&combo.getBox().getLookAndFeel(), &combo.getComboLookAndFeel());

    // Custom: another name keeps the user's colours.
    combo.setProperty (uiComboBgColour, "ff112233");
    // Counted anew after the colour edit, so that edit does not weigh in the comparisons below.
    refreshes = sidebar.getNumRefreshes();
    combo.setProperty (uiButtonLookAndFeel, "V4 Grey");
    EXPECT_EQ (colourOf (combo, uiComboBgColour).getARGB(), 0xff112233u);
    EXPECT_TRUE ((bool) combo.getProperty (uiButtonLookAndFeelIsCustom));
    // With no colour adopted there is nothing new to show, so the sidebar is left alone.
    EXPECT_EQ (sidebar.getNumRefreshes(), refreshes);

    // "Default" brings the inherited colours back whatever the user did.
    combo.setProperty (uiButtonLookAndFeel, "Default");
    EXPECT_TRUE (adopted (editor->getProperty (uiPanelLookAndFeel).toString()));
    EXPECT_FALSE ((bool) combo.getProperty (uiButtonLookAndFeelIsCustom));
    // One more than the count taken before "V4 Grey", which added none: this single refresh
    // belongs to the return to "Default".
    EXPECT_EQ (sidebar.getNumRefreshes(), refreshes + 1);
    EXPECT_EQ (&combo.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
    EXPECT_TRUE (undoHistoryIsEmpty());
}

TEST_F (TreskComboTest, AScriptLookReplacesTheBoxLookUntilItIsTakenAway)
{
    // An empty type of its own lets the casts below tell which look built the label.
    struct ScriptLabel : public juce::Label {};
    struct ScriptLook : public juce::LookAndFeel_V4
    {
        // The framework's box takes ownership of the label returned here and deletes it when it
        // builds another.
        juce::Label* createComboBoxTextBox (juce::ComboBox&) override { return new ScriptLabel(); }
    };

    auto& combo = makeCombo ({ { TreskIds::uiComboContent, comboWaves } });
    // A selection made beforehand shows whether the text survives each rebuilding of the label.
    combo.setComponentValue (3, false);
    // The look lives on the test's stack while the combo outlives the test body, so it has to be
    // taken away again before the end.
    ScriptLook scriptLook;

    // The script's look builds the box's label its own way.
    combo.setCustomLookAndFeel (&scriptLook);
    EXPECT_EQ (&combo.getBox().getLookAndFeel(), &scriptLook);
    EXPECT_NE (dynamic_cast<ScriptLabel*> (combo.getBox().getTextLabel()), nullptr);
    EXPECT_EQ (combo.getComponentText(), "Noise");

    combo.setCustomLookAndFeel ((juce::LookAndFeel*) nullptr);
    EXPECT_EQ (&combo.getBox().getLookAndFeel(), &combo.getComboLookAndFeel());
    // Must come before the next check: a cast of a null label also gives null and would pass
    // without a label being there.
    ASSERT_NE (combo.getBox().getTextLabel(), nullptr);
    EXPECT_EQ (dynamic_cast<ScriptLabel*> (combo.getBox().getTextLabel()), nullptr);
    EXPECT_EQ (combo.getComponentText(), "Noise");
}

//==============================================================================
TEST_F (TreskComboTest, PressesRunNoScriptButTheOtherMouseMethodsRun)
{
    auto& combo = makeCombo();
    auto* down = scriptMethod ("onDown");
    auto* up = scriptMethod ("onUp");
    // The list is held by reference and fills as the methods run, so it can be fetched before the
    // events are made.
    auto& calls = recordScriptCalls();
    combo.setProperty (TreskIds::componentLuaMouseDown, "onDown");
    combo.setProperty (TreskIds::componentLuaMouseUp, "onUp");

    // Both handlers are called directly with events from the inner box, the component a user would
    // really press.
    combo.mouseDown (mouseEventOn (combo.getBox()));
    combo.mouseUp (mouseEventOn (combo.getBox()));

    // The size is asserted first because the next lines read the first entry. One call in all
    // means the press was dropped, not merely run later than the release.
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].first, up);
    EXPECT_NE (calls[0].first, down);
}

TEST_F (TreskComboTest, EditModeDisablesTheBoxWhenAskedAndShowsAnInvisibleCombo)
{
    using namespace TreskIds;
    auto& combo = makeCombo();
    auto& box = combo.getBox();
    auto enterEditMode = [this] { editor->setProperty (uiPanelEditMode, true); };

    // Edit mode by itself leaves the box usable; disabling it takes the panel property set below
    // as well.
    enterEditMode();
    EXPECT_TRUE (box.isEnabled());
    leaveEditMode();

    editor->setProperty (uiPanelDisabledOnEdit, true);
    enterEditMode();
    EXPECT_FALSE (box.isEnabled());
    // The box alone is disabled, not the whole component, so the name label keeps its normal
    // state.
    EXPECT_TRUE (combo.getNameLabel().isEnabled());
    leaveEditMode();
    EXPECT_TRUE (box.isEnabled());

    // The alpha applies to components whose visibility is off, which edit mode shows faintly so
    // that they can still be found.
    editor->setProperty (uiPanelInvisibleComponentAlpha, 0.25);
    combo.setProperty (componentVisibility, false);
    EXPECT_FALSE (combo.isVisible());
    enterEditMode();
    EXPECT_TRUE (combo.isVisible());
    // The framework keeps a component's alpha in one byte, so 0.25 comes back as about 64 / 255 =
    // 0.251; the tolerance covers that.
    EXPECT_NEAR (combo.getAlpha(), 0.25f, 0.01f);
    leaveEditMode();
    // Leaving edit mode hides it again: being shown for editing did not alter the saved
    // visibility.
    EXPECT_FALSE (combo.isVisible());
}
