// The code editor preferences dialog driven through its own callbacks,
// headless, on a panel's script editor.

#include "TreskLuaMethodEditorFixture.h"

#include "foundation/NamedColourTable.h"
#include "foundation/TreskFontManager.h"
#include "lua_editor/TreskKeepMethodsOpened.h"
#include "lua_editor/TreskLuaMethodCodeEditorSettings.h"

namespace
{
    using Settings = TreskLuaMethodCodeEditorSettings;

    // An unknown name gives transparent black, which equals none of the opaque colours the tests
    // expect, so a missing token type fails the check.
    juce::Colour schemeColour (const juce::CodeEditorComponent::ColourScheme& scheme, const juce::String& name)
    {
        for (const auto& type : scheme.types)
            if (type.name == name)
                return type.colour;
        return {};
    }

    /** A window that counts the presses of its close button. */
    struct CountingWindow : juce::DocumentWindow
    {
        // The last argument keeps the window off the desktop, so it needs no display.
        CountingWindow() : juce::DocumentWindow ("Code editor preferences", juce::Colours::grey, closeButton, false) {}
        // Counts instead of closing, which leaves the window and the dialog in it alive for the
        // checks that follow.
        void closeButtonPressed() override { ++closes; }
        int closes = 0;
    };
}

class TreskLuaMethodCodeEditorSettingsTest : public TreskLuaMethodEditorTest
{
protected:
    void SetUp() override
    {
        TreskLuaMethodEditorTest::SetUp();
        // The option is shared by all script editors rather than kept in one of them, so each test
        // has to start from a known value.
        TreskKeepMethodsOpened::getValue() = true;
    }

    void TearDown() override
    {
        // Reset and Apply may have switched it off; the tests of other classes should not find it
        // so.
        TreskKeepMethodsOpened::getValue() = true;
        TreskLuaMethodEditorTest::TearDown();
    }

    // The script editor's own state, by reference: what a test sets here is what the next dialog
    // finds, and what a dialog stores is seen at once.
    juce::ValueTree& store() { return scriptEditor->getCustomState(); }
    // An absent property gives an empty text, so where absence matters a test asks hasProperty
    // instead.
    juce::String stored (const juce::Identifier& id) { return store().getProperty (id).toString(); }

    TreskFontManager& fonts() { return panel->getOwner().getFontManager(); }

    // The synchronous notification runs the dialog's handler before this returns, so a test can
    // check the effect on its next line.
    static void choose (juce::ComboBox& list, int id) { list.setSelectedId (id, juce::sendNotificationSync); }
    static void chooseColour (juce::ComboBox& list, const char* name)
    {
        for (int i = 0; i < numNamedColours; ++i)
            if (juce::String (namedColourTable[i].name) == name)
                return choose (list, i + 1);
        // Reached when the table has no such name; a misspelt colour then fails the test instead
        // of leaving the list as it was.
        FAIL() << name;
    }

    // Calls the dialog's handler directly. No click takes place, so a toggle keeps its state and a
    // test has to set that itself.
    static void press (Settings& dialog, juce::Button& button) { dialog.buttonClicked (&button); }

    // The names come in the order the store has them, which the comparisons with more than one
    // name rely on.
    juce::StringArray syntaxProperties()
    {
        juce::StringArray names;
        for (int i = 0; i < store().getNumProperties(); ++i)
            if (store().getPropertyName (i).toString().startsWith ("syntaxColor_"))
                names.add (store().getPropertyName (i).toString());
        return names;
    }

    /** Font list text, size, Bold and Italic as shown. */
    static juce::String fontControls (Settings& dialog)
    {
        // For example "<Sans-Serif>/20/bold": a style that is off adds nothing, so a plain font
        // ends with its size.
        return dialog.getFontList().getText() + "/" + juce::String (dialog.getSizeSlider().getValue())
             + (dialog.getBoldToggle().getToggleState() ? "/bold" : "") + (dialog.getItalicToggle().getToggleState() ? "/italic" : "");
    }
};

TEST_F (TreskLuaMethodCodeEditorSettingsTest, TheTokenColourListFollowsTheTokenType)
{
    Settings dialog (*scriptEditor);
    EXPECT_EQ (dialog.getTokenTypeList().getText(), "Error");
    // Error shows "Red" while the dialog has just opened, but "Error Default" when it is chosen
    // again below.
    EXPECT_EQ (dialog.getTokenColourList().getText(), "Red");
    ASSERT_EQ (dialog.getTokenTypeList().getNumItems(), 10);
    EXPECT_EQ (dialog.getTokenTypeList().getItemText (9), "Punctuation");

    // The default colours: named ones by name, the others as "Black".
    const struct { int id; const char* type; const char* colour; } steps[] = {
        { 2, "Comment", "Green" },
        { 1, "Error", "Error Default" },
        { 3, "Keyword", "Black" },
        { 5, "Identifier", "Black" },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.type);
        // Error comes second in the steps for a reason: it is selected from the start, and
        // choosing the id already selected sends no change.
        choose (dialog.getTokenTypeList(), step.id);
        EXPECT_EQ (dialog.getSelectedTokenName(), step.type);
        EXPECT_EQ (dialog.getTokenColourList().getText(), step.colour);
    }

    // Switching types stores nothing.
    EXPECT_TRUE (syntaxProperties().isEmpty());

    // A stored token colour is shown from the start.
    store().setProperty ("syntaxColor_Error", "ff0000ff", nullptr);
    // The stored value is read when a dialog is made, so it takes a second one to see it. ff0000ff
    // is alpha, red, green, blue: opaque blue.
    Settings again (*scriptEditor);
    EXPECT_EQ (again.getTokenColourList().getText(), "Blue");
}

TEST_F (TreskLuaMethodCodeEditorSettingsTest, AChosenTokenColourIsStoredAtOnceAndReachesThePreviewAndTheCurrentTabOnly)
{
    // Two tabs are opened so that the later one is current and the earlier one can show that it is
    // left alone.
    auto& first = open ("first", "-- one\n");
    auto& second = open ("second", "-- two\n");
    ASSERT_EQ (scriptEditor->getCurrentEditor(), &second);

    Settings dialog (*scriptEditor);
    choose (dialog.getTokenTypeList(), 2);
    chooseColour (dialog.getTokenColourList(), "Red");
    // Stored without Apply being pressed, as eight hex digits with the alpha first.
    EXPECT_EQ (stored ("syntaxColor_Comment"), "ffff0000");
    EXPECT_EQ (syntaxProperties(), juce::StringArray ("syntaxColor_Comment"));

    EXPECT_EQ (schemeColour (dialog.getPreview().getColourScheme(), "Comment"), juce::Colour (0xffff0000));
    EXPECT_EQ (schemeColour (second.getCodeComponent().getColourScheme(), "Comment"), juce::Colour (0xffff0000));
    // The tab that is not current still draws comments in the default green.
    EXPECT_EQ (schemeColour (first.getCodeComponent().getColourScheme(), "Comment"), juce::Colour (0xff008000));

    // Other types keep their defaults.
    EXPECT_EQ (schemeColour (dialog.getPreview().getColourScheme(), "Keyword"), juce::Colour (0xff0000cc));

    // This green is the default colour of comments. Choosing it stores it like any other colour;
    // the property is not removed.
    chooseColour (dialog.getTokenColourList(), "Green");
    EXPECT_EQ (stored ("syntaxColor_Comment"), "ff008000");
}

TEST_F (TreskLuaMethodCodeEditorSettingsTest, ResetAsksAndOnOkReturnsToTheDefaults)
{
    auto& codeEditor = open ("first", "-- one\n");
    // Everything Reset has to undo is given a value unlike its default: 20 bold against 14 plain,
    // black against white, and so on.
    store().setProperty (TreskIds::luaMethodEditorFont, fonts().getStringFromFont (juce::Font ("<Sans-Serif>", 20.0f, juce::Font::bold)), nullptr);
    store().setProperty (TreskIds::luaMethodEditorBgColour, "ff000000", nullptr);
    store().setProperty (TreskIds::luaMethodEditorLineNumbersBgColour, "ffffff00", nullptr);
    store().setProperty (TreskIds::luaMethodEditorLineNumbersColour, "ffff0000", nullptr);
    store().setProperty ("syntaxColor_Comment", "ff0000ff", nullptr);
    store().setProperty ("syntaxColor_String", "ff0000ff", nullptr);

    // Cancel goes first, because OK wipes what was stored. The second round starts from the same
    // store, which also proves that Cancel changed nothing there.
    for (bool ok : { false, true })
    {
        SCOPED_TRACE (ok ? "OK" : "Cancel");
        Settings dialog (*scriptEditor);
        const auto before = fontControls (dialog);
        ASSERT_EQ (before, "<Sans-Serif>/20/bold");

        // Cleared so that the count below is that of this round.
        dialogs().records.clear();
        // The answer must be ready before the press: 1 stands for OK and 0 for Cancel.
        dialogs().answers = { ok ? 1 : 0 };
        press (dialog, dialog.getResetButton());

        // An assertion, since the next line takes the last record and there must be one.
        ASSERT_EQ (dialogs().count ("okCancel"), 1);
        const auto& question = dialogs().records.back();
        EXPECT_EQ (question.title, "Reset Editor");
        EXPECT_EQ (question.message, "Reset Editor to default?");
        EXPECT_EQ (question.icon, juce::MessageBoxIconType::QuestionIcon);
        EXPECT_EQ (question.buttons, juce::StringArray ("OK", "Cancel"));

        if (! ok)
        {
            EXPECT_EQ (fontControls (dialog), before);
            EXPECT_EQ (dialog.getBgColourList().getText(), "Black");
            EXPECT_EQ (syntaxProperties(), juce::StringArray ("syntaxColor_Comment", "syntaxColor_String"));
            EXPECT_TRUE ((bool) TreskKeepMethodsOpened::getValue().getValue());
            continue;
        }

        // The font is back to 14 points without bold, from the 20 bold that was stored.
        EXPECT_EQ (fontControls (dialog), "<Monospaced>/14");
        EXPECT_EQ (dialog.getBgColourList().getText(), "White");
        EXPECT_EQ (dialog.getLineNumbersBgColourList().getText(), "Cornflower Blue");
        EXPECT_EQ (dialog.getLineNumbersColourList().getText(), "Black");
        EXPECT_TRUE (syntaxProperties().isEmpty());
        EXPECT_EQ (dialog.getTokenColourList().getText(), "Error Default");
        // Reset reaches the open tab as well as the dialog: its comments turn from the default
        // green, not the stored blue.
        EXPECT_EQ (schemeColour (codeEditor.getCodeComponent().getColourScheme(), "Comment"), juce::Colour (0xff008000));
        // Going from 20 bold to 14 plain counts as a change of font, so Reset Font has something
        // to go back to.
        EXPECT_TRUE (dialog.getResetFontButton().isEnabled());

        // The keep option is off everywhere, the search panes' toggles too.
        EXPECT_FALSE ((bool) TreskKeepMethodsOpened::getValue().getValue());
        // The toggle follows the shared value by a message, so it may still be on right after the
        // press.
        EXPECT_TRUE (pumpUntil ([&] { return ! codeEditor.getSearchToggle().getToggleState(); }));

        // What the preferences command writes once the dialog closes.
        EXPECT_EQ (fonts().getStringFromFont (dialog.getFont()),
                   fonts().getStringFromFont (juce::Font ("<Monospaced>", 14.0f, juce::Font::plain)));
        // The colours are asked of the dialog itself here, besides the names its lists show.
        EXPECT_EQ (dialog.getBackgroundColour(), juce::Colour (0xffffffff));
        EXPECT_EQ (dialog.getLineNumbersBackgroundColour(), juce::Colour (0xff6495ed));
        EXPECT_EQ (dialog.getLineNumbersColour(), juce::Colour (0xff000000));
    }
}

TEST_F (TreskLuaMethodCodeEditorSettingsTest, ResetFontWaitsForAChangeAndSwapsBackAndForth)
{
    // A size of 16 differs from the default of 14, so a Reset Font that went to the default would
    // be noticed.
    store().setProperty (TreskIds::luaMethodEditorFont, fonts().getStringFromFont (juce::Font ("<Monospaced>", 16.0f, juce::Font::plain)), nullptr);
    Settings dialog (*scriptEditor);
    auto& resetFont = dialog.getResetFontButton();
    const auto start = fontControls (dialog);
    EXPECT_EQ (start, "<Monospaced>/16");

    // The font list's own notification comes later and changes nothing.
    emptyMessageQueue();
    EXPECT_FALSE (resetFont.isEnabled());
    EXPECT_EQ (fontControls (dialog), start);

    // Another font.
    auto& list = dialog.getFontList();
    // Which fonts there are depends on the machine, so the test takes the first one that is not
    // the stored one.
    int other = -1;
    for (int i = 0; i < list.getNumItems() && other < 0; ++i)
        if (list.getItemText (i) != "<Monospaced>")
            other = i;
    ASSERT_GE (other, 0);
    // Font and size change in two steps, yet one press below has to undo both: the button goes
    // back to the font at the start and not to the step before.
    list.setSelectedItemIndex (other, juce::sendNotificationSync);
    dialog.getSizeSlider().setValue (30.0, juce::sendNotificationSync);
    EXPECT_TRUE (resetFont.isEnabled());
    const auto changed = fontControls (dialog);
    ASSERT_NE (changed, start);

    press (dialog, resetFont);
    EXPECT_EQ (fontControls (dialog), start);
    // The second press returns to the changed font. The button exchanges the two, so neither is
    // lost.
    press (dialog, resetFont);
    EXPECT_EQ (fontControls (dialog), changed);

    // The preview shows the chosen font.
    EXPECT_EQ (dialog.getPreview().getFont().getHeight(), 30.0f);
    EXPECT_EQ (dialog.getPreview().getFont().getTypefaceName(), list.getItemText (other));
}

TEST_F (TreskLuaMethodCodeEditorSettingsTest, BoldOrItalicEnableResetFont)
{
    // Pointers to the two accessors let the same steps run for both toggles, each with a dialog of
    // its own whose Reset Font is still disabled.
    for (auto toggle : { &Settings::getBoldToggle, &Settings::getItalicToggle })
    {
        Settings dialog (*scriptEditor);
        auto& button = (dialog.*toggle)();
        ASSERT_FALSE (dialog.getResetFontButton().isEnabled());

        // Sets the state without a notification, so the dialog's handler runs just once, through
        // press.
        button.setToggleState (true, juce::dontSendNotification);
        press (dialog, button);
        EXPECT_TRUE (dialog.getResetFontButton().isEnabled());
        // Bold and italic are both compared in either round, so the toggle that was not pressed
        // has to agree with the font too.
        EXPECT_EQ (dialog.getFont().isBold(), dialog.getBoldToggle().getToggleState());
        EXPECT_EQ (dialog.getFont().isItalic(), dialog.getItalicToggle().getToggleState());
        EXPECT_EQ (dialog.getPreview().getFont().isBold(), dialog.getBoldToggle().getToggleState());
    }
}

TEST_F (TreskLuaMethodCodeEditorSettingsTest, ATypedSizeIsLimitedTo128)
{
    Settings dialog (*scriptEditor);
    auto& slider = dialog.getSizeSlider();
    // The slider gives no direct access to its text box, so it is looked for among the child
    // components.
    juce::Label* box = nullptr;
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            box = label;
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->isEditable());

    // Stands for typing a number and leaving the box. 200 is above the range, so slider, font and
    // preview must all come to 128.
    box->setText ("200", juce::sendNotificationSync);
    EXPECT_EQ (slider.getValue(), 128.0);
    EXPECT_EQ (dialog.getFont().getHeight(), 128.0f);
    EXPECT_EQ (dialog.getPreview().getFont().getHeight(), 128.0f);
}

TEST_F (TreskLuaMethodCodeEditorSettingsTest, ApplyWritesEverythingAndClosesTheWindow)
{
    CountingWindow window;
    Settings dialog (*scriptEditor);
    // The window does not own the dialog, which is a local variable here and must not be deleted
    // by it.
    window.setContentNonOwned (&dialog, true);

    chooseColour (dialog.getBgColourList(), "Light Yellow");
    chooseColour (dialog.getLineNumbersBgColourList(), "Navy");
    chooseColour (dialog.getLineNumbersColourList(), "White");
    dialog.getSizeSlider().setValue (18.0, juce::sendNotificationSync);
    dialog.getKeepToggle().setToggleState (false, juce::sendNotificationSync);
    // Type 8 is String: the colour chosen next is stored as syntaxColor_String.
    choose (dialog.getTokenTypeList(), 8);
    chooseColour (dialog.getTokenColourList(), "Purple");
    store().removeProperty ("syntaxColor_String", nullptr);   // written again by Apply

    // The preview follows the lists.
    EXPECT_EQ (dialog.getPreview().findColour (juce::CodeEditorComponent::backgroundColourId), juce::Colour (0xffffffe0));
    EXPECT_EQ (dialog.getPreview().findColour (juce::CodeEditorComponent::lineNumberBackgroundId), juce::Colour (0xff000080));
    EXPECT_EQ (dialog.getPreview().findColour (juce::CodeEditorComponent::lineNumberTextId), juce::Colour (0xffffffff));

    press (dialog, dialog.getApplyButton());
    // Apply closes the window by way of its close button handler, and does so once.
    EXPECT_EQ (window.closes, 1);

    const auto font = fonts().getFontFromString (stored (TreskIds::luaMethodEditorFont));
    EXPECT_EQ (font.getHeight(), 18.0f);
    EXPECT_EQ (font.getTypefaceName(), "<Monospaced>");
    EXPECT_EQ (stored (TreskIds::luaMethodEditorBgColour), "ffffffe0");
    EXPECT_EQ (stored (TreskIds::luaMethodEditorLineNumbersBgColour), "ff000080");
    EXPECT_EQ (stored (TreskIds::luaMethodEditorLineNumbersColour), "ffffffff");
    // A property that is absent would read as false as well, so its presence is asserted before
    // its value.
    ASSERT_TRUE (store().hasProperty (TreskIds::openSearchTabsState));
    EXPECT_FALSE ((bool) store().getProperty (TreskIds::openSearchTabsState));
    EXPECT_EQ (stored ("syntaxColor_String"), "ff800080");

    // Takes the dialog out of the window while both still exist; at the end of the test the dialog
    // is destroyed first.
    window.clearContentComponent();
}

TEST_F (TreskLuaMethodCodeEditorSettingsTest, StoredColoursWithoutANameSurvive)
{
    // Before: a colour not among the named ones was stored as white.
    store().setProperty (TreskIds::luaMethodEditorBgColour, "ff123456", nullptr);
    // Written with a prefix, in capitals and half transparent, to show that all of this is
    // understood. Apply writes it back below as 80fedcba: the same colour in the plain form.
    store().setProperty (TreskIds::luaMethodEditorLineNumbersBgColour, "0x80FEDCBA", nullptr);
    store().setProperty (TreskIds::luaMethodEditorLineNumbersColour, "ff008000", nullptr);

    Settings dialog (*scriptEditor);
    // 0 means that no item is selected. The dialog has to keep the colour itself, as the list has
    // no entry that could give it back.
    EXPECT_EQ (dialog.getBgColourList().getSelectedId(), 0);
    EXPECT_EQ (dialog.getLineNumbersBgColourList().getSelectedId(), 0);
    EXPECT_EQ (dialog.getLineNumbersColourList().getText(), "Green");
    EXPECT_EQ (dialog.getBackgroundColour(), juce::Colour (0xff123456));
    EXPECT_EQ (dialog.getLineNumbersBackgroundColour(), juce::Colour (0x80fedcba));
    EXPECT_EQ (dialog.getPreview().findColour (juce::CodeEditorComponent::backgroundColourId), juce::Colour (0xff123456));

    // Nothing was chosen, so Apply has to write the kept colours and not what an empty selection
    // would yield.
    press (dialog, dialog.getApplyButton());
    EXPECT_EQ (stored (TreskIds::luaMethodEditorBgColour), "ff123456");
    EXPECT_EQ (stored (TreskIds::luaMethodEditorLineNumbersBgColour), "80fedcba");

    // A named colour chosen afterwards replaces it.
    chooseColour (dialog.getBgColourList(), "Teal");
    EXPECT_EQ (dialog.getBackgroundColour(), juce::Colour (0xff008080));
}

TEST_F (TreskLuaMethodCodeEditorSettingsTest, ThePreviewShowsTheSampleInTheStoredLook)
{
    Settings dialog (*scriptEditor);
    auto& sample = dialog.getSampleDocument();
    EXPECT_EQ (sample.getNumLines(), 9);
    EXPECT_EQ (sample.getLine (0), "local function test(arg1)\n");
    EXPECT_EQ (sample.getLine (7), "    local err = 123_ -- Error\n");
    // The last line has no line break, otherwise the document would count a tenth, empty line.
    EXPECT_EQ (sample.getLine (8), "end -- Enjoy!");
    EXPECT_EQ (sample.getAllContent(), Settings::sampleText);

    // The defaults when nothing is stored.
    EXPECT_EQ (dialog.getBgColourList().getText(), "White");
    EXPECT_EQ (dialog.getLineNumbersBgColourList().getText(), "Cornflower Blue");
    EXPECT_EQ (dialog.getLineNumbersColourList().getText(), "Black");
    EXPECT_EQ (fontControls (dialog), "<Monospaced>/14");
    EXPECT_TRUE (dialog.getKeepToggle().getToggleState());

    // The preview is drawn on the chosen background.
    chooseColour (dialog.getBgColourList(), "Yellow");
    auto& preview = dialog.getPreview();
    const auto shot = preview.createComponentSnapshot (preview.getLocalBounds());
    // Looks 30 pixels in from the right and bottom edges, at (280, 114) for a preview of 310 by
    // 144. The point must be clear of text and scroll bars for the plain background to show.
    EXPECT_EQ (shot.getPixelAt (preview.getWidth() - 30, preview.getHeight() - 30), juce::Colour (0xffffff00));
}

TEST_F (TreskLuaMethodCodeEditorSettingsTest, TheControlsSitWhereTheyBelong)
{
    Settings dialog (*scriptEditor);
    // The bounds below fit this size: a full row ends at 12 + 310 = 322, which leaves 12 to the
    // right edge, and the lowest buttons end at 532 + 42 = 574, which leaves 12 below.
    ASSERT_EQ (dialog.getBounds(), juce::Rectangle<int> (0, 0, 334, 586));

    // Each row has x, y, width and height. The paired controls share a row: 12 + 151 = 163, a gap
    // of 8, then 171 + 151 = 322, the end of the full rows.
    const struct { const char* name; juce::Component& control; juce::Rectangle<int> bounds; } layout[] = {
        { "preview", dialog.getPreview(), { 12, 12, 310, 144 } },
        { "font label", dialog.getFontLabel(), { 8, 164, 310, 24 } },
        { "font list", dialog.getFontList(), { 12, 188, 310, 24 } },
        { "Bold", dialog.getBoldToggle(), { 12, 220, 56, 24 } },
        { "Italic", dialog.getItalicToggle(), { 76, 220, 64, 24 } },
        { "Reset Font", dialog.getResetFontButton(), { 148, 220, 80, 24 } },
        { "size", dialog.getSizeSlider(), { 236, 220, 88, 24 } },
        { "background", dialog.getBgColourList(), { 12, 276, 310, 24 } },
        { "line-number background", dialog.getLineNumbersBgColourList(), { 12, 332, 310, 24 } },
        { "line numbers", dialog.getLineNumbersColourList(), { 12, 388, 310, 24 } },
        { "syntax label", dialog.getSyntaxLabel(), { 8, 428, 310, 24 } },
        { "token type", dialog.getTokenTypeList(), { 12, 452, 151, 24 } },
        { "token colour", dialog.getTokenColourList(), { 171, 452, 151, 24 } },
        { "keep", dialog.getKeepToggle(), { 12, 492, 310, 24 } },
        { "Reset", dialog.getResetButton(), { 12, 532, 151, 42 } },
        { "Apply", dialog.getApplyButton(), { 171, 532, 151, 42 } },
    };

    for (const auto& row : layout)
        EXPECT_EQ (row.control.getBounds(), row.bounds) << row.name;

    // Names and texts the controls are known by.
    EXPECT_EQ (dialog.getBgColourList().getName(), "bgColour");
    // The tests reach the lists through accessors, so a changed name would go unnoticed without
    // these checks.
    EXPECT_EQ (dialog.getLineNumbersBgColourList().getName(), "lineNumbersBgColour");
    EXPECT_EQ (dialog.getLineNumbersColourList().getName(), "lineNumbersColour");
    EXPECT_EQ (dialog.getTokenTypeList().getName(), "syntaxTokenType");
    EXPECT_EQ (dialog.getTokenColourList().getName(), "syntaxTokenColor");
    EXPECT_EQ (dialog.getSyntaxLabel().getText(), "Syntax Highlighting:");
    EXPECT_EQ (dialog.getKeepToggle().getButtonText(), "Keep methods opened after a match");
    EXPECT_EQ (dialog.getBgColourList().getNumItems(), 64);
}

TEST_F (TreskLuaMethodCodeEditorSettingsTest, ItsScriptEditorClosingLeavesTheDialogInert)
{
    // A second script editor on the same panel, so that the dialog's own one can be deleted while
    // that of the fixture stays.
    auto other = std::make_unique<TreskLuaMethodEditor> (*panel);
    Settings dialog (*other);

    // Closed while the dialog is up: its controls do nothing any more.
    other.reset();
    // An OK lies ready, so that a question asked by mistake would be confirmed and not pass
    // unseen. The count of 0 shows that none was asked.
    dialogs().answers = { 1 };
    dialog.buttonClicked (&dialog.getResetButton());
    EXPECT_EQ (dialogs().count ("okCancel"), 0);
    EXPECT_EQ (dialog.getBgColourList().getText(), "White");

    // Works through the controls after the editor has gone; none of their handlers may reach for
    // it any more.
    chooseColour (dialog.getBgColourList(), "Red");
    choose (dialog.getTokenTypeList(), 3);
    chooseColour (dialog.getTokenColourList(), "Blue");
    dialog.getSizeSlider().setValue (40.0, juce::sendNotificationSync);
    press (dialog, dialog.getApplyButton());
    press (dialog, dialog.getResetFontButton());
    // Delivers what the controls have posted, so that late handlers run as well while the dialog
    // still exists.
    emptyMessageQueue();
    // Type 3 is Keyword. Its colour must not end up in the other script editor of the panel
    // either.
    EXPECT_FALSE (scriptEditor->getCustomState().hasProperty ("syntaxColor_Keyword"));
}

TEST_F (TreskLuaMethodCodeEditorSettingsTest, TheColourListsShowWhatTheCurrentTabDrawsAndApplyKeepsIt)
{
    using Ids = juce::CodeEditorComponent;
    // The properties put into the store before the tab and the dialog are made.
    struct Case { const char* name; std::vector<std::pair<juce::Identifier, const char*>> stored; };
    const Case cases[] = {
        { "nothing stored: the tab's own look", {} },
        { "a font alone: the colours of a styled tab", { { TreskIds::luaMethodEditorFont, "Sans;20;0;0;0;0;1;0" } } },
        { "everything stored", { { TreskIds::luaMethodEditorFont, "Sans;20;0;0;0;0;1;0" },
                                 { TreskIds::luaMethodEditorBgColour, "ffffffe0" },
                                 { TreskIds::luaMethodEditorLineNumbersBgColour, "ff000080" },
                                 { TreskIds::luaMethodEditorLineNumbersColour, "ffffffff" } } },
    };

    // Gives each case a new method, m1 to m3, so that its tab is made with the store as this case
    // has set it.
    int methods = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // SetUp runs once for the whole test, so what the previous case stored and applied has to
        // be removed here.
        store().removeAllProperties (nullptr);
        for (const auto& [id, text] : c.stored)
            store().setProperty (id, text, nullptr);

        auto& tab = open ("m" + juce::String (++methods), "x = 1\n");
        ASSERT_EQ (scriptEditor->getCurrentEditor(), &tab);
        // Asks the tab again at each call, so the same lambda serves before and after Apply.
        auto drawn = [&tab] (int colourId) { return tab.getCodeComponent().findColour (colourId); };
        // Taken before the dialog exists, so these are the tab's own colours and cannot be
        // something the dialog put there.
        const juce::Colour before[] = { drawn (Ids::backgroundColourId), drawn (Ids::lineNumberBackgroundId),
                                        drawn (Ids::lineNumberTextId) };

        CountingWindow window;
        Settings dialog (*scriptEditor);
        window.setContentNonOwned (&dialog, true);
        // The dialog has to start from what the tab draws. If it started from fixed defaults, an
        // Apply without any choice would recolour the tab.
        EXPECT_EQ (dialog.getBackgroundColour(), before[0]);
        EXPECT_EQ (dialog.getLineNumbersBackgroundColour(), before[1]);
        EXPECT_EQ (dialog.getLineNumbersColour(), before[2]);
        EXPECT_EQ (dialog.getPreview().findColour (Ids::lineNumberBackgroundId), before[1]);

        // Applied unchanged, the tab keeps its look.
        press (dialog, dialog.getApplyButton());
        EXPECT_EQ (window.closes, 1);
        EXPECT_EQ (drawn (Ids::backgroundColourId), before[0]);
        EXPECT_EQ (drawn (Ids::lineNumberBackgroundId), before[1]);
        EXPECT_EQ (drawn (Ids::lineNumberTextId), before[2]);
        // The dialog leaves the window before the round ends and destroys them both.
        window.clearContentComponent();
    }
}
