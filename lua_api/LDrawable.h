#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

struct lua_State;

/** The framework's drawables as the script classes "Drawable" and
    "DrawableComposite". The factories read data from outside as the
    framework would, but refuse before it does what it would do unsafely:
    images whose header announces more pixels than the byte limit, SVG text
    past TreskXmlLimits or TreskSvgLimits. Drawables are components: they are
    made and used on the message thread only. */
struct LDrawable
{
    /** The drawable of image or SVG bytes (null when the bytes make none or
        are refused). */
    static std::unique_ptr<juce::Drawable> fromData (const void* data, size_t numBytes);

    /** Registers "Drawable", then "DrawableComposite". */
    static void wrapForLua (lua_State* L);
};
