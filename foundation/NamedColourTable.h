/*
 * Holds a fixed table of names and colour values, with its length worked out at compile time.
 * Being inline constexpr, the table and its count are one object each across the sources that
 * include them, and need no set-up at run time. Valid indices run from 0 to numNamedColours - 1.
 */
#pragma once

#include <juce_core/juce_core.h>

/** A colour with the name the colour lists show for it. */
struct NamedColour
{
    /* A string literal in every entry of the table, so it lives as long as the program and must
       not be freed. */
    const char* name;
    /* Alpha in the top byte, then red, green and blue: Orange, 0xFFFFA500, has red 255, green 165
       and blue 0. Every entry of the table has alpha 0xFF, fully opaque. */
    juce::uint32 argb;
};

/** The named colours that colour lists offer, in the order they show them;
    no two share a value. */
inline constexpr NamedColour namedColourTable[] =
{
    { "Black", 0xFF000000 },
    { "White", 0xFFFFFFFF },
    { "Grey", 0xFF808080 },
    { "Dark Grey", 0xFF555555 },
    { "Light Grey", 0xFFD3D3D3 },
    { "Red", 0xFFFF0000 },
    { "Green", 0xFF008000 },
    { "Blue", 0xFF0000FF },
    { "Yellow", 0xFFFFFF00 },
    { "Cyan", 0xFF00FFFF },
    { "Magenta", 0xFFFF00FF },
    { "Dark Red", 0xFF8B0000 },
    { "Dark Green", 0xFF006400 },
    { "Dark Blue", 0xFF00008B },
    { "Dark Cyan", 0xFF008B8B },
    { "Dark Magenta", 0xFF8B008B },
    { "Light Blue", 0xFFADD8E6 },
    { "Light Green", 0xFF90EE90 },
    { "Light Coral", 0xFFF08080 },
    { "Light Pink", 0xFFFFB6C1 },
    { "Light Yellow", 0xFFFFFFE0 },
    { "Orange", 0xFFFFA500 },
    { "Purple", 0xFF800080 },
    { "Brown", 0xFFA52A2A },
    { "Pink", 0xFFFFC0CB },
    { "Gold", 0xFFFFD700 },
    { "Silver", 0xFFC0C0C0 },
    { "Forest Green", 0xFF228B22 },
    { "Sea Green", 0xFF2E8B57 },
    { "Sky Blue", 0xFF87CEEB },
    { "Royal Blue", 0xFF4169E1 },
    { "Coral", 0xFFFF7F50 },
    { "Salmon", 0xFFFA8072 },
    { "Crimson", 0xFFDC143C },
    { "Indigo", 0xFF4B0082 },
    { "Violet", 0xFFEE82EE },
    { "Turquoise", 0xFF40E0D0 },
    { "Teal", 0xFF008080 },
    { "Maroon", 0xFF800000 },
    { "Navy", 0xFF000080 },
    { "Olive", 0xFF808000 },
    { "Chocolate", 0xFFD2691E },
    { "Sienna", 0xFFA0522D },
    { "Peru", 0xFFCD853F },
    { "Tan", 0xFFD2B48C },
    { "Wheat", 0xFFF5DEB3 },
    { "Steel Blue", 0xFF4682B4 },
    { "Slate Blue", 0xFF6A5ACD },
    { "Cornflower Blue", 0xFF6495ED },
    { "Dodger Blue", 0xFF1E90FF },
    { "Deep Sky Blue", 0xFF00BFFF },
    { "Firebrick", 0xFFB22222 },
    { "Hot Pink", 0xFFFF69B4 },
    { "Deep Pink", 0xFFFF1493 },
    { "Lime Green", 0xFF32CD32 },
    { "Yellow Green", 0xFF9ACD32 },
    { "Orange Red", 0xFFFF4500 },
    { "Dim Grey", 0xFF696969 },
    { "Slate Grey", 0xFF708090 },
    { "Gainsboro", 0xFFDCDCDC },
    { "Beige", 0xFFF5F5DC },
    { "Khaki", 0xFFF0E68C },
    { "Lavender", 0xFFE6E6FA },
    { "Error Default", 0xFFCC0000 },
};

/* The array's size divided by one entry's: with entries of 16 bytes, 1024 / 16 gives 64. */
inline constexpr int numNamedColours = (int) (sizeof (namedColourTable) / sizeof (namedColourTable[0]));
/* Adding or removing an entry stops the build until this number is changed too. */
static_assert (numNamedColours == 64);
