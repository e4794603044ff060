/*
 * Turns text into a rectangle whose four numbers are each limited on their own, so cutting x
 * leaves the width as it was.
 */
#include "foundation/TreskBounds.h"

#include "foundation/TreskText.h"

juce::Rectangle<int> TreskBounds::clamped (juce::Rectangle<int> r) noexcept
{
    return { juce::jlimit (-maxCoordinate, maxCoordinate, r.getX()), juce::jlimit (-maxCoordinate, maxCoordinate, r.getY()),
             juce::jlimit (0, maxSize, r.getWidth()), juce::jlimit (0, maxSize, r.getHeight()) };
}

juce::Rectangle<int> TreskBounds::fromText (const juce::String& text)
{
    auto parts = juce::StringArray::fromTokens (text, ",; \t\r\n", "");
    // Without this, "1,,2" would yield an empty piece that shifts the later numbers into the wrong
    // fields.
    parts.removeEmptyStrings();

    if (parts.size() < 4)
        return {};

    return clamped ({ TreskText::toInt (parts[0]), TreskText::toInt (parts[1]), TreskText::toInt (parts[2]),
                      TreskText::toInt (parts[3]) });
}
