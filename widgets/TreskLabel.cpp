/*
 * Shows a text the user can edit in place, with a background and an outline painted by the widget
 * around an inner label. The constructor fills the component tree with defaults taken largely from
 * the look-and-feel. Property changes are sorted into colour, font and frame work, which
 * performWork applies to the inner label from the values the properties have by then. When editing
 * starts, the inner label builds an editor that takes its font and colours from the label and its
 * input limits from the widget's properties.
 */
#include "widgets/TreskLabel.h"

#include "foundation/TreskFontManager.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"
#include "widgets/TreskColourIds.h"

namespace
{
    // Upper end of the range for uiLabelInputMaxLength; the value 0 stays allowed and means no
    // limit.
    constexpr int maxInputLength = 8192;
}

//==============================================================================
TreskLabelInternal::TreskLabelInternal (TreskLabel& o)
    : TreskWidgetLabel (o, "treskLabel", "label text"), owner (o)
{
}

// Called by juce::Label when editing starts; the label takes ownership of the editor returned. The
// limits are asked for anew each time, so a changed property counts from the next edit on.
juce::TextEditor* TreskLabelInternal::createEditorComponent()
{
    auto* editor = new TreskBoundedTextEditor (getName());
    editor->applyFontToAllText (getFont());
    editor->setInputRestrictions (owner.getInputMaxLength(), owner.getInputAllowedChars());

    // The label's own colour where it has one, else its look-and-feel's.
    const int ids[] = { juce::TextEditor::backgroundColourId, juce::TextEditor::textColourId,
                        juce::TextEditor::highlightColourId, juce::TextEditor::highlightedTextColourId,
                        juce::TextEditor::outlineColourId, juce::TextEditor::focusedOutlineColourId,
                        juce::TextEditor::shadowColourId, juce::CaretComponent::caretColourId };

    for (auto id : ids)
        editor->setColour (id, isColourSpecified (id) ? findColour (id) : getLookAndFeel().findColour (id));

    return editor;
}

//==============================================================================
TreskLabel::TreskLabel (TreskModulator& m)
    : TreskTextWidget (m, label), label (*this)
{
    using namespace TreskIds;

    // The label is used only from here on: the base class received its reference before the member
    // was constructed.
    addInternalComponent (&label);
    label.setFont (juce::Font (15.0f));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false, false, false);
    TreskColourIds::set (label, juce::TextEditor::textColourId, findColour (juce::Label::textColourId));
    // Set on the label because createEditorComponent copies the label's own colours into the
    // editor; a transparent one lets the background behind the text show while editing.
    TreskColourIds::set (label, juce::TextEditor::backgroundColourId, juce::Colour());

    owner.setProperty (modulatorIsStatic, true, false);
    owner.setProperty (modulatorVstExported, false, false);

    // Each write runs the property handling, which only records the work
    // until the end of the restore.
    auto set = [this] (const juce::Identifier& id, const juce::var& v) { componentTree.setProperty (id, v, nullptr); };
    auto& look = getLookAndFeel();

    // Colours are stored as text, the form in which applyColours and paint read them back through
    // colourFromText.
    set (uiLabelBgColour, look.findColour (juce::Label::backgroundColourId).toString());
    set (uiLabelTextColour, look.findColour (juce::Label::textColourId).toString());
    set (uiLabelOutline, 0);
    set (uiLabelOutlineColour, look.findColour (juce::Label::outlineColourId).toString());
    set (uiLabelJustification, "centred");
    set (uiLabelFitFont, false);
    set (uiLabelFont, getFontManager().getStringFromFont (juce::Font (14.0f)));
    setTextDefaults();

    label.addListener (this);
    setSize (88, 24);
}

TreskLabel::~TreskLabel()
{
    // Belongs in this destructor, as the label member no longer exists when the base class
    // destructor runs.
    stopListening();
}

//==============================================================================
void TreskLabel::setComponentValue (double newValue, bool sendChangeMessage)
{
    // Without the flag nothing happens, since the label has no position or number of its own to
    // update.
    if (sendChangeMessage)
        owner.getProcessor().setValueGeneric ({ newValue, changedByGUI }, true, false);
}

// getLookAndFeel also finds a look inherited from a parent, so a label that already draws with
// this one is not given it explicitly. A null pointer never equals the address compared, so it is
// passed on and returns the label to its parent's look.
void TreskLabel::customLookAndFeelChanged (juce::LookAndFeel* lookAndFeel)
{
    if (&label.getLookAndFeel() != lookAndFeel)
        label.setLookAndFeel (lookAndFeel);
}

int TreskLabel::getInputMaxLength() const
{
    return TreskNumbers::toInt (getProperty (TreskIds::uiLabelInputMaxLength), 1024, 0, maxInputLength);
}

juce::String TreskLabel::getInputAllowedChars() const
{
    return getProperty (TreskIds::uiLabelInputAllowedChars).toString();
}

//==============================================================================
void TreskLabel::applyColours()
{
    using namespace TreskIds;
    auto colour = [this] (const juce::Identifier& id) { return colourFromText (getProperty (id).toString()); };

    // One property colours both the resting text and the text in the editor, which keeps them
    // alike when editing starts.
    const auto text = colour (uiLabelTextColour);
    TreskColourIds::set (label, juce::Label::backgroundColourId, colour (uiLabelBgColour));
    TreskColourIds::set (label, juce::Label::textColourId, text);
    TreskColourIds::set (label, juce::TextEditor::textColourId, text);
    TreskColourIds::set (label, juce::Label::outlineColourId, colour (uiLabelOutlineColour));
    TreskColourIds::set (label, juce::TextEditor::highlightColourId, colour (uiLabelInputHighlightColour));
    TreskColourIds::set (label, juce::TextEditor::highlightedTextColourId, colour (uiLabelInputHighlightTextColour));
}

// The fit flag travels as a property of the inner label, next to the font, so both are renewed
// whenever either one changes.
void TreskLabel::applyFont()
{
    label.getProperties().set (fitFontProperty(), (bool) getProperty (TreskIds::uiLabelFitFont));
    label.setFont (getFontManager().getFontFromString (getProperty (TreskIds::uiLabelFont).toString()));
}

void TreskLabel::applyFrame()
{
    // The border is as wide as the outline on every side, which keeps the text inside the frame
    // that paint draws.
    const int o = outlineThickness();
    if (label.getBorderSize() != juce::BorderSize<int> (o))
        label.setBorderSize (juce::BorderSize<int> (o));

    label.setJustificationType (juce::Justification (justificationFromText (getProperty (TreskIds::uiLabelJustification).toString())));
    applyEditable();
}

void TreskLabel::performWork (juce::uint32 work)
{
    if ((work & workColours) != 0)
        applyColours();

    if ((work & workFont) != 0)
        applyFont();

    if ((work & workFrame) != 0)
        applyFrame();

    // paint reads the background, outline colour and thickness straight from the properties, so
    // these two kinds of work need the widget itself redrawn. Font work touches only the inner
    // label.
    if ((work & (workColours | workFrame)) != 0)
        repaint();

    // The base class receives all the flags, including those already dealt with here.
    TreskTextWidget::performWork (work);
}

//==============================================================================
void TreskLabel::paint (juce::Graphics& g)
{
    const int o = outlineThickness();
    const int w = getWidth(), h = getHeight();

    // The background is filled only if the outline leaves room. At 88 x 24 an outline of 2 leaves
    // 84 x 20, while one of 12 takes the whole height, 2 * 12 = 24, and the fill is skipped.
    if (2 * o < w && 2 * o < h)
    {
        g.setColour (colourFromText (getProperty (TreskIds::uiLabelBgColour).toString()));
        g.fillRect (o, o, w - 2 * o, h - 2 * o);
    }

    g.setColour (colourFromText (getProperty (TreskIds::uiLabelOutlineColour).toString()));
    g.drawRect (0, 0, w, h, o);
}

// Thickness counts as frame work because it changes the label's border, whereas the outline's
// colour is colour work; both kinds end in a repaint. For a property not listed the result is
// false and no work is requested.
bool TreskLabel::handleTypeProperty (const juce::Identifier& id)
{
    using namespace TreskIds;

    if (id == uiLabelBgColour || id == uiLabelTextColour || id == uiLabelOutlineColour
         || id == uiLabelInputHighlightColour || id == uiLabelInputHighlightTextColour)
        requestWork (workColours);
    else if (id == uiLabelOutline || id == uiLabelJustification || id == uiLabelEditOnSingleClick
             || id == uiLabelEditOnDoubleClick || id == uiLabelEditFocusDiscardsChanges)
        requestWork (workFrame);
    else if (id == uiLabelFitFont || id == uiLabelFont)
        requestWork (workFont);
    else
        return false;

    return true;
}
