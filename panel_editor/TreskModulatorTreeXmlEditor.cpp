/*
 * Converts a node to XML text for editing and writes the edited attributes back. setTree fills the
 * document and keeps a handle to the node; the save button runs applyDocument, which parses the
 * text, changes only the properties that differ and then calls onNodeChanged. Text that fails to
 * parse leaves the node untouched.
 */
#include "panel_editor/TreskModulatorTreeXmlEditor.h"

#include "foundation/TreskLog.h"
#include "foundation/TreskUtilities.h"

TreskModulatorTreeXmlEditor::TreskModulatorTreeXmlEditor()
{
    editor = std::make_unique<juce::CodeEditorComponent> (document, nullptr);
    addAndMakeVisible (*editor);

    saveButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    saveButton.addListener (this);
    addAndMakeVisible (saveButton);
}

TreskModulatorTreeXmlEditor::~TreskModulatorTreeXmlEditor()
{
    saveButton.removeListener (this);
    editor.reset();
}

void TreskModulatorTreeXmlEditor::setTree (const juce::ValueTree& node)
{
    if (auto xml = node.createXml())
    {
        juce::XmlElement::TextFormat format;
        format.newLineChars = "\n";
        document.replaceAllContent (xml->toString (format));
    }

    shown = node;
}

void TreskModulatorTreeXmlEditor::applyDocument()
{
    // The text is the user's, and may be anything pasted in.
    auto xml = TreskXmlLimits::parse (document.getAllContent());
    if (xml == nullptr)
    {
        TreskLog::log ("XML is invalid, can't use it", TreskLog::Warn);
        return;
    }

    const auto parsed = juce::ValueTree::fromXml (*xml);
    if (! parsed.isValid())
    {
        TreskLog::log ("XML was valid, but can't make a ValueTree out of it", TreskLog::Warn);
        return;
    }

    // Saving before a node was shown has no target.
    if (! shown.isValid())
        return;

    bool changed = false;

    // Properties missing from the text are removed, going backwards because each removal shifts
    // the later indices. With a=1, b=2 shown and a=1, c=3 in the text, b goes here, c is set below
    // and a stays untouched.
    for (int i = shown.getNumProperties(); --i >= 0;)
    {
        const auto name = shown.getPropertyName (i);
        if (! parsed.hasProperty (name))
        {
            shown.removeProperty (name, nullptr);
            changed = true;
        }
    }

    for (int i = 0; i < parsed.getNumProperties(); ++i)
    {
        const auto name = parsed.getPropertyName (i);
        const auto& value = parsed.getProperty (name);
        // Compared as text, since values read from XML are strings: a number 5 equals "5" and
        // keeps its type.
        if (shown.hasProperty (name) && shown.getProperty (name).toString() == value.toString())
            continue;

        shown.setProperty (name, value, nullptr);
        changed = true;
    }

    // Saving unedited text changes nothing and so does not report a change.
    if (changed && onNodeChanged != nullptr)
        onNodeChanged();
}

void TreskModulatorTreeXmlEditor::resized()
{
    auto area = getLocalBounds();
    const auto bottom = area.removeFromBottom (24);
    editor->setBounds (area);
    saveButton.setBounds (bottom.getX(), bottom.getY(), 64, 24);
}

void TreskModulatorTreeXmlEditor::buttonClicked (juce::Button* button)
{
    if (button == &saveButton)
        applyDocument();
}
