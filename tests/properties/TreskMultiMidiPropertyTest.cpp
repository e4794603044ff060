/*
 * Drives the multi-message row as a user would, through its tool bar buttons, its list labels and
 * scripted dialogs, and checks what reaches the stored property. A test usually starts at listRow,
 * which stores a text, builds a row on it and empties the undo history, so that later undo counts
 * cover the test's own edits. The editor splits the stored text at colons into entries, and an
 * edit joins the entries and writes them back. Clicks and template choices arrive through the
 * message loop, so the loop has to run before a result is read. The scripted dialogs and the
 * clipboard are shared objects, so what one step leaves in them can reach the next.
 */
#include "TreskPropertyEditorsFixture.h"
#include "TreskScriptedClipboard.h"
#include "TreskStandInDisplay.h"

#include "properties/TreskMultiMidiPropertyComponent.h"

// The multi-message row: entries one per row, edited in place, added with
// the message form, removed, replaced by a template, copied and pasted.

namespace
{
    // Adjacent literals are joined by the compiler, so the colon that ends the first line
    // separates the second entry from the third. The whole text holds four entries, and nrpnKorg
    // below holds three.
    const juce::String rpn ("CC,ByteValue,MSB7bitValue,101,-2:CC,ByteValue,LSB7bitValue,100,-2:"
                            "CC,ByteValue,MSB7bitValue,6,-1:CC,ByteValue,LSB7bitValue,38,-1");
    const juce::String nrpn ("CC,ByteValue,MSB7bitValue,99,-2:CC,ByteValue,LSB7bitValue,98,-2:"
                             "CC,ByteValue,MSB7bitValue,6,-1:CC,ByteValue,LSB7bitValue,38,-1");
    const juce::String nrpnKorg ("CC,ByteValue,MSB7bitValue,99,-2:CC,ByteValue,LSB7bitValue,98,-2:"
                                 "CC,ByteValue,LSB7bitValue,6,-1");
}

class TreskMultiMidiRowTest : public TreskPropertyEditorsTest
{
protected:
    // The clipboard is emptied after the base set-up, so a paste cannot pick up text that an
    // earlier test copied.
    void SetUp() override
    {
        TreskPropertyEditorsTest::SetUp();
        clipboard().text = {};
    }

    static TreskScriptedDialogs& dialogs() { return TreskScriptedDialogs::get(); }

    static TreskScriptedClipboard& clipboard()
    {
        // The cast to a reference throws if another kind of clipboard is installed, so a test
        // stops instead of working on that one.
        return dynamic_cast<TreskScriptedClipboard&> (TreskClipboard::get());
    }

    static TreskMultiMidiPropertyComponent& editorOf (TreskPropertyComponent& r)
    {
        return childOf<TreskMultiMidiPropertyComponent> (r);
    }

    // triggerClick only posts the click. Without the pump the button's handler would not have run
    // when the caller checks the result.
    static void press (juce::Button& button)
    {
        button.triggerClick();
        pump();
    }

    /** A row on the list, refreshed as the property panel does. */
    std::unique_ptr<TreskPropertyComponent> listRow (const juce::String& stored)
    {
        // The text is stored before the row is built, and without an undo manager. The history is
        // cleared last, so undoSteps counts from zero for the caller.
        tree.setProperty (listId, stored, nullptr);
        auto r = row (listId);
        clearUndo();
        return r;
    }

    juce::String stored() const { return tree[listId].toString(); }

    // Gives null when the list has no component for the row or the component is not a label, so
    // callers assert on the result before they use it.
    static juce::Label* labelOfRow (TreskMultiMidiPropertyComponent& editor, int rowNumber)
    {
        return dynamic_cast<juce::Label*> (editor.getList().getComponentForRowNumber (rowNumber));
    }

    /** A press on a row's label, as the list hands it to the editor. */
    static void click (TreskMultiMidiPropertyComponent& editor, juce::Label& label)
    {
        const juce::Point<float> at (4.0f, 4.0f);
        // The event names the label as its component and as its originator. The position is the
        // same for any row, so the editor can tell the pressed row only from the label.
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), at,
                                  juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f,
                                  0.0f, 0.0f, &label, &label, juce::Time::getCurrentTime(), at,
                                  juce::Time::getCurrentTime(), 1, false);
        editor.mouseDown (e);
    }

    juce::Identifier listId { TreskIds::midiMessageMultiList };
    // Lives as long as the fixture, because the message form measures the screen.
    TreskStandInDisplay display;
};

TEST_F (TreskMultiMidiRowTest, TheStoredListBecomesOneRowPerEntry)
{
    struct Case { const char* stored; juce::StringArray rows; };

    // The text is trimmed as a whole and then split at colons outside quotes, and the quotes stay
    // in the entry. Blank text gives no entries at all, while a colon at either side of nothing
    // gives an empty one: "a:b:" becomes "a", "b" and "".
    const Case cases[] =
    {
        { "",                                                  {} },
        { "   ",                                               {} },
        { "CC,Direct,Direct,7,0:NoteOn,Direct,Direct,60,-1",   { "CC,Direct,Direct,7,0", "NoteOn,Direct,Direct,60,-1" } },
        { "a:b:",                                              { "a", "b", "" } },
        { "a::b",                                              { "a", "", "b" } },
        { "'x:y',1:z",                                         { "'x:y',1", "z" } },
        { "\"x:y\",1:z",                                       { "\"x:y\",1", "z" } },
        { "  a:b  ",                                           { "a", "b" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        auto r = listRow (c.stored);
        auto& editor = editorOf (*r);

        EXPECT_EQ (editor.getMessages(), c.rows);
        EXPECT_EQ (editor.getNumRows(), c.rows.size());

        for (int i = 0; i < c.rows.size(); ++i)
        {
            auto* label = labelOfRow (editor, i);
            ASSERT_NE (label, nullptr);
            EXPECT_EQ (label->getText(), c.rows[i]);
            // Each label carries its row number as a property. This is how the editor knows which
            // entry a label stands for when the label reports a change.
            EXPECT_EQ ((int) label->getProperties()[TreskMultiMidiPropertyComponent::rowProperty], i);
        }

        // Looking writes nothing back, not even the trimmed form.
        pump();
        EXPECT_EQ (stored(), c.stored);
        EXPECT_TRUE (undoSteps().isEmpty());
    }
}

TEST_F (TreskMultiMidiRowTest, ARowEditedInPlaceRewritesOnlyItsEntry)
{
    // The quoted colon belongs to the first entry, so row 1 is "b". A split that ignored quotes
    // would make row 1 "y',1" and the edit would hit the wrong entry.
    auto r = listRow ("'x:y',1:b:c");
    auto& editor = editorOf (*r);
    auto* label = labelOfRow (editor, 1);
    ASSERT_NE (label, nullptr);
    EXPECT_TRUE (label->isEditableOnDoubleClick());
    EXPECT_FALSE (label->isEditableOnSingleClick());

    label->showEditor();
    auto* typing = label->getCurrentTextEditor();
    ASSERT_NE (typing, nullptr);
    // Selecting everything first makes the typed text replace "b" instead of being inserted into
    // it.
    typing->selectAll();
    typing->insertTextAtCaret ("NoteOn,ByteValue,ByteValue,60,-1");
    typing->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pump();

    // The neighbours come back exactly as stored, quotes included, and the whole rewrite is a
    // single undo step.
    EXPECT_EQ (stored(), "'x:y',1:NoteOn,ByteValue,ByteValue,60,-1:c");
    EXPECT_EQ (undoSteps().size(), 1);
}

TEST_F (TreskMultiMidiRowTest, RemoveTakesOutTheSelectedRowOrWritesTheListBackTrimmed)
{
    auto r = listRow ("  a:b:c  ");
    auto& editor = editorOf (*r);

    // Without a selection the list is only written back, trimmed.
    press (editor.getRemoveButton());
    EXPECT_EQ (stored(), "a:b:c");

    // The label is looked up after the first press, since a list may renew its row components when
    // its content is updated.
    auto* label = labelOfRow (editor, 1);
    ASSERT_NE (label, nullptr);
    click (editor, *label);
    EXPECT_EQ (editor.getList().getSelectedRows().size(), 1);
    EXPECT_EQ (editor.getList().getSelectedRow (0), 1);

    // Row 1 of "a", "b" and "c" is selected, so the entry at index 1 goes and "a:c" is written.
    press (editor.getRemoveButton());
    EXPECT_EQ (stored(), "a:c");
    EXPECT_EQ (editor.getMessages(), juce::StringArray ({ "a", "c" }));
    EXPECT_EQ (editor.getNumRows(), 2);
    EXPECT_EQ (editor.getRemoveButton().getTooltip(), "Remove selected");
}

TEST_F (TreskMultiMidiRowTest, InsertOffersTheTemplatesAndReplacesTheList)
{
    // The row is a temporary that lives until the comparison ends, so the editor reference is
    // valid within this one expression and must not be kept beyond it.
    EXPECT_EQ (editorOf (*listRow ("")).getTemplates().getAllKeys(), juce::StringArray ({ "RPN", "NRPN", "NRPN Korg" }));
    EXPECT_EQ (editorOf (*listRow ("")).getTemplates().getAllValues(), juce::StringArray (juce::Array<juce::String> { rpn, nrpn, nrpnKorg }));

    struct Case { int answer; const char* before; juce::String after; };
    // The answer is the ID of the chosen menu item, and 0 stands for a menu closed without a
    // choice. The third case starts from a full template to show that the old entries are
    // replaced, not added to. Its pointer stays valid because rpn lives for the whole program.
    const Case cases[] =
    {
        { 1, "a:b", rpn },
        { 2, "", nrpn },
        { 3, rpn.toRawUTF8(), nrpnKorg },
        { 0, "a:b", "a:b" },     // dismissed
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        auto r = listRow (c.before);
        auto& editor = editorOf (*r);
        // The records are shared by all passes. Without clearing them the menu count below would
        // be 2 in the second pass.
        dialogs().records.clear();
        dialogs().answers = { c.answer };

        press (editor.getInsertButton());

        ASSERT_EQ (dialogs().count ("menu"), 1);
        EXPECT_EQ (dialogs().records.back().menuItems, juce::StringArray ({ "RPN", "NRPN", "NRPN Korg" }));

        juce::Array<int> ids;
        // The IDs must run from 1 in the order of the templates. 0 cannot be used for an item, as
        // it is the result of a dismissed menu.
        for (juce::PopupMenu::MenuItemIterator items (dialogs().lastMenu); items.next();)
            ids.add (items.getItem().itemID);
        EXPECT_EQ (ids, juce::Array<int> ({ 1, 2, 3 }));

        EXPECT_EQ (stored(), c.after);
        EXPECT_EQ (editor.getMessages(), TreskMultiMidiPropertyComponent::splitEntries (c.after));
        // A dismissed menu must not write the unchanged list back as a step of its own.
        EXPECT_EQ (undoSteps().size(), c.answer == 0 ? 0 : 1);
    }
}

TEST_F (TreskMultiMidiRowTest, ATemplateIsTakenOnceTheClickHasReturned)
{
    // The chosen template waits for the message loop; a row deleted before
    // then (a rebuilt sidebar) changes nothing.
    for (bool rowDeleted : { false, true })
    {
        SCOPED_TRACE (rowDeleted ? "row deleted first" : "row kept");
        auto r = listRow ("a:b");
        auto& editor = editorOf (*r);
        dialogs().records.clear();
        dialogs().answers = { 1 };

        // The handler is called directly, not through press, because press would also run the
        // message loop. This leaves the moment between the answered menu and the write open to
        // inspection.
        editor.buttonClicked (&editor.getInsertButton());
        EXPECT_EQ (dialogs().count ("menu"), 1);
        EXPECT_EQ (stored(), "a:b");

        // Once the row is reset, the editor reference dangles. That is why every later look at the
        // editor is limited to the case where the row was kept.
        if (rowDeleted)
            r.reset();
        else
            EXPECT_EQ (editor.getMessages(), juce::StringArray ({ "a", "b" }));

        // Delivers the posted choice. With the row gone it must find no editor to work on, so
        // "a:b" stays and no undo step appears.
        emptyMessageQueue();
        EXPECT_EQ (stored(), rowDeleted ? juce::String ("a:b") : rpn);
        EXPECT_EQ (undoSteps().size(), rowDeleted ? 0 : 1);
        if (! rowDeleted)
            EXPECT_EQ (editor.getMessages(), TreskMultiMidiPropertyComponent::splitEntries (rpn));
    }
}

TEST_F (TreskMultiMidiRowTest, AddAppendsTheFormsEntryOnlyWhenItEndsWithOk)
{
    auto r = listRow ("CC,ByteValue,ByteValue,7,-1");
    auto& editor = editorOf (*r);
    // The editor owns one form and shows it again on every Add, so this reference serves both
    // showings and the form keeps its settings between them.
    auto& form = editor.getMessageDialog();

    // The first showing: the user picks NoteOn, number 60, and presses "OK".
    dialogs().onModal = [&] (const TreskScriptedDialogs::Record&)
    {
        form.getComboBoxComponent ("messageType")->setSelectedId (4, juce::sendNotificationSync);
        form.getNumberSlider().setValue (60.0, juce::sendNotificationSync);
    };
    // The scripted answer 1 stands for "OK". A closed dialog answers 0, as in the second showing
    // below.
    dialogs().answers = { 1 };
    press (editor.getAddButton());

    ASSERT_EQ (dialogs().count ("component"), 1);
    EXPECT_EQ (dialogs().records.back().title, "Add MIDI message");
    EXPECT_FALSE (dialogs().records.back().resizable);
    EXPECT_GT (dialogs().records.back().componentSize.x, 0);
    EXPECT_GT (dialogs().records.back().componentSize.y, 0);
    // The new entry follows a colon and carries all the form's fields: the chosen type and number,
    // the defaults for the rest, and the SysEx bytes even though the type is NoteOn.
    EXPECT_EQ (stored(), "CC,ByteValue,ByteValue,7,-1:NoteOn,ByteValue,ByteValue,60,-1,F0 00 F7");
    EXPECT_EQ (editor.getNumRows(), 2);
    EXPECT_EQ (undoSteps().size(), 1);

    // The second starts where the first left off; closed, it adds nothing.
    juce::String typeShown;
    double numberShown = 0.0;
    dialogs().onModal = [&] (const TreskScriptedDialogs::Record&)
    {
        typeShown = form.getComboBoxComponent ("messageType")->getText();
        numberShown = form.getNumberSlider().getValue();
        // The type is changed after it has been read, and the dialog is then closed. The stored
        // list must not pick up this change.
        form.getComboBoxComponent ("messageType")->setSelectedId (1, juce::sendNotificationSync);
    };
    dialogs().answers = { 0 };
    press (editor.getAddButton());

    EXPECT_EQ (typeShown, "NoteOn");
    EXPECT_EQ (numberShown, 60.0);
    EXPECT_EQ (stored(), "CC,ByteValue,ByteValue,7,-1:NoteOn,ByteValue,ByteValue,60,-1,F0 00 F7");
    EXPECT_EQ (undoSteps().size(), 1);
    // The hook refers to locals of this test while the dialogs object outlives them, so it has to
    // be cleared before they go.
    dialogs().onModal = nullptr;
}

TEST_F (TreskMultiMidiRowTest, PasteTakesOnlyAListOfMessages)
{
    struct Case { const char* what; juce::String clipboardText; bool taken; };

    // Each entry is judged by its type, which must match a known one exactly, including case and
    // with no blank before it. The number of fields does not matter, and a blank entry passes.
    // Control characters refuse the whole list, even inside a field. The last text has 9 + 65536 =
    // 65545 characters and is over the limit. Empty text is accepted and clears the list.
    const Case cases[] =
    {
        { "a template",           rpn,                                                 true },
        { "every known type",     "CC,a,b,1,2:Aftertouch,a,b,1,2:NoteOn,a,b,1,2:NoteOff,a,b,1,2:"
                                  "ChannelPressure,a,b,1,2:ProgramChange,a,b,1,2:SysEx,a,b,1,2,F0 F7", true },
        { "a quoted separator",   "SysEx,a,b,1,2,'F0:F7'",                             true },
        { "empty",                "",                                                  true },
        { "the form's other types", "--,ByteValue,ByteValue,-1,-1,F0 00 F7:PitchWheel,ByteValue,ByteValue,0,-1,", true },
        { "three fields",         "CC,1,2",                                            true },
        { "four fields",          "CC,Direct,Direct,7",                                true },
        { "an empty entry",       rpn + ":",                                           true },
        { "empty entries between", "CC,a,b,1,2::: :NoteOn,a,b,1,2",                    true },
        { "an unknown type",      "Foo,ByteValue,ByteValue,1,2",                       false },
        { "a known type's case",  "cc,ByteValue,ByteValue,1,2",                        false },
        { "a blank before a type", "CC,a,b,1,2: CC,a,b,1,2",                          false },
        { "one bad entry",        rpn + ":x",                                          false },
        { "a line break",         rpn + "\n:CC,a,b,1,2",                               false },
        { "a tab",                "CC,a,b,1,\t2",                                      false },
        { "too long",             "CC,a,b,1," + juce::String::repeatedString ("0", 65536), false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto r = listRow ("CC,ByteValue,ByteValue,7,-1");
        auto& editor = editorOf (*r);
        dialogs().records.clear();

        clipboard().text = c.clipboardText;
        press (editor.getPasteButton());

        EXPECT_EQ (stored(), c.taken ? c.clipboardText : juce::String ("CC,ByteValue,ByteValue,7,-1"));
        EXPECT_EQ (editor.getMessages(), TreskMultiMidiPropertyComponent::splitEntries (stored()));
        // An accepted list is one undo step, however many entries it has. A refused one leaves
        // neither a step nor, as checked next, a dialog.
        EXPECT_EQ (undoSteps().size(), c.taken ? 1 : 0);
        EXPECT_TRUE (dialogs().records.empty());
    }
}

TEST_F (TreskMultiMidiRowTest, WhatTheRowWritesPastesBackUnchanged)
{
    // A list as the form and the row write it: every type the form offers,
    // an entry typed in place, and an empty one.
    auto r = listRow ("");
    auto& editor = editorOf (*r);
    auto& form = editor.getMessageDialog();
    auto* type = form.getComboBoxComponent ("messageType");
    ASSERT_NE (type, nullptr);

    // The form's type IDs run from 1 to the number of items, so every type is added once. The hook
    // refers to the loop variable, which is fine because press runs it within the same pass.
    for (int id = 1; id <= type->getNumItems(); ++id)
    {
        dialogs().onModal = [&] (const TreskScriptedDialogs::Record&) { type->setSelectedId (id, juce::sendNotificationSync); };
        dialogs().answers = { 1 };
        press (editor.getAddButton());
    }
    dialogs().onModal = nullptr;

    for (const auto* typed : { "CC,Direct,Direct,7", "" })
    {
        auto* label = labelOfRow (editor, editor.getNumRows() - 1);
        ASSERT_NE (label, nullptr);

        // An entry typed into a row past the last one is appended.
        label->getProperties().set (TreskMultiMidiPropertyComponent::rowProperty, editor.getNumRows());
        // The text is set silently and the editor is then told by a direct call, so it hears of
        // the change exactly once and appends one entry.
        label->setText (typed, juce::dontSendNotification);
        editor.labelTextChanged (label);
    }

    // Taken as a copy now, because the second row below works on the same property of the same
    // tree and listRow overwrites it.
    const auto written = stored();
    ASSERT_EQ (editor.getNumRows(), type->getNumItems() + 2);
    for (const auto* name : { "PitchWheel", "--", "CC,Direct,Direct,7" })
        EXPECT_TRUE (written.contains (name)) << name;
    // The last entry is empty, so the joined text ends with its separator. A paste that dropped
    // the trailing colon would lose this entry.
    EXPECT_TRUE (written.endsWith (":"));

    press (editor.getCopyButton());
    EXPECT_EQ (clipboard().text, written);

    auto other = listRow ("CC,ByteValue,ByteValue,7,-1");
    press (editorOf (*other).getPasteButton());
    EXPECT_EQ (stored(), written);
    EXPECT_EQ (editorOf (*other).getMessages(), editor.getMessages());
}

TEST_F (TreskMultiMidiRowTest, CopyPutsTheJoinedEntriesOnTheClipboardForAnotherRow)
{
    auto r = listRow ("  " + nrpn + "  ");
    // Copy joins the entries instead of handing over the stored text, so the surrounding blanks do
    // not reach the clipboard.
    press (editorOf (*r).getCopyButton());
    EXPECT_EQ (clipboard().text, nrpn);

    auto other = listRow ("");
    press (editorOf (*other).getPasteButton());
    EXPECT_EQ (stored(), nrpn);
    EXPECT_EQ (editorOf (*other).getNumRows(), 4);
}

TEST_F (TreskMultiMidiRowTest, ButtonsSitOnTheToolBarWithTheirTips)
{
    auto r = listRow ("");
    auto& editor = editorOf (*r);
    editor.setSize (300, 128);

    struct Case { juce::Button* button; const char* name; juce::Rectangle<int> bounds; const char* tip; };
    // Buttons are 24 wide with gaps of 8. The first three count from the left: 8, 40 and 72. The
    // last two count from the right edge: Paste ends at 268 + 24 = 292, which is 8 short of 300,
    // and Copy ends 8 before Paste starts.
    const Case cases[] =
    {
        { &editor.getAddButton(),    "Add",    { 8, 4, 24, 24 },   "Add message" },
        { &editor.getInsertButton(), "Insert", { 40, 4, 24, 24 },  "Insert pre-defined" },
        { &editor.getRemoveButton(), "Remove", { 72, 4, 24, 24 },  "Remove selected" },
        { &editor.getCopyButton(),   "Copy",   { 236, 4, 24, 24 }, "Copy to clipboard" },
        { &editor.getPasteButton(),  "Paste",  { 268, 4, 24, 24 }, "Paste from clipboard" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.button->getName(), c.name);
        EXPECT_EQ (c.button->getBounds(), c.bounds);
        EXPECT_EQ (c.button->getTooltip(), c.tip);
        EXPECT_EQ (c.button->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

        // Black line art: dark pixels, and no coloured ones.
        auto* drawable = dynamic_cast<juce::DrawableButton*> (c.button);
        ASSERT_NE (drawable, nullptr);
        ASSERT_NE (drawable->getNormalImage(), nullptr);
        // The image starts fully transparent, so pixels the icon does not touch count neither as
        // dark nor as coloured.
        juce::Image icon (juce::Image::ARGB, 24, 24, true);
        {
            juce::Graphics g (icon);
            drawable->getNormalImage()->drawWithin (g, { 0.0f, 0.0f, 24.0f, 24.0f }, juce::RectanglePlacement::centred, 1.0f);
        }

        int dark = 0, coloured = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
            {
                const auto p = icon.getPixelAt (x, y);
                // Dark pixels must be nearly opaque, so soft edges do not count. The colour check
                // starts at a much lower alpha and so catches faint tints as well.
                if (p.getAlpha() > 200 && p.getBrightness() < 0.2f)
                    ++dark;
                if (p.getAlpha() > 40 && p.getSaturation() > 0.2f)
                    ++coloured;
            }
        EXPECT_GT (dark, 20);
        EXPECT_EQ (coloured, 0);
    }

    // The tool bar takes 4 + 24 + 4 = 32 pixels, and the list fills the remaining 128 - 32 = 96.
    EXPECT_EQ (editor.getList().getBounds(), juce::Rectangle<int> (0, 32, 300, 96));
    EXPECT_EQ (editor.getList().getRowHeight(), 14);
    EXPECT_EQ (editor.getList().getName(), "list");
}

TEST_F (TreskMultiMidiRowTest, TheSnapshotShowsTheToolBarAndTheSelectedRow)
{
    auto r = listRow ("a:b:c");
    auto& editor = editorOf (*r);
    editor.setSize (300, 128);
    editor.getList().selectRow (1);

    // At a scale of 1 the image's pixels match the editor's coordinates, so the positions below
    // can be read straight from the layout.
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    const int x = 150;   // between the buttons, right of the entries' text

    // The tool bar: white at the top, darker downwards, then the lower edge.
    EXPECT_GE (image.getPixelAt (x, 0).getRed(), 0xfd);
    const auto upper = image.getPixelAt (x, 14);
    EXPECT_LT (upper.getRed(), 0xff);
    EXPECT_GT (upper.getRed(), 0xe2);
    EXPECT_GE (image.getPixelAt (x, 28).getRed(), 0xe2);
    EXPECT_LT (image.getPixelAt (x, 28).getRed(), image.getPixelAt (x, 14).getRed());
    const auto edgeTop = image.getPixelAt (x, 29);
    const auto edgeBottom = image.getPixelAt (x, 31);
    EXPECT_NEAR (edgeTop.getRed(), 0xd6, 0x20);
    EXPECT_LT (edgeBottom.getRed(), edgeTop.getRed());
    EXPECT_NEAR (edgeBottom.getRed(), 0x76, 0x30);

    // Rows of 14 from y 32: the selected one light blue, the others white.
    EXPECT_EQ (image.getPixelAt (x, 32 + 7).getARGB(), 0xffffffffu);
    EXPECT_EQ (image.getPixelAt (x, 32 + 14 + 7).getARGB(), 0xffadd8e6u);
    EXPECT_EQ (image.getPixelAt (x, 32 + 28 + 7).getARGB(), 0xffffffffu);
}
