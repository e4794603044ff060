/*
 * Tests the property row for a SysEx formula through its preview label, its Edit, Copy and Paste
 * buttons and the window that Edit opens. A test builds a row with the fixture, presses a button
 * through the message loop and reads the outcome from the property tree, the undo history, the
 * scripted clipboard and the scripted dialogs. The clipboard and the dialogs are shared objects,
 * so both are emptied before a test starts. The launched list holds the opened editors, and
 * clearing it deletes them as closing the window would.
 */
#include "TreskPropertyEditorsFixture.h"
#include "TreskScriptedClipboard.h"
#include "TreskStandInDisplay.h"

#include "midi_devices/TreskSysExEditor.h"
#include "modulators/TreskModulator.h"
#include "properties/TreskSysExPropertyComponent.h"

// The SysEx formula row: preview, clipboard and the SysEx editor's window.

class TreskSysExRowTest : public TreskPropertyEditorsTest
{
protected:
    void SetUp() override
    {
        TreskPropertyEditorsTest::SetUp();
        // The base set-up empties the other dialog lists but not this one, so an editor left by an
        // earlier test would upset the counts.
        dialogs().launched.clear();
        clipboard().text = {};
    }

    void TearDown() override
    {
        // Launched editors must go before the base class tears down the panel they were opened
        // for.
        dialogs().launched.clear();
        TreskPropertyEditorsTest::TearDown();
    }

    static TreskScriptedDialogs& dialogs() { return TreskScriptedDialogs::get(); }

    static TreskScriptedClipboard& clipboard()
    {
        // The cast to a reference throws if another clipboard is installed, so a test cannot go on
        // with the wrong one unnoticed.
        return dynamic_cast<TreskScriptedClipboard&> (TreskClipboard::get());
    }

    static TreskSysExPropertyComponent& editorOf (TreskPropertyComponent& r)
    {
        return childOf<TreskSysExPropertyComponent> (r);
    }

    static void press (juce::Button& button)
    {
        // triggerClick only posts the click, so the message loop has to run before a result can be
        // checked.
        button.triggerClick();
        pump();
    }

    /** The midi tree of a modulator named Cutoff on the panel MyPanel. */
    juce::ValueTree cutoffMidi (const juce::String& formula)
    {
        panel->getObjectTree().setProperty (TreskIds::name, "MyPanel", nullptr);
        auto* cutoff = panel->createNewModulator (TreskIds::uiSlider);
        cutoff->getObjectTree().setProperty (TreskIds::name, "Cutoff", nullptr);

        auto midi = cutoff->getObjectTree().getChildWithName (TreskIds::midi);
        // The midi tree must hang below the modulator, because the window title is built from
        // where the formula lives. One is appended when the modulator has none.
        if (! midi.isValid())
        {
            midi = juce::ValueTree (TreskIds::midi);
            cutoff->getObjectTree().appendChild (midi, nullptr);
        }

        // Set without an undo manager, so the preparation leaves no undo step. The returned tree
        // shares its data with the panel's tree and shows later changes.
        midi.setProperty (formulaId, formula, nullptr);
        return midi;
    }

    juce::Identifier formulaId { TreskIds::midiMessageSysExFormula };
    TreskStandInDisplay display;
};

TEST_F (TreskSysExRowTest, ThePreviewShowsThePropertyAndTheButtonsSitInARow)
{
    tree.setProperty (formulaId, "", nullptr);
    auto r = row (formulaId);
    auto& editor = editorOf (*r);
    EXPECT_EQ (editor.getPreview().getText(), "");
    EXPECT_EQ (editor.getPreview().getName(), "sysexPreview");

    // The widths add up with gaps of 4: 48 + 4 = 52, 52 + 24 + 4 = 80, 80 + 24 + 4 = 108, and the
    // preview takes the remaining 300 - 108 = 192. Only the preview uses the full height of 25.
    editor.setSize (300, 25);
    EXPECT_EQ (editor.getEditButton().getBounds(), juce::Rectangle<int> (0, 0, 48, 24));
    EXPECT_EQ (editor.getCopyButton().getBounds(), juce::Rectangle<int> (52, 0, 24, 24));
    EXPECT_EQ (editor.getPasteButton().getBounds(), juce::Rectangle<int> (80, 0, 24, 24));
    EXPECT_EQ (editor.getPreview().getBounds(), juce::Rectangle<int> (108, 0, 192, 25));

    EXPECT_EQ (editor.getEditButton().getButtonText(), "Edit");
    EXPECT_EQ (editor.getEditButton().getName(), "editButton");
    EXPECT_EQ (editor.getCopyButton().getTooltip(), "Copy to clipboard");
    EXPECT_EQ (editor.getPasteButton().getTooltip(), "Paste from clipboard");

    tree.setProperty (formulaId, "F0 41 F7", nullptr);
    // No message loop runs here, so the new text has to be in place when refresh returns.
    r->refresh();
    EXPECT_EQ (editor.getPreview().getText(), "F0 41 F7");
}

TEST_F (TreskSysExRowTest, PasteTakesOnlyAFormulaOfAllowedCharacters)
{
    struct Case { const char* what; juce::String clipboardText; const char* stored; };

    // A null stored text means that the clipboard text itself is expected. The limit is 65536
    // characters: that many are taken, one more is refused as a whole rather than cut, and the old
    // formula stays.
    const Case cases[] =
    {
        { "a formula",          "F0 7E 00 F7",                         "F0 7E 00 F7" },
        { "tokens",             "F0 yy LS ms k0 z5 ii:0y;F7",          "F0 yy LS ms k0 z5 ii:0y;F7" },
        { "letters outside",    "F0 tp F7",                            "F0 41 F7" },
        { "a line break",       "F0 41\nF7",                           "F0 41 F7" },
        { "empty",              "",                                    "" },
        { "longest",            juce::String::repeatedString ("0", 65536), nullptr },
        { "one too many",       juce::String::repeatedString ("0", 65537), "F0 41 F7" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from the same formula, so a refused paste shows as this text left in
        // place.
        tree.setProperty (formulaId, "F0 41 F7", nullptr);
        auto r = row (formulaId);
        auto& editor = editorOf (*r);
        clearUndo();

        clipboard().text = c.clipboardText;
        press (editor.getPasteButton());

        const juce::String expected = c.stored != nullptr ? juce::String (c.stored) : c.clipboardText;
        EXPECT_EQ (tree[formulaId].toString(), expected);
        EXPECT_EQ (editor.getPreview().getFullText(), expected);
        // No accepted case pastes the starting formula, so finding it again means a refusal, which
        // must add no undo step. An empty clipboard counts as accepted and clears the property in
        // one step.
        EXPECT_EQ (undoSteps().size(), expected == "F0 41 F7" ? 0 : 1);
        // A refusal is silent: no dialog is recorded.
        EXPECT_EQ (dialogs().records.size(), 0u);
    }
}

TEST_F (TreskSysExRowTest, CopyThenPasteLeavesThePropertyAsItWas)
{
    tree.setProperty (formulaId, "F0 00 01 LS F7", nullptr);
    auto r = row (formulaId);
    auto& editor = editorOf (*r);
    clearUndo();

    press (editor.getCopyButton());
    EXPECT_EQ (clipboard().text, "F0 00 01 LS F7");

    // The same text comes back, which is no change and so makes no undo step.
    press (editor.getPasteButton());
    EXPECT_EQ (tree[formulaId].toString(), "F0 00 01 LS F7");
    EXPECT_TRUE (undoSteps().isEmpty());
}

TEST_F (TreskSysExRowTest, TypingIntoThePreviewStoresItUnchecked)
{
    tree.setProperty (formulaId, "F0 F7", nullptr);
    auto r = row (formulaId);
    auto& preview = editorOf (*r).getPreview();
    clearUndo();

    preview.showEditor();
    auto* typing = preview.getCurrentTextEditor();
    ASSERT_NE (typing, nullptr);
    typing->selectAll();
    typing->insertTextAtCaret ("hello");
    typing->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pump();

    EXPECT_EQ (tree[formulaId].toString(), "hello");
    EXPECT_EQ (undoSteps().size(), 1);
}

TEST_F (TreskSysExRowTest, EditOpensTheEditorWritingNothingUntilACellChanges)
{
    auto midi = cutoffMidi ("F0:00;F7");
    auto r = row (formulaId, midi, panel);
    auto& editor = editorOf (*r);
    pump();
    markSaved();
    clearUndo();
    // A deep copy, so it does not follow later changes to the panel and can serve as the baseline.
    const auto before = panel->getObjectTree().createCopy();

    press (editor.getEditButton());
    ASSERT_EQ (dialogs().count ("asyncComponent"), 1);
    EXPECT_EQ (dialogs().records.back().title, "MyPanel/Cutoff/midiMessageSysExFormula");
    EXPECT_EQ (dialogs().records.back().componentSize, juce::Point<int> (612, 256));
    ASSERT_EQ (dialogs().launched.size(), 1u);

    auto* sysEx = dynamic_cast<TreskSysExEditor*> (dialogs().launched.back().get());
    ASSERT_NE (sysEx, nullptr);
    EXPECT_EQ (editor.getOpenEditor(), sysEx);
    // The colon and the semicolon separate bytes as a space does, which gives the cells F0, 00 and
    // F7.
    EXPECT_EQ (sysEx->getNumCells(), 3);

    // Opening it rewrites nothing, not even into the editor's own form.
    pump();
    EXPECT_EQ (midi[formulaId].toString(), "F0:00;F7");
    EXPECT_EQ (editor.getPreview().getText(), "F0:00;F7");
    EXPECT_TRUE (panel->getObjectTree().isEquivalentTo (before));
    EXPECT_TRUE (undoSteps().isEmpty());
    EXPECT_FALSE (panel->hasChangesToSave());

    // Each change made there is one step.
    sysEx->getCell (1)->setText ("01", juce::sendNotification);
    pump();
    // The first real change writes the whole formula in the editor's form, so the separators turn
    // into spaces here and not on opening.
    EXPECT_EQ (midi[formulaId].toString(), "F0 01 F7");
    EXPECT_EQ (editor.getPreview().getText(), "F0 01 F7");
    EXPECT_EQ (undoSteps().size(), 1);

    sysEx->setLength (4);
    pump();
    EXPECT_EQ (midi[formulaId].toString(), "F0 01 F7");   // the new cell is empty
    // Both cells change before the message loop runs and are stored together, so the undo count
    // goes from 1 to 2 and not to 3.
    sysEx->getCell (3)->setText ("F7", juce::sendNotification);
    sysEx->getCell (2)->setText ("7F", juce::sendNotification);
    pump();
    EXPECT_EQ (midi[formulaId].toString(), "F0 01 7F F7");
    EXPECT_EQ (undoSteps().size(), 2);
}

TEST_F (TreskSysExRowTest, TheWindowTitleNamesThePanelAndWhereTheFormulaLives)
{
    auto midi = cutoffMidi ("F0 F7");

    struct Case { const char* what; juce::ValueTree on; bool withPanel; const char* title; };
    // The modulator and property names appear only for a midi tree that sits in a modulator. The
    // loose midi tree has the right type but no parent, so it gets the general title, and without
    // a panel the prefix falls away too.
    const Case cases[] =
    {
        { "a modulator's message", midi,                          true,  "MyPanel/Cutoff/midiMessageSysExFormula" },
        { "another tree",          tree,                          true,  "MyPanel/SysEx editor" },
        { "a loose midi tree",     juce::ValueTree (TreskIds::midi), true, "MyPanel/SysEx editor" },
        { "no panel",              tree,                          false, "SysEx editor" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        dialogs().records.clear();
        dialogs().launched.clear();

        auto r = row (formulaId, c.on, c.withPanel ? panel : nullptr);
        press (editorOf (*r).getEditButton());

        ASSERT_EQ (dialogs().count ("asyncComponent"), 1);
        EXPECT_EQ (dialogs().records.back().title, c.title);
        EXPECT_NE (dynamic_cast<TreskSysExEditor*> (dialogs().launched.back().get()), nullptr);
    }
}

TEST_F (TreskSysExRowTest, TheWindowGoesWithItsRow)
{
    auto midi = cutoffMidi ("F0 00 F7");
    auto r = row (formulaId, midi, panel);
    press (editorOf (*r).getEditButton());
    ASSERT_EQ (dialogs().launched.size(), 1u);

    // A SafePointer turns null when its component is deleted, which tells a deleted editor from
    // one merely taken off the list.
    juce::Component::SafePointer<juce::Component> sysEx (dialogs().launched.back().get());
    clearUndo();

    // A change on its way when the row goes reaches nobody.
    dynamic_cast<TreskSysExEditor&> (*sysEx).getCell (0)->setText ("F1", juce::sendNotification);
    // The message loop has not run since the cell changed, so the row is destroyed while that
    // change is still pending.
    r = nullptr;
    EXPECT_TRUE (dialogs().launched.empty());
    EXPECT_EQ (sysEx, nullptr);

    pump();
    EXPECT_EQ (midi[formulaId].toString(), "F0 00 F7");
    EXPECT_TRUE (undoSteps().isEmpty());

    // A window the user closed leaves the row free to open another.
    auto again = row (formulaId, midi, panel);
    press (editorOf (*again).getEditButton());
    // Deletes the editor while its row lives on. The row must notice, or its next Edit press would
    // work with a dangling pointer.
    dialogs().launched.clear();
    EXPECT_EQ (editorOf (*again).getOpenEditor(), nullptr);
    press (editorOf (*again).getEditButton());
    EXPECT_EQ (dialogs().launched.size(), 1u);
    again = nullptr;
    EXPECT_TRUE (dialogs().launched.empty());
}

TEST_F (TreskSysExRowTest, LookingAtTheMidiRowsAndOpeningTheSysExWindowWritesNothing)
{
    auto& canvas = editCanvas();
    auto& slider = widgetAt (canvas, 16, 16);
    widgetAt (canvas, 80, 16);
    auto modulatorTree = slider.getOwner().getObjectTree();
    auto componentTree = modulatorTree.getChildWithName (TreskIds::component);
    auto midi = modulatorTree.getChildWithName (TreskIds::midi);
    ASSERT_TRUE (midi.isValid());

    // Stored texts that a careless row would rewrite in its own form.
    midi.setProperty (formulaId, "F0:00;F7", nullptr);
    midi.setProperty (TreskIds::midiMessageMultiList, "  CC,ByteValue,ByteValue,7,-1:a:  ", nullptr);
    componentTree.setProperty (TreskIds::uiXYSurfaceDestinationX, "", nullptr);
    componentTree.setProperty (TreskIds::uiXYSurfaceDestinationY, slider.getOwner().getName(), nullptr);

    pump();
    markSaved();
    clearUndo();
    // Taken after the loop has run and the state is marked saved, so a difference found later can
    // come only from the rows or the window.
    const auto before = panel->getObjectTree().createCopy();

    std::vector<std::unique_ptr<TreskPropertyComponent>> rows;
    rows.push_back (row (formulaId, midi, panel));
    rows.push_back (row (TreskIds::midiMessageMultiList, midi, panel));
    rows.push_back (row (TreskIds::uiXYSurfaceDestinationX, componentTree, panel));
    rows.push_back (row (TreskIds::uiXYSurfaceDestinationY, componentTree, panel));

    pump();
    for (auto& r : rows)
        r->refresh();
    press (editorOf (*rows[0]).getEditButton());
    ASSERT_EQ (dialogs().launched.size(), 1u);
    pump();

    // The comparison covers the whole panel tree, so a write by one of the rows to some other
    // property would show as well.
    EXPECT_TRUE (panel->getObjectTree().isEquivalentTo (before));
    EXPECT_TRUE (undoSteps().isEmpty());
    EXPECT_FALSE (panel->hasChangesToSave());

    rows.clear();
    EXPECT_TRUE (dialogs().launched.empty());
}
