/*
 * Stores colours as whole ARGB numbers in component properties; set and find share one
 * lock-guarded name table.
 */
#include "widgets/TreskColourIds.h"

#include <mutex>
#include <unordered_map>

const juce::Identifier& TreskColourIds::propertyOf (int colourId)
{
    static std::mutex lock;
    static std::unordered_map<int, juce::Identifier> names;

    const std::lock_guard<std::mutex> guard (lock);
    auto found = names.find (colourId);

    if (found == names.end())
        found = names.emplace (colourId, juce::Identifier ("jcclr_" + juce::String::toHexString (colourId))).first;

    // The reference stays good after the lock is released: unordered_map does not move its entries
    // when it grows, and none is erased.
    return found->second;
}

void TreskColourIds::set (juce::Component& component, int colourId, juce::Colour colour)
{
    // The property set answers true only for a new or different value, so an equal colour causes
    // no colourChanged.
    if (component.getProperties().set (propertyOf (colourId), (int) colour.getARGB()))
        component.colourChanged();
}

juce::Colour TreskColourIds::find (const juce::Component& component, int colourId)
{
    if (auto* value = component.getProperties().getVarPointer (propertyOf (colourId)))
        return juce::Colour ((juce::uint32) static_cast<int> (*value));

    // As Component::findColour goes on, without making the name again.
    return component.getLookAndFeel().findColour (colourId);
}
