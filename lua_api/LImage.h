#pragma once

#include <juce_graphics/juce_graphics.h>

struct lua_State;

/** The framework's images as the script classes "ImageType", "Image" and
    "ImageFileFormat". Images that scripts make, rescale or load are held to
    the byte limit; image files and data are decoded only when their header
    announces no more pixels than it allows. */
struct LImage
{
    /** The bytes an image of that size takes; the Lua error "<where>: width
        out of range (n)" (or height) below 1, "<where>: size out of range (n)"
        past the byte limit. */
    static void checkSize (juce::Image::PixelFormat format, int width, int height, const char* where);

    /** The image of the bytes; a null image for bytes the framework reads as
        no image, whose header announces too many pixels, or past the limit. */
    static juce::Image decode (const void* data, size_t numBytes);

    /** Tells the collector of L what a new image that a script now holds
        takes (nothing for a null one); gives the image back. */
    static const juce::Image& made (lua_State* L, const juce::Image& image);

    /** The same for an image of that format and size. */
    static void made (lua_State* L, juce::Image::PixelFormat format, int width, int height);

    /** The bytes of a file the framework would read as an image: false for
        one that cannot be read or is larger than the byte limit. */
    static bool readImageFile (const juce::File& file, juce::MemoryBlock& bytes);

    /** Registers "ImageType", "Image", then "ImageFileFormat". */
    static void wrapForLua (lua_State* L);
};
