/*
 * Keeps three things in step: the item the box shows, the value of the modulator and the
 * properties of the widget. An item's id is its value plus 1, so id 0, nothing selected, reads as
 * -1. A choice in the box comes in through comboBoxChanged or the chosen-again callback and leaves
 * through setComponentValue. Property changes come in through valueTreePropertyChanged, which acts
 * at once or asks for work that performWork does at the end of the batch. A fill puts the value
 * map in order before the box, as the ids follow from the map.
 */
#include "widgets/TreskCombo.h"

#include "foundation/TreskFontManager.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "foundation/TreskShownText.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel_editor/TreskPanelEditor.h"
#include "widgets/TreskColourIds.h"

#include <algorithm>
#include <cmath>

const char* const TreskCombo::noSelectionText = "(no selection)";
const char* const TreskCombo::noChoicesText = "(no choices)";

namespace
{
    bool isOldComboLook (const juce::String& name)
    {
        return name == "V1" || name == "V2" || name == "V3";
    }
}

TreskCombo::TreskCombo (TreskModulator& m)
    : TreskComponent (m),
      comboLookAndFeel (*this),
      box (*this, "treskCombo", comboLookAndFeel)
{
    using namespace TreskIds;

    // The framework's clear() drops the selection only while the text is not editable, and a
    // refill counts on that.
    box.setEditableText (false);
    box.setJustificationType (juce::Justification::centred);
    box.setTextWhenNothingSelected (noSelectionText);
    box.setTextWhenNoChoicesAvailable (noChoicesText);
    box.addListener (this);
    // The framework reports no change for the item already selected, so this sends its value
    // again: id 3 hands over 2.
    box.onSelectedItemChosenAgain = [this] (int itemId) { setComponentValue (itemId - 1, true); };
    addInternalComponent (&box);

    // The box gets its look-and-feel once, when the widget is built.
    requestWork (workBoxLook);

    auto set = [this] (const juce::Identifier& id, const juce::var& v) { componentTree.setProperty (id, v, nullptr); };

    set (uiComboButtonWidthOverride, false);
    set (uiComboButtonWidth, 16);
    set (uiComboDynamicContent, 0);
    // -1 is the number selectByCommand takes for no command, so the two defaults select nothing.
    set (uiComboSelectedId, -1);
    set (uiComboSelectedIndex, -1);
    set (uiComboContent, "");
    set (uiButtonLookAndFeel, "Default");
    set (uiButtonLookAndFeelIsCustom, false);

    auto* editor = getOwnerPanel().getEditor (true);
    const auto panelLook = editor != nullptr ? editor->getProperty (uiPanelLookAndFeel).toString() : juce::String();
    // Colours are kept as text, a copy taken now: a later change of look does not reach them by
    // itself, and adoptLookAndFeelColours writes them again.
    const auto lf = [this] (int colourId) { return TreskColourIds::find (*this, colourId).toString(); };

    const auto boxFont = getFontManager().getStringFromFont (juce::Font (14.0f));
    const auto menuFont = getFontManager().getStringFromFont (juce::Font (16.0f));

    if (isOldComboLook (panelLook))
    {
        set (uiComboArrowColour, "0xff0000ff");
        set (uiComboOutlineColour, "0xff0000ff");
        set (uiComboTextJustification, "centred");
        set (uiComboFont, boxFont);
        set (uiComboTextColour, "0xff000000");
        set (uiComboMenuFont, menuFont);
        set (uiComboMenuFontColour, "0xff000000");
        set (uiComboButtonColour, "0xff0000ff");
        set (uiComboBgColour, "0xffffffff");
        set (uiComboMenuBackgroundColour, "0xfff0f0f0");
        set (uiComboMenuHighlightColour, "0xffadd8e6");
        set (uiComboMenuFontHighlightedColour, "0xff232323");
        set (uiComboMenuBackgroundRibbed, true);
        setSize (88, 32);
    }
    else
    {
        set (uiComboArrowColour, lf (juce::ComboBox::arrowColourId));
        set (uiComboOutlineColour, TreskColourIds::find (*this, juce::ComboBox::outlineColourId).darker (0.5f).toString());
        set (uiComboTextJustification, "centred");
        set (uiComboFont, boxFont);
        set (uiComboTextColour, lf (juce::ComboBox::textColourId));
        set (uiComboMenuFont, menuFont);
        set (uiComboMenuFontColour, lf (juce::ComboBox::textColourId));
        set (uiComboButtonColour, lf (juce::ComboBox::buttonColourId));
        set (uiComboBgColour, lf (juce::ComboBox::backgroundColourId));
        set (uiComboMenuBackgroundColour, lf (juce::ComboBox::backgroundColourId));
        set (uiComboMenuHighlightColour, lf (juce::TextEditor::highlightColourId));
        set (uiComboMenuFontHighlightedColour, lf (juce::TextEditor::highlightedTextColourId));
        set (uiComboMenuBackgroundRibbed, false);
        setSize (120, 40);
    }

    const auto gradientTop = TreskColourIds::find (*this, juce::TextButton::buttonColourId);
    set (uiComboButtonGradient, true);
    set (uiComboButtonGradientColour1, gradientTop.toString());
    set (uiComboButtonGradientColour2, gradientTop.darker (0.2f).toString());
    // The handlers of the combo colours and fonts set this flag to true, so it is cleared after
    // the last of them.
    set (uiButtonLookAndFeelIsCustom, false);
}

TreskCombo::~TreskCombo()
{
    // Listeners and the callback go first, so that nothing below calls back into a widget half
    // taken down. The box is detached before it loses its look-and-feel, because that change would
    // otherwise ask this widget for work.
    componentTree.removeListener (this);
    box.removeListener (this);
    box.onSelectedItemChosenAgain = nullptr;
    box.detach();
    box.setLookAndFeel (nullptr);
    namedLook.release (*this);
}

//==============================================================================
void TreskCombo::setComponentValue (double newValue, bool sendChangeMessage)
{
    // NaN and infinity leave both the box and the modulator as they are.
    if (! std::isfinite (newValue))
        return;

    // Value 2 selects id 3 and value -1 selects id 0, which empties the box. The silent change
    // keeps comboBoxChanged from coming back here.
    box.setSelectedId (TreskNumbers::toInt (newValue + 1.0, 0), juce::dontSendNotification);

    // The value goes on as it was given, not as the box took it, so one without an item reaches
    // the modulator too.
    if (sendChangeMessage)
        handOver (newValue);
}

void TreskCombo::handOver (double value)
{
    owner.getProcessor().setValueGeneric ({ value, changedByGUI }, true, false);
}

double TreskCombo::getComponentValue()
{
    return box.getSelectedId() - 1;
}

double TreskCombo::getComponentMaxValue()
{
    // The last position in the map, not the last in the box: entries without text count here
    // though they have no item.
    return valueMap.getMap().size() - 1;
}

int TreskCombo::getComponentMidiValue()
{
    return valueMap.getMappedValue (box.getSelectedId() - 1);
}

juce::String TreskCombo::getComponentText()
{
    return getText();
}

juce::String TreskCombo::getText() const
{
    // An item shows the start of a huge entry; the entry stays whole.
    return TreskShownText::wholeOf (box.getText(), valueMap.getTextForIndex (box.getSelectedId() - 1));
}

void TreskCombo::setComponentText (const juce::String& text)
{
    // The notification comes later, from the message loop. If no item has this text,
    // comboBoxChanged then finds id 0, hands over -1 and empties the box again.
    box.setText (TreskShownText::of (text), juce::sendNotificationAsync);
}

void TreskCombo::comboBoxChanged (juce::ComboBox* changed)
{
    // The chosen item's id - 1 is its place in the value map, whatever
    // entries without text (and so without item) come before it.
    if (changed == &box)
        setComponentValue (box.getSelectedId() - 1, true);
}

void TreskCombo::setSelectedId (int id, bool dontNotify)
{
    box.setSelectedId (id, dontNotify ? juce::dontSendNotification : juce::sendNotificationSync);
}

void TreskCombo::setSelectedItemIndex (int position, bool dontNotify)
{
    // Position counts the box's items, not the map's entries. With entries A, one without text,
    // and C, position 1 is C, whose id is 3 and value 2; a position out of range empties the box.
    box.setSelectedItemIndex (position, dontNotify ? juce::dontSendNotification : juce::sendNotificationSync);
}

void TreskCombo::setText (const juce::String& text, bool dontNotify)
{
    // The text is shortened as the items' texts are, so a huge entry given whole still finds its
    // item.
    box.setText (TreskShownText::of (text), dontNotify ? juce::dontSendNotification : juce::sendNotificationSync);
}

//==============================================================================
void TreskCombo::panelEditModeChanged (bool editMode)
{
    // The base shows invisible widgets in edit mode and disables the box there when asked.
    TreskComponent::panelEditModeChanged (editMode);

    // Modulators or file-system roots may have changed during the editing, so the list is made
    // anew before it is used.
    if (! editMode && dynamicKind() > 0)
        fillDynamically (dynamicKind());

    resized();
}

void TreskCombo::customLookAndFeelChanged (juce::LookAndFeel* lookAndFeel)
{
    box.useLookAndFeel (lookAndFeel != nullptr ? lookAndFeel : &comboLookAndFeel);
}

void TreskCombo::resized()
{
    TreskComponent::resized();

    if (! isRestoring())
        box.setBounds (getUsableRect());
}

//==============================================================================
int TreskCombo::dynamicKind() const
{
    return TreskNumbers::toInt (getProperty (TreskIds::uiComboDynamicContent), 0);
}

void TreskCombo::fillFromContent()
{
    // The map belongs to the dynamic fill from kind 1 up; a changed content text must not replace
    // its entries.
    if (dynamicKind() >= 1)
        return;

    auto& processor = owner.getProcessor();
    // The modulator builds the map from the text and the widget copies it, so that both give an
    // item the same number. The fill clears the selection without notice, which is why it is set
    // again from the modulator's value.
    valueMap.copyFrom (processor.setValueMap (getProperty (TreskIds::uiComboContent).toString()));
    box.fill (valueMap);

    // The modulator keeps its value; the box shows it.
    box.setSelectedId (TreskNumbers::toInt (processor.getValue() + 1.0, 0), juce::dontSendNotification);
}

void TreskCombo::fillDynamically (int kind)
{
    // Kind 0 goes to the content text. A kind above 2 fills nothing, since fillFromContent returns
    // for it.
    if (kind != 1 && kind != 2)
    {
        fillFromContent();
        return;
    }

    // The selection is remembered by its text, as places can shift: an entry B at position 1 moves
    // to 2 when one comes in before it.
    const auto shown = box.getText();

    // Made anew each time: entries of names or roots that are gone go too.
    valueMap.clear();

    if (kind == 1)
    {
        auto& panel = getOwnerPanel();
        const int count = panel.getNumModulators();

        // An entry takes the modulator's index as both its numbers. A null one is passed over and
        // leaves a gap, so the later entries keep their index.
        for (int i = 0; i < count; ++i)
            if (auto* modulator = panel.getModulatorByIndex (i))
                valueMap.setPair (i, i, modulator->getName());
    }
    else
    {
        juce::Array<juce::File> roots;
        juce::File::findFileSystemRoots (roots);
        std::sort (roots.begin(), roots.end());

        for (int i = 0; i < roots.size(); ++i)
            valueMap.setPair (i, i, roots.getReference (i).getFullPathName());
    }

    owner.getProcessor().setValueMapCopy (valueMap);

    // A selection the refill clears is reported later, like a user's choice:
    // by then the box shows the remembered entry again where it still is (at
    // its new place), or nothing, and the modulator follows what it shows.
    box.fill (valueMap, juce::sendNotificationAsync);
    box.setText (shown, juce::dontSendNotification);

    // No item has the remembered text any more, but the box would still show it; selecting id 0
    // wipes it.
    if (box.getSelectedId() == 0)
        box.setSelectedId (0, juce::dontSendNotification);
}

void TreskCombo::selectByCommand (const juce::Identifier& property)
{
    // A command saved in a panel is not carried out while it loads.
    if (isRestoring())
        return;

    const int value = TreskNumbers::toInt (getProperty (property), -1);
    if (value == -1)
        return;

    if (property == TreskIds::uiComboSelectedId)
        box.setSelectedId (value, juce::sendNotificationSync);
    else
        box.setSelectedItemIndex (value, juce::sendNotificationSync);
}

void TreskCombo::applyBoxColour (int colourId, const juce::Identifier& property)
{
    TreskColourIds::set (box, colourId, colourFromText (getProperty (property).toString()));
    setProperty (TreskIds::uiButtonLookAndFeelIsCustom, true);
}

void TreskCombo::applyLookAndFeelByName()
{
    // The box keeps its own.
    namedLook.applyByName (*this, TreskIds::uiButtonLookAndFeel, TreskIds::uiButtonLookAndFeelIsCustom,
                           [this] { adoptLookAndFeelColours(); });
}

void TreskCombo::adoptLookAndFeelColours()
{
    if (isRestoring())
        return;

    using namespace TreskIds;
    const auto lf = [this] (int colourId) { return TreskColourIds::find (*this, colourId); };
    const auto gradientTop = lf (juce::TextButton::buttonColourId);

    setProperty (componentLabelColour, lf (juce::Label::textColourId).toString());
    setProperty (uiComboArrowColour, lf (juce::ComboBox::arrowColourId).toString());
    setProperty (uiComboOutlineColour, lf (juce::ComboBox::outlineColourId).darker (0.5f).toString());
    setProperty (uiComboTextColour, lf (juce::ComboBox::textColourId).toString());
    setProperty (uiComboMenuFontColour, lf (juce::ComboBox::textColourId).toString());
    setProperty (uiComboButtonColour, lf (juce::ComboBox::buttonColourId).toString());
    setProperty (uiComboBgColour, lf (juce::ComboBox::backgroundColourId).toString());
    setProperty (uiComboMenuBackgroundColour, lf (juce::ComboBox::backgroundColourId).toString());
    setProperty (uiComboMenuHighlightColour, lf (juce::TextEditor::highlightColourId).toString());
    setProperty (uiComboMenuFontHighlightedColour, lf (juce::TextEditor::highlightedTextColourId).toString());
    setProperty (uiComboButtonGradientColour1, gradientTop.toString());
    setProperty (uiComboButtonGradientColour2, gradientTop.darker (0.2f).toString());
    setProperty (uiComboArrowColour, lf (juce::ComboBox::arrowColourId).toString());
    // Each colour written above goes through the handler, which may mark the look as custom, so
    // the mark comes off last.
    setProperty (uiButtonLookAndFeelIsCustom, false);

    refreshActiveSidebar();
}

//==============================================================================
void TreskCombo::performWork (juce::uint32 work)
{
    // The two fills are not needed together: with kind 0 fillDynamically passes on to
    // fillFromContent, and from kind 1 up the content text is not used.
    if ((work & workFillDynamic) != 0)
        fillDynamically (dynamicKind());
    else if ((work & workFillContent) != 0)
        fillFromContent();

    // A new look-and-feel asks for the label's rebuild itself (done next, once).
    if ((work & workBoxLook) != 0)
        box.resetLookAndFeel (&comboLookAndFeel);
    else if ((work & workLook) != 0)
        box.rebuildLook();
    else if ((work & workLabelColours) != 0)
        box.applyLabelColours();

    TreskComponent::performWork (work);
}

void TreskCombo::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    // The listener also hears of trees below this one, and their properties are not the widget's.
    if (tree != componentTree)
        return;

    using namespace TreskIds;
    // Work asked for in this call is held until the batch ends, so a box look asked for twice is
    // set once.
    const WorkBatch batch (*this);

    if (id == uiComboContent)
        requestWork (workFillContent);
    else if (id == uiComboDynamicContent)
        requestWork (workFillDynamic);
    else if (id == uiComboBgColour)
        applyBoxColour (juce::ComboBox::backgroundColourId, id);
    else if (id == uiComboButtonColour)
        applyBoxColour (juce::ComboBox::buttonColourId, id);
    else if (id == uiComboTextColour)
        applyBoxColour (juce::ComboBox::textColourId, id);
    else if (id == uiComboOutlineColour)
        applyBoxColour (juce::ComboBox::outlineColourId, id);
    else if (id == uiComboArrowColour)
        applyBoxColour (juce::ComboBox::arrowColourId, id);
    else if (id == uiComboFont || id == uiComboMenuBackgroundColour || id == uiComboMenuFont
             || id == uiComboMenuFontHighlightedColour || id == uiComboMenuFontColour || id == uiComboMenuHighlightColour
             || id == uiComboButtonWidthOverride || id == uiComboButtonWidth)
    {
        // The box lays out and measures its text with the look-and-feel: set anew.
        requestWork (workBoxLook);
        setProperty (uiButtonLookAndFeelIsCustom, true);
    }
    else if (id == uiComboTextJustification)
        box.setJustificationType (juce::Justification (justificationFromText (getProperty (id).toString())));
    else if (id == uiComboSelectedId || id == uiComboSelectedIndex)
        selectByCommand (id);
    else if (id == uiButtonLookAndFeel)
        applyLookAndFeelByName();
    else
    {
        TreskComponent::valueTreePropertyChanged (tree, id);
        return;
    }

    if (! isRestoring())
        requestWork (workLayout);
}
