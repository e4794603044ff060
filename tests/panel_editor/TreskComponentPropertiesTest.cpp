/*
 * Drives the property sidebar of the panel editor the way a user would: a test selects widgets,
 * fetches a row by its id, writes to it or types into it, then reads the widgets' trees, the undo
 * history and the saved state of the panel. An empty selection shows the panel's own tree, a
 * single widget shows the tree of its modulator, and several widgets show a merged tree whose
 * edits reach each of them. Rows belong to the current view, so they are looked up after the
 * selection is made, while the page itself is held by reference across selections. Tests that
 * count undo steps first bring the panel to a saved state, so that only the edit under test is
 * counted.
 */
#include "TreskPropertySidebarFixture.h"

#include <map>

#include "modulators/TreskMidiMessage.h"
#include "foundation/TreskFontManager.h"
#include "panel_editor/TreskPanelFindProperty.h"
#include "properties/TreskColourPropertyComponent.h"
#include "properties/TreskFontPropertyComponent.h"
#include "properties/TreskTextPropertyComponent.h"
#include "widgets/TreskLookAndFeelNames.h"

using TreskComponentPropertiesTest = TreskPropertySidebarTest;

//==============================================================================
// Which rows appear, and where

TEST_F (TreskComponentPropertiesTest, SectionsFollowTheSelection)
{
    struct RowCase { const char* id; const char* section; };
    struct Case
    {
        const char* what;
        // Null stands for an empty selection, where the sidebar shows the panel itself.
        TreskComponent* widget;
        // Compared as a whole list, so the order of the sections counts as well as their names.
        juce::StringArray sections;
        std::vector<RowCase> rows;
    };

    const Case cases[] = {
        { "nothing", nullptr, { "Panel", "MIDI", "OSC", "Editor" },
          { { "panelMidiSnapshotDelay", "MIDI" }, { "panelOSCPort", "OSC" }, { "luaPanelOSCReceived", "Panel" },
            { "uiPanelImageResource", "Editor" }, { "panelMidiInputDevice", "MIDI" } } },
        { "Cutoff", cutoff, { "Modulator", "MIDI", "Component generic", "Component" },
          { { "componentRectangle", "Component generic" }, { "uiSliderMin", "Component" },
            { "modulatorLinkedToModulator", "Modulator" }, { "midiMessageType", "MIDI" } } },
        { "Logo", logo, { "Modulator", "Component generic", "Component" },
          { { "uiImageResource", "Component generic" }, { "uiType", "Component" } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from the panel view, so its result doesn't depend on the case before
        // it. For the null widget this is already the whole selection.
        select ({});
        if (c.widget != nullptr)
            select ({ c.widget });

        EXPECT_EQ (general().getPropertyPanel().getSectionNames(), c.sections);
        for (const auto& r : c.rows)
            EXPECT_EQ (sectionOf (r.id), r.section) << r.id;
    }

    // The resource list puts "-- None" first. A row with no image set shows that entry as its
    // value, as the panel does below, and not an empty text; Logo shows the resource it uses.
    const juce::StringArray resourceChoices { "-- None", "knob", "sans" };

    select ({});
    EXPECT_EQ (choicesOf (TreskIds::uiPanelImageResource), resourceChoices);
    EXPECT_EQ (row (TreskIds::uiPanelImageResource)->getValue().getValue().toString(), "-- None");

    select ({ logo });
    EXPECT_EQ (choicesOf (TreskIds::uiImageResource), resourceChoices);
    EXPECT_EQ (row (TreskIds::uiImageResource)->getValue().getValue().toString(), "knob");
}

TEST_F (TreskComponentPropertiesTest, ChoiceListsCarryNoneAtTheirEndsAndFifteenMessageTypes)
{
    // The lists are taken again for each single widget.
    select ({ drive });
    auto& page = general();
    // Device lists end with "-- None", while the resource, modulator and panel property lists
    // start with it. An index into one kind of list therefore can't be carried over to the other:
    // entry 0 is a real input device here, but "-- None" among the resources.
    EXPECT_EQ (page.getInputDeviceNames(), juce::StringArray ({ "In 1", "In 2", "-- None" }));
    EXPECT_EQ (page.getOutputDeviceNames(), juce::StringArray ({ "Out 1", "-- None" }));
    EXPECT_EQ (page.getResourceNames(), juce::StringArray ({ "-- None", "knob", "sans" }));
    EXPECT_EQ (page.getModulatorNames(), juce::StringArray ({ "-- None", "Cutoff", "Reso", "Drive", "Logo" }));
    // Only the first entry and one known name are checked, so the panel can gain properties
    // without a change here.
    EXPECT_EQ (page.getPanelPropertyNames()[0], "-- None");
    EXPECT_TRUE (page.getPanelPropertyNames().contains ("panelMidiSnapshotDelay"));

    select ({});
    EXPECT_EQ (choicesOf (TreskIds::panelMidiInputDevice), juce::StringArray ({ "In 1", "In 2", "-- None" }));
    EXPECT_EQ (choicesOf (TreskIds::panelMidiOutputDevice), juce::StringArray ({ "Out 1", "-- None" }));

    select ({ cutoff });
    const auto types = choicesOf (TreskIds::midiMessageType);
    // The number is exact, so adding or removing a message type means changing this line too.
    ASSERT_EQ (types.size(), 15);
    EXPECT_EQ (types[0], "CC");
    EXPECT_EQ (choicesOf (TreskIds::modulatorLinkedToModulator)[0], "-- None");
}

TEST_F (TreskComponentPropertiesTest, LinkedNamesFollowTheLinkedModulatorsTrees)
{
    // modulatorLinkedToComponent decides which tree of the linked modulator supplies the names: 0
    // takes the modulator's tree, 1 the component's and 2 the MIDI message's. Another number, such
    // as 7, leaves only "-- None".
    auto& page = general();
    auto& resoModulator = reso->getOwner();
    auto cutoffTree = cutoff->getOwner().getObjectTree();

    // Builds the expected list from a live tree, in the tree's own property order. A tree holding
    // a and b gives "-- None", a, b, so the test needs no fixed list of names.
    auto namesOf = [] (const juce::ValueTree& tree)
    {
        juce::StringArray names { "-- None" };
        for (int i = 0; i < tree.getNumProperties(); ++i)
            names.add (tree.getPropertyName (i).toString());
        return names;
    };

    // The kind is a var because it may arrive as text as well as a number; the "1" below must work
    // like 1.
    struct Case { juce::var kind; juce::StringArray expected; };
    const Case cases[] = {
        { 0, namesOf (resoModulator.getObjectTree()) },
        { "1", namesOf (reso->getObjectTree()) },
        { 2, namesOf (resoModulator.getPrimaryMidiMessage()->getMidiMessageTree()) },
        { 7, { "-- None" } },
    };

    // A ValueTree is a handle to shared data, so this changes Cutoff's modulator itself. The null
    // undo manager keeps the change out of the undo history.
    cutoffTree.setProperty (TreskIds::modulatorLinkedToModulator, "Reso", nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind.toString());
        cutoffTree.setProperty (TreskIds::modulatorLinkedToComponent, c.kind, nullptr);
        page.updateLinkedPropertyNames (cutoffTree);
        EXPECT_EQ (page.getLinkedPropertyNames(), c.expected);
    }

    // The row offers them; an unknown modulator leaves the names as they were.
    cutoffTree.setProperty (TreskIds::modulatorLinkedToComponent, 1, nullptr);
    // Selected only after the link is set, so that the row is filled from Reso's component tree,
    // kind 1.
    select ({ cutoff });
    EXPECT_EQ (choicesOf (TreskIds::modulatorLinkedToModulatorProperty), namesOf (reso->getObjectTree()));

    // The kind moves to 0 along with the unknown name, which tells the outcomes apart: a list that
    // followed the kind would hold the modulator's names, a cleared one only "-- None". Keeping
    // the component's names from the step above shows that nothing was touched.
    cutoffTree.setProperty (TreskIds::modulatorLinkedToModulator, "Nobody", nullptr);
    cutoffTree.setProperty (TreskIds::modulatorLinkedToComponent, 0, nullptr);
    page.updateLinkedPropertyNames (cutoffTree);
    EXPECT_EQ (page.getLinkedPropertyNames(), namesOf (reso->getObjectTree()));
}

//==============================================================================
// Selections and the merged view

TEST_F (TreskComponentPropertiesTest, SelectingWritesNothing)
{
    for (auto* widget : { cutoff, reso, drive, logo })
    {
        select ({ widget });
        // ValueTree equality asks whether both handles refer to the same data, not whether the
        // contents match. A copy of the widget's tree would fail here, and edits made in a copy
        // would not reach the widget.
        EXPECT_EQ (general().getShownTree(), widget->getOwner().getObjectTree());
    }

    select ({});
    EXPECT_EQ (general().getShownTree(), drums->getObjectTree());
    // Filling the rows must not write their values back. A row that stored its starting value
    // while being built would show up here as an undo step, or below as a change to save.
    EXPECT_FALSE (drums->getUndoManager()->canUndo());
    EXPECT_FALSE (drums->hasChangesToSave());
}

TEST_F (TreskComponentPropertiesTest, MergedViewEditsEveryWidgetOnceAndKeepsThePanelChanged)
{
    // Taken before the first edit, because the end of the test compares against these values after
    // undoing everything.
    std::map<TreskComponent*, juce::var> originalThumbs;
    for (auto* widget : { cutoff, reso, drive })
        originalThumbs[widget] = widget->getProperty (TreskIds::uiSliderThumbColour);

    select ({ cutoff, reso });
    auto merged = general().getShownTree();
    // The page must show the merged tree itself, not one widget's tree. The checks after it rest
    // on that, so the test stops here if it fails.
    ASSERT_EQ (merged, general().getMultipleSelectionTree());
    EXPECT_EQ (merged.getChildWithName (TreskIds::component).getProperty (TreskIds::uiType).toString(), "uiMultipleSelection");
    EXPECT_FALSE (merged.hasProperty (TreskIds::vstIndex));
    // The merged tree takes its name from the widget selected first; the pair Drive and Logo below
    // gives "Drive".
    EXPECT_EQ (merged.getProperty (TreskIds::name).toString(), "Cutoff");

    // The widgets are read straight after the assignment, with no message loop run in between, so
    // the edit has to reach both of them during the assignment.
    row (TreskIds::uiSliderThumbColour)->getValue() = "0xffff0000";
    for (auto* widget : { cutoff, reso })
        EXPECT_EQ (widget->getProperty (TreskIds::uiSliderThumbColour).toString(), "0xffff0000");
    EXPECT_TRUE (drums->hasChangesToSave());

    row (TreskIds::midiMessageChannel)->getValue() = 5;
    for (auto* widget : { cutoff, reso })
        EXPECT_EQ ((int) widget->getOwner().getPrimaryMidiMessage()->getMidiMessageTree().getProperty (TreskIds::midiMessageChannel), 5);

    // Another pair of as many widgets gets a tree of its own.
    select ({ drive, logo });
    ASSERT_NE (general().getShownTree(), merged);
    EXPECT_EQ (general().getShownTree().getProperty (TreskIds::name).toString(), "Drive");

    // Red must survive on Cutoff and Reso while this edit goes to the new pair. A view still tied
    // to the earlier selection would turn them green.
    row (TreskIds::uiSliderThumbColour)->getValue() = "0xff00ff00";
    EXPECT_EQ (drive->getProperty (TreskIds::uiSliderThumbColour).toString(), "0xff00ff00");
    for (auto* widget : { cutoff, reso })
        EXPECT_EQ (widget->getProperty (TreskIds::uiSliderThumbColour).toString(), "0xffff0000");

    // Each edit is one step; undoing all of them gives every widget its
    // value back and leaves the panel as it was saved.
    auto& undo = *drums->getUndoManager();
    // The edits were a thumb colour and a MIDI channel for the first pair, then a thumb colour for
    // the second. That makes three steps although each of the first two wrote to two widgets.
    int steps = 0;
    while (undo.undo())
        ++steps;
    EXPECT_EQ (steps, 3);
    for (auto* widget : { cutoff, reso, drive })
        EXPECT_EQ (widget->getProperty (TreskIds::uiSliderThumbColour), originalThumbs[widget]) << widget->getOwner().getName();
    // The changed state follows the undo history back to the saved point; it isn't a flag that
    // stays set after the first edit.
    EXPECT_FALSE (drums->hasChangesToSave());
}

TEST_F (TreskComponentPropertiesTest, UndoOfAMergedEditGivesEachWidgetItsOwnValueInOneStep)
{
    // Where each kind of property lives, read and written.
    struct Kind
    {
        const char* what;
        juce::Identifier id;
        // Finds the tree that holds the property for a given widget, so that one test body can
        // serve all three places.
        std::function<juce::ValueTree (TreskComponent&)> treeOf;
        // The first three are the starting values of Cutoff, Reso and Drive, and typed is the
        // merged edit. They all differ so that a mix-up shows: channels 2 and 3 both become 9, and
        // undo must bring back 2 and 3, not one value for both, while Drive stays at 4.
        juce::var first, second, third, typed;
    };

    const Kind kinds[] = {
        { "component", TreskIds::uiSliderThumbColour, [] (TreskComponent& w) { return w.getObjectTree(); },
          "ff111111", "ff222222", "ff333333", "ffff0000" },
        { "modulator", TreskIds::modulatorCustomName, [] (TreskComponent& w) { return w.getOwner().getObjectTree(); },
          "first", "second", "third", "typed" },
        { "midi", TreskIds::midiMessageChannel,
          [] (TreskComponent& w) { return w.getOwner().getPrimaryMidiMessage()->getMidiMessageTree(); }, 2, 3, 4, 9 },
    };

    // After the edit: the pair stays selected, or another widget alone is.
    for (const bool pairStaysSelected : { true, false })
    {
        for (const auto& kind : kinds)
        {
            SCOPED_TRACE (juce::String (kind.what) + (pairStaysSelected ? ", the pair selected" : ", Drive selected"));
            select ({});
            // The starting values bypass the undo manager. The history has to be empty by the time
            // the row is edited, because the round before leaves its redone edit there and the
            // count below must be exactly one.
            kind.treeOf (*cutoff).setProperty (kind.id, kind.first, nullptr);
            kind.treeOf (*reso).setProperty (kind.id, kind.second, nullptr);
            kind.treeOf (*drive).setProperty (kind.id, kind.third, nullptr);
            markSaved();

            select ({ cutoff, reso });
            auto* r = row (kind.id);
            ASSERT_NE (r, nullptr);
            r->getValue() = kind.typed;
            for (auto* widget : { cutoff, reso })
                EXPECT_EQ (kind.treeOf (*widget)[kind.id], kind.typed);

            // Undo has to find the widgets that were edited, not those shown now. With Drive
            // selected, an undo that worked through the current view would change Drive and leave
            // the pair as typed.
            if (! pairStaysSelected)
                select ({ drive });

            auto& undo = *drums->getUndoManager();
            EXPECT_EQ (undo.getUndoDescriptions().size(), 1);
            ASSERT_TRUE (undo.undo());
            // Nothing may remain after a single undo, which shows that the writes to both widgets
            // share one step.
            EXPECT_FALSE (undo.canUndo());

            EXPECT_EQ (kind.treeOf (*cutoff)[kind.id], kind.first);
            EXPECT_EQ (kind.treeOf (*reso)[kind.id], kind.second);
            EXPECT_EQ (kind.treeOf (*drive)[kind.id], kind.third);
            EXPECT_FALSE (drums->hasChangesToSave());

            // Redo gives the pair the edit again, and nobody else.
            ASSERT_TRUE (undo.redo());
            for (auto* widget : { cutoff, reso })
                EXPECT_EQ (kind.treeOf (*widget)[kind.id], kind.typed);
            EXPECT_EQ (kind.treeOf (*drive)[kind.id], kind.third);
            EXPECT_TRUE (drums->hasChangesToSave());
        }
    }
}

//==============================================================================
// Edits ended by a press elsewhere

namespace
{
    /** Opens the text field of the label and types the text into it, without
        ending the edit. */
    void typeInto (juce::Label& label, const juce::String& text)
    {
        label.showEditor();
        auto* field = label.getCurrentTextEditor();
        // A failed ASSERT returns from this function only, and needs it to return void; the
        // calling test goes on.
        ASSERT_NE (field, nullptr);
        // Inserted text replaces the selection, so selecting everything first makes the field hold
        // just the new text.
        field->selectAll();
        field->insertTextAtCaret (text);
    }

    template <typename Editor>
    Editor* rowEditor (TreskPropertyComponent* r)
    {
        // The editor is expected as the first child of the row. A missing row and an editor of
        // another type both give null, so callers check the result before using it.
        return r != nullptr ? dynamic_cast<Editor*> (r->getChildComponent (0)) : nullptr;
    }
}

TEST_F (TreskComponentPropertiesTest, AnEditEndedByAPressElsewhereIsStored)
{
    auto& fonts = manager->getFontManager();

    struct Edit
    {
        const char* what;
        juce::Identifier id;
        juce::var initial;
        // Types the new value and leaves the field open; ending the edit is left to the press that
        // follows.
        std::function<void (TreskPropertyComponent*)> type;
        // A test on the stored value, not a plain comparison, since the stored form may differ
        // from the typed one: "FF123456" is kept as "ff123456", and 33 is read back as the height
        // of a whole font.
        std::function<bool (const juce::var&)> stored;
    };

    const Edit edits[] = {
        { "text", TreskIds::uiSliderValueSuffix, "",
          [] (TreskPropertyComponent* r)
          {
              auto* text = rowEditor<TreskTextPropertyComponent> (r);
              ASSERT_NE (text, nullptr);
              typeInto (text->getLabel(), "Hz");
          },
          [] (const juce::var& v) { return v.toString() == "Hz"; } },
        { "colour", TreskIds::uiSliderThumbColour, "ff000000",
          [] (TreskPropertyComponent* r)
          {
              auto* colour = rowEditor<TreskColourPropertyComponent> (r);
              ASSERT_NE (colour, nullptr);
              typeInto (colour->getEditor().getLabel(), "FF123456");
          },
          [] (const juce::var& v) { return v.toString() == "ff123456"; } },
        { "font size", TreskIds::uiSliderValueFont, fonts.getStringFromFont (juce::Font (14.0f)),
          [] (TreskPropertyComponent* r)
          {
              auto* font = rowEditor<TreskFontPropertyComponent> (r);
              ASSERT_NE (font, nullptr);
              // Opens the field on the combo box's inner label, which is then reached as its first
              // child.
              font->getSizeCombo().showEditor();
              auto* sizeLabel = dynamic_cast<juce::Label*> (font->getSizeCombo().getChildComponent (0));
              ASSERT_NE (sizeLabel, nullptr);
              auto* field = sizeLabel->getCurrentTextEditor();
              ASSERT_NE (field, nullptr);
              field->selectAll();
              field->insertTextAtCaret ("33");
          },
          [&fonts] (const juce::var& v) { return fonts.getFontFromString (v.toString()).getHeight() == 33.0f; } },
    };

    auto& canvas = *editor->getCanvas();
    // Moved on by hand, one millisecond for each stage of the gesture, so the order of event times
    // doesn't depend on how fast the test runs.
    juce::int64 clock = juce::Time::currentTimeMillis();

    // A press, a drag in three steps (the sidebar follows the selection in
    // between) and the release.
    auto pressDragRelease = [&] (juce::Component& on, juce::Point<float> at, float dx)
    {
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
        // The last argument tells JUCE whether the mouse was dragged. It follows from the distance
        // to the press point, so a gesture with dx 0 stays a plain click throughout.
        auto event = [&] (juce::Component& c, juce::Point<float> p, juce::Point<float> downAt, juce::ModifierKeys mods)
        {
            const juce::Time t (clock);
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, 1.0f, 0.0f, 0.0f,
                                     0.0f, 0.0f, &c, &c, t, downAt, t, 1, p != downAt);
        };

        // A press on a widget reaches the canvas from the widget and from its layer.
        auto& layer = *(dynamic_cast<TreskComponent*> (&on) != nullptr ? on.getParentComponent() : &on);
        // The same point in the layer's coordinates, so both presses describe one place on the
        // canvas.
        const auto inLayer = layer.getLocalPoint (&on, at);
        ++clock;
        canvas.mouseDown (event (on, at, at, left));
        // For a press on the empty canvas the layer is the pressed component itself, and one call
        // is enough.
        if (&layer != &on)
            canvas.mouseDown (event (layer, inLayer, inLayer, left));

        for (int step = 1; step <= 3; ++step)
        {
            ++clock;
            // A dx of 24 gives offsets of 8, 16 and 24 from the press point, and a dx of 0 gives
            // none.
            const juce::Point<float> by (dx * (float) step / 3.0f, 0.0f);
            canvas.mouseDrag (event (on, at + by, at, left));
            // Lets queued messages run in the middle of the gesture, so the sidebar can change its
            // view while the mouse is still down.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }

        ++clock;
        canvas.mouseUp (event (on, at + juce::Point<float> (dx, 0.0f), at, {}));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    };

    // The steps are the undo steps expected afterwards: one for the stored edit, and a second when
    // the gesture also moves Drive.
    struct Ending { const char* what; std::function<void()> press; int steps; };
    const Ending endings[] = {
        { "a press and drag on another widget", [&] { pressDragRelease (*drive, { 5.0f, 5.0f }, 24.0f); }, 2 },
        { "a press on the empty canvas", [&] { pressDragRelease (*drive->getParentComponent(), { 390.0f, 290.0f }, 0.0f); }, 1 },
    };

    struct View { const char* what; std::vector<TreskComponent*> widgets; };
    const View views[] = { { "Cutoff", { cutoff } }, { "Cutoff and Reso", { cutoff, reso } } };

    for (const auto& view : views)
    {
        for (const auto& ending : endings)
        {
            for (const auto& edit : edits)
            {
                SCOPED_TRACE (juce::String (edit.what) + " in the view of " + view.what + ", ended by " + ending.what);
                select ({});
                for (auto* w : { cutoff, reso, drive })
                    w->setProperty (edit.id, edit.initial, false);
                // Comes after the starting values, so that the history counted below begins with
                // the typed edit.
                markSaved();

                auto& selection = editor->getSelection();
                for (auto* w : view.widgets)
                    selection.addToSelection (w);
                settle();

                edit.type (row (edit.id));
                const auto driveWasAt = drive->getPosition();
                ending.press();

                for (auto* widget : view.widgets)
                    EXPECT_TRUE (edit.stored (widget->getProperty (edit.id))) << widget->getProperty (edit.id).toString();
                // Drive takes the press but was not part of the edited view. Text stored only
                // after the sidebar had moved on to Drive would land here instead of in the
                // widgets it was typed for.
                EXPECT_EQ (drive->getProperty (edit.id), edit.initial);

                // The edit is a step of its own, and a move after it one more.
                EXPECT_EQ (drums->getUndoManager()->getUndoDescriptions().size(), ending.steps);
                // Two steps mean that Drive must have moved, one that it must have stayed where it
                // was.
                EXPECT_EQ (drive->getPosition() != driveWasAt, ending.steps == 2);
            }
        }
    }
}

TEST_F (TreskComponentPropertiesTest, MergedTreeIsRebuiltForEveryOtherChoice)
{
    // The sameTree flag compares with the tree of the step just before, by identity and not by
    // content.
    struct Step { std::vector<TreskComponent*> widgets; bool sameTree; const char* name; };
    const Step steps[] = {
        { { cutoff, reso }, false, "Cutoff" },
        { { cutoff, reso }, true, "Cutoff" },     // the same widgets: the same view
        { { reso, drive }, false, "Reso" },       // as many, others
        { { reso }, false, "Reso" },
        { { reso, drive }, false, "Reso" },       // after one in between
        { { cutoff, reso, drive }, false, "Cutoff" },
    };

    // Starts as an invalid tree, so the first step counts as a different one.
    juce::ValueTree previous;
    for (const auto& s : steps)
    {
        auto& selection = editor->getSelection();
        // Clearing and refilling happen without settling in between. The second step thus goes
        // from a pair to the same pair, and the sidebar must keep its tree.
        selection.deselectAll();
        for (auto* w : s.widgets)
            selection.addToSelection (w);
        settle();

        const auto shown = general().getShownTree();
        EXPECT_EQ (shown == previous, s.sameTree) << s.name;
        EXPECT_EQ (shown.getProperty (TreskIds::name).toString(), s.name);
        previous = shown;
    }
}

//==============================================================================
// The filter box

TEST_F (TreskComponentPropertiesTest, FilterNarrowsRowsOnReturnOnly)
{
    select ({ cutoff });
    const auto all = rows().size();
    // Makes sure there are plenty of rows to narrow down; with hardly any, the comparisons below
    // would say little.
    ASSERT_GT (all, 20u);

    auto& box = sidebar().getFindProperty();
    auto& input = box.getTextEditor();

    // Sets the text without a change message, then calls the handler for the return key directly,
    // so no keyboard focus is needed.
    auto press = [&] (const juce::String& text)
    {
        input.setText (text, false);
        box.textEditorReturnKeyPressed (input);
    };

    // The pattern is what the box shows after Return: a star is added at each end that lacks one,
    // so "min" and "*knob" become "*min*" and "*knob*". A question mark stands for one character,
    // so "*slider?in*" finds uiSliderMin. A null mustKeep names no particular row.
    struct Case { const char* typed; const char* pattern; const char* mustKeep; };
    const Case cases[] = {
        { "min", "*min*", "uiSliderMin" },
        { "*knob", "*knob*", nullptr },
        { "knob*", "*knob*", nullptr },
        { "slider?in", "*slider?in*", "uiSliderMin" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        press (c.typed);
        EXPECT_EQ (input.getText(), c.pattern);
        EXPECT_EQ (general().getFilter(), c.pattern);

        const auto kept = rows();
        EXPECT_LT (kept.size(), all);
        // A row may stay because of its identifier or its label, so both are tried, ignoring case.
        for (auto* r : kept)
            EXPECT_TRUE (r->getIdentifier().toString().matchesWildcard (c.pattern, true)
                         || r->getLabelText().matchesWildcard (c.pattern, true)) << r->getIdentifier().toString();
        if (c.mustKeep != nullptr)
        {
            EXPECT_NE (row (c.mustKeep), nullptr);
        }
    }

    // Case does not count.
    press ("MIN");
    EXPECT_NE (row (TreskIds::uiSliderMin), nullptr);

    // A lone star and an empty text both mean no filter.
    for (auto text : { "*", "" })
    {
        press (text);
        EXPECT_EQ (rows().size(), all) << text;
    }

    press ("min");
    box.textEditorEscapeKeyPressed (input);
    EXPECT_EQ (input.getText(), "");
    EXPECT_EQ (rows().size(), all);

    // Typing alone changes nothing.
    input.setText ("min", true);
    EXPECT_EQ (rows().size(), all);

    // The filter holds for the next selection too.
    press ("min");
    select ({ reso });
    EXPECT_LT (rows().size(), all);
    EXPECT_NE (row (TreskIds::uiSliderMin), nullptr);
}

//==============================================================================
// Refreshing, painting and openness

TEST_F (TreskComponentPropertiesTest, ManagerCodeThreeRefreshesTheLists)
{
    select ({});
    // Adding a resource doesn't refresh the lists by itself. They stay as they are until the
    // manager sends listsChanged, and another code such as 2 must not refresh them.
    ASSERT_TRUE (drums->getResourceManager().addResource (write (home.getChildFile ("src/pad.png"), png())).wasOk());
    EXPECT_FALSE (choicesOf (TreskIds::uiPanelImageResource).contains ("pad"));

    manager->notifyManagerListeners (2);
    EXPECT_FALSE (choicesOf (TreskIds::uiPanelImageResource).contains ("pad"));

    manager->notifyManagerListeners (TreskManager::listsChanged);
    EXPECT_TRUE (choicesOf (TreskIds::uiPanelImageResource).contains ("pad"));

    // Once the editor is gone, nobody is told.
    editors.clear();
    // The call is itself the check: a page still registered after its editor was destroyed would
    // be called through a dangling pointer.
    manager->notifyManagerListeners (TreskManager::listsChanged);

    // A listener is held once however often it is added.
    struct Counter : TreskManager::Listener
    {
        void managerChanged (int code) override { codes.add (code); }
        juce::Array<int> codes;
    } counter;

    manager->addManagerListener (&counter);
    manager->addManagerListener (&counter);
    manager->notifyManagerListeners (4);
    // Added twice but told once, so the code 4 appears a single time. One removal is then enough,
    // and the 5 sent afterwards isn't recorded.
    EXPECT_EQ (counter.codes, juce::Array<int> ({ 4 }));
    manager->removeManagerListener (&counter);
    manager->notifyManagerListeners (5);
    EXPECT_EQ (counter.codes.size(), 1);
}

TEST_F (TreskComponentPropertiesTest, EmptyViewPaintsTheLightenedWindowColour)
{
    editor->setProperty (TreskIds::uiPanelLookAndFeel, "V4 Light");
    auto& page = general();
    // An invalid tree leaves the page without rows. Clearing the selection wouldn't do, since that
    // shows the panel's properties.
    page.setTree ({}, true);
    ASSERT_TRUE (page.getPropertyPanel().isEmpty());

    page.setSize (216, 400);
    const auto image = page.createComponentSnapshot (page.getLocalBounds(), true, 1.0f);
    // A point well inside the 216 by 400 page. The colour is exact and belongs to the look and
    // feel set above, so that has to be in place before the snapshot.
    EXPECT_EQ (image.getPixelAt (100, 200), juce::Colour (0xfff1f1f1));
}

TEST_F (TreskComponentPropertiesTest, ClosedSectionsStayClosedPerKindOfView)
{
    select ({});
    // One reference serves every selection below, so the page has to refill this panel and not
    // replace it.
    auto& panelView = general().getPropertyPanel();
    // Sections are looked up by name after each selection because their indices differ between
    // views. A missing name gives -1, which the check below catches.
    const int midi = panelView.getSectionNames().indexOf ("MIDI");
    ASSERT_GE (midi, 0);
    panelView.setSectionOpen (midi, false);

    select ({ cutoff });
    const int component = panelView.getSectionNames().indexOf ("Component");
    EXPECT_TRUE (panelView.isSectionOpen (component));
    // Closed while Cutoff is shown, yet expected to be closed for Reso further down: the state
    // belongs to the kind of view, not to the widget.
    panelView.setSectionOpen (component, false);

    select ({});
    // MIDI was closed in the panel view and must still be closed after a widget was shown in
    // between, while Panel, which was not closed, stays open.
    EXPECT_FALSE (panelView.isSectionOpen (panelView.getSectionNames().indexOf ("MIDI")));
    EXPECT_TRUE (panelView.isSectionOpen (panelView.getSectionNames().indexOf ("Panel")));

    select ({ reso });
    EXPECT_FALSE (panelView.isSectionOpen (panelView.getSectionNames().indexOf ("Component")));

    // A refresh of every row keeps them too.
    sidebar().refreshAll();
    EXPECT_FALSE (panelView.isSectionOpen (panelView.getSectionNames().indexOf ("Component")));
}
