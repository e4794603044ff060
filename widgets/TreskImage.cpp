/*
 * Draws one panel resource, looked up by name, as a stretched picture. A changed name or a
 * reloaded resource requests workImage, and performWork answers it by calling loadImage, which
 * refreshes the image that paint uses. The widget takes no value from its modulator.
 */
#include "widgets/TreskImage.h"

#include "foundation/TreskIds.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelResource.h"
#include "panel/TreskPanelResourceManager.h"

TreskImage::TreskImage (TreskModulator& m)
    : TreskComponent (m)
{
    componentTree.setProperty (TreskIds::uiImageResource, "", nullptr);

    // The modulator carries no changing value, so it is marked static and kept out of the exported
    // parameters.
    owner.setProperty (TreskIds::modulatorIsStatic, true, false);
    owner.setProperty (TreskIds::modulatorVstExported, false, false);

    setSize (128, 128);
}

TreskImage::~TreskImage()
{
    componentTree.removeListener (this);
}

void TreskImage::reloadResources (juce::Array<TreskPanelResource*> changed)
{
    const auto name = getProperty (TreskIds::uiImageResource).toString();
    const WorkBatch batch (*this);

    // The resource is matched by name, and null entries are skipped. Several matches request the
    // same bit.
    for (auto* resource : changed)
        if (resource != nullptr && resource->getName() == name)
            requestWork (workImage);
}

void TreskImage::loadImage()
{
    auto* resource = getOwnerPanel().getResourceManager().getResource (getProperty (TreskIds::uiImageResource).toString());
    // A missing resource replaces the old picture with a null image, so paint shows the notice
    // instead of a stale picture.
    image = resource != nullptr ? resource->asImage() : juce::Image();
    repaint();
}

void TreskImage::performWork (juce::uint32 work)
{
    if ((work & workImage) != 0)
        loadImage();

    TreskComponent::performWork (work);
}

void TreskImage::paint (juce::Graphics& g)
{
    if (image.isValid())
    {
        // Proportions are not kept: a 64 by 32 image in a 128 by 128 area is doubled in width and
        // drawn four times as high.
        g.drawImage (image, getUsableRect().toFloat(), juce::RectanglePlacement::stretchToFit);
        return;
    }

    g.setColour (juce::Colour (0xffff0000));
    g.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 15.0f, juce::Font::bold));
    g.drawFittedText ("Invalid Resource", getLocalBounds(), juce::Justification::topLeft, 2, 0.0f);
}

void TreskImage::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    if (tree != componentTree)
        return;

    const WorkBatch batch (*this);

    if (id == TreskIds::uiImageResource)
        requestWork (workImage);

    // The base lays the widget out after every change outside a restore.
    TreskComponent::valueTreePropertyChanged (tree, id);
}
