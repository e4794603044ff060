/*
 * Checks property rows: what a row takes from its property's description, how an edit through it
 * reaches the tree and the undo history, and how it hears of changes made elsewhere. The store of
 * descriptions builds a row from an identifier, a tree and an optional panel, and the row's first
 * child is the editor for that kind of property. The panel decides whether the manager's settings
 * are consulted and whether edits are undoable. Two fixtures are used: most of the tests run on
 * one with a canvas, while the last two use the property editors' own fixture, with its shared
 * scripted dialogs.
 */
#include "../panel_editor/TreskCanvasEditingFixture.h"
#include "TreskPropertyEditorsFixture.h"
#include "TreskStandInDisplay.h"

#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"
#include "foundation/TreskText.h"
#include "properties/TreskChoicePropertyComponent.h"
#include "properties/TreskFileProperty.h"
#include "properties/TreskModulatorListProperty.h"
#include "properties/TreskReadOnlyProperty.h"
#include "properties/TreskSysExPropertyComponent.h"
#include "properties/TreskLuaMethodProperty.h"
#include "properties/TreskMultiMidiPropertyComponent.h"

#include "properties/TreskIdDescriptions.h"
#include "properties/TreskPropertyComponent.h"
#include "properties/TreskUnknownPropertyComponent.h"

// Property rows on a panel and without one: labels, heights, the layer
// choices, undo steps, the unknown editor and painting.

class TreskPropertyRowTest : public TreskCanvasEditingTest
{
protected:
    TreskIdDescriptions& store() { return manager->getIdDescriptions(); }

    // With a panel the row works on the panel's object tree, without one on the fixture's own
    // settings tree. Use the other overload to combine a tree and a panel freely.
    std::unique_ptr<TreskPropertyComponent> row (const juce::Identifier& id, TreskPanel* onPanel)
    {
        return store().createPropertyComponent (id, onPanel != nullptr ? onPanel->getObjectTree() : tree, onPanel);
    }

    std::unique_ptr<TreskPropertyComponent> row (const juce::Identifier& id, const juce::ValueTree& on, TreskPanel* onPanel)
    {
        return store().createPropertyComponent (id, on, onPanel);
    }

    // A void base removes the property instead of storing a void value, so rows fall back to the
    // default height.
    void setBaseHeight (const juce::var& base)
    {
        if (base.isVoid())
            manager->getManagerTree().removeProperty (TreskIds::treskPropertyLineheightBaseValue, nullptr);
        else
            manager->getManagerTree().setProperty (TreskIds::treskPropertyLineheightBaseValue, base, nullptr);
    }

    juce::StringArray undoSteps() { return panel->getUndoManager()->getUndoDescriptions(); }

    juce::String panelText (const juce::Identifier& id) { return panel->getObjectTree()[id].toString(); }

    juce::ValueTree tree { "settings" };
};

//==============================================================================
TEST_F (TreskPropertyRowTest, HeightFollowsTheKindAndTheBaseHeight)
{
    // The expected heights fit the base times 1, 1.78, 2.7 or 3.56, depending on the kind, with 36
    // as the default base. For uiLabelText a base of 25 gives 67.5 and so 68, while 35 gives 94.5
    // and so 94, as halves go to the even number. A property without a description stays at 25
    // whatever the base is.
    struct Case { juce::var base; const char* name; int height; };

    // Numeric, Bool, MultiLineSmall, Expression, MultiLine, MultiMidi and one without a description.
    const Case cases[] =
    {
        { {}, "panelMidiProgram", 36 }, { {}, "modulatorMute", 36 }, { {}, "panelAuthorDesc", 64 },
        { {}, "modulatorValueExpression", 64 }, { {}, "uiLabelText", 97 }, { {}, "midiMessageMultiList", 128 },
        { {}, "notDescribed", 25 },
        { 36, "uiLabelText", 97 }, { 36, "notDescribed", 25 },
        { 24, "modulatorMute", 24 }, { 24, "panelAuthorDesc", 43 }, { 24, "uiLabelText", 65 },
        { 24, "midiMessageMultiList", 85 },
        { 72, "modulatorMute", 72 }, { 72, "modulatorValueExpression", 128 }, { 72, "uiLabelText", 194 },
        { 72, "midiMessageMultiList", 256 }, { 72, "notDescribed", 25 },
        // Halves round to even.
        { 25, "panelAuthorDesc", 44 }, { 25, "uiLabelText", 68 }, { 35, "uiLabelText", 94 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " at " + c.base.toString());
        setBaseHeight (c.base);
        EXPECT_EQ (row (c.name, panel)->getPreferredHeight(), c.height);
    }

    // Without a panel the manager's settings are not consulted.
    setBaseHeight (24);
    manager->getManagerTree().setProperty (TreskIds::treskPropertyLineImprovedLegibility, true, nullptr);
    auto settingsRow = row (TreskIds::treskAutoSave, nullptr);
    // The base of 24 is still set, yet the row has its default height because it was given no
    // panel.
    EXPECT_EQ (settingsRow->getPreferredHeight(), 36);
    EXPECT_FALSE (settingsRow->getImprovedLegibility());
    // The same property with a panel does pick up the setting, which shows that the setting was in
    // place for the row above.
    EXPECT_TRUE (row (TreskIds::treskAutoSave, panel)->getImprovedLegibility());
}

TEST_F (TreskPropertyRowTest, LabelsComeFromTheDescriptionOrTheIdentifier)
{
    auto described = row (TreskIds::modulatorMuteOnStart, panel);
    EXPECT_EQ (described->getLabelText(), store().getDescription (TreskIds::modulatorMuteOnStart)
                                                .getProperty (TreskIdDescriptions::text).toString());
    // Guards the comparison before it: the description's text must differ from the bare
    // identifier, or a fallback to the identifier would pass unnoticed.
    EXPECT_NE (described->getLabelText(), "modulatorMuteOnStart");
    EXPECT_EQ (described->getType(), TreskPropertyType::Bool);
    EXPECT_EQ (described->getName(), "modulatorMuteOnStart");

    EXPECT_EQ (row (TreskIds::panelCertificateMacSelectId, panel)->getButtonText(), "Click to select ID");
    EXPECT_EQ (row (TreskIds::modulatorMuteOnStart, panel)->getButtonText(), "");
    EXPECT_EQ (row (TreskIds::uiComboSelectedId, panel)->getType(), TreskPropertyType::Text);

    panel->getObjectTree().setProperty (TreskIds::panelPropertyDisplayIDs, true, nullptr);
    EXPECT_EQ (row (TreskIds::modulatorMuteOnStart, panel)->getLabelText(), "modulatorMuteOnStart");
    EXPECT_EQ (row (TreskIds::time, panel)->getType(), TreskPropertyType::Timestamp);

    // The settings window's rows have no panel: always the description.
    EXPECT_EQ (row (TreskIds::treskAutoSave, nullptr)->getLabelText(), "Autosave enabled");

    auto unknown = row (juce::Identifier ("notDescribed"), panel);
    EXPECT_EQ (unknown->getLabelText(), "notDescribed");
    EXPECT_EQ (unknown->getType(), TreskPropertyType::UnknownProperty);
    // The editor is the row's first child. A property without a description still gets an editor,
    // one that just shows the value.
    EXPECT_NE (dynamic_cast<TreskUnknownPropertyComponent*> (unknown->getChildComponent (0)), nullptr);
}

TEST_F (TreskPropertyRowTest, LayerRowOffersTheCanvasLayersInOrder)
{
    // Without an editor there is no canvas: empty lists of the row's own.
    auto early = row (TreskIds::componentLayerUid, panel);
    // The lists must exist even when there is nothing to offer, so the editor gets empty lists and
    // not null.
    ASSERT_NE (early->getChoiceNames(), nullptr);
    ASSERT_NE (early->getChoiceValues(), nullptr);
    EXPECT_TRUE (early->getChoiceNames()->isEmpty());
    EXPECT_TRUE (early->getChoiceValues()->isEmpty());
    // Asking for the layers must not create a canvas as a side effect.
    EXPECT_EQ (panel->getExistingCanvas(), nullptr);

    auto& canvas = editCanvas (true, false, { savedLayer ("Back", "uid-back", 0), savedLayer ("Front", "uid-front", 1) });
    ASSERT_EQ (canvas.getNumLayers(), 2);

    // Names and values run in parallel: index 0 is "Back" with "uid-back", index 1 is "Front" with
    // "uid-front". If the orders differed, picking a layer would store another layer's uid.
    auto layers = row (TreskIds::componentLayerUid, panel);
    EXPECT_EQ (*layers->getChoiceNames(), juce::StringArray ({ "Back", "Front" }));
    ASSERT_EQ (layers->getChoiceValues()->size(), 2);
    // The type is checked separately because comparing two var objects converts between types and
    // could hide a value that is not a string.
    EXPECT_TRUE (layers->getChoiceValues()->getReference (0).isString());
    EXPECT_EQ (*layers->getChoiceValues(), juce::Array<juce::var> ({ "uid-back", "uid-front" }));

    // Other rows keep none of the lists they were given.
    EXPECT_EQ (row (TreskIds::uiPanelBackgroundGradientType, panel)->getChoiceNames(), nullptr);
}

TEST_F (TreskPropertyRowTest, RefreshReachesOnlyEditorsOfOurs)
{
    // A row without a description shows the property only when refreshed.
    const juce::Identifier notDescribed ("notDescribed");
    auto r = row (notDescribed, tree, nullptr);
    r->setSize (300, 36);
    // Written after the row was built, so the editor still holds the earlier state until refresh
    // is called.
    tree.setProperty (notDescribed, "new text", nullptr);

    auto* editor = dynamic_cast<TreskUnknownPropertyComponent*> (r->getChildComponent (0));
    ASSERT_NE (editor, nullptr);
    // Giving the row a size is enough to lay the editor out in the content area that the look and
    // feel assigns.
    EXPECT_EQ (editor->getBounds(), r->getLookAndFeel().getPropertyComponentContentPosition (*r));
    r->refresh();
    EXPECT_EQ (editor->getLabel().getText(), "new text");

    // A child of another kind is left alone, and so is a row without a child.
    r->deleteAllChildren();
    // The editor has been deleted with the other children, so the pointer to it must not be used
    // from here on. refresh has to cope with a row that has no child.
    r->refresh();
    juce::Label other ("other", "unchanged");
    r->addAndMakeVisible (other);
    r->refresh();
    EXPECT_EQ (other.getText(), "unchanged");
    // The label is a local of this test, so it is taken out of the row before either of them goes.
    r->removeChildComponent (&other);
}

//==============================================================================
TEST_F (TreskPropertyRowTest, AnEditThroughARowIsOneUndoStepNamedAfterTheProperty)
{
    auto name = row (TreskIds::panelAuthorName, panel);
    auto email = row (TreskIds::panelAuthorEmail, panel);
    // Cleared after the rows are built, so the history holds nothing but the edits that follow.
    panel->getUndoManager()->clearUndoHistory();

    name->getValue() = "Ann";
    EXPECT_EQ (undoSteps(), juce::StringArray ("panelAuthorName"));

    // Writing the same value again is no step.
    name->getValue() = "Ann";
    EXPECT_EQ (undoSteps().size(), 1);

    email->getValue() = "ann@example.org";
    EXPECT_EQ (undoSteps(), juce::StringArray ({ "panelAuthorEmail", "panelAuthorName" }));   // latest first

    // Each property's edit opened its own step, so the first undo takes back the email alone and
    // leaves the name for the second.
    ASSERT_TRUE (panel->getUndoManager()->undo());
    EXPECT_EQ (panelText (TreskIds::panelAuthorName), "Ann");
    EXPECT_EQ (panelText (TreskIds::panelAuthorEmail), "");

    ASSERT_TRUE (panel->getUndoManager()->undo());
    EXPECT_EQ (panelText (TreskIds::panelAuthorName), "");
}

TEST_F (TreskPropertyRowTest, AnEditAfterACanvasDragIsUndoneAlone)
{
    auto& canvas = editCanvas();
    auto& widget = widgetAt (canvas, 16, 16);
    panel->getUndoManager()->clearUndoHistory();

    dragWidget (canvas, widget, { 20.0f, 10.0f });
    // The widget starts at (16, 16) and is dragged by (20, 10), which gives (36, 26). The test
    // stops here if the drag failed, as the undo checks would then prove nothing.
    ASSERT_EQ (widget.getPosition(), juce::Point<int> (36, 26));

    auto r = row (TreskIds::panelAuthorName, panel);
    r->getValue() = "Ann";
    // The drag and the edit must be two steps. If the edit joined the drag's open transaction, one
    // undo would also move the widget back.
    EXPECT_EQ (undoSteps().size(), 2);

    ASSERT_TRUE (panel->getUndoManager()->undo());
    EXPECT_EQ (panelText (TreskIds::panelAuthorName), "");
    EXPECT_EQ (widget.getPosition(), juce::Point<int> (36, 26));
}

TEST_F (TreskPropertyRowTest, WritesInsideAnOpenGestureStayOneStep)
{
    auto name = row (TreskIds::panelAuthorName, panel);
    auto email = row (TreskIds::panelAuthorEmail, panel);
    auto* undo = panel->getUndoManager();
    undo->clearUndoHistory();

    undo->beginNewTransaction ("Drag");
    // While the gesture is open a row must not begin a transaction of its own. The three writes to
    // two properties therefore stay in "Drag", and a single undo reverts them together.
    undo->beginGesture();
    name->getValue() = "A";
    name->getValue() = "An";
    email->getValue() = "a@b";
    undo->endGesture();

    EXPECT_EQ (undoSteps(), juce::StringArray ("Drag"));
    ASSERT_TRUE (undo->undo());
    EXPECT_EQ (panelText (TreskIds::panelAuthorName), "");
    EXPECT_EQ (panelText (TreskIds::panelAuthorEmail), "");
}

TEST_F (TreskPropertyRowTest, ARowWithoutAPanelRecordsNothing)
{
    panel->getUndoManager()->clearUndoHistory();
    // The tree is the panel's own, but no panel is passed. It is therefore the panel argument, not
    // the tree, that makes a row's edits undoable.
    auto r = row (TreskIds::panelAuthorName, panel->getObjectTree(), nullptr);

    r->getValue() = "Ann";

    EXPECT_EQ (panelText (TreskIds::panelAuthorName), "Ann");
    EXPECT_TRUE (undoSteps().isEmpty());
}

TEST_F (TreskPropertyRowTest, TheRowValueFollowsChangesMadeElsewhereLater)
{
    struct Counter : juce::Value::Listener
    {
        void valueChanged (juce::Value&) override { ++count; }
        int count = 0;
    } counter;

    auto r = row (TreskIds::panelAuthorName, panel);
    r->getValue().addListener (&counter);

    // Written straight to the tree, past the row. The row's value reads the new text at once,
    // while its listeners are told through the message loop.
    panel->getObjectTree().setProperty (TreskIds::panelAuthorName, "Bo", nullptr);
    EXPECT_EQ (r->getValue().toString(), "Bo");
    EXPECT_EQ (counter.count, 0);   // told later, not inside the write
    EXPECT_TRUE (pumpUntil ([&] { return counter.count == 1; }));

    r->getValue().removeListener (&counter);
}

// Rows of one tree share what tells them of changes: each hears of its own
// property of its own tree only, whatever else changes there or below it,
// and rows that come and go leave the others as they were.
TEST_F (TreskPropertyRowTest, EachRowHearsOnlyItsOwnPropertyOfItsOwnTree)
{
    struct Counter : juce::Value::Listener
    {
        void valueChanged (juce::Value&) override { ++count; }
        int count = 0;
    };

    auto& panelTree = panel->getObjectTree();
    // A value tree also reports changes in its descendants to its own listeners. A row on the
    // panel therefore has to compare the changed tree as well as the property, or a name set on
    // this child would look like the panel's name.
    juce::ValueTree child ("child");
    panelTree.appendChild (child, nullptr);

    Counter nameCount, emailCount, childCount;
    auto name = row (TreskIds::panelAuthorName, panel);
    auto email = row (TreskIds::panelAuthorEmail, panel);
    auto onChild = row (TreskIds::panelAuthorName, child, panel);
    name->getValue().addListener (&nameCount);
    email->getValue().addListener (&emailCount);
    onChild->getValue().addListener (&childCount);

    // The three numbers are running totals after the step, not the calls made by that step.
    struct Step
    {
        juce::ValueTree target;
        juce::Identifier id;
        int name, email, child;
    };

    // The first three steps each raise one counter. The fourth changes a property of the child
    // that no row shows, and the fifth one of the panel that no row shows, so the totals stay at
    // 1, 1 and 1.
    const Step steps[] = {
        { panelTree, TreskIds::panelAuthorName, 1, 0, 0 },
        { panelTree, TreskIds::panelAuthorEmail, 1, 1, 0 },
        { child, TreskIds::panelAuthorName, 1, 1, 1 },
        { child, TreskIds::panelAuthorEmail, 1, 1, 1 },
        { panelTree, TreskIds::panelAuthorDesc, 1, 1, 1 },
    };

    // Gives each write a new text, "v0" to "v4". A tree does not report a write that leaves the
    // value as it was, so a repeated text could hide a missing call.
    int n = 0;
    for (auto step : steps)
    {
        SCOPED_TRACE (step.id.toString() + (step.target == child ? " below" : " on the panel"));
        step.target.setProperty (step.id, "v" + juce::String (n++), nullptr);
        // Rows are told through the message loop, so the queue is emptied before the counters are
        // read.
        emptyMessageQueue();
        EXPECT_EQ (nameCount.count, step.name);
        EXPECT_EQ (emailCount.count, step.email);
        EXPECT_EQ (childCount.count, step.child);
    }

    // The name row keeps the text of step 0 and the child's row that of step 2, so neither took a
    // value written for the other.
    EXPECT_EQ (name->getValue().toString(), "v0");
    EXPECT_EQ (onChild->getValue().toString(), "v2");

    // A row gone; another of the same property made anew; the rest go on.
    email->getValue().removeListener (&emailCount);
    email.reset();
    Counter againCount;
    // Built while the first name row still exists, so two rows now share one property of one tree
    // and both have to hear of the next write.
    auto again = row (TreskIds::panelAuthorName, panel);
    again->getValue().addListener (&againCount);

    panelTree.setProperty (TreskIds::panelAuthorName, "last", nullptr);
    panelTree.setProperty (TreskIds::panelAuthorEmail, "last", nullptr);
    emptyMessageQueue();
    // The first name row goes from 1 to 2 and the new one from 0 to 1. The email count stays at 1
    // because its row and listener are gone, although the property is written again.
    EXPECT_EQ (nameCount.count, 2);
    EXPECT_EQ (againCount.count, 1);
    EXPECT_EQ (emailCount.count, 1);
    EXPECT_EQ (again->getValue().toString(), "last");

    name->getValue().removeListener (&nameCount);
    onChild->getValue().removeListener (&childCount);
    again->getValue().removeListener (&againCount);
    panelTree.removeChild (child, nullptr);
}

//==============================================================================
TEST_F (TreskPropertyRowTest, UnknownEditorShowsTheTextReadOnlyInLightRed)
{
    struct Case { const char* name; juce::var value; const char* shown; };
    const Case cases[] =
    {
        { "absent", {}, "" },
        { "text", "hello", "hello" },
        { "number", 42, "42" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::ValueTree t ("t");
        // A void value leaves the property out of the tree altogether, which is how the absent
        // case is made.
        if (! c.value.isVoid())
            t.setProperty ("p", c.value, nullptr);

        // The editor is built directly on a tree of its own, without a row around it, so only its
        // own calls can change what it shows.
        TreskUnknownPropertyComponent editor ("p", t);
        auto& label = editor.getLabel();
        EXPECT_EQ (label.getText(), c.shown);
        EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xffff4848));
        // Only the text colour is the editor's own. The background stays with the default look and
        // feel.
        EXPECT_EQ (label.findColour (juce::Label::backgroundColourId),
                   juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::Label::backgroundColourId));
        EXPECT_FALSE (label.isEditableOnSingleClick() || label.isEditableOnDoubleClick());
        EXPECT_EQ (label.getParentComponent(), &editor);

        editor.setSize (120, 30);
        EXPECT_EQ (label.getBounds(), editor.getLocalBounds());

        // Shown again only when refreshed.
        t.setProperty ("p", "changed", nullptr);
        EXPECT_EQ (label.getText(), c.shown);
        editor.refresh();
        EXPECT_EQ (label.getText(), "changed");
    }
}

TEST_F (TreskPropertyRowTest, PaintDrawsTheLabelAreaInTheRowsColours)
{
    auto r = row (TreskIds::treskAutoSave, tree, nullptr);
    r->setSize (300, 36);
    // A pure green that the rest of the row does not use, so the label's text can be found by
    // colour alone.
    r->setColour (juce::PropertyComponent::labelTextColourId, juce::Colour (0xff00ff00));

    const auto content = r->getLookAndFeel().getPropertyComponentContentPosition (*r);
    const auto background = r->getLookAndFeel().findColour (juce::PropertyComponent::backgroundColourId);
    // If the background were the same green, the count below would pass without any text being
    // drawn.
    ASSERT_NE (background, juce::Colour (0xff00ff00));

    const auto image = snapshot (*r);
    EXPECT_TRUE (near (image.getPixelAt (2, 2), background));
    EXPECT_TRUE (near (image.getPixelAt (content.getX() - 3, 2), background));

    // Counts green pixels in the label area, with a tolerance because text edges blend into the
    // background. The exact number depends on the font, so more than 10 is enough.
    int green = 0;
    for (int y = 0; y < r->getHeight(); ++y)
        for (int x = 0; x < content.getX(); ++x)
            if (near (image.getPixelAt (x, y), juce::Colour (0xff00ff00), 40))
                ++green;
    EXPECT_GT (green, 10);

    // Right of the label area the editor is drawn, not the label.
    for (int y = 0; y < r->getHeight(); ++y)
        for (int x = content.getX() + 1; x < r->getWidth(); ++x)
            ASSERT_FALSE (near (image.getPixelAt (x, y), juce::Colour (0xff00ff00), 40)) << x << "," << y;
}

TEST_F (TreskPropertyRowTest, DrawableButtonsTakeTheirImagesAndCursor)
{
    // A valid one-rectangle drawing, used for both states of the first button and for the normal
    // state of the second.
    const juce::String svg ("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">"
                            "<rect x=\"2\" y=\"2\" width=\"20\" height=\"20\" fill=\"#ff0000\"/></svg>");

    auto both = TreskPropertyComponent::createDrawableButton ("b", svg, svg, juce::MouseCursor::PointingHandCursor);
    ASSERT_NE (both, nullptr);
    EXPECT_EQ (both->getName(), "b");
    EXPECT_EQ (both->getStyle(), juce::DrawableButton::ImageFitted);
    ASSERT_NE (both->getNormalImage(), nullptr);
    // The same markup is turned into a separate image for each state, so the two pointers differ.
    EXPECT_NE (both->getDownImage(), both->getNormalImage());

    auto noDown = TreskPropertyComponent::createDrawableButton ("n", svg, "no markup here", juce::MouseCursor::CrosshairCursor);
    ASSERT_NE (noDown->getNormalImage(), nullptr);
    // Text that is not a drawing gives no down image, and the button then returns its normal image
    // when asked for one. Equal pointers show this fallback.
    EXPECT_EQ (noDown->getDownImage(), noDown->getNormalImage());   // no image of its own
    EXPECT_EQ (noDown->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::CrosshairCursor));
}

//==============================================================================
// Rows deleted while their own dialog waits for the user

TEST_F (TreskPropertyEditorsTest, ARowDeletedWhileItsDialogWaitsGoesNoFurther)
{
    const TreskStandInDisplay display;   // the message form measures the screen
    auto& dialogs = TreskScriptedDialogs::get();
    auto& methods = panel->getLuaManager()->getMethodManager();

    // kind is the sort of dialog the button is expected to open, and button finds the button
    // inside the row's editor. All the cases wait for an answer before they would write anything.
    struct Case
    {
        const char* what;
        juce::Identifier id;
        const char* stored;
        const char* kind;
        std::function<juce::Button& (juce::Component&)> button;
    };

    const Case cases[] = {
        { "Add", TreskIds::midiMessageMultiList, "CC,ByteValue,ByteValue,7,-1", "component",
          [] (juce::Component& e) -> juce::Button& { return dynamic_cast<TreskMultiMidiPropertyComponent&> (e).getAddButton(); } },
        { "Insert", TreskIds::midiMessageMultiList, "CC,ByteValue,ByteValue,7,-1", "menu",
          [] (juce::Component& e) -> juce::Button& { return dynamic_cast<TreskMultiMidiPropertyComponent&> (e).getInsertButton(); } },
        { "New", TreskIds::luaModulatorValueChange, "-- None", "text",
          [] (juce::Component& e) -> juce::Button& { return dynamic_cast<TreskLuaMethodProperty&> (e).getNewButton(); } },
        { "Browse", TreskIds::panelCertificateWinSelectPath, "/old/path", "open",
          [] (juce::Component& e) -> juce::Button& { return dynamic_cast<TreskFileProperty&> (e).getBrowseButton(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        tree.setProperty (c.id, c.stored, nullptr);
        auto r = row (c.id);
        clearUndo();
        // Creating a method changes more than the row's property, so the number of methods is kept
        // to show that the "New" case added none.
        const int methodsBefore = methods.getNumMethods();

        // The user answers "OK" (the first item, a file), but a rebuild of
        // the sidebar takes the row away while the dialog is open.
        dialogs.records.clear();
        dialogs.answers = { 1 };
        dialogs.texts = { "fresh" };
        dialogs.files = { home.getChildFile ("chosen.bin") };
        // Becomes null by itself when the row is deleted, so the check below proves that the
        // deletion really took place during the dialog.
        juce::Component::SafePointer<juce::Component> gone (r.get());
        // Deletes the row from within the call its own button has started. Code that runs after
        // the dialog returns may not touch the row, its editor or the button.
        dialogs.onModal = [&r] (const TreskScriptedDialogs::Record&) { r.reset(); };
        // Menus have a hook of their own, so the "Insert" case needs the same action there.
        dialogs.onMenu = dialogs.onModal;

        c.button (*r->getChildComponent (0)).triggerClick();
        pump();
        // The hooks refer to this pass's row pointer, while the dialogs object is shared and lives
        // on, so they are cleared before the pass ends.
        dialogs.onModal = nullptr;
        dialogs.onMenu = nullptr;

        EXPECT_EQ (dialogs.count (c.kind), 1);
        EXPECT_EQ (gone, nullptr);
        // The user's answer arrived after the row had gone, so it must be dropped: the stored
        // text, the history and the methods are as before.
        EXPECT_EQ (tree[c.id].toString(), c.stored);
        EXPECT_TRUE (undoSteps().isEmpty());
        EXPECT_EQ (methods.getNumMethods(), methodsBefore);
    }
}

//==============================================================================
// Texts of any length

TEST_F (TreskPropertyEditorsTest, MegabytesOfTextAreShownOnlyAsFarAsARowShowsThem)
{
    const auto huge = juce::String::repeatedString ("abcdefgh", 768 * 1024);   // 6 MiB

    // Shown: the start of the text, within the display length.
    auto isItsStart = [&huge] (const juce::String& shown)
    {
        // The last shown character is left out of the comparison, so a shortened text may end in a
        // mark of its own. All the characters before it must be the true start of the text.
        return shown.isNotEmpty() && shown.length() <= TreskText::maxDisplayLength
            && huge.startsWith (shown.dropLastCharacters (1));
    };

    // Names and values hold the same texts in the same order, so the stored text can be compared
    // directly with the chosen name.
    const juce::StringArray names { "-- None", huge, "short" };
    const juce::Array<juce::var> values { "-- None", huge, "short" };

    struct Case
    {
        const char* what;
        juce::Identifier id;
        std::function<juce::String (juce::Component&)> shown;
        bool withChoices = false;
    };

    const Case cases[] = {
        { "SysEx preview", TreskIds::midiMessageSysExFormula,
          [] (juce::Component& e) { return dynamic_cast<TreskSysExPropertyComponent&> (e).getPreview().getText(); } },
        { "read-only", TreskIds::modulatorValue,
          [] (juce::Component& e) { return dynamic_cast<TreskReadOnlyProperty&> (e).getLabel().getText(); } },
        { "unknown", "noDescriptionForThis",
          [] (juce::Component& e) { return dynamic_cast<TreskUnknownPropertyComponent&> (e).getLabel().getText(); } },
        { "file", TreskIds::panelCertificateWinSelectPath,
          [] (juce::Component& e) { return dynamic_cast<TreskFileProperty&> (e).getPathLabel().getText(); } },
        { "choice, stored among the choices", TreskIds::modulatorLinkedToModulator,
          [] (juce::Component& e) { return dynamic_cast<TreskChoicePropertyComponent&> (e).getComboBox().getText(); }, true },
        { "choice, stored elsewhere", TreskIds::modulatorLinkedToModulator,
          [] (juce::Component& e) { return dynamic_cast<TreskChoicePropertyComponent&> (e).getComboBox().getText(); } },
        { "modulator list", TreskIds::uiXYSurfaceDestinationX,
          [] (juce::Component& e) { return dynamic_cast<TreskModulatorListProperty&> (e).getCombo().getText(); } },
        { "method", TreskIds::luaModulatorValueChange,
          [] (juce::Component& e) { return dynamic_cast<TreskLuaMethodProperty&> (e).getMethodSelector().getText(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        tree.setProperty (c.id, huge, nullptr);
        // The case with choices passes the lists in, so the stored text is one of them. The other
        // choice case gets no lists, and the editor has to show a value it does not know.
        auto r = c.withChoices ? row (c.id, tree, panel, &names, &values) : row (c.id);
        auto& editor = *r->getChildComponent (0);
        // A failure prints the length of the shown text rather than the text itself, which could
        // be megabytes long.
        EXPECT_TRUE (isItsStart (c.shown (editor))) << c.shown (editor).length();
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts on a failure. The
        // check shows that displaying a shortened text did not write it back.
        EXPECT_TRUE (tree[c.id].toString() == huge);
    }

    // A choice among long names shows their start and stores the whole name.
    tree.setProperty (TreskIds::modulatorLinkedToModulator, "short", nullptr);
    clearUndo();
    auto choiceRow = row (TreskIds::modulatorLinkedToModulator, tree, panel, &names, &values);
    auto& combo = childOf<TreskChoicePropertyComponent> (*choiceRow).getComboBox();
    // Items are read by an index that starts at 0 but selected by an ID that starts at 1, so index
    // 1 here and ID 2 below are the same long name.
    EXPECT_TRUE (isItsStart (combo.getItemText (1)));
    combo.setSelectedId (2, juce::sendNotificationSync);
    // The whole name must come from the list of values. Storing the combo's own item text would
    // cut the name off.
    EXPECT_TRUE (tree[TreskIds::modulatorLinkedToModulator].toString() == huge);

    // Editing the SysEx preview starts from the whole formula and keeps it
    // (a long one: the framework's text field itself handles megabytes badly).
    const auto longFormula = juce::String::repeatedString ("F0 ", 2000);
    tree.setProperty (TreskIds::midiMessageSysExFormula, longFormula, nullptr);
    clearUndo();
    auto sysExRow = row (TreskIds::midiMessageSysExFormula);
    auto& preview = childOf<TreskSysExPropertyComponent> (*sysExRow).getPreview();
    EXPECT_LE (preview.getText().length(), TreskText::maxDisplayLength);
    preview.showEditor();
    ASSERT_NE (preview.getCurrentTextEditor(), nullptr);
    // The text field has to open with the whole formula. If it started from the shortened preview,
    // ending the edit would store the cut text and lose the rest.
    EXPECT_EQ (preview.getCurrentTextEditor()->getText(), longFormula);
    preview.getCurrentTextEditor()->moveCaretToEnd();
    preview.getCurrentTextEditor()->insertTextAtCaret ("F7");
    // false means that the changes are kept, so closing the field commits the formula with "F7"
    // added.
    preview.hideEditor (false);
    EXPECT_EQ (tree[TreskIds::midiMessageSysExFormula].toString(), longFormula + "F7");
    // After the edit the label goes back to a shortened text, while the tree holds the full one.
    EXPECT_LE (preview.getText().length(), TreskText::maxDisplayLength);
    EXPECT_EQ (undoSteps().size(), 1);

    // The SysEx window's title shows the start of long names.
    panel->getObjectTree().setProperty (TreskIds::name, huge, nullptr);
    // The midi tree hangs below a modulator with a long name, and the panel has a long name too.
    // This gives the title two long names to shorten.
    juce::ValueTree modulator (TreskIds::modulator);
    modulator.setProperty (TreskIds::name, huge, nullptr);
    juce::ValueTree midi (TreskIds::midi);
    modulator.appendChild (midi, nullptr);
    auto titledRow = row (TreskIds::midiMessageSysExFormula, midi, panel);
    const auto title = childOf<TreskSysExPropertyComponent> (*titledRow).getWindowTitle();
    // Allows one display length for each of the two names and 32 characters for the rest.
    // "/midiMessageSysExFormula" takes 24 of these, which leaves 8 for anything in between.
    EXPECT_LE (title.length(), 2 * TreskText::maxDisplayLength + 32);
    // The names are shortened one by one. Cutting the finished title instead would lose the
    // property's name at its end.
    EXPECT_TRUE (title.endsWith ("/midiMessageSysExFormula"));
}
