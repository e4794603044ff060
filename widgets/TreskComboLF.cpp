// The combo widget's look-and-feel: the box and its popup in the widget's
// combo colours and fonts, read from its properties at every call.
#include "widgets/TreskCombo.h"

#include "foundation/TreskFontManager.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"

using TreskComboLF = TreskCombo::TreskComboLF;

juce::Colour TreskComboLF::colourOf (const juce::Identifier& property) const
{
    return TreskComponent::colourFromText (combo.getProperty (property).toString());
}

juce::Font TreskComboLF::fontOf (const juce::Identifier& property) const
{
    return combo.getFontManager().getFontFromString (combo.getProperty (property).toString());
}

int TreskComboLF::buttonWidthOverride() const
{
    return TreskNumbers::toInt (combo.getProperty (TreskIds::uiComboButtonWidth), 16, 0, TreskNumbers::maxPixels);
}

//==============================================================================
juce::Font TreskComboLF::getComboBoxFont (juce::ComboBox&)
{
    return fontOf (TreskIds::uiComboFont);
}

juce::Font TreskComboLF::getPopupMenuFont()
{
    return fontOf (TreskIds::uiComboMenuFont);
}

void TreskComboLF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const bool overridden = (bool) combo.getProperty (TreskIds::uiComboButtonWidthOverride);
    // The framework takes everything right of the label as the button area. A 120 by 40 box gives
    // a label 120 + 3 - 40 = 83 wide, or 104 with an overridden width of 16.
    const int width = overridden ? box.getWidth() - buttonWidthOverride() : box.getWidth() + 3 - box.getHeight();

    // A box of 20 by 40 would give -17, so the width stops at 0.
    label.setBounds (1, 1, juce::jmax (0, width), juce::jmax (0, box.getHeight() - 2));
    label.setFont (getComboBoxFont (box));
}

void TreskComboLF::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                                 int buttonW, int buttonH, juce::ComboBox& box)
{
    using namespace TreskIds;

    g.fillAll (box.findColour (juce::ComboBox::backgroundColourId));
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRect (0, 0, width, height, 1);

    // Both the inset of the button and the outline of the lozenge; pressing makes it larger, so
    // the button looks smaller.
    const float t = isButtonDown ? 1.2f : 0.5f;

    // The arrows (and the lozenge) sit in the overridden width; the gradient
    // keeps the framework's button area.
    float x = (float) buttonX, w = (float) buttonW;
    if ((bool) combo.getProperty (uiComboButtonWidthOverride))
    {
        w = (float) buttonWidthOverride();
        // At 16 in a box 120 wide the arrows start at 104.
        x = (float) width - w;
    }

    const float y = (float) buttonY, h = (float) buttonH;

    // Only the lozenge uses this colour: with the gradient on, neither focus nor a press changes
    // the colours drawn.
    auto base = box.findColour (juce::ComboBox::buttonColourId)
                    .withMultipliedSaturation (box.hasKeyboardFocus (true) ? 1.3f : 0.9f);
    if (isButtonDown)
        base = base.contrasting (0.2f);

    if ((bool) combo.getProperty (uiComboButtonGradient))
    {
        const float bx = (float) buttonX, bw = (float) buttonW;
        g.setGradientFill (juce::ColourGradient (colourOf (uiComboButtonGradientColour1), bx + t, y + t,
                                                 colourOf (uiComboButtonGradientColour2), bx + t, y + h - t, false));
        g.fillRect (bx + t, y + t, bw - 2.0f * t, h - 2.0f * t);
    }
    else
    {
        // The four true flags keep all sides flat, so the corners are square.
        drawGlassLozenge (g, x + t, y + t, w - 2.0f * t, h - 2.0f * t, base, t, -1.0f, true, true, true, true);
    }

    juce::Path arrows;
    // With x 104, y 0, w 16 and h 40 the upper arrow has its tip at (112, 10) and its base at
    // height 18, from 108.8 to 115.2; the lower one mirrors it, with its tip at 30.
    arrows.addTriangle (x + 0.5f * w, y + 0.25f * h, x + 0.7f * w, y + 0.45f * h, x + 0.3f * w, y + 0.45f * h);
    arrows.addTriangle (x + 0.5f * w, y + 0.75f * h, x + 0.7f * w, y + 0.55f * h, x + 0.3f * w, y + 0.55f * h);

    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.fillPath (arrows);
}

void TreskComboLF::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto background = colourOf (TreskIds::uiComboMenuBackgroundColour);
    g.fillAll (background);

    if (! (bool) combo.getProperty (TreskIds::uiComboMenuBackgroundRibbed))
        return;

    // A transparent background takes the rib colour itself.
    g.setColour (background.overlaidWith (juce::Colour (0x2badd8e6)));
    for (int y = 0; y < height; y += 3)
        g.fillRect (0, y, width, 1);

    // The text colour is this look-and-feel's own, not the widget's property, and the frame comes
    // only with the ribs.
    g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.6f));
    g.drawRect (0, 0, width, height);
}

void TreskComboLF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                      bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                      const juce::String& text, const juce::String& shortcutKeyText,
                                      const juce::Drawable* icon, const juce::Colour* textColour)
{
    using namespace TreskIds;
    const int w = area.getWidth(), h = area.getHeight();

    const juce::Graphics::ScopedSaveState state (g);
    // From here on the item's corner is (0, 0); the saved state puts the origin back at every
    // return.
    g.setOrigin (area.getPosition());

    if (isSeparator)
    {
        const auto colour = findColour (juce::ComboBox::textColourId);
        g.setColour (colour.withAlpha (0.3f));
        g.drawHorizontalLine (h / 2, 5.5f, (float) w - 5.5f);
        g.setColour (colour.withAlpha (0.6f));
        g.drawHorizontalLine (h / 2 + 1, 5.5f, (float) w - 5.5f);
        return;
    }

    // An item's own colour goes before the widget's, but the highlight below replaces either.
    auto colour = textColour != nullptr ? *textColour : colourOf (uiComboMenuFontColour);

    if (isHighlighted)
    {
        g.setColour (colourOf (uiComboMenuHighlightColour));
        g.fillRect (1, 1, w - 2, h - 2);
        colour = colourOf (uiComboMenuFontHighlightedColour);
    }

    const float opacity = isActive ? 1.0f : 0.3f;
    g.setColour (colour.withMultipliedAlpha (opacity));

    const auto menuFont = fontOf (uiComboMenuFont);
    auto font = menuFont;
    // The text must fit the row: a row of 20 allows about 15.4, so a font of 16 shrinks and one of
    // 14 stays.
    if (font.getHeight() > (float) h / 1.3f)
        font.setHeight ((float) h / 1.3f);
    g.setFont (font);

    // A row of 20 starts its text at 25 and leaves 21 for the icon or the tick.
    const int left = (h * 5) / 4;

    // An icon takes the tick's place, so a ticked item with an icon shows no tick.
    if (icon != nullptr)
    {
        icon->drawWithin (g, juce::Rectangle<float> (2.0f, 1.0f, (float) (left - 4), (float) (h - 2)),
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, opacity);
    }
    else if (isTicked)
    {
        const float size = font.getHeight();
        const auto box = juce::Rectangle<float> (2.0f, ((float) h - size) / 2.0f, (float) (left - 4), size);
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (box, true));
    }

    g.drawFittedText (text, left, 0, w - left - 4, h, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto small = font;
        // Three quarters of the row's font, 12 for 16, held within the heights a font may have.
        small.setHeight (juce::jlimit (0.1f, 10000.0f, font.getHeight() * 0.75f));
        small.setHorizontalScale (0.95f);
        g.setFont (small);
        g.drawText (shortcutKeyText, left, 0, w - left - 8, h, juce::Justification::centredRight, true);
    }

    if (hasSubMenu)
    {
        // The arrow is sized from the menu font before any shrinking. With an ascent of 10 in an
        // item of 120 by 20, a is 6, so it runs from (108, 7) to (108, 13) with its tip at (111.6,
        // 10).
        const float a = 0.6f * menuFont.getAscent();
        const float x = (float) w - 0.6f * (float) h;
        const float half = (float) h / 2.0f;

        juce::Path arrow;
        arrow.addTriangle (x, half - a / 2.0f, x, half + a / 2.0f, x + 0.6f * a, half);
        g.fillPath (arrow);
    }
}
