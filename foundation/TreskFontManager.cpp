/*
 * Keeps four lists of fonts (OS, imported, built-in and placeholder) and converts fonts to text
 * and back with their help. The constructor fills the lists through reloadFonts, which leaves the
 * imported and placeholder ones to their own reload methods. The text of a font ends in the number
 * of the list that holds its typeface, and reading the text looks the name up in that list. Both
 * directions thus depend on the lists, so the reload methods drop the cached last conversions.
 */
#include "foundation/TreskFontManager.h"

#include "BuiltInResources.h"

#include <cmath>

namespace
{
    const char* const builtInResourceNames[TreskFontManager::numBuiltInFonts] =
    {
        "FONT_LCD_ttf",
        "FONT_Digital7_ttf",
        "FONT_DottyShadow_ttf",
        "FONT_ZX81_ttf",
        "FONT_Invasion2000_ttf",
        "FONT_Digit_ttf",
        "FONT_Computerfont_ttf",
        "FONT_Electronic_Highway_Sign_ttf",
        "FONT_Karmatic_Arcade_ttf",
        "FONT_60sekuntia_ttf",
        "FONT_WarenhausStandard_ttf"
    };

    /** A number field clamped to [low, high]; NaN gives the fallback. */
    float boundedField (const juce::String& field, double low, double high, float fallback)
    {
        // NaN is tested first because it compares false with both limits, so jlimit would pass it
        // on. Clamping happens in double, before the cast: 1e300 against a limit of 10000 becomes
        // 10000 and never overflows a float.
        const auto value = field.getDoubleValue();
        return std::isnan (value) ? fallback : (float) juce::jlimit (low, high, value);
    }

    bool holdsTypeface (const juce::Array<juce::Font>& fonts, const juce::String& name)
    {
        for (const auto& font : fonts)
            if (font.getTypefaceName() == name)
                return true;

        return false;
    }
}

// activeSource is called from here by way of reloadFonts, so what it uses must be ready before
// this object is built.
TreskFontManager::TreskFontManager (ActiveSource sourceOfTheActivePanel)
    : activeSource (std::move (sourceOfTheActivePanel))
{
    reloadFonts();
}

//==============================================================================
juce::String TreskFontManager::getStringFromFont (const juce::Font& font) const
{
    // The flag matters before the first call, when lastFontIn is a default font that could equal
    // the argument while lastStringOut is still empty.
    if (! lastStringValid || ! (lastFontIn == font))
    {
        lastStringOut = makeStringFromFont (font);
        lastFontIn = font;
        lastStringValid = true;
    }

    return lastStringOut;
}

juce::Font TreskFontManager::getFontFromString (const juce::String& text) const
{
    if (! lastFontValid || lastStringIn != text)
    {
        lastFontOut = makeFontFromString (text);
        lastStringIn = text;
        lastFontValid = true;
    }

    return lastFontOut;
}

void TreskFontManager::forgetLastConversions()
{
    lastStringValid = lastFontValid = false;
}

juce::String TreskFontManager::makeStringFromFont (const juce::Font& font) const
{
    juce::StringArray fields;
    fields.add (font.getTypefaceName());
    fields.add (juce::String (font.getHeight()));
    fields.add (font.isBold() ? "1" : "0");
    fields.add (font.isItalic() ? "1" : "0");
    fields.add (font.isUnderlined() ? "1" : "0");
    fields.add (juce::String (font.getExtraKerningFactor()));
    fields.add (juce::String (font.getHorizontalScale()));
    fields.add (juce::String (getFontSetIndex (font)));
    return fields.joinIntoString (";");
}

juce::Font TreskFontManager::makeFontFromString (const juce::String& text) const
{
    // makeStringFromFont writes seven separators, so text without one is read in the framework's
    // form, and empty text gives a font of height 15.
    if (! text.containsChar (';'))
    {
        if (text.isEmpty())
            return juce::Font (15.0f);

        // The framework's form takes any height it reads, NaN included.
        auto font = juce::Font::fromString (text);
        if (std::isnan (font.getHeight()))
            font.setHeight (10.0f);

        return font;
    }

    juce::StringArray fields;
    // A ';' between quotes does not split a field, and empty fields keep their place so that the
    // positions hold.
    fields.addTokens (text, ";", "\"'");
    auto field = [&fields] (int index) { return fields[index]; };   // missing fields are empty

    juce::Font font;

    if (field (0).isNotEmpty())
    {
        // With a list number the font is copied from that list, and a name not found there leaves
        // the default typeface. Without a number, or with a negative one, the name is set
        // directly.
        if (field (7).isNotEmpty() && field (7).getIntValue() >= 0)
        {
            for (const auto& candidate : getSet (field (7).getIntValue()))
            {
                if (candidate.getTypefaceName() == field (0))
                {
                    font = candidate;
                    break;
                }
            }
        }
        else
        {
            font.setTypefaceName (field (0));
        }
    }

    // Numbers from panels and typed text are bounded before the renderer
    // sees them: huge kerning or scale factors overflow its coordinates.
    font.setHeight (boundedField (field (1), minHeight, maxHeight, minHeight));
    // A font copied from a list can bring its own style, so bold and italic start from false. With
    // "Verdana;20000;1;;;;50;" the height becomes 10000, bold is set, the scale becomes 10 and the
    // empty kerning field changes nothing.
    font.setBold (false);
    font.setItalic (false);

    if (field (2).isNotEmpty())  font.setBold (field (2).getIntValue() != 0);
    if (field (3).isNotEmpty())  font.setItalic (field (3).getIntValue() != 0);
    if (field (4).isNotEmpty())  font.setUnderline (field (4).getIntValue() != 0);
    if (field (5).isNotEmpty())  font.setExtraKerningFactor (boundedField (field (5), minKerning, maxKerning, 0.0f));
    if (field (6).isNotEmpty())  font.setHorizontalScale (boundedField (field (6), minScale, maxScale, 1.0f));

    return font;
}

int TreskFontManager::getFontSetIndex (const juce::Font& font) const
{
    const auto name = font.getTypefaceName();

    // A typeface both imported and installed gives importedFontSet, so the stored text leads back
    // to the imported font.
    for (auto set : { importedFontSet, builtInFontSet, osFontSet, placeholderFontSet })
        if (holdsTypeface (getSet (set), name))
            return set;

    return unknownFontSet;
}

const juce::Array<juce::Font>& TreskFontManager::getSet (int set) const
{
    switch (set)
    {
        case osFontSet:       return osFonts;
        case importedFontSet: return importedFonts;
        case builtInFontSet:  return builtInFonts;
        default:              return placeholderFonts;
    }
}

//==============================================================================
juce::Font TreskFontManager::getBuiltInFont (int index)
{
    if (! juce::isPositiveAndBelow (index, numBuiltInFonts))
        return {};

    return loadFontFromResource (builtInResourceNames[index]);
}

juce::Font TreskFontManager::loadFontFromResource (const juce::String& resourceName)
{
    int size = 0;
    const auto* data = BuiltInResources::getNamedResource (resourceName.toRawUTF8(), size);

    if (data == nullptr || size <= 0)
        return {};

    const juce::MemoryBlock bytes (data, (size_t) size);

    if (resourceName.endsWith ("_ttf"))
        return juce::Font (juce::Typeface::createSystemTypefaceFor (bytes.getData(), bytes.getSize()));

    // The stream reads the block in place (false means no copy), so bytes must outlive it.
    juce::MemoryInputStream stream (bytes, false);
    return juce::Font (juce::Typeface::Ptr (new juce::CustomTypeface (stream)));
}

//==============================================================================
void TreskFontManager::fillFontCombo (juce::ComboBox& comboBox)
{
    comboBox.clear (juce::sendNotificationAsync);

    auto addSection = [this, &comboBox] (const juce::String& heading, const juce::Array<juce::Font>& fonts)
    {
        comboBox.addSectionHeading (heading);

        for (int p = 0; p < fonts.size(); ++p)
        {
            const auto name = fonts.getReference (p).getTypefaceName();
            // Ids run on across the sections: from a base of 0, three placeholder fonts take 1 to
            // 3 and the built-in fonts start at 4. An unnamed font is left out but still uses up
            // its number. A ComboBox keeps id 0 for no selection.
            const auto id = (int) (itemIdBase + p + 1);

            if (name.isNotEmpty() && id != 0)
                comboBox.addItem (name, id);
        }

        itemIdBase += fonts.size();
    };

    addSection ("OS Default fonts", placeholderFonts);
    addSection ("Tresk Built-In fonts", builtInFonts);
    reloadImportedFonts();
    addSection ("Imported fonts (from resources)", importedFonts);
    addSection ("OS Fonts", osFonts);
}

//==============================================================================
void TreskFontManager::reloadFonts()
{
    forgetLastConversions();
    osFonts.clear();
    osTypefaceNames.clear();
    osTypefaceNames = juce::Font::findAllTypefaceNames();
    juce::Font::findFonts (osFonts);

    builtInFonts.clear();
    // A missing resource still adds a default font, so position i in the list stays built-in index
    // i.
    for (int i = 0; i < numBuiltInFonts; ++i)
        builtInFonts.add (getBuiltInFont (i));

    reloadImportedFonts();
    reloadDefaultFonts();
}

void TreskFontManager::reloadImportedFonts (ResourceSource* source)
{
    forgetLastConversions();
    // Cleared before a source is sought, so that no source means an empty list and not the former
    // one.
    importedFonts.clear();

    if (source == nullptr && activeSource)
        source = activeSource();

    if (source == nullptr)
        return;

    importedFonts = source->getFontResources();
}

void TreskFontManager::reloadDefaultFonts()
{
    forgetLastConversions();
    placeholderFonts.clear();

    for (const auto& name : { juce::Font::getDefaultMonospacedFontName(),
                              juce::Font::getDefaultSansSerifFontName(),
                              juce::Font::getDefaultSerifFontName() })
        placeholderFonts.add (juce::Font (name, 14.0f, juce::Font::plain));
}

juce::String TreskFontManager::getDefaultMonospacedFontName() const
{
    // The names come from reloadFonts, and the comparison heeds case.
    return osTypefaceNames.contains ("Courier New") ? juce::String ("Courier New")
                                                    : juce::Font::getDefaultMonospacedFontName();
}
