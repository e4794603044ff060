/*
 * Draws the track and the glass thumb of a slider and builds its increment buttons and value box,
 * from the slider's state, its colours and the property tree handed in. Nothing is kept between
 * calls except a mark in a value box's own property set. createSliderTextBox marks a box as its
 * own; markFrameworkTextBox marks one that a stock JUCE look has built. TreskSliderInternal reads
 * the marks when a colour changes: a marked box is recoloured in place by the rule of its builder,
 * an unmarked one goes to the framework's own handling.
 */
#include "widgets/TreskSliderDrawing.h"

#include "foundation/TreskBoundedLabel.h"
#include "foundation/TreskBoundedTextEditor.h"
#include "foundation/TreskFontManager.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "widgets/TreskColourIds.h"
#include "widgets/TreskComponent.h"

#include <typeinfo>

namespace
{
    bool isHorizontalStyle (juce::Slider::SliderStyle style)
    {
        // LinearBarVertical and every style not named here count as vertical, so a horizontal
        // style left out of this list would get an upright track.
        return style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearBar
            || style == juce::Slider::TwoValueHorizontal || style == juce::Slider::ThreeValueHorizontal;
    }

    juce::Colour colourOf (const juce::ValueTree& tree, const juce::Identifier& id)
    {
        return TreskComponent::colourFromText (tree.getProperty (id).toString());
    }

    float cornerSize (const juce::ValueTree& tree, const juce::Identifier& id, float fallback)
    {
        return TreskNumbers::toFloat (tree.getProperty (id), fallback, 0.0f, (float) TreskNumbers::maxPixels);
    }

    // The mark is a key in the label's own property set, so it lives and dies with that box and a
    // rebuilt box starts unmarked. The identifier is created on first use, which keeps it clear of
    // static initialisation order.
    const juce::Identifier& ownTextBoxMark()
    {
        static const juce::Identifier mark ("treskSliderTextBox");
        return mark;
    }

    const juce::Identifier& frameworkTextBoxMark()
    {
        static const juce::Identifier mark ("treskFrameworkTextBox");
        return mark;
    }
}

// The result is 2 more than the drawn radius, and the drawing functions here take those 2 off
// again, so both sides must change together. A slider 100 wide and 10 high gives min(7, 5, 50) + 2
// = 7 and is drawn with r = 5; from 14 pixels up in both directions the result stays 9.
int TreskSliderDrawing::getSliderThumbRadius (juce::Slider& slider)
{
    return juce::jmin (7, slider.getHeight() / 2, slider.getWidth() / 2) + 2;
}

void TreskSliderDrawing::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height,
                                                     juce::Slider::SliderStyle style, juce::Slider& slider,
                                                     const juce::ValueTree& tree)
{
    const float r = (float) (getSliderThumbRadius (slider) - 2);
    const auto track = slider.findColour (juce::Slider::trackColourId);
    // The gradient runs across the groove from a darker edge to a lighter one, which makes it look
    // sunken. A disabled slider gets about half the darkening at the first edge, so it looks
    // flatter.
    const auto c1 = track.overlaidWith (juce::Colours::black.withAlpha (slider.isEnabled() ? 0.25f : 0.13f));
    const auto c2 = track.overlaidWith (juce::Colour (0x14000000));
    const float corner = cornerSize (tree, TreskIds::uiSliderTrackCornerSize, 5.0f);

    juce::Path path;

    if (isHorizontalStyle (style))
    {
        // The groove is r thick, centred across the slider, and runs r / 2 past each end of the
        // value area. With y = 0, height = 30 and r = 7 it spans 11.5 to 18.5.
        const float iy = (float) y + (float) height * 0.5f - r * 0.5f;
        g.setGradientFill (juce::ColourGradient (c1, 0.0f, iy, c2, 0.0f, iy + r, false));
        path.addRoundedRectangle ((float) x - r * 0.5f, iy, (float) width + r, r, corner);
    }
    else
    {
        const float ix = (float) x + (float) width * 0.5f - r * 0.5f;
        g.setGradientFill (juce::ColourGradient (c1, ix, 0.0f, c2, ix + r, 0.0f, false));
        path.addRoundedRectangle (ix, (float) y - r * 0.5f, r, (float) height + r, corner);
    }

    if (! g.isClipEmpty())
        g.fillPath (path);

    g.setColour (juce::Colour (0x4c000000));
    g.strokePath (path, juce::PathStrokeType (0.5f));
}

void TreskSliderDrawing::drawGlassThumb (juce::Graphics& g, int x, int y, int width, int height,
                                         float sliderPos, float minSliderPos, float maxSliderPos,
                                         juce::Slider::SliderStyle style, juce::Slider& slider,
                                         const juce::ValueTree& tree)
{
    using LF = juce::LookAndFeel_V2;
    const float r = (float) (getSliderThumbRadius (slider) - 2);
    const bool enabled = slider.isEnabled();

    auto colour = slider.findColour (juce::Slider::thumbColourId)
                        .withMultipliedSaturation (slider.hasKeyboardFocus (false) && enabled ? 1.3f : 0.9f);

    // The pressed test must come first: a pressed slider also counts as over or dragging, so in
    // the other order the stronger contrast would never show.
    if (enabled && slider.isMouseButtonDown())
        colour = colour.contrasting (0.2f);
    else if (enabled && slider.isMouseOverOrDragging())
        colour = colour.contrasting (0.1f);

    const float outline = enabled ? 0.8f : 0.3f;
    const float fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;

    if (style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearVertical)
    {
        const bool horizontal = style == juce::Slider::LinearHorizontal;
        const float cx = horizontal ? sliderPos : fx + fw * 0.5f;
        const float cy = horizontal ? fy + fh * 0.5f : sliderPos;
        const int thumbWidth = TreskNumbers::toInt (tree.getProperty (TreskIds::uiSliderThumbWidth), 0, 0,
                                                    TreskNumbers::maxPixels);
        const int thumbHeight = TreskNumbers::toInt (tree.getProperty (TreskIds::uiSliderThumbHeight), 0, 0,
                                                     TreskNumbers::maxPixels);
        // A stored size is measured from the centre, so it is half the drawn extent: a width of 10
        // draws a lozenge 20 wide. 0 stands for unset and falls back to r, for width and height
        // separately.
        const float hw = thumbWidth != 0 ? (float) thumbWidth : r;
        const float hh = thumbHeight != 0 ? (float) thumbHeight : r;

        LF::drawGlassLozenge (g, cx - hw, cy - hh, 2.0f * hw, 2.0f * hh, colour, outline,
                              cornerSize (tree, TreskIds::uiSliderThumbCornerSize, 3.0f),
                              (bool) tree.getProperty (TreskIds::uiSliderThumbFlatOnLeft),
                              (bool) tree.getProperty (TreskIds::uiSliderThumbFlatOnRight),
                              (bool) tree.getProperty (TreskIds::uiSliderThumbFlatOnTop),
                              (bool) tree.getProperty (TreskIds::uiSliderThumbFlatOnBottom));
        return;
    }

    // The three-value styles draw a sphere at the current value and then also enter the pointer
    // branch they share with the two-value styles. Styles tested nowhere here, such as the bars,
    // get no thumb.
    if (style == juce::Slider::ThreeValueVertical)
        LF::drawGlassSphere (g, fx + fw * 0.5f - r, sliderPos - r, 2.0f * r, colour, outline);

    if (style == juce::Slider::ThreeValueVertical || style == juce::Slider::TwoValueVertical)
    {
        // The minimum's pointer sits left of the centre line facing right, the maximum's right of
        // it facing left; the last argument counts quarter turns clockwise from up. The limits
        // hold the pointers inside a narrow slider: with fx = 0, fw = 20 and r = 7 the left edges
        // become max(0, -4) = 0 and min(6, 10) = 6.
        LF::drawGlassPointer (g, juce::jmax (0.0f, fx + fw * 0.5f - 2.0f * r), minSliderPos - r,
                              2.0f * r, colour, outline, 1);
        LF::drawGlassPointer (g, juce::jmin (fx + fw - 2.0f * r, fx + fw * 0.5f),
                              maxSliderPos - juce::jmin (r, fw * 0.4f), 2.0f * r, colour, outline, 3);
    }

    if (style == juce::Slider::ThreeValueHorizontal)
        LF::drawGlassSphere (g, sliderPos - r, fy + fh * 0.5f - r, 2.0f * r, colour, outline);

    if (style == juce::Slider::ThreeValueHorizontal || style == juce::Slider::TwoValueHorizontal)
    {
        // The same with the axes swapped: the minimum points down from above the centre line, the
        // maximum up from below it.
        LF::drawGlassPointer (g, minSliderPos - juce::jmin (r, fh * 0.4f), juce::jmax (0.0f, fy + fh * 0.5f - 2.0f * r),
                              2.0f * r, colour, outline, 2);
        LF::drawGlassPointer (g, maxSliderPos - r, juce::jmin (fy + fh - 2.0f * r, fy + fh * 0.5f),
                              2.0f * r, colour, outline, 4);
    }
}

// Ownership passes to the caller, in JUCE the slider that asked for the button. The two colours
// are read from the tree once, here, so a later change of the properties does not reach a button
// already built.
juce::Button* TreskSliderDrawing::createSliderButton (juce::Slider&, bool isIncrement, const juce::ValueTree& tree)
{
    auto* button = new juce::TextButton (isIncrement ? "+" : "-", {});
    // A child component otherwise inherits its parent's look, so without this line the button
    // would be drawn by the slider's look.
    button->setLookAndFeel (&juce::LookAndFeel::getDefaultLookAndFeel());
    TreskColourIds::set (*button, juce::TextButton::buttonColourId, colourOf (tree, TreskIds::uiSliderIncDecButtonColour));
    TreskColourIds::set (*button, juce::TextButton::textColourOffId, colourOf (tree, TreskIds::uiSliderIncDecTextColour));
    return button;
}

// The caller owns the returned label. Without a widget there is no font manager to ask, so the
// label keeps its default font, while the justification still comes from the tree.
juce::Label* TreskSliderDrawing::createSliderTextBox (juce::Slider& slider, const juce::ValueTree& tree,
                                                      TreskComponent* widget)
{
    // Its editor (an editable text box) opens read-only on the start of a
    // value text with a suffix too long or too wide at the value font.
    auto* label = new TreskBoundedLabel();

    if (widget != nullptr)
        label->setFont (widget->getFontManager().getFontFromString (tree.getProperty (TreskIds::uiSliderValueFont).toString()));

    label->setJustificationType (juce::Justification (
        TreskComponent::justificationFromText (tree.getProperty (TreskIds::uiSliderValueTextJustification).toString())));

    // Without this mark TreskSliderInternal::colourChanged would not recognise the box and would
    // take the rebuild route for each colour change.
    label->getProperties().set (ownTextBoxMark(), true);
    applyTextBoxColours (*label, slider);
    return label;
}

void TreskSliderDrawing::applyTextBoxColours (juce::Label& label, juce::Slider& slider)
{
    using C = TreskColourIds;

    // Only the horizontal bar draws its value over a see-through box.
    const bool bar = slider.getSliderStyle() == juce::Slider::LinearBar;
    const auto text = C::find (slider, juce::Slider::textBoxTextColourId);
    const auto background = C::find (slider, juce::Slider::textBoxBackgroundColourId);
    const auto outline = C::find (slider, juce::Slider::textBoxOutlineColourId);

    C::set (label, juce::Label::textColourId, text);
    C::set (label, juce::Label::backgroundColourId, bar ? juce::Colours::transparentBlack : background);
    C::set (label, juce::Label::outlineColourId, outline);
    C::set (label, juce::TextEditor::textColourId, text);
    // The editor colours are kept on the label because a JUCE label hands its own colours to the
    // editor it opens. withAlpha replaces the alpha rather than scaling it, so even a fully
    // transparent background gives an opaque editor, or one at 0.7 on the bar.
    C::set (label, juce::TextEditor::backgroundColourId, background.withAlpha (bar ? 0.7f : 1.0f));
    C::set (label, juce::TextEditor::outlineColourId, outline);
}

bool TreskSliderDrawing::isOwnTextBox (const juce::Label& box)
{
    return box.getProperties().contains (ownTextBoxMark());
}

void TreskSliderDrawing::markFrameworkTextBox (juce::Label& box, juce::LookAndFeel& builtBy)
{
    // typeid on a reference gives the object's real class, so a look derived from LookAndFeel_V4
    // does not match. A dynamic_cast would let it through, although such a look may colour its box
    // by other rules than the ones repeated in applyFrameworkTextBoxColours.
    const auto& type = typeid (builtBy);
    if (type == typeid (juce::LookAndFeel_V4) || type == typeid (juce::LookAndFeel_V3)
        || type == typeid (juce::LookAndFeel_V2) || type == typeid (juce::LookAndFeel_V1))
        box.getProperties().set (frameworkTextBoxMark(), true);
}

bool TreskSliderDrawing::isFrameworkTextBox (const juce::Label& box)
{
    return box.getProperties().contains (frameworkTextBoxMark());
}

// Differs from applyTextBoxColours in three points: the vertical bar counts as a bar too, the grey
// scheme can change the label's text colour, and the editor's highlight colour is set.
void TreskSliderDrawing::applyFrameworkTextBoxColours (juce::Label& label, juce::Slider& slider)
{
    using C = TreskColourIds;

    const auto style = slider.getSliderStyle();
    const bool bar = style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical;
    const auto text = C::find (slider, juce::Slider::textBoxTextColourId);
    const auto background = C::find (slider, juce::Slider::textBoxBackgroundColourId);
    const auto outline = C::find (slider, juce::Slider::textBoxOutlineColourId);

    // The V4 look writes the grey scheme's bar text in translucent black.
    auto labelText = text;
    // The scheme comes from the look the slider uses now. Only the label's text changes; the
    // editor, which has a more solid background, keeps the slider's text colour.
    if (auto* v4 = dynamic_cast<juce::LookAndFeel_V4*> (&slider.getLookAndFeel()))
        if (bar && v4->getCurrentColourScheme() == juce::LookAndFeel_V4::getGreyColourScheme())
            labelText = juce::Colours::black.withAlpha (0.7f);

    C::set (label, juce::Label::textColourId, labelText);
    C::set (label, juce::Label::backgroundColourId, bar ? juce::Colours::transparentBlack : background);
    C::set (label, juce::Label::outlineColourId, outline);
    C::set (label, juce::TextEditor::textColourId, text);
    C::set (label, juce::TextEditor::backgroundColourId, background.withAlpha (bar ? 0.7f : 1.0f));
    C::set (label, juce::TextEditor::outlineColourId, outline);
    C::set (label, juce::TextEditor::highlightColourId, C::find (slider, juce::Slider::textBoxHighlightColourId));
}
