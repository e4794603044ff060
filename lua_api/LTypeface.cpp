/*
 * Exposes typefaces to scripts in two forms: the counted pointer, made by pointerFor(), and an
 * owning handle to the face itself, made by push() and handleFor(). The creation functions return
 * the pointer form, or nil when no face results. A handle accounts for its reference by hand:
 * push() adds one and the Disposal specialization gives it back. The cache size and font bytes
 * that scripts pass are checked before the framework sees them.
 */
#include "lua_api/LTypeface.h"

#include <luabind/luabind.hpp>

#include "foundation/TreskFontData.h"
#include "lua_api/LMemoryBlockData.h"
#include "lua_api/TreskLuaArguments.h"
#include "lua_api/TreskLuaLimits.h"
#include "lua_api/TreskLuaUi.h"

/** A script's handle to a typeface holds one of its references. */
template <>
struct TreskScriptHandles::Disposal<juce::Typeface>
{
    // Pairs with the incReferenceCount() in LTypeface::push(); the face is deleted here only if
    // this was the last reference.
    static void dispose (juce::Typeface* typeface) { typeface->decReferenceCount(); }
};

namespace { namespace scriptTypefaces
{
    using juce::Typeface;

    // What the cache keeps per font: two names, a count and a pointer.
    constexpr size_t cachedFaceBytes = 2 * sizeof (juce::String) + sizeof (size_t) + sizeof (void*);

    luabind::object createForFont (lua_State* L, const juce::Font& font)
    {
        return LTypeface::pointerFor (L, Typeface::createSystemTypefaceFor (font));
    }

    /** Below one font the cache hands out a face of an empty list. */
    void setTypefaceCacheSize (int numFonts)
    {
        if (numFonts < 1 || numFonts > LTypeface::maxCacheSize())
            TreskLuaArgs::outOfRange ("Typeface:setTypefaceCacheSize", "number of fonts", numFonts);

        Typeface::setTypefaceCacheSize (numFonts);
    }

    void scanFolderForFonts (const juce::File& folder)
    {
        TreskLuaUi::requireMessageThread();
        Typeface::scanFolderForFonts (folder);
    }

    // The framework's edge table has no script class: made, it would be lost.
    void getEdgeTableForGlyph (Typeface&, int, const juce::AffineTransform&, float)  { TreskLuaUi::unregisteredClass(); }
}}

luabind::object LTypeface::pointerFor (lua_State* L, juce::Typeface::Ptr typeface)
{
    if (typeface == nullptr)
        return {};

    return luabind::object (L, typeface);
}

void LTypeface::push (lua_State* L, juce::Typeface::Ptr typeface)
{
    using Handle = TreskScriptHandle<juce::Typeface>;
    namespace detail = TreskScriptHandles::detail;

    if (typeface == nullptr)
    {
        lua_pushnil (L);
        return;
    }

    auto* face = typeface.get();
    const auto [cls, dynamic] = detail::classOf (L, face);
    // The handle stores a raw pointer, so it needs a reference of its own before the parameter
    // drops its one on return. For a face held by one font and passed as a copied Ptr, the count
    // goes from 2 to 3 here and back to 2 on return: the font's and the handle's.
    face->incReferenceCount();
    detail::pushHolder (L, cls, Handle (Handle::Owning {}, face, cls != nullptr ? cls->name() : nullptr), dynamic);
}

luabind::object LTypeface::handleFor (lua_State* L, juce::Typeface::Ptr typeface)
{
    // push() leaves exactly one value, nil included, so a single pop after the object has taken
    // its reference restores the stack.
    push (L, typeface);
    luabind::object handle (luabind::from_stack (L, -1));
    lua_pop (L, 1);
    return handle;
}

luabind::object LTypeface::createFromData (lua_State* L, const LMemoryBlockData* data, double numBytes)
{
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. For a
    // block of 100 bytes, 100 passes and 100.5 gives nil; 99.5 passes and is cut to 99 below.
    if (data == nullptr || ! (numBytes >= 0.0 && numBytes <= (double) data->getSize()))
        return {};

    const auto size = (size_t) numBytes;
    const auto* address = data->getAddress();

    if (! TreskFontData::isFontData (address, size))
        return {};

    return pointerFor (L, juce::Typeface::createSystemTypefaceFor (address, size));
}

// Divides the byte limit by the size of one cache record and caps the result at the int range
// before the cast. With 8-byte pointers and size_t a record counts 2 * 8 + 8 + 8 = 32 bytes, so a
// limit of 3200 bytes would allow 100 fonts.
int LTypeface::maxCacheSize()
{
    return (int) juce::jmin ((size_t) std::numeric_limits<int>::max(), TreskLuaLimits::maxBytes() / scriptTypefaces::cachedFaceBytes);
}

void LTypeface::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using namespace scriptTypefaces;
    using TreskLuaBind::bindable;

    TreskLuaArgs::installErrorHandler();

    // The two createSystemTypefaceFor entries are overloads that luabind tells apart by their
    // arguments: a font, or a memory block's handle with a byte count.
    module (L)
    [
        class_<Typeface::Ptr> ("TypefacePtr"),

        class_<Typeface> ("Typeface")
            .scope
            [
                def ("createSystemTypefaceFor", &createForFont),
                def ("createSystemTypefaceFor", &LTypeface::createFromData),
                def ("setTypefaceCacheSize", &setTypefaceCacheSize),
                def ("clearTypefaceCache", &Typeface::clearTypefaceCache),
                def ("scanFolderForFonts", &scanFolderForFonts)
            ]
            .def ("getName", bindable (&Typeface::getName))
            .def ("getStyle", bindable (&Typeface::getStyle))
            .def ("isSuitableForFont", &Typeface::isSuitableForFont)
            .def ("getAscent", &Typeface::getAscent)
            .def ("getDescent", &Typeface::getDescent)
            .def ("getHeightToPointsFactor", &Typeface::getHeightToPointsFactor)
            .def ("getStringWidth", &Typeface::getStringWidth)
            .def ("getGlyphPositions", &Typeface::getGlyphPositions)
            .def ("getOutlineForGlyph", &Typeface::getOutlineForGlyph)
            .def ("getEdgeTableForGlyph", &getEdgeTableForGlyph)
            .def ("isHinted", &Typeface::isHinted)
            .def ("applyVerticalHintingTransform", &Typeface::applyVerticalHintingTransform)
    ];
}
