/*
 * Keeps a film strip's image and the look that draws its frames in step with the resource
 * properties. A property change either reaches the look at once or asks the widget for load or cut
 * work, which performWork then carries out on the stored image.
 */
#include "widgets/TreskSliderFilmStrip.h"

#include "foundation/TreskIds.h"

TreskSliderFilmStrip::TreskSliderFilmStrip (TreskComponent& w)
    : widget (w), lookAndFeel (w)
{
}

bool TreskSliderFilmStrip::handleProperty (const juce::Identifier& id)
{
    using namespace TreskIds;

    if (id == uiImageSliderResource)
        load();
    else if (id == resourceImageWidth || id == resourceImageHeight)
        widget.requestWork (workCut);
    else if (id == resourceImagePaintMode)
        lookAndFeel.readPlacement();
    else if (id == resourceImageOrientation)
        lookAndFeel.readOrientation();
    else
        return false;

    return true;
}

void TreskSliderFilmStrip::load()
{
    widget.requestWork (workLoad);
}

void TreskSliderFilmStrip::reloadResources (const juce::Array<TreskPanelResource*>& resources)
{
    if (lookAndFeel.namesFilmStrip (resources))
        load();
}

juce::uint32 TreskSliderFilmStrip::performWork (juce::uint32 work)
{
    // A load also cuts, so with both bits set the frames are cut once, from the new image.
    if ((work & workLoad) != 0)
    {
        image = lookAndFeel.findFilmStrip();
        lookAndFeel.cutFrames (image);
        work |= TreskComponent::workLayout;
    }
    else if ((work & workCut) != 0)
    {
        lookAndFeel.cutFrames (image);
    }

    return work;
}

void TreskSliderFilmStrip::reinstallLook (juce::Slider& slider)
{
    // JUCE ignores a look that is already set, so it has to be cleared first to count as a change.
    slider.setLookAndFeel (nullptr);
    slider.setLookAndFeel (&lookAndFeel);
}
