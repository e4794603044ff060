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

        TreskLuaConstruct::into<Font, const juce::Typeface::Ptr&> (self, typeface);
    }

    // The fallbacks are read by every paint of the program.
    void setFallbackFontStyle (const String& style)  { TreskLuaUi::requireMessageThread(); Font::setFallbackFontStyle (style); }
    void setFallbackFontName (const String& name)    { TreskLuaUi::requireMessageThread(); Font::setFallbackFontName (name); }

    luabind::object getDefaultTypefaceForFont (lua_State* L, const Font& font)
    {
        return LTypeface::pointerFor (L, Font::getDefaultTypefaceForFont (font));
    }
}}

luabind::object LFont::getTypeface (lua_State* L, const juce::Font& font)
{
    return LTypeface::handleFor (L, font.getTypefacePtr());
}

juce::Font LFont::fromString (const juce::String& text)
{
    using juce::Font;

    const int separator = text.indexOfChar (';');
    juce::String name;

    if (separator > 0)
        name = text.substring (0, separator).trim();

    if (name.isEmpty())
        name = Font::getDefaultSansSerifFontName();

    const auto sizeAndStyle = text.substring (separator + 1).trimStart();
    auto height = TreskLuaArgs::toFloat (sizeAndStyle.getDoubleValue());

    if (height <= 0)
        height = 10.0f;

    return Font (name, sizeAndStyle.fromFirstOccurrenceOf (" ", false, false), height);
}

void LFont::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using namespace scriptFonts;
    using TreskLuaBind::bindable;

    TreskLuaArgs::installErrorHandler();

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
            .def (constructor<float, int>())
            .def (constructor<const String&, float, int>())
            .def (constructor<const String&, const String&, float>())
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
            .def ("withHeight", &Font::withHeight)
            .def ("withPointHeight", &Font::withPointHeight)
            .def ("setHeight", &Font::setHeight)
            .def ("setHeightWithoutChangingWidth", &Font::setHeightWithoutChangingWidth)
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
            .def ("setHorizontalScale", &Font::setHorizontalScale)
            .def ("getExtraKerningFactor", bindable (&Font::getExtraKerningFactor))
            .def ("withExtraKerningFactor", &Font::withExtraKerningFactor)
            .def ("setExtraKerningFactor", &Font::setExtraKerningFactor)
            .def ("setSizeAndStyle", static_cast<void (Font::*) (float, int, float, float)> (&Font::setSizeAndStyle))
            .def ("setSizeAndStyle", static_cast<void (Font::*) (float, const String&, float, float)> (&Font::setSizeAndStyle))
            .def ("getStringWidth", &Font::getStringWidth)
            .def ("getStringWidthFloat", &Font::getStringWidthFloat)
            .def ("getGlyphPositions", &Font::getGlyphPositions)
            .def ("getTypeface", &LFont::getTypeface)
            .def ("toString", &Font::toString)
    ];
}
