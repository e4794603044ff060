/*
 * Turns a film strip into frame rectangles and paints the one that fits the owner's value, mode
 * and the mouse state, with a caption beside it. Cutting happens once per setFilmstrip call, while
 * frame choice, areas, colour and font are worked out from the owner at each paint. The strip's
 * direction has to be set before the cut, because setVertical does not cut again. A paint goes
 * from the image area to the frame, then to the caption, which takes the space the image area
 * leaves.
 */
#include "widgets/TreskCustomButtonInternal.h"

#include "foundation/TreskFontManager.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "widgets/TreskImageButton.h"

// The empty name also makes the button text empty, so no caption is drawn until a text is set. The
// owner is held by reference and must outlive this button.
TreskCustomButtonInternal::TreskCustomButtonInternal (TreskImageButton& o)
    : juce::Button ({}), owner (o)
{
}

void TreskCustomButtonInternal::setFilmstrip (const juce::Image& newImage, int width, int height)
{
    // Counted before the checks, so a call with an invalid image counts as a cut too. Old frames
    // go first, as they refer to the previous strip.
    ++numCuts;
    frames.clearQuick();

    if (! newImage.isValid())
    {
        image = {};
        frameWidth = frameHeight = 0;
        return;
    }

    image = newImage;
    frameWidth = width;
    frameHeight = height;

    // The image is kept but stays without frames, so nothing of it is painted. The check also
    // guards the division below.
    if (width <= 0 || height <= 0)
        return;

    // Whole frames only: a vertical strip 100 high with frames 32 high gives 100 / 32 = 3 frames,
    // at y 0, 32 and 64, and the last 4 rows are unused.
    const int count = vertical ? image.getHeight() / height : image.getWidth() / width;

    for (int i = 0; i < count; ++i)
        frames.add (vertical ? juce::Rectangle<int> (0, i * height, width, height)
                             : juce::Rectangle<int> (i * width, 0, width, height));
}

juce::Rectangle<int> TreskCustomButtonInternal::getFrame (bool mouseOver, bool buttonDown) const
{
    const int v = TreskNumbers::toInt (owner.getComponentValue(), -1);
    int index = v;

    // Mode 1 ignores the value and shows only the button state. Mode 2 keeps frame 0 for hovering
    // and shifts the value by one, so value 1 shows frame 2. Mode 3 rests on frame 1, hovers on 0
    // and shows 2 while pressed with the mouse over. In other modes the value is the index itself.
    switch (owner.getMode())
    {
        case 1:  index = buttonDown ? 1 : 0; break;
        case 2:  index = (mouseOver && ! buttonDown) ? 0 : v + 1; break;
        case 3:  index = buttonDown ? (mouseOver ? 2 : 1) : (mouseOver ? 0 : 1); break;
        default: break;
    }

    // An index outside the strip, such as -1 or 3 with three frames, gives an empty rectangle,
    // which paintButton takes as "draw no frame".
    return juce::isPositiveAndBelow (index, frames.size()) ? frames.getReference (index) : juce::Rectangle<int>();
}

juce::Rectangle<int> TreskCustomButtonInternal::getImageArea() const
{
    using namespace TreskIds;
    const int w = getWidth(), h = getHeight();
    const int textWidth = TreskNumbers::toInt (owner.getProperty (uiImageButtonTextWidth), 0, 0, TreskNumbers::maxPixels);
    const int textHeight = TreskNumbers::toInt (owner.getProperty (uiImageButtonTextHeight), 32, 0, TreskNumbers::maxPixels);
    const auto position = owner.getProperty (uiImageButtonTextPosition).toString();

    // For a button of 100 by 80 and a text height of 32, "top" gives { 0, 32, 100, 48 }. A band
    // larger than the button leaves an image area of size 0, not a negative one.
    if (position == "top")    return { 0, textHeight, w, juce::jmax (0, h - textHeight) };
    if (position == "bottom") return { 0, 0, w, juce::jmax (0, h - textHeight) };
    if (position == "left")   return { textWidth, 0, juce::jmax (0, w - textWidth), h };
    if (position == "right")  return { 0, 0, juce::jmax (0, w - textWidth), h };

    return { 0, 0, w, h };
}

juce::Rectangle<int> TreskCustomButtonInternal::getCaptionArea (juce::Rectangle<int> imageArea) const
{
    using namespace TreskIds;
    juce::RectangleList<int> rest (getLocalBounds());
    rest.subtract (imageArea);
    // The bounding box of what the image area leaves free: with "bottom" in the 100 by 80 example,
    // { 0, 48, 100, 32 }.
    auto area = rest.getBounds();

    const int textWidth = TreskNumbers::toInt (owner.getProperty (uiImageButtonTextWidth), 0, 0, TreskNumbers::maxPixels);
    const int textHeight = TreskNumbers::toInt (owner.getProperty (uiImageButtonTextHeight), 32, 0, TreskNumbers::maxPixels);

    // Sizes that are not 0 replace those of the free band, while its corner stays. When the image
    // fills the button the band is empty at 0, 0: a text width of 0 keeps it empty, but 50 by 32
    // puts the caption over the image's top left corner.
    if (textWidth != 0)
        area.setWidth (textWidth);
    if (textHeight != 0)
        area.setHeight (textHeight);

    return area;
}

void TreskCustomButtonInternal::drawCaption (juce::Graphics& g, juce::Rectangle<int> imageArea)
{
    using namespace TreskIds;
    const auto area = getCaptionArea (imageArea);
    if (area.isEmpty() || getButtonText().isEmpty())
        return;

    g.setColour (owner.colourFromText (owner.getProperty (uiImageButtonTextColour).toString()));
    g.setFont (owner.getFontManager().getFontFromString (owner.getProperty (uiButtonTextFont).toString()));
    g.drawFittedText (getButtonText(), area,
                      juce::Justification (owner.justificationFromText (owner.getProperty (uiButtonTextJustification).toString())),
                      2);
}

void TreskCustomButtonInternal::paintButton (juce::Graphics& g, bool mouseOver, bool buttonDown)
{
    const auto area = getImageArea();
    const auto frame = getFrame (mouseOver, buttonDown);

    if (image.isValid() && ! frame.isEmpty() && ! area.isEmpty())
    {
        const int flags = TreskNumbers::toInt (owner.getProperty (TreskIds::resourceImagePaintMode), 36, 0, 0xffff);
        g.drawImage (image.getClippedImage (frame), area.toFloat(), juce::RectanglePlacement (flags), false);
    }

    // Outside the test above, so the caption appears even when there is no image or no matching
    // frame.
    drawCaption (g, area);
}
