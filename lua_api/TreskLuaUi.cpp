#include "lua_api/TreskLuaUi.h"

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
