/*
 * Edits a font held as one text by spreading it over a row of controls and gathering it again.
 * refresh() parses the property through the font manager and sets the controls silently; a
 * control's notification goes the other way, through writeIfChanged(), which turns the result of
 * getFont() back into text. Both directions meet in shownText, the text the controls last stood
 * for, and a write happens only when the new text differs from it. The font manager comes from the
 * panel's owner, or from the row itself when there is no panel.
 */
#include "properties/TreskFontPropertyComponent.h"

#include "BuiltInResources.h"
#include "foundation/TreskFontManager.h"
#include "manager/TreskManager.h"
#include "panel/TreskPanel.h"
#include "properties/TreskPropertyComponent.h"

namespace
{
    std::unique_ptr<juce::DrawableButton> styleButton (const juce::String& name, const char* svg, int svgSize)
    {
        auto button = TreskPropertyComponent::createDrawableButton (name, juce::String::fromUTF8 (svg, svgSize), {},
                                                                    juce::MouseCursor::PointingHandCursor);
        button->setTooltip (name);
        button->setClickingTogglesState (true);
        return button;
    }

    /** The shortest general form: up to six significant digits, no trailing zeros. */
    juce::String generalNumber (float number)
    {
        // 12.0 gives "12" and 12.5 gives "12.5", so a whole height reads the same as its item in
        // the size list.
        return juce::String::formatted ("%g", (double) number);
    }
}

TreskFontPropertyComponent::TreskFontPropertyComponent (const juce::Value& v, TreskPanel* p)
    : value (v), panel (p)
{
    typeface = std::make_unique<juce::ComboBox> ();
    addAndMakeVisible (*typeface);
    typeface->setEditableText (false);
    typeface->setJustificationType (juce::Justification::centredLeft);
    typeface->setTextWhenNothingSelected ("<Sans-Serif>");
    typeface->setTextWhenNoChoicesAvailable ("<Sans-Serif>");
    typeface->addListener (this);

    bold = styleButton ("Bold", BuiltInResources::bold_svg, BuiltInResources::bold_svgSize);
    italic = styleButton ("Italic", BuiltInResources::italic_svg, BuiltInResources::italic_svgSize);
    underline = styleButton ("Underline", BuiltInResources::underline_svg, BuiltInResources::underline_svgSize);
    for (auto* button : { bold.get(), italic.get(), underline.get() })
    {
        addAndMakeVisible (*button);
        button->addListener (this);
    }

    const auto captionColour = findColour (juce::Label::textColourId);
    auto caption = [this, captionColour] (const juce::String& text)
    {
        auto label = std::make_unique<juce::Label> (juce::String(), text);
        label->setFont (juce::Font (10.0f));
        label->setJustificationType (juce::Justification::centred);
        label->setColour (juce::Label::textColourId, captionColour);
        addAndMakeVisible (*label);
        return label;
    };
    sizeCaption = caption ("Size");
    scaleCaption = caption ("Scale");
    kerningCaption = caption ("Kerning");

    size = std::make_unique<juce::ComboBox>();
    scale = std::make_unique<juce::ComboBox>();
    kerning = std::make_unique<juce::ComboBox>();
    for (auto* combo : { size.get(), scale.get(), kerning.get() })
    {
        addAndMakeVisible (*combo);
        combo->setEditableText (true);
        combo->addListener (this);
    }

    size->setTooltip ("Font size");
    for (int points : { 8, 9, 10, 12, 14, 18, 24, 30, 36, 48, 60, 72 })
        size->addItem (juce::String (points), points);
    // The notification arrives after the constructor has returned. By then shownText holds the
    // text of these same controls, so writeIfChanged() finds no difference and the property stays
    // as it was.
    size->setSelectedId (12, juce::sendNotificationAsync);

    int id = 1;
    for (auto factor : { "0.50", "0.75", "0.85", "0.90", "1.00", "1.10", "1.25", "1.50", "2.00" })
        scale->addItem (factor, id++);

    kerning->setTooltip ("Extra kerning");
    // getFont() reads texts, not ids, so these need only be unique and not zero; starting at 10
    // keeps 1 unused for the call below.
    id = 10;
    for (auto factor : { "0.00", "0.05", "0.10", "0.15", "0.20", "0.25", "0.30", "0.40", "0.50", "0.75", "1.00" })
        kerning->addItem (factor, id++);
    kerning->setSelectedId (1, juce::sendNotificationAsync);   // no such item: an empty text

    fonts().fillFontCombo (*typeface);

    shownText = fonts().getStringFromFont (getFont());
    setSize (300, 32);
}

TreskFontPropertyComponent::~TreskFontPropertyComponent()
{
    for (auto* combo : { typeface.get(), size.get(), scale.get(), kerning.get() })
        combo->removeListener (this);

    for (auto* button : { bold.get(), italic.get(), underline.get() })
        button->removeListener (this);
}

TreskFontManager& TreskFontPropertyComponent::fonts()
{
    if (panel != nullptr)
        return panel->getOwner().getFontManager();

    // Built on first use and then kept, so the whole row works through one manager.
    if (ownFonts == nullptr)
        ownFonts = std::make_unique<TreskFontManager> (TreskFontManager::ActiveSource());

    return *ownFonts;
}

void TreskFontPropertyComponent::resized()
{
    // Whole pixels, truncated: each position is a share of the width.
    const int w = getWidth();
    const int h = getHeight() - 12;
    // The shares add up to 100: 40 for the typeface, three times 5 for the styles and three times
    // 15 for the numbers. Rounding down can leave a pixel free between neighbours but never
    // overlaps them: at width 310 the size combo runs from 170 to 216 and the scale combo starts
    // at 217. The wider type keeps the product from overflowing.
    const auto at = [w] (int percent) { return (int) ((juce::int64) w * percent / 100); };

    typeface->setBounds (0, 12, at (40), h);
    bold->setBounds (at (40), 12, at (5), h);
    italic->setBounds (at (45), 12, at (5), h);
    underline->setBounds (at (50), 12, at (5), h);

    const std::pair<juce::Label*, juce::ComboBox*> numbers[] = { { sizeCaption.get(), size.get() },
                                                                  { scaleCaption.get(), scale.get() },
                                                                  { kerningCaption.get(), kerning.get() } };
    int percent = 55;
    for (auto [caption, combo] : numbers)
    {
        caption->setBounds (at (percent), 0, at (15), 12);
        combo->setBounds (at (percent), 12, at (15), h);
        percent += 15;
    }
}

void TreskFontPropertyComponent::refresh()
{
    const auto font = fonts().getFontFromString (value.toString());

    typeface->setText (font.getTypefaceName(), juce::dontSendNotification);
    size->setText (generalNumber (font.getHeight()), juce::dontSendNotification);
    // Two decimals, like the items of the list: a stored 0.123 shows as 0.12, and 0.12 is what the
    // next write stores.
    kerning->setText (juce::String (font.getExtraKerningFactor(), 2), juce::dontSendNotification);
    scale->setText (juce::String (font.getHorizontalScale(), 2), juce::dontSendNotification);

    // The slanted style may be called Italic or Oblique, depending on the typeface; "Bold Italic"
    // sets both buttons.
    const auto style = font.getTypefaceStyle();
    bold->setToggleState (style.contains ("Bold"), juce::dontSendNotification);
    italic->setToggleState (style.contains ("Italic") || style.contains ("Oblique"), juce::dontSendNotification);
    underline->setToggleState (font.isUnderlined(), juce::dontSendNotification);

    // Read back from the controls, not copied from the property, because the controls may round
    // it. With 0.123 stored and 0.12 shown, a comparison with the property would take any
    // notification for an edit.
    shownText = fonts().getStringFromFont (getFont());
}

void TreskFontPropertyComponent::commitPendingEdit()
{
    writeIfChanged();
}

juce::Font TreskFontPropertyComponent::getFont() const
{
    // The default font under the shown name, which may be empty.
    const float height = size->getText().getFloatValue();
    // An empty, non-numeric, zero or negative size falls back to 10. The style starts plain, so
    // bold and italic come from the buttons alone.
    juce::Font font (typeface->getText(), height > 0.0f ? height : 10.0f, juce::Font::plain);

    font.setExtraKerningFactor (kerning->getText().getFloatValue());
    font.setHorizontalScale (scale->getText().getFloatValue());
    font.setBold (bold->getToggleState());
    font.setItalic (italic->getToggleState());
    font.setUnderline (underline->getToggleState());
    return font;
}

void TreskFontPropertyComponent::writeIfChanged()
{
    const auto text = fonts().getStringFromFont (getFont());
    if (text == shownText)
        return;

    // Remembered before the property is set: if that assignment leads back here through a
    // listener, the nested call finds nothing new and stops.
    shownText = text;
    value = text;
}

void TreskFontPropertyComponent::comboBoxChanged (juce::ComboBox*)
{
    writeIfChanged();
}

void TreskFontPropertyComponent::buttonClicked (juce::Button*)
{
    writeIfChanged();
}
