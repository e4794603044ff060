/*
 * Turns a tree of settings into XML text and puts it into a read-only code view. Showing the page
 * and a change of the selection both lead to rebuildPreview, which picks the panel's tree or that
 * of the single selected widget's owner. Either one passes through xmlDocumentOf, which strips the
 * pass codes before the text reaches the document.
 */
#include "panel_editor/TreskPanelUtilities.h"

#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "manager/TreskManager.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel_editor/TreskComponentSelection.h"
#include "panel_editor/TreskPanelEditor.h"
#include "widgets/TreskComponent.h"

namespace
{
    constexpr int maxModulatorText = 8192;

    /** What must never leave the program, on every element. */
    void removeSecrets (juce::XmlElement& element)
    {
        element.removeAttribute (TreskIds::panelCertificateWinPassCode);

        for (auto* child : element.getChildIterator())
            removeSecrets (*child);
    }

    /** The tree as an XML document, without the certificate's pass code: the
        preview's text can be copied. */
    juce::String xmlDocumentOf (const juce::ValueTree& tree)
    {
        // createXml builds separate elements, so stripping them leaves the live tree as it was. An
        // invalid tree gives null and so an empty text.
        auto xml = tree.createXml();
        if (xml == nullptr)
            return {};

        removeSecrets (*xml);

        juce::XmlElement::TextFormat format;
        format.customEncoding = "UTF-8";
        format.lineWrapLength = 60;
        return xml->toString (format);
    }
}

TreskPanelUtilities::TreskPanelUtilities (TreskPanelEditor& e) : owner (e)
{
    preview = std::make_unique<juce::CodeEditorComponent> (document, &tokeniser);
    addAndMakeVisible (*preview);
    preview->setName ("xmlPreview");
    preview->setReadOnly (true);   // a view: nothing typed would be applied
    preview->setScrollbarThickness (TreskNumbers::toInt (owner.getManager().getManagerTree().getProperty (TreskIds::treskScrollbarThickness),
                                                         16, 1, 256));
    preview->setColour (juce::CodeEditorComponent::backgroundColourId, juce::Colour (0xffffffff));
    preview->setColour (juce::CodeEditorComponent::highlightColourId, juce::Colour (0xffd3d3d3));
    preview->setColour (juce::CodeEditorComponent::lineNumberBackgroundId, juce::Colour (0xffd3d3d3));

    owner.getSelection().addChangeListener (this);
    setSize (216, 340);
}

TreskPanelUtilities::~TreskPanelUtilities()
{
    // The selection is reached through the owner, so the editor must outlive this page.
    owner.getSelection().removeChangeListener (this);
}

void TreskPanelUtilities::resized()
{
    preview->setBounds (getLocalBounds());
}

void TreskPanelUtilities::visibilityChanged()
{
    if (isVisible())
        rebuildPreview();
}

void TreskPanelUtilities::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // An emptied selection keeps the text already shown; a hidden page catches up in
    // visibilityChanged.
    if (isVisible() && owner.getSelection().getNumSelected() > 0)
        rebuildPreview();
}

void TreskPanelUtilities::rebuildPreview()
{
    auto& selection = owner.getSelection();
    const int n = selection.getNumSelected();
    const bool editorVisible = owner.isVisible();

    // Three selected widgets give the panel's XML even while the editor is hidden; none selected
    // gives it only while the editor is visible. With the editor hidden and one or none selected,
    // the text stays as it is.
    if (n > 1 || (editorVisible && n == 0))
    {
        document.replaceAllContent (xmlDocumentOf (owner.getPanel().getObjectTree()));
    }
    else if (editorVisible && n == 1)
    {
        const auto text = xmlDocumentOf (selection.getSelectedItem (0)->getOwner().getObjectTree());

        // A text of 8192 characters is shown; one of 8193 leaves the previous text in place.
        if (text.length() <= maxModulatorText)
        {
            document.deleteSection (0, document.getNumCharacters());
            document.insertText (0, text);
        }
    }
}
