/*
 * Builds a settings dialog whose controls act at once on a sample, and partly on the script editor
 * that owns it. The constructor fills the lists and sets them from the owner's state tree; from
 * then on the listener callbacks turn changes of the controls into calls of updatePreview() or
 * applyColourScheme(). Two maps hold what the lists cannot: editedColours the token types with a
 * colour of their own, unnamedColours the colours without an entry in the named table. The font
 * and the three editor colours stay in the controls until applySettings() writes them. Both
 * store() and fonts() go through the owner, so the callbacks check ownerGone() first.
 */
#include "lua_editor/TreskLuaMethodCodeEditorSettings.h"

#include "foundation/NamedColourTable.h"
#include "foundation/TreskDialogs.h"
#include "foundation/TreskFontManager.h"
#include "foundation/TreskIds.h"
#include "lua_editor/GenericCodeEditorComponent.h"
#include "lua_editor/TreskKeepMethodsOpened.h"
#include "lua_editor/TreskLuaMethodCodeEditor.h"
#include "lua_editor/TreskLuaMethodEditor.h"
#include "lua_editor/TreskLuaMethodFind.h"
#include "manager/TreskManager.h"
#include "panel/TreskPanel.h"

// Mixes keywords, numbers, a string, operators, brackets, comments and one malformed number, so
// that a changed token colour has something to show on.
const char* const TreskLuaMethodCodeEditorSettings::sampleText =
    "local function test(arg1)\n"
    "    if true then\n"
    "        return 123.456\n"
    "    end -- Comment\n"
    "    local str = 'A string'\n"
    "    local op = 1 + 2 * 3 / 4 - 5\n"
    "    local t = {1, 2, 3};\n"
    "    local err = 123_ -- Error\n"
    "end -- Enjoy!";

namespace
{
    constexpr juce::uint32 redColour = 0xffff0000;

    // Used when the store has no font; the constructor passes it through the font manager's string
    // form, so stored and default fonts take the same path.
    juce::Font defaultFont()
    {
        return juce::Font ("<Monospaced>", (float) TreskLuaMethodCodeEditorSettings::defaultFontHeight, juce::Font::plain);
    }

    // The flags are bits that add up: bold is 1 and italic is 2, so both together give 3, and
    // neither gives 0, which is plain.
    int styleFlagsOf (bool isBold, bool isItalic)
    {
        return (isBold ? juce::Font::bold : 0) | (isItalic ? juce::Font::italic : 0);
    }
}

// The order matters: controls first, then the lists' items, then the stored values, and last the
// size and the first drawing of the preview.
TreskLuaMethodCodeEditorSettings::TreskLuaMethodCodeEditorSettings (TreskLuaMethodEditor& o)
    : owner (o),
      ownerAlive (&o)
{
    // Must exist before setSize() below, because resized() places it without a null check. It
    // keeps references to sampleDocument and tokeniser.
    preview = std::make_unique<juce::CodeEditorComponent> (sampleDocument, &tokeniser);
    addAndMakeVisible (*preview);

    for (auto* label : { &fontLabel, &bgLabel, &lineNumbersBgLabel, &lineNumbersLabel, &syntaxLabel })
    {
        label->setFont (juce::Font (14.0f, juce::Font::plain));
        label->setColour (juce::Label::textWhenEditingColourId, getLookAndFeel().findColour (juce::Label::textColourId));
        label->setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
        addAndMakeVisible (*label);
    }

    fontList.setEditableText (false);
    fontList.setTextWhenNothingSelected ("<Monospaced>");
    fontList.setTextWhenNoChoicesAvailable ("(no choices)");
    addAndMakeVisible (fontList);

    for (auto* toggle : { &bold, &italic })
        addAndMakeVisible (*toggle);
    addAndMakeVisible (resetFont);

    // Heights snap to whole numbers within this range: a stored height of 14.4 shows as 14, and
    // one of 200 as 128.
    size.setRange (0.0, 128.0, 1.0);
    size.setSliderStyle (juce::Slider::IncDecButtons);
    size.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 32, 24);
    addAndMakeVisible (size);

    for (auto* list : { &bgColour, &lineNumbersBgColour, &lineNumbersColour, &tokenColour })
    {
        list->setEditableText (false);
        list->setJustificationType (juce::Justification::centredLeft);
        fillColourCombo (*list);
        addAndMakeVisible (*list);
    }

    tokenType.setEditableText (false);
    tokenType.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (tokenType);

    keep.setButtonText (TreskLuaMethodFind::getKeepMethodsOpenedText());
    // The toggle shares its value with the keep option instead of copying it, so a click changes
    // the option at once, without waiting for applySettings().
    keep.getToggleStateValue().referTo (TreskKeepMethodsOpened::getValue());
    addAndMakeVisible (keep);
    addAndMakeVisible (reset);
    addAndMakeVisible (apply);

    for (auto* list : { &fontList, &tokenType, static_cast<juce::ComboBox*> (&bgColour),
                        static_cast<juce::ComboBox*> (&lineNumbersBgColour), static_cast<juce::ComboBox*> (&lineNumbersColour),
                        static_cast<juce::ComboBox*> (&tokenColour) })
        list->addListener (this);
    for (auto* button : { static_cast<juce::Button*> (&bold), static_cast<juce::Button*> (&italic),
                          static_cast<juce::Button*> (&resetFont), static_cast<juce::Button*> (&reset),
                          static_cast<juce::Button*> (&apply) })
        button->addListener (this);
    // The listeners are in place before the values are set, which is why the setters below pass
    // dontSendNotification.
    size.addListener (this);

    // The token colours, "Error" first.
    fillTokenTypeCombo();
    // Red is only the starting colour of the first type; a stored colour for that type replaces it
    // a few lines on, once loadSyntaxColours() has filled the map.
    tokenColour.setSelectedId (findNamedColourId (juce::Colour (redColour)), juce::dontSendNotification);
    loadSyntaxColours();
    tokenType.setSelectedId (1, juce::dontSendNotification);
    if (const auto edited = editedColours.find (getSelectedTokenName()); edited != editedColours.end())
        showColour (tokenColour, edited->second);

    // The font and the colours of the code editors.
    const auto& state = store();
    const auto fontText = state.getProperty (TreskIds::luaMethodEditorFont, fonts().getStringFromFont (defaultFont())).toString();
    const auto font = fonts().getFontFromString (fontText);

    using Ids = juce::CodeEditorComponent;
    showColour (bgColour, colourInUse (TreskIds::luaMethodEditorBgColour, Ids::backgroundColourId, defaultBgColour));
    showColour (lineNumbersBgColour, colourInUse (TreskIds::luaMethodEditorLineNumbersBgColour, Ids::lineNumberBackgroundId,
                                                  defaultLineNumbersBgColour));
    showColour (lineNumbersColour, colourInUse (TreskIds::luaMethodEditorLineNumbersColour, Ids::lineNumberTextId,
                                                defaultLineNumbersColour));

    // The items must be there before setFontControls(): setting the text selects the item of that
    // name, and getFont() works from the selected index.
    fonts().fillFontCombo (fontList);
    // The list's callback arrives after the constructor has ended. By then savedFont has the same
    // typeface name, so comboBoxChanged() leaves "Reset Font" disabled and just refreshes the
    // preview.
    setFontControls (font, juce::sendNotificationAsync);

    sampleDocument.replaceAllContent (sampleText);

    // Taken from the controls and not from the stored font, so it has the same rounding and limits
    // as the later results of getFont().
    savedFont = getFont();
    resetFont.setEnabled (false);

    // Follows from the fixed layout in resized(): 12 + 310 + 12 is 334 wide, and the buttons end
    // at 156 + 376 + 42 = 574, which with a margin of 12 makes 586.
    setSize (334, 586);
    // This also recolours the owner's current code editor, so opening the dialog already gives
    // that tab the tokeniser's scheme with the stored token colours.
    applyColourScheme();
    updatePreview();
}

TreskLuaMethodCodeEditorSettings::~TreskLuaMethodCodeEditorSettings()
{
    // Detaches the toggle from the shared keep option, which outlives this dialog and keeps its
    // value.
    keep.getToggleStateValue().referTo (juce::Value());

    size.removeListener (this);
    for (auto* button : { static_cast<juce::Button*> (&bold), static_cast<juce::Button*> (&italic),
                          static_cast<juce::Button*> (&resetFont), static_cast<juce::Button*> (&reset),
                          static_cast<juce::Button*> (&apply) })
        button->removeListener (this);
    for (auto* list : { &fontList, &tokenType, static_cast<juce::ComboBox*> (&bgColour),
                        static_cast<juce::ComboBox*> (&lineNumbersBgColour), static_cast<juce::ComboBox*> (&lineNumbersColour),
                        static_cast<juce::ComboBox*> (&tokenColour) })
        list->removeListener (this);

    // The component refers to sampleDocument and tokeniser, so it has to go before they do.
    preview.reset();
}

//==============================================================================
juce::ValueTree& TreskLuaMethodCodeEditorSettings::store()
{
    // This is a reference to the owner's own tree, so writes through it change the owner's state
    // directly. It must not be called once ownerGone() is true.
    return owner.getCustomState();
}

TreskFontManager& TreskLuaMethodCodeEditorSettings::fonts() const
{
    // Reached through the owner as well, so getFont() and updatePreview() also need a living
    // owner.
    return owner.getOwner().getOwner().getFontManager();
}

// The fallback counts only when the property is absent; a property that exists is parsed as a
// hexadecimal ARGB string.
juce::Colour TreskLuaMethodCodeEditorSettings::storedColour (const juce::Identifier& id, juce::uint32 fallback)
{
    const auto& state = store();
    return state.hasProperty (id) ? juce::Colour::fromString (state.getProperty (id).toString()) : juce::Colour (fallback);
}

// Tries three sources in turn: the store, the current tab, the default. With nothing stored and no
// tab open, the editor background comes out as 0xffffffff.
juce::Colour TreskLuaMethodCodeEditorSettings::colourInUse (const juce::Identifier& id, int colourId, juce::uint32 fallback)
{
    // Nothing stored: the current tab draws in colours of its own (those its
    // look gives it), and the dialog shows those.
    if (! store().hasProperty (id))
        if (auto* current = owner.getCurrentEditor())
            return current->getCodeComponent().findColour (colourId);

    return storedColour (id, fallback);
}

juce::Identifier TreskLuaMethodCodeEditorSettings::syntaxColourId (const juce::String& tokenName)
{
    // Loading, storing and clearing must all build the name here to meet the same property:
    // "Error" becomes "syntaxColor_Error".
    return juce::Identifier ("syntaxColor_" + tokenName);
}

//==============================================================================
juce::Font TreskLuaMethodCodeEditorSettings::getFont() const
{
    // The list shows the sets in this order; an index in none of them gives
    // the first built-in font.
    const auto& manager = fonts();
    const juce::Array<juce::Font>* sets[] = { &manager.getPlaceholderFonts(), &manager.getBuiltInFonts(),
                                              &manager.getImportedFonts(), &manager.getOsFonts() };

    juce::Font chosen = manager.getBuiltInFonts().isEmpty() ? TreskFontManager::getBuiltInFont (0)
                                                            : manager.getBuiltInFonts().getFirst();
    // Is -1 when the list's text matches no item, as for a stored font that is not installed; the
    // loop then stops at once and the fallback font takes the name from the text.
    int index = fontList.getSelectedItemIndex();

    for (auto* set : sets)
    {
        // A match leaves the index at -1, so this also ends the search after the inner break.
        if (index < 0)
            break;

        for (const auto& font : *set)
        {
            // Fonts without a name have no item.
            if (font.getTypefaceName().isEmpty())
                continue;

            // The index counts down across the sets. With 3 named placeholder fonts and 2 named
            // built-in ones, index 4 has dropped to 1 when the built-in set begins and so picks
            // its second font.
            if (index-- == 0)
            {
                chosen = font;
                break;
            }
        }
    }

    // The controls have the last word on name, height and style; the font found above supplies
    // only what remains.
    chosen.setTypefaceName (fontList.getText());
    chosen.setHeight ((float) size.getValue());
    chosen.setBold (bold.getToggleState());
    chosen.setItalic (italic.getToggleState());
    return chosen;
}

// The notification type applies to the font list alone. Size, bold and italic are set silently, so
// a caller that passes dontSendNotification has to refresh the preview itself.
void TreskLuaMethodCodeEditorSettings::setFontControls (const juce::Font& font, juce::NotificationType forList)
{
    size.setValue (font.getHeight(), juce::dontSendNotification);
    // Bold is read from the style's name, so "Bold Italic" ticks it too; the match is case
    // sensitive.
    bold.setToggleState (font.getTypefaceStyle().contains ("Bold"), juce::dontSendNotification);
    italic.setToggleState (font.isItalic(), juce::dontSendNotification);
    fontList.setText (font.getTypefaceName(), forList);
}

//==============================================================================
void TreskLuaMethodCodeEditorSettings::fillColourCombo (ColourComboBox& list)
{
    // Ids are the table index plus 1, because a combo box keeps 0 for "nothing selected".
    // findNamedColourId() and getComboColour() rely on the same offset.
    list.clear (juce::dontSendNotification);
    for (int i = 0; i < numNamedColours; ++i)
        list.addColour (namedColourTable[i].name, juce::Colour (namedColourTable[i].argb), i + 1);
}

void TreskLuaMethodCodeEditorSettings::fillTokenTypeCombo()
{
    tokenType.clear (juce::dontSendNotification);
    const auto names = TreskLuaCodeTokeniser::getTokenTypeNames();
    // Ids follow the tokeniser's order from 1, so the selection of id 1 is its first type.
    for (int i = 0; i < names.size(); ++i)
        tokenType.addItem (names[i], i + 1);

    tokenType.setSelectedId (1, juce::dontSendNotification);
}

int TreskLuaMethodCodeEditorSettings::findNamedColourId (juce::Colour colour)
{
    // Alpha counts as well: 0x80ff0000 does not match an opaque red 0xffff0000. If two names share
    // a value, the earlier one is found, whichever the user picked.
    for (int i = 0; i < numNamedColours; ++i)
        if (namedColourTable[i].argb == colour.getARGB())
            return i + 1;

    return -1;
}

// A selected entry wins over a colour kept in unnamedColours, so a leftover in the map cannot hide
// the user's choice.
juce::Colour TreskLuaMethodCodeEditorSettings::getComboColour (const juce::ComboBox& list) const
{
    const int id = list.getSelectedId();
    if (id >= 1 && id <= numNamedColours)
        return juce::Colour (namedColourTable[id - 1].argb);

    if (const auto unnamed = unnamedColours.find (&list); unnamed != unnamedColours.end())
        return unnamed->second;

    return juce::Colour (0xffffffff);
}

void TreskLuaMethodCodeEditorSettings::showColour (ColourComboBox& list, juce::Colour colour)
{
    // Without a name the result is -1, which jmax turns into 0 to clear the selection; the colour
    // then goes into unnamedColours, where getComboColour() finds it.
    const int id = findNamedColourId (colour);
    list.setSelectedId (juce::jmax (0, id), juce::dontSendNotification);

    // A colour of the user's own is kept as it is, not turned into white.
    if (id > 0)
        unnamedColours.erase (&list);
    else
        unnamedColours[&list] = colour;
}

juce::String TreskLuaMethodCodeEditorSettings::getSelectedTokenName() const
{
    return tokenType.getSelectedId() != 0 ? tokenType.getText() : juce::String ("Error");
}

// Changes only what the list shows. An edited colour without a name keeps its exact value in
// editedColours, and so in the scheme and the store, until the user picks another one.
void TreskLuaMethodCodeEditorSettings::selectColourForToken (const juce::String& tokenName)
{
    // Opaque black remains if the name is neither edited nor part of the default scheme.
    juce::Colour colour (0xff000000);

    if (const auto edited = editedColours.find (tokenName); edited != editedColours.end())
    {
        colour = edited->second;
    }
    else
    {
        const auto scheme = tokeniser.getDefaultColourScheme();
        for (const auto& type : scheme.types)
            if (type.name == tokenName)
            {
                colour = type.colour;
                break;
            }
    }

    const int id = findNamedColourId (colour);
    // Silent on purpose: a notification would reach comboBoxChanged(), which would record the
    // shown colour as an edit although the user only switched the token type.
    tokenColour.setSelectedId (id > 0 ? id : 1, juce::dontSendNotification);
    unnamedColours.erase (&tokenColour);
}

//==============================================================================
void TreskLuaMethodCodeEditorSettings::loadSyntaxColours()
{
    const auto& state = store();
    for (const auto& name : TreskLuaCodeTokeniser::getTokenTypeNames())
    {
        // A missing property reads as an empty string. Such a type gets no entry in the map and
        // keeps following the tokeniser's default.
        const auto text = state.getProperty (syntaxColourId (name)).toString();
        if (text.isNotEmpty())
            editedColours[name] = juce::Colour::fromString (text);
    }
}

void TreskLuaMethodCodeEditorSettings::storeSyntaxColours()
{
    auto& state = store();
    // Writes the edited types only and removes nothing; taking colours out of the store is the
    // work of clearSyntaxColours().
    for (const auto& [name, colour] : editedColours)
        state.setProperty (syntaxColourId (name), colour.toString(), nullptr);
}

void TreskLuaMethodCodeEditorSettings::clearSyntaxColours()
{
    auto& state = store();
    // Goes through the tokeniser's names and not through editedColours, because resetToDefaults()
    // has already emptied that map when it calls this.
    for (const auto& name : TreskLuaCodeTokeniser::getTokenTypeNames())
        state.removeProperty (syntaxColourId (name), nullptr);
}

void TreskLuaMethodCodeEditorSettings::applyColourScheme()
{
    // Starts from the defaults each time, so a type whose edit was dropped gets its default colour
    // back.
    auto scheme = tokeniser.getDefaultColourScheme();
    for (const auto& [name, colour] : editedColours)
        scheme.set (name, colour);

    preview->setColourScheme (scheme);
    preview->repaint();

    // Other open tabs are not touched here, and without a current tab just the preview changes.
    if (auto* codeEditor = owner.getCurrentEditor())
    {
        codeEditor->getCodeComponent().setColourScheme (scheme);
        codeEditor->getCodeComponent().repaint();
    }
}

//==============================================================================
void TreskLuaMethodCodeEditorSettings::updatePreview()
{
    // These go to the preview alone; the owner's code editors do not get the new background,
    // line-number colours or font from here.
    preview->setColour (juce::CodeEditorComponent::backgroundColourId, getComboColour (bgColour));
    preview->setColour (juce::CodeEditorComponent::lineNumberBackgroundId, getComboColour (lineNumbersBgColour));
    preview->setColour (juce::CodeEditorComponent::lineNumberTextId, getComboColour (lineNumbersColour));
    preview->setFont (getFont());
    repaint();
}

void TreskLuaMethodCodeEditorSettings::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The owner is held by reference, and updatePreview() reaches it through getFont(). The check
    // keeps a late callback from using a destroyed editor.
    if (! ownerGone())
        updatePreview();
}

void TreskLuaMethodCodeEditorSettings::sliderValueChanged (juce::Slider*)
{
    if (! ownerGone())
        updatePreview();
}

void TreskLuaMethodCodeEditorSettings::comboBoxChanged (juce::ComboBox* list)
{
    if (ownerGone())
        return;

    if (list == &fontList)
    {
        // Compares the typeface name only. Going back to the saved name does not disable the
        // button again.
        if (fontList.getText() != savedFont.getTypefaceName())
            resetFont.setEnabled (true);
        updatePreview();
    }
    else if (list == &bgColour || list == &lineNumbersBgColour || list == &lineNumbersColour)
    {
        // A picked entry replaces the list's unnamed colour. With nothing selected the kept colour
        // stays, as the list has no other value to give.
        if (list->getSelectedId() > 0)
            unnamedColours.erase (list);
        updatePreview();
    }
    else if (list == &tokenType)
    {
        selectColourForToken (getSelectedTokenName());
        repaint();
    }
    else if (list == &tokenColour)
    {
        // The map is updated first, since both calls below read the new colour from it.
        editedColours[getSelectedTokenName()] = getComboColour (tokenColour);
        storeSyntaxColours();
        applyColourScheme();
        repaint();
    }
}

void TreskLuaMethodCodeEditorSettings::buttonClicked (juce::Button* button)
{
    if (ownerGone())
        return;

    if (button == &apply)
    {
        // Has to come before closing, because it reads the values from the controls.
        applySettings();
        closeDialog();
    }
    else if (button == &reset)
    {
        // The dialog or its owner can be destroyed while the question is open. This pointer lives
        // on the stack, so it can be tested first; ownerGone() reads a member and may be asked
        // only after that.
        const juce::Component::SafePointer<juce::Component> stillOpen (this);
        const bool ok = TreskDialogs::get().showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Reset Editor",
                                                             "Reset Editor to default?");
        if (stillOpen == nullptr || ownerGone())
            return;

        if (ok)
            resetToDefaults();
    }
    else if (button == &resetFont)
    {
        swapWithSavedFont();
    }
    else if ((button == &bold || button == &italic) && ! resetFont.isEnabled())
    {
        savedFont = getFont();
        resetFont.setEnabled (true);
    }

    // swapWithSavedFont() sets the controls silently, and bold and italic have no other way to the
    // preview, so the redraw happens here.
    updatePreview();
}

// Of the stored settings only the token colours are removed here. The font and the three editor
// colours change in the controls, not in the store.
void TreskLuaMethodCodeEditorSettings::resetToDefaults()
{
    fontList.setText ("<Monospaced>", juce::dontSendNotification);
    // The keep toggle shares its value with the keep option, so this switches the option itself
    // off.
    for (auto* toggle : { &bold, &italic, &keep })
        toggle->setToggleState (false, juce::dontSendNotification);
    size.setValue (defaultFontHeight, juce::dontSendNotification);

    showColour (bgColour, juce::Colour (defaultBgColour));
    showColour (lineNumbersBgColour, juce::Colour (defaultLineNumbersBgColour));
    showColour (lineNumbersColour, juce::Colour (defaultLineNumbersColour));

    // The map must be empty before the calls below: selectColourForToken() and applyColourScheme()
    // prefer its entries to the defaults.
    editedColours.clear();
    clearSyntaxColours();
    selectColourForToken (getSelectedTokenName());
    applyColourScheme();

    savedFont = getFont();
    resetFont.setEnabled (true);
    updatePreview();
    closeDialog();
}

// An exchange, not a one-way reset: with size 20 shown and 14 saved, the first click shows 14 and
// saves 20, and the next click brings 20 back.
void TreskLuaMethodCodeEditorSettings::swapWithSavedFont()
{
    if (savedFont.getTypefaceName().isEmpty())
        return;

    // Must be read before setFontControls() overwrites the controls it is built from.
    const juce::Font shown (fontList.getText(), (float) size.getValue(),
                            styleFlagsOf (bold.getToggleState(), italic.getToggleState()));
    setFontControls (savedFont, juce::dontSendNotification);
    savedFont = shown;
}

// Needs a living owner, as it makes no check of its own. Once the three colours are stored,
// colourInUse() returns them and no longer asks the current tab.
void TreskLuaMethodCodeEditorSettings::applySettings()
{
    auto& state = store();
    state.setProperty (TreskIds::luaMethodEditorFont, fonts().getStringFromFont (getFont()), nullptr);
    // Written as hexadecimal ARGB text, white being "ffffffff", which is the form storedColour()
    // parses. Colours without a name are kept exactly, as getComboColour() returns them too.
    state.setProperty (TreskIds::luaMethodEditorBgColour, getComboColour (bgColour).toString(), nullptr);
    state.setProperty (TreskIds::luaMethodEditorLineNumbersBgColour, getComboColour (lineNumbersBgColour).toString(), nullptr);
    state.setProperty (TreskIds::luaMethodEditorLineNumbersColour, getComboColour (lineNumbersColour).toString(), nullptr);
    state.setProperty (TreskIds::openSearchTabsState, keep.getToggleState(), nullptr);

    storeSyntaxColours();
    applyColourScheme();
}

// An enclosing DialogWindow is preferred even if another kind of DocumentWindow is nearer. The
// window's own closeButtonPressed() decides what closing means; outside such a window nothing
// happens.
void TreskLuaMethodCodeEditorSettings::closeDialog()
{
    juce::DocumentWindow* window = findParentComponentOfClass<juce::DialogWindow>();
    if (window == nullptr)
        window = findParentComponentOfClass<juce::DocumentWindow>();

    if (window != nullptr)
        window->closeButtonPressed();
}

//==============================================================================
void TreskLuaMethodCodeEditorSettings::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void TreskLuaMethodCodeEditorSettings::resized()
{
    // The two columns share the width: half is (310 - 8) / 2 = 151, so the right one starts at 12
    // + 151 + 8 = 171 and ends at 322, level with the full-width rows.
    constexpr int x = 12, w = 310, half = (w - 8) / 2, right = x + half + 8;
    // The bottom edge of the preview, 156. The rows below are offsets from it, so a change of the
    // preview's height must be made here, in its bounds and in the constructor's setSize().
    constexpr int b = 12 + 144;

    preview->setBounds (x, 12, w, 144);
    fontLabel.setBounds (8, b + 8, w, 24);
    fontList.setBounds (x, b + 32, w, 24);
    bold.setBounds (x, b + 64, 56, 24);
    italic.setBounds (76, b + 64, 64, 24);
    resetFont.setBounds (148, b + 64, 80, 24);
    size.setBounds (236, b + 64, 88, 24);
    bgLabel.setBounds (8, b + 96, w, 24);
    bgColour.setBounds (x, b + 120, w, 24);
    lineNumbersBgLabel.setBounds (8, b + 152, w, 24);
    lineNumbersBgColour.setBounds (x, b + 176, w, 24);
    lineNumbersLabel.setBounds (8, b + 208, w, 24);
    lineNumbersColour.setBounds (x, b + 232, w, 24);
    syntaxLabel.setBounds (8, b + 272, w, 24);
    tokenType.setBounds (x, b + 296, half, 24);
    tokenColour.setBounds (right, b + 296, half, 24);
    keep.setBounds (x, b + 336, w, 24);
    reset.setBounds (x, b + 376, half, 42);
    apply.setBounds (right, b + 376, half, 42);
}
