/*
 * Draws an arrow outline whose shape, colour and angle live in the component tree. The constructor
 * writes the defaults there and paint() reads them back on each call: getArrowPath() builds the
 * unturned outline, getArrowTransform() the rotation, and the two meet in the stroke. No shape is
 * kept between paints.
 */
#include "widgets/TreskArrow.h"

#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "modulators/TreskModulator.h"

TreskArrow::TreskArrow (TreskModulator& m)
    : TreskComponent (m)
{
    using namespace TreskIds;
    auto set = [this] (const juce::Identifier& id, const juce::var& v) { componentTree.setProperty (id, v, nullptr); };

    set (uiArrowColour, "0xff000000");
    set (uiArrowLineThickness, 2);
    set (uiArrowHeadWidth, 8);
    set (uiArrowHeadHeight, 16);
    set (uiArrowOrientation, 0);
    set (uiArrowRotation, 0);
    set (uiArrowStokeThickness, 1);

    owner.setProperty (modulatorIsStatic, true, false);
    owner.setProperty (modulatorVstExported, false, false);

    setSize (32, 96);
}

TreskArrow::~TreskArrow()
{
    componentTree.removeListener (this);
}

int TreskArrow::strokeThickness() const
{
    return TreskNumbers::toInt (getProperty (TreskIds::uiArrowStokeThickness), 1, 1, maxStrokeThickness);
}

juce::Path TreskArrow::getArrowPath() const
{
    using namespace TreskIds;
    // The line runs from tail to tip and ends one stroke thickness short of the edges, which
    // leaves room for the outline: at 32 by 96 with thickness 1, orientation 0 goes from (16, 95)
    // to (16, 1).
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto g = (float) strokeThickness();

    juce::Line<float> line;

    switch (TreskNumbers::toInt (getProperty (uiArrowOrientation), 0))
    {
        case 0:  line = { w / 2, h - g, w / 2, g }; break;
        case 1:  line = { w / 2, g, w / 2, h - g }; break;
        case 2:  line = { w - g, h / 2, g, h / 2 }; break;
        case 3:  line = { g, h / 2, w - g, h / 2 }; break;
        default: return {};
    }

    auto size = [this] (const juce::Identifier& id, float fallback)
    {
        return TreskNumbers::toFloat (getProperty (id), fallback, 0.0f, maxArrowSize);
    };

    juce::Path path;
    path.addArrow (line, size (uiArrowLineThickness, 2.0f), size (uiArrowHeadWidth, 8.0f), size (uiArrowHeadHeight, 16.0f));
    return path;
}

juce::AffineTransform TreskArrow::getArrowTransform() const
{
    // The factor below is pi / 180, so 90 degrees become about 1.571 radians, clockwise on screen
    // because y grows downwards.
    const float degrees = TreskNumbers::toFloat (getProperty (TreskIds::uiArrowRotation), 0.0f, -36000.0f, 36000.0f);
    return juce::AffineTransform::rotation (degrees * 0.017453292f, (float) getWidth() / 2, (float) getHeight() / 2);
}

void TreskArrow::paint (juce::Graphics& g)
{
    const auto path = getArrowPath();
    if (path.isEmpty())
        return;

    g.setColour (colourFromText (getProperty (TreskIds::uiArrowColour).toString()));
    // The stroke takes the thickness as a float, while the inset in getArrowPath() uses the
    // integer one.
    g.strokePath (path,
                  juce::PathStrokeType (TreskNumbers::toFloat (getProperty (TreskIds::uiArrowStokeThickness), 1.0f, 1.0f,
                                                               (float) maxStrokeThickness),
                                        juce::PathStrokeType::mitered, juce::PathStrokeType::butt),
                  getArrowTransform());
}
