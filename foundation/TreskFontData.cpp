/*
 * Tests font bytes by making a FreeType face of them in a library instance of its own, then frees
 * both.
 */
#include "foundation/TreskFontData.h"

#include <ft2build.h>
#include FT_FREETYPE_H

bool TreskFontData::isFontData (const void* data, size_t numBytes)
{
    // numBytes is cast to FT_Long below, so a size beyond its range must be refused first.
    if (data == nullptr || numBytes == 0 || numBytes > (size_t) std::numeric_limits<FT_Long>::max())
        return false;

    FT_Library library = nullptr;
    if (FT_Init_FreeType (&library) != 0)
        return false;

    FT_Face face = nullptr;
    const bool ok = FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) numBytes, 0, &face) == 0;
    if (ok)
        FT_Done_Face (face);

    FT_Done_FreeType (library);
    return ok;
}

bool TreskFontData::isFontData (const juce::MemoryBlock& bytes)
{
    return isFontData (bytes.getData(), bytes.getSize());
}
