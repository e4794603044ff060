/*
 * Draws a tree node's icon beside its name and starts the renaming. The constructor takes the text
 * from the view item and picks the icon by the node's type. The result of an edit does not come
 * back here: the view item listens to the inner label and writes the name to the node.
 */
#include "panel_editor/TreskModulatorTreeLabel.h"

#include "BuiltInResources.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskUtilities.h"
#include "panel_editor/TreskModulatorTreeViewItem.h"

TreskModulatorTreeLabel::TreskModulatorTreeLabel (TreskModulatorTreeViewItem& i, const juce::ValueTree& n)
    : item (i), node (n)
{
    nameLabel.setText (item.getUniqueName(), juce::dontSendNotification);
    // No click opens the editor; keyPressed does so through showEditor.
    nameLabel.setEditable (false, false, false);
    nameLabel.addMouseListener (this, false);
    addAndMakeVisible (nameLabel);

    addKeyListener (this);
    setWantsKeyboardFocus (true);

    icon = createIcon (node.getType());
}

TreskModulatorTreeLabel::~TreskModulatorTreeLabel()
{
    removeKeyListener (this);
    nameLabel.removeMouseListener (this);
}

std::unique_ptr<juce::Drawable> TreskModulatorTreeLabel::createIcon (const juce::Identifier& type)
{
    const char* data = nullptr;
    int size = 0;

    if (type == TreskIds::panel)            { data = BuiltInResources::folder_open_svg; size = BuiltInResources::folder_open_svgSize; }
    else if (type == TreskIds::component)   { data = BuiltInResources::wysiwyg_svg;     size = BuiltInResources::wysiwyg_svgSize; }
    else if (type == TreskIds::modulator)   { data = BuiltInResources::cog_svg;         size = BuiltInResources::cog_svgSize; }
    else if (type == TreskIds::midi)        { data = BuiltInResources::midi_svg;        size = BuiltInResources::midi_svgSize; }

    // A type without an icon is no error: paint skips a null icon and the name keeps its place.
    if (data == nullptr)
        return nullptr;

    return drawableFromSvg (juce::String::fromUTF8 (data, size));
}

std::unique_ptr<juce::Drawable> TreskModulatorTreeLabel::drawableFromSvg (const juce::String& svgText)
{
    auto svg = TreskXmlLimits::parse (svgText, TreskXmlLimits::maxDepth, maxIconSvgLength);
    return svg != nullptr ? juce::Drawable::createFromSVG (*svg) : nullptr;
}

void TreskModulatorTreeLabel::mouseEnter (const juce::MouseEvent& e)
{
    if (e.eventComponent == &nameLabel)
        nameLabel.setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void TreskModulatorTreeLabel::mouseExit (const juce::MouseEvent& e)
{
    if (e.eventComponent == &nameLabel)
        nameLabel.setMouseCursor (juce::MouseCursor::NormalCursor);
}

void TreskModulatorTreeLabel::paint (juce::Graphics& g)
{
    if (icon != nullptr)
        icon->drawWithin (g, { 2.0f, 2.0f, 20.0f, 20.0f }, juce::RectanglePlacement::centred, 1.0f);
}

void TreskModulatorTreeLabel::resized()
{
    // The first 24 pixels belong to the icon, which paint fits into a 20 pixel square 2 pixels in.
    // A component narrower than 24 gives the name a width of 0, not a negative one.
    nameLabel.setBounds (24, 0, juce::jmax (0, getWidth() - 24), 24);
}

bool TreskModulatorTreeLabel::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key.getKeyCode() == juce::KeyPress::F2Key && item.isSelected())
    {
        // Takes the selection colour away for the edit; the view item's labelTextChanged puts it
        // back.
        nameLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        nameLabel.showEditor();
    }

    // Reports the key as unused even after F2, so other key handlers still get it.
    return false;
}
