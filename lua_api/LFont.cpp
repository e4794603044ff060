/*
 * Makes JUCE's Font usable from Lua, with the numbers a script passes brought into range before a
 * font sees them. Heights arrive as a type of their own, whose luabind converter replaces NaN,
 * while scales and kernings go through two holding functions that the setters share. Typefaces
 * travel in both directions as pointers, and LTypeface turns the outgoing ones into Lua objects. A
 * font can also be read from a text, with defaults for the parts it leaves out.
 */
#include "lua_api/LFont.h"

#include <luabind/luabind.hpp>

#include "lua_api/LTypeface.h"
#include "lua_api/TreskLuaArguments.h"
#include "lua_api/TreskLuaConstruct.h"
#include "lua_api/TreskLuaUi.h"

namespace { namespace scriptFonts
{
    using juce::Font;
    using juce::String;

    /** A font of no typeface would be read through a null pointer. */
    void initFromTypeface (const luabind::argument& self, const juce::Typeface::Ptr& typeface)
    {
        if (typeface == nullptr)
            throw TreskLuaArgumentError ("Font:Font: the typeface pointer is empty");

        // Bound as "__init", this plays the part of a constructor for luabind, so the font is
        // built into the script's self object instead of being returned.
        TreskLuaConstruct::into<Font, const juce::Typeface::Ptr&> (self, typeface);
    }

    /** A font's height: the framework holds it to 0.1 to 10000, but lets NaN
        through, which its measures turn into whole pixels. NaN is the
        default height here. */
    struct Height
    {
        // A separate type, not a plain float, lets luabind choose the converter below for height
        // arguments alone; scales and kernings keep the usual float conversion.
        float value = 0.0f;
        operator float() const noexcept { return value; }
    };

    // Taking Height instead of float is the whole point of these three: NaN is already replaced
    // when they run, and the framework then applies its own limits.
    void setHeight (Font& f, Height h)                  { f.setHeight (h); }
    Font withHeight (const Font& f, Height h)           { return f.withHeight (h); }
    Font withPointHeight (const Font& f, Height h)      { return f.withPointHeight (h); }

    /** Glyphs are rendered at the font's height times its horizontal scale,
        and set apart by its kerning times its height: held so that neither
        takes a glyph past what the renderer can place (heights stop at
        10000). */
    constexpr float minHorizontalScale = 1.0f / 256.0f, maxHorizontalScale = 256.0f, maxKerning = 4.0f;

    // NaN is the one value unequal to itself, and it would pass through jlimit because its
    // comparisons are false. So NaN gives 1, 0 gives 1/256 and 1000 gives 256.
    float heldScale (float scale)      { return scale != scale ? 1.0f : juce::jlimit (minHorizontalScale, maxHorizontalScale, scale); }
    // Negative kerning is allowed, as it draws glyphs together: -10 becomes -4, and NaN becomes 0.
    // At the greatest height, 10000, a kerning of 4 sets glyphs 40000 apart.
    float heldKerning (float kerning)  { return kerning != kerning ? 0.0f : juce::jlimit (-maxKerning, maxKerning, kerning); }

    // For a scale that the framework worked out itself, which no argument check could have held
    // beforehand.
    void keepScale (Font& f)
    {
        const auto scale = f.getHorizontalScale();
        // The font is written to only when holding changes the scale. A NaN scale also counts as
        // changed, since it differs from everything.
        if (heldScale (scale) != scale)
            f.setHorizontalScale (heldScale (scale));
    }

    void setHorizontalScale (Font& f, float scale)       { f.setHorizontalScale (heldScale (scale)); }
    void setExtraKerningFactor (Font& f, float kerning)  { f.setExtraKerningFactor (heldKerning (kerning)); }
    Font withExtraKerningFactor (const Font& f, float kerning)  { return f.withExtraKerningFactor (heldKerning (kerning)); }
    // The framework keeps the width by multiplying the scale by old height over new height. Going
    // from 1000 to 0.1 at scale 1 would give 10000, so the scale is held afterwards, to 256.
    void setHeightWithoutChangingWidth (Font& f, Height height)  { f.setHeightWithoutChangingWidth (height); keepScale (f); }

    // This and the next function are bound under one script name; luabind picks between them by
    // whether the style is given as flags or as a name.
    void setSizeAndStyleFlags (Font& f, Height height, int flags, float scale, float kerning)
    {
        f.setSizeAndStyle (height, flags, heldScale (scale), heldKerning (kerning));
    }

    void setSizeAndStyleNamed (Font& f, Height height, const String& style, float scale, float kerning)
    {
        f.setSizeAndStyle (height, style, heldScale (scale), heldKerning (kerning));
    }

    // The fallbacks are read by every paint of the program.
    void setFallbackFontStyle (const String& style)  { TreskLuaUi::requireMessageThread(); Font::setFallbackFontStyle (style); }
    void setFallbackFontName (const String& name)    { TreskLuaUi::requireMessageThread(); Font::setFallbackFontName (name); }

    luabind::object getDefaultTypefaceForFont (lua_State* L, const Font& font)
    {
        return LTypeface::pointerFor (L, Font::getDefaultTypefaceForFont (font));
    }
}}

// Gives the type the name of what a script actually passes for it.
TRESK_LUA_TYPE_NAME (scriptFonts::Height, "number")

namespace luabind
{
    template <>
    struct default_converter<scriptFonts::Height> : native_converter_base<scriptFonts::Height>
    {
        // Asks for a true Lua number, so the string "12" is refused although Lua could convert it.
        // This keeps the two Font constructors that start with a name apart, where a string may be
        // a style.
        static int compute_score (lua_State* L, int index)  { return lua_type (L, index) == LUA_TNUMBER ? 0 : -1; }

        scriptFonts::Height from (lua_State* L, int index)
        {
            // Narrowing from Lua's double comes before the NaN test, which therefore sees the
            // value the font would get.
            const auto h = TreskLuaArgs::toFloat (lua_tonumber (L, index));
            return { h != h ? juce::Font().getHeight() : h };
        }

        void to (lua_State* L, scriptFonts::Height value)  { lua_pushnumber (L, value.value); }
    };
}

luabind::object LFont::getTypeface (lua_State* L, const juce::Font& font)
{
    return LTypeface::handleFor (L, font.getTypefacePtr());
}

// For "Arial; 12.5 Bold" the separator is at 5, the name is "Arial", the rest is "12.5 Bold", the
// height 12.5 and the style "Bold".
juce::Font LFont::fromString (const juce::String& text)
{
    using juce::Font;

    const int separator = text.indexOfChar (';');
    juce::String name;

    // A missing separator gives -1 and a leading one gives 0; in both cases the name stays empty
    // and the default below is used.
    if (separator > 0)
        name = text.substring (0, separator).trim();

    if (name.isEmpty())
        name = Font::getDefaultSansSerifFontName();

    // Without a separator this starts at -1 + 1 = 0, so the whole text is read as size and style:
    // "14 Bold" is the default sans serif at 14, bold.
    const auto sizeAndStyle = text.substring (separator + 1).trimStart();
    auto height = TreskLuaArgs::toFloat (sizeAndStyle.getDoubleValue());

    // A text that does not begin with a number reads as 0, so a missing height ends up here
    // together with zero and negative ones.
    if (height <= 0)
        height = 10.0f;

    // The style is all that follows the first blank, so "12 Bold Italic" keeps both words, and
    // "12" alone leaves it empty.
    return Font (name, sizeAndStyle.fromFirstOccurrenceOf (" ", false, false), height);
}

void LFont::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using namespace scriptFonts;
    using TreskLuaBind::bindable;

    TreskLuaArgs::installErrorHandler();

    // The functions within scope belong to the class itself and are called without a font. The
    // typeface "__init" stands beside the three declared constructors as a further overload.
    module (L)
    [
        class_<LFont> ("LFont"),

        class_<Font> ("Font")
            .enum_ ("FontStyleFlags")
            [
                value ("plain", Font::plain),
                value ("bold", Font::bold),
                value ("italic", Font::italic),
                value ("underlined", Font::underlined)
            ]
            .def (constructor<Height, int>())
            .def (constructor<const String&, Height, int>())
            .def (constructor<const String&, const String&, Height>())
            .def ("__init", &initFromTypeface)
            .scope
            [
                def ("fromString", &LFont::fromString),
                def ("setFallbackFontStyle", &setFallbackFontStyle),
                def ("getFallbackFontStyle", &Font::getFallbackFontStyle),
                def ("setFallbackFontName", &setFallbackFontName),
                def ("getFallbackFontName", &Font::getFallbackFontName),
                def ("findAllTypefaceStyles", &Font::findAllTypefaceStyles),
                def ("findAllTypefaceNames", &Font::findAllTypefaceNames),
                def ("getDefaultTypefaceForFont", &getDefaultTypefaceForFont),
                def ("getDefaultStyle", &Font::getDefaultStyle),
                def ("getDefaultMonospacedFontName", &Font::getDefaultMonospacedFontName),
                def ("getDefaultSerifFontName", &Font::getDefaultSerifFontName),
                def ("getDefaultSansSerifFontName", &Font::getDefaultSansSerifFontName)
            ]
            .def ("setTypefaceName", &Font::setTypefaceName)
            .def ("getTypefaceName", bindable (&Font::getTypefaceName))
            .def ("getTypefaceStyle", bindable (&Font::getTypefaceStyle))
            .def ("setTypefaceStyle", &Font::setTypefaceStyle)
            .def ("withTypefaceStyle", &Font::withTypefaceStyle)
            .def ("getAvailableStyles", &Font::getAvailableStyles)
            .def ("withHeight", &withHeight)
            .def ("withPointHeight", &withPointHeight)
            .def ("setHeight", &setHeight)
            .def ("setHeightWithoutChangingWidth", &setHeightWithoutChangingWidth)
            .def ("getHeight", bindable (&Font::getHeight))
            .def ("getHeightInPoints", &Font::getHeightInPoints)
            .def ("getAscent", &Font::getAscent)
            .def ("getAscentInPoints", &Font::getAscentInPoints)
            .def ("getDescent", &Font::getDescent)
            .def ("getDescentInPoints", &Font::getDescentInPoints)
            .def ("getStyleFlags", bindable (&Font::getStyleFlags))
            .def ("withStyle", &Font::withStyle)
            .def ("setStyleFlags", &Font::setStyleFlags)
            .def ("setBold", &Font::setBold)
            .def ("boldened", &Font::boldened)
            .def ("isBold", bindable (&Font::isBold))
            .def ("setItalic", &Font::setItalic)
            .def ("italicised", &Font::italicised)
            .def ("setUnderline", &Font::setUnderline)
            .def ("isUnderlined", bindable (&Font::isUnderlined))
            .def ("getHorizontalScale", bindable (&Font::getHorizontalScale))
            .def ("setHorizontalScale", &setHorizontalScale)
            .def ("getExtraKerningFactor", bindable (&Font::getExtraKerningFactor))
            .def ("withExtraKerningFactor", &withExtraKerningFactor)
            .def ("setExtraKerningFactor", &setExtraKerningFactor)
            .def ("setSizeAndStyle", &setSizeAndStyleFlags)
            .def ("setSizeAndStyle", &setSizeAndStyleNamed)
            .def ("getStringWidth", &Font::getStringWidth)
            .def ("getStringWidthFloat", &Font::getStringWidthFloat)
            .def ("getGlyphPositions", &Font::getGlyphPositions)
            .def ("getTypeface", &LFont::getTypeface)
            .def ("toString", &Font::toString)
    ];
}
