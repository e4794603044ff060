/*
 * Shows a text in a display font on a rounded panel that the widget paints itself, behind a
 * transparent inner label. The constructor writes the defaults into the component tree. A changed
 * property is sorted into a kind of work, and performWork later reads the current properties and
 * hands them to the inner label. The panel and its outline are not stored in the label at all:
 * paint reads them from the properties each time.
 */
#include "widgets/TreskLCDLabel.h"

#include "foundation/TreskFontManager.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "lua/TreskLuaMethod.h"
#include "modulators/TreskModulator.h"
#include "widgets/TreskColourIds.h"

// The base class gets the reference to label before label is constructed, since bases come before
// members; its constructor may keep the reference but must not use the label.
TreskLCDLabel::TreskLCDLabel (TreskModulator& m)
    : TreskTextWidget (m, label), label (*this, "treskLabel", "LCD TEST")
{
    using namespace TreskIds;

    addInternalComponent (&label);
    label.setFont (juce::Font (16.0f));
    label.setJustificationType (juce::Justification::centred);
    label.setEditable (false, false, false);
    // Transparent, as is the editor's background below, so that the panel drawn in paint shows
    // through behind the text.
    TreskColourIds::set (label, juce::Label::backgroundColourId, juce::Colour());
    TreskColourIds::set (label, juce::Label::textColourId, getLookAndFeel().findColour (juce::Label::textColourId));
    TreskColourIds::set (label, juce::TextEditor::textColourId, getLookAndFeel().findColour (juce::TextEditor::textColourId));
    TreskColourIds::set (label, juce::TextEditor::backgroundColourId, juce::Colour());
    label.addListener (this);

    owner.setProperty (modulatorIsStatic, true, false);
    owner.setProperty (modulatorVstExported, false, false);

    // Without an undo manager the defaults do not become steps the user could undo.
    auto set = [this] (const juce::Identifier& id, const juce::var& v) { componentTree.setProperty (id, v, nullptr); };

    set (uiLabelBgColour, "0xff000000");
    set (uiLabelTextColour, "0xff56c312");
    set (uiLabelOutline, 0);
    set (uiLabelOutlineColour, "0x00000000");
    set (uiLabelJustification, "centred");
    set (uiLabelFitFont, false);
    // Font 5 and height 18 are also the fallbacks in getDisplayFont; change both places together.
    set (uiLCDLabelFont, 5);
    set (uiLCDLabelFontHeight, 18);
    setTextDefaults();

    setSize (96, 32);
}

TreskLCDLabel::~TreskLCDLabel()
{
    // Has to happen in this body: label is destroyed right after it, before the base class
    // destructor runs.
    stopListening();
}

//==============================================================================
juce::Font TreskLCDLabel::getDisplayFont()
{
    // The font manager keeps the built-in fonts made once; a new typeface
    // for every widget would cost a panel load dearly.
    const int index = TreskNumbers::toInt (getProperty (TreskIds::uiLCDLabelFont), 5);
    // An index inside the kept list takes the font made earlier; any other, a negative one
    // included, is passed to the font manager's own lookup.
    const auto& fonts = getFontManager().getBuiltInFonts();
    juce::Font font = juce::isPositiveAndBelow (index, fonts.size()) ? fonts.getReference (index)
                                                                     : TreskFontManager::getBuiltInFont (index);

    const double height = TreskNumbers::toDouble (getProperty (TreskIds::uiLCDLabelFontHeight), 18.0);
    // The height is limited while still a double, so a huge number becomes 10000 before it is
    // narrowed to float, and 0 becomes 0.1.
    return font.withHeight ((float) juce::jlimit ((double) minFontHeight, (double) maxFontHeight, height));
}

//==============================================================================
void TreskLCDLabel::applyColours()
{
    using namespace TreskIds;
    auto colour = [this] (const juce::Identifier& id) { return colourFromText (getProperty (id).toString()); };

    // Label and editor share one text colour, so the text does not change colour when editing
    // starts.
    const auto text = colour (uiLabelTextColour);
    TreskColourIds::set (label, juce::Label::textColourId, text);
    TreskColourIds::set (label, juce::TextEditor::textColourId, text);
    TreskColourIds::set (label, juce::TextEditor::highlightColourId, colour (uiLabelInputHighlightColour));
    TreskColourIds::set (label, juce::TextEditor::highlightedTextColourId, colour (uiLabelInputHighlightTextColour));
}

// Each block reads the properties when it runs, not when the work was requested, so several
// changes of one kind need only one pass. The base class gets the full set of flags last.
void TreskLCDLabel::performWork (juce::uint32 work)
{
    if ((work & workColours) != 0)
        applyColours();

    if ((work & workFont) != 0)
    {
        label.getProperties().set (fitFontProperty(), (bool) getProperty (TreskIds::uiLabelFitFont));
        label.setFont (getDisplayFont());
    }

    if ((work & workFrame) != 0)
    {
        label.setJustificationType (juce::Justification (justificationFromText (getProperty (TreskIds::uiLabelJustification).toString())));
        applyEditable();
    }

    TreskTextWidget::performWork (work);
}

//==============================================================================
void TreskLCDLabel::paint (juce::Graphics& g)
{
    // The panel is inset by the outline on every side: at 96 x 32 with an outline of 2 it starts
    // at (2, 2) and measures 92 x 28.
    const auto o = (float) outlineThickness();
    const auto w = (float) getWidth(), h = (float) getHeight();

    g.setColour (colourFromText (getProperty (TreskIds::uiLabelBgColour).toString()));
    g.fillRoundedRectangle (o, o, w - 2.0f * o, h - 2.0f * o, cornerSize);

    g.setColour (colourFromText (getProperty (TreskIds::uiLabelOutlineColour).toString()));
    g.drawRoundedRectangle (0.0f, 0.0f, w, h, cornerSize, o);
}

// The background needs no more than a repaint because paint reads it directly; the other
// properties handled here have to be carried into the inner label first. The result false says
// that the property is not one handled here.
bool TreskLCDLabel::handleTypeProperty (const juce::Identifier& id)
{
    using namespace TreskIds;

    if (id == uiLabelBgColour)
        repaint();
    else if (id == uiLabelTextColour || id == uiLabelInputHighlightColour || id == uiLabelInputHighlightTextColour)
        requestWork (workColours);
    else if (id == uiLabelFitFont || id == uiLCDLabelFont || id == uiLCDLabelFontHeight)
        requestWork (workFont);
    else if (id == uiLabelJustification || id == uiLabelEditOnSingleClick || id == uiLabelEditOnDoubleClick
             || id == uiLabelEditFocusDiscardsChanges)
        requestWork (workFrame);
    else
        return false;

    return true;
}
