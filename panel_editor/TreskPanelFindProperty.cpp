/*
 * Puts a magnifier button and a text field side by side and forwards the field's Return and Escape
 * keys to the page it was given. The filtering itself happens in that page; only text passes
 * between the two. The page is held by a safe pointer, so once it is deleted both keys do nothing.
 */
#include "panel_editor/TreskPanelFindProperty.h"

#include "panel_editor/TreskPanelComponentProperties.h"
#include "panel_editor/TreskPanelEditor.h"

namespace
{
    const char* const magnifierSvg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">"
        "<circle cx=\"10\" cy=\"10\" r=\"6\" fill=\"none\" stroke=\"#404040\" stroke-width=\"2\"/>"
        "<path d=\"M14.5 14.5 L21 21\" stroke=\"#404040\" stroke-width=\"3\" stroke-linecap=\"round\"/>"
        "</svg>";
}

TreskPanelFindProperty::TreskPanelFindProperty (TreskPanelEditor& e, TreskPanelComponentProperties* general)
    : owner (e), generalPage (general)
{
    filterInput = std::make_unique<juce::TextEditor> ("Filter Input");
    filterInput->setFont (filterInput->getFont().withHeight (24.0f));
    filterInput->addListener (this);

    filterButton = std::make_unique<juce::DrawableButton> ("Filter", juce::DrawableButton::ImageFitted);
    // Either step can yield null, and the button then has no image. setImages copies the drawable,
    // so the icon may end with this block.
    if (auto xml = juce::parseXML (magnifierSvg))
        if (auto icon = juce::Drawable::createFromSVG (*xml))
            filterButton->setImages (icon.get());
    filterButton->setMouseCursor (juce::MouseCursor::PointingHandCursor);

    addAndMakeVisible (*filterInput);
    addAndMakeVisible (*filterButton);
}

TreskPanelFindProperty::~TreskPanelFindProperty()
{
    filterInput->removeListener (this);
}

void TreskPanelFindProperty::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffffffff));
}

void TreskPanelFindProperty::resized()
{
    filterButton->setBounds (0, 0, 32, 32);
    filterInput->setBounds (32, 0, getWidth() - 32, 32);
}

void TreskPanelFindProperty::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // The field ends up showing what setFilter returns, which may differ from what was typed;
    // false keeps this change from notifying the listeners.
    if (auto* general = generalPage.getComponent())
        filterInput->setText (general->setFilter (filterInput->getText()), false);
}

void TreskPanelFindProperty::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    if (auto* general = generalPage.getComponent())
    {
        general->setFilter ({});
        filterInput->setText ({}, false);
    }
}
