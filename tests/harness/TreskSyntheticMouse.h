#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A mouse event on the component at a position of its own, as the framework
    would hand it to the component's mouse callbacks. */
inline juce::MouseEvent treskMouseEvent (juce::Component& c, juce::Point<float> position, int clicks = 1,
                                         juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, position, now, clicks, false);
}
