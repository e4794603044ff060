/*
 * Draws each row of the open list: background, then the swatch found by the row's text, then the
 * name and a mark for the ticked row. Names come in through addColour, which must append to both
 * lists together so that one index serves both.
 */
#include "foundation/ColourComboBoxLookAndFeel.h"

void ColourComboBoxLookAndFeel::addColour (const juce::String& name, juce::Colour colour)
{
    names.add (name);
    colours.add (colour);
}

void ColourComboBoxLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                   bool isSeparator, bool isActive, bool isHighlighted,
                                                   bool isTicked, bool hasSubMenu, const juce::String& text,
                                                   const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                                   const juce::Colour* textColour)
{
    if (isSeparator)
    {
        juce::LookAndFeel_V4::drawPopupMenuItem (g, area, true, isActive, isHighlighted, isTicked, hasSubMenu,
                                                 text, shortcutKeyText, icon, textColour);
        return;
    }

    const bool lit = isHighlighted && isActive;
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    g.setColour (lit ? findColour (juce::PopupMenu::highlightedBackgroundColourId) : juce::Colours::white);
    g.fillRect (area);

    // A row arrives with its text but no index, so the colour is looked up by name. A text that
    // was never added gives -1 and is drawn without a swatch.
    const int index = names.indexOf (text);
    if (juce::isPositiveAndBelow (index, colours.size()))
    {
        // In a row 200 wide and 24 high the swatch is 50 by 16, 4 pixels from the left and top; a
        // row 40 wide narrows it to 32.
        const juce::Rectangle<int> swatch (x + 4, y + (h - 16) / 2, juce::jmax (0, juce::jmin (w - 8, 50)), 16);
        g.setColour (colours.getReference (index));
        g.fillRect (swatch);
        g.setColour (juce::Colours::black);
        g.drawRect (swatch, 2);
    }

    const int textWidth = juce::jmax (0, w - 58);
    g.setColour (lit ? juce::Colours::white : juce::Colours::black);
    g.setFont (getPopupMenuFont());
    g.drawFittedText (text, x + 58, y, textWidth, h, juce::Justification::centredLeft, 1, 0.0f);

    if (isTicked)
    {
        const int k = juce::jmin (textWidth, 20);
        g.setColour (findColour (juce::PopupMenu::textColourId));
        // In that 200 by 24 row, textWidth is 142 and k is 20, so the mark starts at x + 186 and
        // is 8 wide and 12 high.
        g.fillRoundedRectangle ((float) (x + 58 + textWidth - k + 6), (float) (y + 6),
                                (float) juce::jmax (0, k - 12), (float) juce::jmax (0, h - 12), 2.0f);
    }
}
