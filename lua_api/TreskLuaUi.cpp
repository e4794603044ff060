/*
 * Guards what component bindings pass to the framework: it checks the thread and the display, and
 * holds positions, sizes, proportions and text lengths to bounds. Numbers are clamped silently,
 * while a wrong thread, a missing display or an overlong text raises an error. Setters that depend
 * on the surroundings work out the bounds from the parent's area or a display's, then pass them
 * through heldBounds. The setters do not check the thread themselves, so a caller must do that
 * first.
 */
#include "lua_api/TreskLuaUi.h"

#include "foundation/TreskText.h"

#include <stdexcept>

bool TreskLuaUi::onMessageThread()
{
    // Also false when no message manager exists, and asking does not create one.
    return juce::MessageManager::existsAndIsCurrentThread();
}

void TreskLuaUi::requireMessageThread()
{
    if (! onMessageThread())
        TreskScriptHandles::raiseWrongThread();
}

const juce::String& TreskLuaUi::checked (const juce::String& text)
{
    requireMessageThread();
    return text;
}

void TreskLuaUi::requireDisplay (const char* where)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        TreskLuaArgs::installErrorHandler();
        throw TreskLuaArgumentError (juce::String (where).toStdString() + ": there is no display to show it on");
    }
}

const juce::String& TreskLuaUi::checkedForWindow (const juce::String& text, const char* where)
{
    // The thread comes first, because the display check goes through Desktop, which belongs to the
    // message thread.
    requireMessageThread();
    requireDisplay (where);
    return text;
}

void TreskLuaUi::checkLaidOut (const juce::String& text, const char* where, bool lines)
{
    // By line, a text of two lines of 3000 characters counts as 3000; as a whole it counts as 6001
    // with its line break.
    const int length = lines ? TreskText::longestLine (text) : text.length();

    if (length > TreskText::maxLaidOutLine)
        TreskLuaArgs::outOfRange (where, lines ? "line length" : "text length", length);
}

void TreskLuaUi::unregisteredClass()
{
    throw std::runtime_error ("Trying to use unregistered class");
}

int TreskLuaUi::clampedPixels (int value) noexcept
{
    return juce::jlimit (-maxPixels, maxPixels, value);
}

juce::Rectangle<int> TreskLuaUi::clampedPixels (const juce::Rectangle<int>& area) noexcept
{
    return { clampedPixels (area.getX()), clampedPixels (area.getY()),
             clampedPixels (area.getWidth()), clampedPixels (area.getHeight()) };
}

juce::Point<int> TreskLuaUi::clampedPixels (juce::Point<int> point) noexcept
{
    return { clampedPixels (point.x), clampedPixels (point.y) };
}

juce::BorderSize<int> TreskLuaUi::clampedPixels (const juce::BorderSize<int>& border) noexcept
{
    return { clampedPixels (border.getTop()), clampedPixels (border.getLeft()),
             clampedPixels (border.getBottom()), clampedPixels (border.getRight()) };
}

int TreskLuaUi::heldSize (int value) noexcept
{
    return juce::jlimit (0, maxSize, value);
}

juce::Rectangle<int> TreskLuaUi::heldBounds (const juce::Rectangle<int>& area) noexcept
{
    // Negative positions stay, negative sizes become 0: (-5, 10, -20, 30000) gives (-5, 10, 0,
    // 16384).
    return { clampedPixels (area.getX()), clampedPixels (area.getY()), heldSize (area.getWidth()), heldSize (area.getHeight()) };
}

void TreskLuaUi::setHeldSize (juce::Component& c, int width, int height)
{
    c.setSize (heldSize (width), heldSize (height));
}

void TreskLuaUi::setHeldBounds (juce::Component& c, const juce::Rectangle<int>& area)
{
    c.setBounds (heldBounds (area));
}

namespace
{
    // The areas the framework sizes a component in: its parent's, else a
    // display's (none without a display, where the framework would read a
    // display that is not there).
    juce::Rectangle<int> parentOrMainDisplayArea (const juce::Component& c)
    {
        if (auto* parent = c.getParentComponent())
            return parent->getLocalBounds();

        if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            return display->userArea;

        return {};
    }

}

juce::Rectangle<int> TreskLuaUi::displayAreaOf (const juce::Component& c)
{
    // Picks the display the component is on, where parentOrMainDisplayArea takes the primary one,
    // so the two can differ with several displays.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (c.getScreenBounds()))
        return display->userArea;

    return {};
}

int TreskLuaUi::parentWidthOf (const juce::Component& c)
{
    auto* parent = c.getParentComponent();
    return parent != nullptr ? parent->getWidth() : displayAreaOf (c).getWidth();
}

int TreskLuaUi::parentHeightOf (const juce::Component& c)
{
    auto* parent = c.getParentComponent();
    return parent != nullptr ? parent->getHeight() : displayAreaOf (c).getHeight();
}

void TreskLuaUi::centreWithHeldSize (juce::Component& c, int width, int height)
{
    // As the framework computes it, with the size held.
    width = heldSize (width);
    // Both sizes are held before the position is worked out, else an oversized component would end
    // up off centre.
    height = heldSize (height);
    // Bounds are set in the space before the component's transform, so the area is taken back
    // through it.
    const auto area = parentOrMainDisplayArea (c).transformedBy (c.getTransform().inverted());
    // In an area of 800 by 600 at the origin, a size of 200 by 100 lands at 300, 250.
    c.setBounds (heldBounds ({ area.getCentreX() - width / 2, area.getCentreY() - height / 2, width, height }));
}

void TreskLuaUi::setHeldBoundsRelative (juce::Component& c, const juce::Rectangle<float>& proportions)
{
    // Proportions 0.25, 0, 0.5, 1 in a parent of 800 by 600 give 200, 0, 400, 600. The clamp comes
    // before the product, so that the rounding below gets numbers that fit an int.
    const auto area = clampedProportions (proportions) * juce::Point<float> ((float) parentWidthOf (c), (float) parentHeightOf (c));
    c.setBounds (heldBounds (area.toNearestInt()));
}

void TreskLuaUi::setHeldBoundsInset (juce::Component& c, const juce::BorderSize<int>& borders)
{
    // Borders of 10 in a parent of 800 by 600 leave 780 by 580 at 10, 10. Borders wider than the
    // area leave a negative size, which is held to 0.
    c.setBounds (heldBounds (clampedPixels (borders).subtractedFrom (parentOrMainDisplayArea (c))));
}

void TreskLuaUi::setHeldBoundsToFit (juce::Component& c, const juce::Rectangle<int>& area, juce::Justification justification,
                                     bool onlyReduceInSize)
{
    // The framework fits the component within the area (or leaves its size).
    c.setBoundsToFit (heldBounds (area), justification, onlyReduceInSize);
}

juce::Rectangle<float> TreskLuaUi::clampedProportions (const juce::Rectangle<float>& area) noexcept
{
    // Only NaN differs from itself; jlimit would let it through, as its comparisons fail.
    auto held = [] (float v) { return v != v ? 0.0f : juce::jlimit (-maxProportion, maxProportion, v); };
    return { held (area.getX()), held (area.getY()), held (area.getWidth()), held (area.getHeight()) };
}
