#include "properties/TreskDisplayLabel.h"

#include "foundation/TreskText.h"

void TreskDisplayLabel::setFullText (const juce::String& text, juce::NotificationType notification)
{
    fullText = text;
    setText (TreskText::forDisplay (text), notification);
}

void TreskDisplayLabel::editorShown (juce::TextEditor* editor)
{
    if (editor != nullptr && getText() != fullText)
    {
        editor->setText (fullText, false);
        editor->selectAll();
    }
}

void TreskDisplayLabel::textWasEdited()
{
    // The edit ended with the text as the editor held it.
    fullText = getText();
    setText (TreskText::forDisplay (fullText), juce::dontSendNotification);
}
