#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Whether a click in a top-level window brings it to the front. Bringing a
    window to the front asks the window manager to activate it, and some
    window managers answer with a configure event that the framework takes as
    a reason to close the open menus: the menu a click on a menu bar title
    has just opened closes again. A window that is active or holds the
    keyboard focus is already in front, so only another one is brought
    forward by a click. */
class TreskClickToFront
{
public:
    /** Sets the window's bring-to-front-on-click flag; called whenever its
        active state or its keyboard focus changes. */
    static void follow (juce::TopLevelWindow& window);
};
