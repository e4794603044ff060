#include "lua_api/TreskLuaUi.h"

#include "foundation/TreskText.h"

#include <stdexcept>

bool TreskLuaUi::onMessageThread()
{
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
    requireMessageThread();
    requireDisplay (where);
    return text;
}

void TreskLuaUi::checkLaidOut (const juce::String& text, const char* where, bool lines)
{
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

juce::Rectangle<float> TreskLuaUi::clampedProportions (const juce::Rectangle<float>& area) noexcept
{
    auto held = [] (float v) { return v != v ? 0.0f : juce::jlimit (-maxProportion, maxProportion, v); };
    return { held (area.getX()), held (area.getY()), held (area.getWidth()), held (area.getHeight()) };
}
