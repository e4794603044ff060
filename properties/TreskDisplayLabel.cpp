#include "properties/TreskDisplayLabel.h"

#include "foundation/TreskText.h"

void TreskDisplayLabel::setFullText (const juce::String& text, juce::NotificationType notification)
{
    fullText = text;
    setText (TreskText::forDisplay (text), notification);
}

void TreskDisplayLabel::textWasEdited()
{
    // The edit ended with the text as the editor held it.
    fullText = getText();
    setText (TreskText::forDisplay (fullText), juce::dontSendNotification);
}

void TreskDisplayLabel::textWasChanged()
{
    if (getText() != TreskText::forDisplay (fullText))
        fullText = getText();
}
