/*
 * Implements an XY pad whose point sets the values of up to two other modulators of the panel. A
 * move of the point enters through pointMoved(), which turns the centre into whole numbers, hands
 * them on and stores the position. The other way, resolveDestinations() looks the modulators up by
 * name and places the point on their values. Property changes arrive in
 * valueTreePropertyChanged(), which requests work that performWork() carries out. Until the
 * restored flag is set, positions are not stored and destinations are not looked up through that
 * path.
 */
#include "widgets/TreskXYSurface.h"

#include "foundation/TreskDialogs.h"
#include "foundation/TreskFontManager.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelResource.h"
#include "panel/TreskPanelResourceManager.h"
#include "panel_editor/TreskPaintHelpers.h"

#include <cmath>
#include <limits>

namespace
{
    // Ranges of the surface's numbers, as the property descriptions offer
    // them; a number outside reads as the property's default.
    constexpr double xyMaxLimit = 65536.0;
    constexpr float xyLineLimit = 255.0f;
    constexpr int xyMaxGrain = 255;

    /** The image layout that repeats the image instead of placing it. */
    constexpr int xyTiledLayout = 8192;

    /** A whole float as an int, held to the range (the largest float below
        the top of the int range is 2147483520). */
    int xyToInt (float v)
    {
        // Converting a float beyond the int range is undefined in C++, so the clamp has to come
        // before the cast.
        return (int) juce::jlimit (-2147483648.0f, 2147483520.0f, v);
    }

    // Tells the surface's properties, which valueTreePropertyChanged() handles itself, from those
    // it passes to the base class.
    bool xyOwnProperty (const juce::Identifier& id)
    {
        // Both spellings the surface's properties have.
        return id.toString().startsWith ("uiXYSurface") || id.toString().startsWith ("uiXYSurace");
    }
}

//==============================================================================
TreskXYSurface::TreskXYSurface (TreskModulator& m)
    : TreskComponent (m),
      point (std::make_unique<TreskXYModulator> (*this))
{
    using namespace TreskIds;

    addInternalComponent (point.get());
    point->setAlwaysOnTop (true);

    // Writes straight to the tree without an undo manager, so the defaults never become undoable
    // steps.
    auto set = [this] (const juce::Identifier& id, const juce::var& v) { componentTree.setProperty (id, v, nullptr); };

    set (uiXYSurfaceBgGradientType, "Radial");
    set (uiXYSurfaceBackgroundColour1, "0xff222222");
    set (uiXYSurfaceBackgroundColour2, "0xff000000");
    set (uiXYSurfaceOutlineGradientType, "0xff909090");
    set (uiXYSurfaceOutlineColour1, "0xff909090");
    set (uiXYSurfaceOutlineColour2, "0xff909090");
    set (uiXYSurfaceOutlineThickness, 1);
    set (uiXYSurfaceCornerSize, 5);
    set (uiXYSurfaceBgImageResource, "-- None");
    set (uiXYSurfaceBgImageLayout, 0);
    set (uiXYSurfaceBgImageAlpha, 255);
    set (uiXYSurfaceXTrackEnabled, true);
    set (uiXYSurfaceXTrackColour, "0xffffffff");
    set (uiXYSurfaceXTrackThickness, 2);
    set (uiXYSurfaceYTrackColour, "0xffffffff");
    set (uiXYSurfaceYTrackThickness, 2);
    set (uiXYSurfaceModSectionLocation, true);
    set (uiXYSurfaceModSectionHeight, 16);
    set (uiXYSurfaceInfoLabelVisible, true);
    set (uiXYSurfaceInfoLabelLocation, "bottomRight");
    set (uiXYSurfaceInfoLabelColour, "0xffffffff");
    set (uiXYSurfaceInfoLabelFont, getFontManager().getStringFromFont (juce::Font (12.0f)));
    set (uiXYSurfaceMaxX, 127);
    set (uiXYSurfaceDestinationX, "-- None");
    set (uiXYSurfaceMaxY, 127);
    set (uiXYSurfaceDestinationY, "-- None");
    set (uiXYSurfaceGradientColour, "0x10ffffff");
    set (uiXYSurfaceGradientGrain, 8);
    set (uiXYSurfaceModulatorBgGradientType, "None");
    set (uiXYSurfaceModulatorBgColour1, "0xffff0000");
    set (uiXYSurfaceModulatorBgColour2, "0xff900000");
    set (uiXYSurfaceModulatorOutlineGradientType, "None");
    set (uiXYSurfaceModulatorOutlineColour1, "0xffff0000");
    set (uiXYSurfaceModulatorOutlineColour2, "0xffff0000");
    set (uiXYSurfaceModulatorOutlineThickness, 1);
    set (uiXYSurfaceModulatorWidth, 16);
    set (uiXYSurfaceModulatorHeight, 16);
    set (uiXYSuraceXFlip, false);
    set (uiXYSuraceYFlip, false);
    set (uiXYSuraceShowRightClickMenu, true);
    set (uiXYSurfaceDestinationXGroupFilter, "");
    set (uiXYSurfaceDestinationYGroupFilter, "");

    // The size comes after the properties and the point, because resized() reads both. Placing the
    // point then calls pointMoved(), which finds no destinations and, as restored is still false,
    // stores no position.
    setSize (256, 256);
    point->setBounds (128, 128, 16, 16);
}

TreskXYSurface::~TreskXYSurface()
{
    // The pending update and the listener go first, since both lead to code that uses the point
    // and the destinations released below.
    cancelPendingUpdate();
    componentTree.removeListener (this);
    point.reset();
    modulatorNames.clear();
    destinationX = nullptr;
    destinationY = nullptr;
    backgroundImage = {};
}

//==============================================================================
void TreskXYSurface::restoreState (const juce::ValueTree& savedState)
{
    // Set before the base class restores, so destination and position properties written during
    // that restore can already request workDestinations. In a panel load the flag waits for
    // modulatorStateRestored().
    if (! getOwnerPanel().getRestoreState())
        restored = true;

    TreskComponent::restoreState (savedState);
}

void TreskXYSurface::modulatorStateRestored()
{
    restored = true;
    // The point gets its size before the lookup, which subtracts half of that size to centre it.
    // The lookup itself runs later from the message loop, and triggers made before then merge into
    // one.
    resized();
    triggerAsyncUpdate();
}

void TreskXYSurface::handleAsyncUpdate()
{
    resolveDestinations();
}

void TreskXYSurface::reloadResources (juce::Array<TreskPanelResource*> resources)
{
    // Only a resource with the name the background uses causes a reload; null entries are skipped.
    const auto name = getProperty (TreskIds::uiXYSurfaceBgImageResource).toString();

    for (auto* resource : resources)
        if (resource != nullptr && resource->getName() == name)
            loadBackgroundImage();
}

void TreskXYSurface::loadBackgroundImage()
{
    auto* resource = getOwnerPanel().getResourceManager().getResource (
        getProperty (TreskIds::uiXYSurfaceBgImageResource).toString());
    // A name without a resource clears the image, and paint() then leaves the image step out.
    backgroundImage = resource != nullptr ? resource->asImage() : juce::Image();
    repaint();
}

//==============================================================================
int TreskXYSurface::valueForPosition (int position, int size, double maximum, bool flip)
{
    // An empty axis or a zero maximum never divides.
    if (size <= 0 || maximum == 0.0)
        return 0;

    const float max = (float) maximum;
    // With the default rounding mode halves go to the even number: position 128 of 256 with
    // maximum 127 gives 63.5, which becomes 64. The position is not clamped, so a centre beyond
    // the content gives a value below 0 or above the maximum.
    const float v = std::nearbyint (max / (float) size * (float) position);

    if (! flip)
        return xyToInt (v);

    // The flip mirrors the value already rounded, so 64 of 127 becomes 63. Truncation matters only
    // for a fractional maximum: 10.5 less 4 gives 6.
    return xyToInt (std::trunc (max - v));
}

int TreskXYSurface::positionForValue (double value, int size, double maximum, bool flip, int edge)
{
    if (size <= 0 || maximum == 0.0 || ! std::isfinite (value))
        return edge;

    // Inverse of valueForPosition(): value 64 with maximum 127 on 256 pixels gives 129.01, so 129,
    // which reads back as 64. Flipped, it gives 127, which also reads back as 64. The limit is
    // applied before rounding, so a huge value cannot overflow the int.
    const double centre = (double) size / maximum * (flip ? maximum - value : value);
    const double limit = (double) TreskNumbers::maxPixels;
    return juce::roundToInt (juce::jlimit (-limit, limit, centre));
}

double TreskXYSurface::maximumX() const
{
    // A negative maximum is allowed and makes the values run downwards: with -100, position 128 of
    // 256 reads as -50.
    return TreskNumbers::toDouble (getProperty (TreskIds::uiXYSurfaceMaxX), 127.0, -xyMaxLimit, xyMaxLimit);
}

double TreskXYSurface::maximumY() const
{
    return TreskNumbers::toDouble (getProperty (TreskIds::uiXYSurfaceMaxY), 127.0, -xyMaxLimit, xyMaxLimit);
}

int TreskXYSurface::getValueX() const
{
    // The value belongs to the point's centre, not its corner: a 16 pixel point at 128 has its
    // centre at 136, which is 67 for a width of 256 and a maximum of 127. The halving drops a
    // fraction, and resolveDestinations() has to halve the same way for positions and values to
    // agree.
    return valueForPosition (point->getX() + point->getWidth() / 2, contentRect.getWidth(), maximumX(),
                             (bool) getProperty (TreskIds::uiXYSuraceXFlip));
}

int TreskXYSurface::getValueY() const
{
    return valueForPosition (point->getY() + point->getHeight() / 2, contentRect.getHeight(), maximumY(),
                             (bool) getProperty (TreskIds::uiXYSuraceYFlip));
}

juce::String TreskXYSurface::getLabelText() const
{
    return "X=" + juce::String (getValueX()) + " Y=" + juce::String (getValueY());
}

void TreskXYSurface::pointMoved()
{
    // A destination's script may ask for the surface's removal: that waits,
    // and anything else that deletes it is seen.
    const TreskModulator::InUse inUse (getOwner());
    const juce::Component::SafePointer<juce::Component> self (this);

    if (auto* x = destinationX.get())
        x->getProcessor().setValueGeneric ({ (double) getValueX(), changedByGUI }, false, false);

    if (self == nullptr)
        return;

    // The Y value is read only now, so if the X destination's reaction moved the point, Y gets the
    // new position.
    if (auto* y = destinationY.get())
        y->getProcessor().setValueGeneric ({ (double) getValueY(), changedByGUI }, false, false);

    if (self == nullptr)
        return;

    // Without a destination nothing else remembers where the point was.
    if (restored && ! isRestoring())
    {
        // Writing the property calls valueTreePropertyChanged() at once. The flag tells it that
        // the point itself is the source; without it each move would request a new lookup and
        // placement. The text is the top-left corner, such as "120 72", the form
        // savedPointPosition() reads.
        const juce::ScopedValueSetter<bool> keeping (keepingPosition, true);
        componentTree.setProperty (TreskIds::uiXYSurfacePointPosition,
                                   juce::String (point->getX()) + " " + juce::String (point->getY()), nullptr);
    }

    repaint();
}

std::optional<juce::Point<int>> TreskXYSurface::savedPointPosition() const
{
    // Splits at whitespace. An unset property gives no tokens, and anything but exactly two means
    // that no position is stored.
    const auto tokens = juce::StringArray::fromTokens (getProperty (TreskIds::uiXYSurfacePointPosition).toString(), false);
    if (tokens.size() != 2)
        return std::nullopt;

    // A number out of range keeps the point's coordinate.
    auto coordinate = [] (const juce::String& text, int current)
    {
        return TreskNumbers::toInt (text.getDoubleValue(), current, -TreskNumbers::maxPixels, TreskNumbers::maxPixels);
    };

    return juce::Point<int> (coordinate (tokens[0], point->getX()), coordinate (tokens[1], point->getY()));
}

void TreskXYSurface::resolveDestinations()
{
    contentRect = getUsableRect();
    auto& panel = getOwnerPanel();
    auto lookUp = [this, &panel] (const juce::Identifier& id) -> TreskModulator*
    {
        const auto name = getProperty (id).toString();
        // Both an empty name and "-- None" mean no destination: the defaults hold the latter,
        // while the menu writes the former.
        return name.isEmpty() || name == "-- None" ? nullptr : panel.getModulatorByName (name);
    };

    destinationX = lookUp (TreskIds::uiXYSurfaceDestinationX);
    destinationY = lookUp (TreskIds::uiXYSurfaceDestinationY);

    // The stored position is only the starting point. An axis with a destination is overwritten
    // from that modulator's value below, so the stored coordinate counts just for an axis without
    // one. For example, value 64 of 127 on 256 pixels has its centre at 129, and a 16 pixel point
    // then starts at 121.
    auto at = savedPointPosition().value_or (point->getPosition());

    if (auto* x = destinationX.get())
        at.x = positionForValue (x->getProcessor().getValue(), contentRect.getWidth(), maximumX(),
                                 (bool) getProperty (TreskIds::uiXYSuraceXFlip), contentRect.getX())
             - point->getWidth() / 2;

    if (auto* y = destinationY.get())
        at.y = positionForValue (y->getProcessor().getValue(), contentRect.getHeight(), maximumY(),
                                 (bool) getProperty (TreskIds::uiXYSuraceYFlip), contentRect.getY())
             - point->getHeight() / 2;

    // If this changes the position, moved() leads to pointMoved(), which hands the values read
    // from the new place to the destinations. An unchanged position sends nothing.
    point->setTopLeftPosition (at);
}

//==============================================================================
void TreskXYSurface::mouseDown (const juce::MouseEvent& e)
{
    // In edit mode the press selects the surface, and a right press gets
    // the canvas's menu.
    if (! takesPresses())
        return;

    // Right presses on the point open the menu too.
    if (e.mods.isRightButtonDown())
    {
        if ((bool) getProperty (TreskIds::uiXYSuraceShowRightClickMenu))
            showMenu();
        // Returns even when the menu is switched off, so a right press never moves the point.
        return;
    }

    // A press on the point starts its drag in the point's own mouseDown(); handling it here as
    // well would make the point jump.
    if (e.eventComponent != this)
        return;

    // The point's top-left corner goes to the press, and only then does the drag start, because
    // the dragger measures its offset from where the point is at that moment.
    point->setTopLeftPosition (e.getPosition());
    point->startDragging (e);
    repaint();
}

void TreskXYSurface::mouseDrag (const juce::MouseEvent& e)
{
    // Only drags that began on the surface are passed on, as the point handles its own. The tests
    // match those in mouseDown(), so a press that was refused there does not drag here.
    if (e.eventComponent == this && ! e.mods.isRightButtonDown() && takesPresses())
        point->dragTo (e);
}

juce::PopupMenu TreskXYSurface::createMenu()
{
    using namespace TreskIds;
    auto& panel = getOwnerPanel();
    // The names stay in a member because handleMenuResult() turns an item number back into a name.
    // It must see the list as it was when the menu was built, even if the panel has changed since.
    modulatorNames.clear();

    for (int i = 0; i < panel.getNumModulators(); ++i)
        if (auto* m = panel.getModulatorByIndex (i))
            if (m != &owner && ! m->isStatic())
                modulatorNames.add (m->getName());

    const int n = modulatorNames.size();
    const auto destX = getProperty (uiXYSurfaceDestinationX).toString();
    const auto destY = getProperty (uiXYSurfaceDestinationY).toString();

    juce::PopupMenu xAxis, yAxis;
    // Item numbers for n names: 1 and 2 are the flips, 3 clears X, 4 to n + 3 choose X, n + 4
    // clears Y, and n + 5 to 2n + 4 choose Y. With three names, X uses 4 to 6, 7 clears Y, and Y
    // uses 8 to 10. handleMenuResult() decodes the same layout, so both have to change together.
    xAxis.addItem (3, "-- None");
    yAxis.addItem (n + 4, "-- None");

    for (int i = 0; i < n; ++i)
    {
        xAxis.addItem (4 + i, modulatorNames[i], true, modulatorNames[i] == destX);
        yAxis.addItem (n + 5 + i, modulatorNames[i], true, modulatorNames[i] == destY);
    }

    juce::PopupMenu menu;
    menu.addItem (1, "Flip min/max for X axis", true, (bool) getProperty (uiXYSuraceXFlip));
    menu.addItem (2, "Flip min/max for Y axis", true, (bool) getProperty (uiXYSuraceYFlip));
    menu.addSectionHeader ("Assign modulators");
    menu.addSubMenu ("X Axis", xAxis);
    menu.addSubMenu ("Y Axis", yAxis);
    return menu;
}

void TreskXYSurface::showMenu()
{
    const auto menu = createMenu();
    const juce::Component::SafePointer<juce::Component> self (this);
    const int result = TreskDialogs::get().showPopupMenu (menu);

    // Whatever ran while the menu was open may have deleted the surface.
    if (self != nullptr)
        handleMenuResult (result);
}

void TreskXYSurface::handleMenuResult (int result)
{
    using namespace TreskIds;
    // The count must still be that of the last createMenu(). With three names, result 9 picks
    // index 1 for Y. A result outside the ranges, such as the 0 of a dismissed menu, changes
    // nothing.
    const int n = modulatorNames.size();

    if (result == 1)
        setProperty (uiXYSuraceXFlip, ! (bool) getProperty (uiXYSuraceXFlip), false);
    else if (result == 2)
        setProperty (uiXYSuraceYFlip, ! (bool) getProperty (uiXYSuraceYFlip), false);
    else if (result == 3)
        setProperty (uiXYSurfaceDestinationX, "", false);
    else if (result >= 4 && result < n + 4)
        setProperty (uiXYSurfaceDestinationX, modulatorNames[result - 4], false);
    else if (result == n + 4)
        setProperty (uiXYSurfaceDestinationY, "", false);
    else if (result >= n + 5 && result < 2 * n + 5)
        setProperty (uiXYSurfaceDestinationY, modulatorNames[result - n - 5], false);
}

//==============================================================================
const juce::Image& TreskXYSurface::rulerTile (int grain, juce::Colour colour)
{
    // The tile is kept between paints and redrawn only for a new grain or colour. The returned
    // reference is to that cached image, which the next call may replace.
    if (tile.isNull() || tileGrain != grain || tileColour != colour)
    {
        // The outline reaches past the tile's right and bottom edges: only its
        // top row and left column are coloured.
        tile = juce::Image (juce::Image::ARGB, grain, grain, true);
        tileGrain = grain;
        tileColour = colour;

        if (grain > 2)
        {
            juce::Graphics g (tile);
            g.setColour (colour);
            g.drawRect (0, 0, grain + 1, grain + 1, 1);
        }
    }

    return tile;
}

void TreskXYSurface::paint (juce::Graphics& g)
{
    using namespace TreskIds;
    // The layers are painted from back to front: fill, outline, grid, image, track lines, label.
    // The order matters, as an opaque image hides the grid below it but not the lines and text
    // above.
    const auto area = contentRect;
    const auto areaF = area.toFloat();
    auto number = [this] (const juce::Identifier& id, float fallback)
    {
        return TreskNumbers::toFloat (getProperty (id), fallback, 0.0f, xyLineLimit);
    };
    const float corner = number (uiXYSurfaceCornerSize, 5.0f);

    fillTypeFromProperties (g, area, componentTree, uiXYSurfaceBgGradientType, uiXYSurfaceBackgroundColour1,
                            uiXYSurfaceBackgroundColour2);
    g.fillRoundedRectangle (areaF, corner);

    fillTypeFromProperties (g, area, componentTree, uiXYSurfaceOutlineGradientType, uiXYSurfaceOutlineColour1,
                            uiXYSurfaceOutlineColour2);
    g.drawRoundedRectangle (areaF, corner, number (uiXYSurfaceOutlineThickness, 1.0f));

    // The lower limit is the smallest int, so that zero and negative grains come through as they
    // are and switch the grid off, instead of being replaced by the default 8.
    const int grain = TreskNumbers::toInt (getProperty (uiXYSurfaceGradientGrain), 8,
                                           std::numeric_limits<int>::min(), xyMaxGrain);
    if (grain > 0)
    {
        g.setTiledImageFill (rulerTile (grain, colourFromText (getProperty (uiXYSurfaceGradientColour).toString())),
                             0, 0, 1.0f);
        g.fillRoundedRectangle (areaF, corner);
    }

    if (backgroundImage.isValid())
    {
        const double alpha = TreskNumbers::toDouble (getProperty (uiXYSurfaceBgImageAlpha), 255.0, 0.0, 255.0);
        const int layout = TreskNumbers::toInt (getProperty (uiXYSurfaceBgImageLayout), 0);

        // This layout number is handled here because it is not passed on as a placement; other
        // numbers go to juce::RectanglePlacement as its flags.
        if (layout == xyTiledLayout)
        {
            g.setTiledImageFill (backgroundImage, 0, 0, (float) (alpha / 255.0));
            g.fillRect (area);
        }
        else
        {
            // Only the alpha of this colour matters: drawImageWithin() takes its opacity from the
            // current colour.
            g.setColour (juce::Colours::black.withAlpha ((juce::uint8) juce::jlimit (0, 255, juce::roundToInt (alpha))));
            g.drawImageWithin (backgroundImage, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                               juce::RectanglePlacement (layout));
        }
    }

    // This one property switches both lines. The vertical line through the centre takes the Y
    // track's colour and thickness, the horizontal one the X track's.
    if ((bool) getProperty (uiXYSurfaceXTrackEnabled))
    {
        const float cx = (float) (point->getX() + point->getWidth() / 2);
        const float cy = (float) (point->getY() + point->getHeight() / 2);

        g.setColour (colourFromText (getProperty (uiXYSurfaceYTrackColour).toString()));
        g.drawLine (cx, areaF.getY(), cx, areaF.getBottom(), number (uiXYSurfaceYTrackThickness, 2.0f));
        g.setColour (colourFromText (getProperty (uiXYSurfaceXTrackColour).toString()));
        g.drawLine (areaF.getX(), cy, areaF.getRight(), cy, number (uiXYSurfaceXTrackThickness, 2.0f));
    }

    if ((bool) getProperty (uiXYSurfaceInfoLabelVisible))
    {
        g.setColour (colourFromText (getProperty (uiXYSurfaceInfoLabelColour).toString()));
        g.setFont (getFontManager().getFontFromString (getProperty (uiXYSurfaceInfoLabelFont).toString()));
        g.drawText (getLabelText(), area.reduced (8),
                    juce::Justification (justificationFromProperty (getProperty (uiXYSurfaceInfoLabelLocation))), true);
    }
}

void TreskXYSurface::resized()
{
    // A new size keeps the top-left corner, so moved() does not run and no values are sent,
    // although the centre shifts.
    point->setSize (TreskNumbers::toInt (getProperty (TreskIds::uiXYSurfaceModulatorWidth), 16, 0, TreskNumbers::maxPixels),
                    TreskNumbers::toInt (getProperty (TreskIds::uiXYSurfaceModulatorHeight), 16, 0, TreskNumbers::maxPixels));
    TreskComponent::resized();
    // Read after the base class has handled the new size; the values and paint() rely on this
    // rectangle.
    contentRect = getUsableRect();
}

void TreskXYSurface::performWork (juce::uint32 work)
{
    if ((work & workBackgroundImage) != 0)
        loadBackgroundImage();

    // The label first: the content area the point is placed in depends on it.
    TreskComponent::performWork (work);

    // Destinations come last, when the layout they are placed in is settled. Before the restore
    // has ended the request is dropped, as modulatorStateRestored() triggers the lookup itself.
    if ((work & workDestinations) != 0 && restored)
        resolveDestinations();
}

void TreskXYSurface::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    // A tree listener also hears of changes in child trees, which are not the surface's
    // properties.
    if (tree != componentTree)
        return;

    using namespace TreskIds;
    const WorkBatch batch (*this);

    if (id == uiXYSurfaceBgImageResource)
    {
        requestWork (workBackgroundImage);
    }
    else if (id == uiXYSurfaceDestinationX || id == uiXYSurfaceDestinationY)
    {
        // Nothing is requested earlier, when the modulators named here may not be loaded yet.
        if (restored)
            requestWork (workDestinations);
    }
    else if (id == uiXYSurfacePointPosition)
    {
        // The point's own moves write it; a position from elsewhere (a
        // paste, a script) places the point.
        if (restored && ! keepingPosition)
            requestWork (workDestinations);
        // A position needs no new layout, so it leaves before the request at the end.
        return;
    }
    else if (! xyOwnProperty (id))
    {
        TreskComponent::valueTreePropertyChanged (tree, id);
        return;
    }

    // Reached by the surface's other properties and also after an image or destination change,
    // which therefore asks for layout on top of its own work. During a restore the layout is not
    // requested for each property.
    if (! isRestoring())
        requestWork (workLayout);
}
