/*
 * Builds the look, the editor and the painting of a text row's label. The constructor fixes the
 * colours and the mode flags, and createEditorComponent() reads those flags anew for each edit to
 * set up the field. paint() leaves short, unmasked text to the framework and draws the rest
 * itself, so that masked text never reaches the screen and a very long one costs a bounded amount
 * of layout. Writing the edited text back is not done here.
 */
#include "properties/TreskTextPropLabel.h"

#include "foundation/TreskText.h"

namespace
{
    constexpr juce::juce_wchar maskCharacter = 0x2022;
    // Out of 255, so about 70 percent opaque while editing.
    constexpr juce::uint8 editingAlpha = 178;

    // More than a row can ever show; a longer text is laid out only this far.
    constexpr int maxShownCharacters = 4096;

    juce::Colour defaultColour (int colourId)
    {
        return juce::LookAndFeel::getDefaultLookAndFeel().findColour (colourId);
    }
}

TreskTextPropLabel::TreskTextPropLabel (TreskTextPropertyComponent& o, int maxChars, bool multi, bool legible,
                                        bool mask)
    : TreskBoundedLabel ({}, {}),
      owner (o),
      maximumCharacters (maxChars),
      multiLine (multi),
      legibility (legible),
      masked (mask)
{
    // One click opens the editor; with the last argument false, losing the focus keeps the typed
    // text instead of discarding it.
    setEditable (true, true, false);

    // No parent yet: the colours come from the default look-and-feel.
    const auto sliderBackground = defaultColour (juce::Slider::backgroundColourId);
    const auto outline = defaultColour (juce::Slider::textBoxOutlineColourId);

    // The legible look uses fixed colours, dark on light, whatever the look-and-feel says.
    setColour (backgroundColourId, legibility ? juce::Colour (0xfffffefa) : sliderBackground);
    setColour (textColourId, legibility ? juce::Colours::black : defaultColour (juce::Slider::textBoxTextColourId));
    setColour (outlineColourId, outline);
    setColour (backgroundWhenEditingColourId, sliderBackground.withAlpha (editingAlpha));
    setColour (textWhenEditingColourId, defaultColour (juce::Label::textWhenEditingColourId).withAlpha (editingAlpha));
    setColour (outlineWhenEditingColourId, outline);
}

juce::TextEditor* TreskTextPropLabel::createEditorComponent()
{
    // The base class makes the field, and this method only adjusts it. The label that asked for it
    // takes ownership of the returned pointer.
    auto* editor = TreskBoundedLabel::createEditorComponent();

    // In JUCE a limit of 0 means no limit.
    editor->setInputRestrictions (maximumCharacters);
    editor->setJustification (juce::Justification::centredLeft);

    // By the time an edit starts the label has its place in a window, so these colours come from
    // its own look-and-feel, unlike those set in the constructor.
    auto& lf = getLookAndFeel();
    if (legibility)
    {
        editor->setColour (juce::TextEditor::backgroundColourId, juce::Colours::white);
        editor->setColour (juce::TextEditor::textColourId, juce::Colours::black);
        editor->setColour (juce::TextEditor::highlightColourId, juce::Colour (0xfff5f5f5));
        editor->setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::black);
    }
    else
    {
        editor->setColour (juce::TextEditor::backgroundColourId, lf.findColour (juce::Slider::backgroundColourId));
        editor->setColour (juce::TextEditor::textColourId, lf.findColour (juce::Slider::textBoxTextColourId));
        editor->setColour (juce::TextEditor::highlightColourId, lf.findColour (juce::TextEditor::highlightColourId));
        editor->setColour (juce::TextEditor::highlightedTextColourId,
                           lf.findColour (juce::TextEditor::highlightedTextColourId));
        editor->setColour (juce::TextEditor::outlineColourId, lf.findColour (juce::Slider::textBoxOutlineColourId));
    }

    if (multiLine)
    {
        // A text whose words an editor cannot break in bounded work shows unwrapped.
        editor->setMultiLine (true, TreskShownText::wrapsInBoundedWork (getText()));
        editor->setReturnKeyStartsNewLine (true);
        // Replaces the centred placement set above, which suits a single line only.
        editor->setJustification (juce::Justification::topLeft);
    }

    // A password editor copies and cuts nothing.
    if (masked)
        editor->setPasswordCharacter (maskCharacter);

    return editor;
}

void TreskTextPropLabel::textWasEdited()
{
    // The text value refers to the property: it is written already.
    juce::ignoreUnused (owner);
}

void TreskTextPropLabel::paint (juce::Graphics& g)
{
    const int length = getText().length();

    // A masked text must not take this way at any length, since the framework would draw its real
    // characters.
    if (! masked && length <= maxShownCharacters)
    {
        juce::Label::paint (g);
        return;
    }

    g.fillAll (findColour (backgroundColourId));

    // During an edit the field on top shows the text; drawing it here too would let it show
    // through a translucent background.
    if (! isBeingEdited())
    {
        const auto area = getBorderSize().subtractedFrom (getLocalBounds());
        const auto font = getLookAndFeel().getLabelFont (*this);
        g.setColour (findColour (textColourId));
        g.setFont (font);

        // The mask is one line at full width scale, one mark per character up to the cap. Other
        // text gets as many lines as fit: an area 60 high with a font 15 high gives 4, and one
        // lower than the font still gives 1.
        if (masked)
            g.drawFittedText (juce::String::repeatedString (juce::String::charToString (maskCharacter),
                                                            juce::jmin (length, maxShownCharacters)),
                              area, getJustificationType(), 1, 1.0f);
        else
            g.drawFittedText (getText().substring (0, maxShownCharacters), area, getJustificationType(),
                              juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                              getMinimumHorizontalScale());
    }

    g.setColour (findColour (outlineColourId));
    g.drawRect (getLocalBounds());
}
