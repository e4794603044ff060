#include "properties/TreskTextPropLabel.h"

#include "foundation/TreskText.h"

namespace
{
    constexpr juce::juce_wchar maskCharacter = 0x2022;
    constexpr juce::uint8 editingAlpha = 178;

    // More than a row can ever show; a longer text is laid out only this far.
    constexpr int maxShownCharacters = 4096;

    juce::Colour defaultColour (int colourId)
    {
        return juce::LookAndFeel::getDefaultLookAndFeel().findColour (colourId);
    }

    /** The editor of a text row: a selection of more words than can be drawn
        selected whole, however it was made, shrinks to the caret. */
    class TextRowEditor : public juce::TextEditor
    {
    public:
        using juce::TextEditor::TextEditor;

        /** Drops the selection, leaving the caret where it is, if it holds
            more than maxWordsSelectedWhole runs of characters that are not
            white space. Only a selection long enough to hold that many is
            read, in pieces, and only as far as the bound. True if dropped. */
        bool boundSelection()
        {
            constexpr int bound = TreskTextPropLabel::maxWordsSelectedWhole;
            constexpr int piece = 16 * bound;
            const auto selection = getHighlightedRegion();

            // Words stand apart by one character at least.
            if (selection.getLength() <= 2 * bound)
                return false;

            int words = 0;
            bool inWord = false;

            for (int start = selection.getStart(); start < selection.getEnd(); start += piece)
            {
                const auto text = getTextInRange ({ start, juce::jmin (start + piece, selection.getEnd()) });

                for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
                {
                    const bool blank = juce::CharacterFunctions::isWhitespace (*p);

                    if (! blank && ! inWord && ++words > bound)
                    {
                        setCaretPosition (getCaretPosition());
                        return true;
                    }

                    inWord = ! blank;
                }
            }

            return false;
        }

        bool keyPressed (const juce::KeyPress& key) override
        {
            const auto used = juce::TextEditor::keyPressed (key);
            boundSelection();
            return used;
        }

        void mouseDown (const juce::MouseEvent& e) override
        {
            juce::TextEditor::mouseDown (e);
            boundSelection();
        }

        void mouseDrag (const juce::MouseEvent& e) override
        {
            juce::TextEditor::mouseDrag (e);
            boundSelection();
        }

        void mouseDoubleClick (const juce::MouseEvent& e) override
        {
            juce::TextEditor::mouseDoubleClick (e);
            boundSelection();
        }

        void performPopupMenuAction (int menuItemId) override
        {
            juce::TextEditor::performPopupMenuAction (menuItemId);
            boundSelection();
        }
    };
}

TreskTextPropLabel::TreskTextPropLabel (TreskTextPropertyComponent& o, int maxChars, bool multi, bool legible,
                                        bool mask)
    : juce::Label ({}, {}),
      owner (o),
      maximumCharacters (maxChars),
      multiLine (multi),
      legibility (legible),
      masked (mask)
{
    setEditable (true, true, false);

    // No parent yet: the colours come from the default look-and-feel.
    const auto sliderBackground = defaultColour (juce::Slider::backgroundColourId);
    const auto outline = defaultColour (juce::Slider::textBoxOutlineColourId);

    setColour (backgroundColourId, legibility ? juce::Colour (0xfffffefa) : sliderBackground);
    setColour (textColourId, legibility ? juce::Colours::black : defaultColour (juce::Slider::textBoxTextColourId));
    setColour (outlineColourId, outline);
    setColour (backgroundWhenEditingColourId, sliderBackground.withAlpha (editingAlpha));
    setColour (textWhenEditingColourId, defaultColour (juce::Label::textWhenEditingColourId).withAlpha (editingAlpha));
    setColour (outlineWhenEditingColourId, outline);
}

juce::TextEditor* TreskTextPropLabel::createEditorComponent()
{
    // As the framework's label makes its editor.
    auto* editor = new TextRowEditor (getName());
    editor->applyFontToAllText (getLookAndFeel().getLabelFont (*this));
    copyAllExplicitColoursTo (*editor);

    const auto copyIfSpecified = [this, editor] (int colourId, int editorColourId)
    {
        if (isColourSpecified (colourId) || getLookAndFeel().isColourSpecified (colourId))
            editor->setColour (editorColourId, findColour (colourId));
    };
    copyIfSpecified (textWhenEditingColourId, juce::TextEditor::textColourId);
    copyIfSpecified (backgroundWhenEditingColourId, juce::TextEditor::backgroundColourId);
    copyIfSpecified (outlineWhenEditingColourId, juce::TextEditor::focusedOutlineColourId);

    editor->setInputRestrictions (maximumCharacters);
    editor->setJustification (juce::Justification::centredLeft);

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
        editor->setJustification (juce::Justification::topLeft);
    }

    // A password editor copies and cuts nothing.
    if (masked)
        editor->setPasswordCharacter (maskCharacter);

    return editor;
}

void TreskTextPropLabel::editorShown (juce::TextEditor* editor)
{
    // The framework's label shows its editor with the whole text selected;
    // a text too long for that opens with the caret at its start.
    if (auto* rowEditor = dynamic_cast<TextRowEditor*> (editor))
        if (rowEditor->boundSelection())
            rowEditor->setCaretPosition (0);
}

void TreskTextPropLabel::textWasEdited()
{
    // The text value refers to the property: it is written already.
    juce::ignoreUnused (owner);
}

void TreskTextPropLabel::paint (juce::Graphics& g)
{
    const int length = getText().length();

    if (! masked && length <= maxShownCharacters)
    {
        juce::Label::paint (g);
        return;
    }

    g.fillAll (findColour (backgroundColourId));

    if (! isBeingEdited())
    {
        const auto area = getBorderSize().subtractedFrom (getLocalBounds());
        const auto font = getLookAndFeel().getLabelFont (*this);
        g.setColour (findColour (textColourId));
        g.setFont (font);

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
