#include "foundation/TreskBoundedLabel.h"

#include "foundation/TreskBoundedTextEditor.h"
#include "foundation/TreskShownText.h"

//==============================================================================
TreskBoundedLabel::~TreskBoundedLabel()
{
    if (follower != nullptr)
        followed.removeListener (follower.get());
}

void TreskBoundedLabel::follow (const juce::Value& value)
{
    if (follower != nullptr && followed.refersToSameSourceAs (value))
    {
        showFollowed();
        return;
    }

    if (follower == nullptr)
        follower = std::make_unique<Follower> (*this);

    // The label's own value lets go of the text followed before, which it
    // would write into as it takes the next one.
    if (getTextValue().refersToSameSourceAs (followed))
        getTextValue().referTo (juce::Value());

    followed.removeListener (follower.get());
    followed.referTo (value);
    followed.addListener (follower.get());
    showFollowed();
}

void TreskBoundedLabel::showFollowed()
{
    // The label's own value refers to the followed one only while an editor
    // takes its text whole; else it holds the start of the text.
    const auto text = followed.toString();
    auto& own = getTextValue();

    if (TreskShownText::isEditedWhole (text))
    {
        if (! own.refersToSameSourceAs (followed))
            own.referTo (followed);
    }
    else
    {
        if (own.refersToSameSourceAs (followed))
            own.referTo (juce::Value());

        setText (TreskShownText::of (text), juce::dontSendNotification);
    }
}

juce::String TreskBoundedLabel::wholeText() const
{
    return follower != nullptr ? followed.toString() : getText();
}

juce::TextEditor* TreskBoundedLabel::createEditorComponent()
{
    // As the framework's label makes its editor.
    auto* editor = new TreskBoundedTextEditor (getName());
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

    return editor;
}

void TreskBoundedLabel::editorShown (juce::TextEditor* editor)
{
    auto* bounded = dynamic_cast<TreskBoundedTextEditor*> (editor);
    if (bounded == nullptr)
        return;

    // The framework's label opens its editor on its own text, selected.
    if (bounded->showText (wholeText()))
        bounded->selectAll();

    if (bounded->boundSelection() || bounded->showsPart())
        bounded->setCaretPosition (0);
}

namespace
{
    bool showsPart (juce::TextEditor* editor)
    {
        auto* bounded = dynamic_cast<TreskBoundedTextEditor*> (editor);
        return bounded != nullptr && bounded->showsPart();
    }
}

void TreskBoundedLabel::editorAboutToBeHidden (juce::TextEditor* editor)
{
    // An edit ended from outside (hideEditor (false)): the framework's label
    // takes the editor's text unless it equals its own, and a start shown
    // read-only is no edit.
    if (showsPart (editor))
        editor->setText (getText(), false);
}

void TreskBoundedLabel::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (showsPart (&editor))
        hideEditor (true);
    else
        juce::Label::textEditorReturnKeyPressed (editor);
}
