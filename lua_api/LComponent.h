#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

struct lua_State;

/** The component that scripts make with "Component": the framework's own,
    which the script can put on the desktop as a window of its own. */
class LComponent : public juce::Component
{
public:
    LComponent();
    explicit LComponent (const juce::String& name);

    /** Opens the component as a top-level window with the style flags (the
        "ComponentPeer" constants) and no native parent. Bit 31, the
        semi-transparent flag scripts know, becomes the framework's own. */
    void addToDesktop (int styleFlags);

    /** The flags as the framework reads them. */
    static int frameworkStyleFlags (int scriptFlags) noexcept;

    /** The bytes of the image that a snapshot of that many pixels at the
        scale takes (at least one pixel each way, as the framework makes
        it); infinite for a size that is not a number. */
    static double snapshotBytes (double width, double height, double scale) noexcept;

    /** Registers "DropShadow", "DropShadower", "LComponent" and "Component". */
    static void wrapForLua (lua_State* L);
};
