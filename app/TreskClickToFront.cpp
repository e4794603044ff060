/*
 * Clears the click-to-front flag while the window is active or a child in it holds the focus.
 */
#include "app/TreskClickToFront.h"

void TreskClickToFront::follow (juce::TopLevelWindow& window)
{
    window.setBroughtToFrontOnMouseClick (! (window.isActiveWindow() || window.hasKeyboardFocus (true)));
}
