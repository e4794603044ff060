#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The four sets of fonts that every font chooser offers, and the one-line
    text that font properties are stored as: typeface name, height, bold,
    italic, underline, extra kerning, horizontal scale and font set, joined
    by ";". Message thread only. */
class TreskFontManager
{
public:
    enum FontSet
    {
        osFontSet = 0,
        importedFontSet = 1,
        builtInFontSet = 2,
        placeholderFontSet = 3,
        unknownFontSet = 4
    };

    /** What holds Font resources (a panel) and hands them to the imported set. */
    class ResourceSource
    {
    public:
        virtual ~ResourceSource() = default;

        /** The fonts of its Font resources, in their order. */
        virtual juce::Array<juce::Font> getFontResources() = 0;
    };

    /** The source of the active panel's resources, or null when none is active. */
    using ActiveSource = std::function<ResourceSource*()>;

    /** The active source is asked when the imported set is reloaded without
        a source; it may be empty. Fills every set. */
    explicit TreskFontManager (ActiveSource activeSource);

    juce::String getStringFromFont (const juce::Font& font) const;

    /** The font of a font text. Height, extra kerning and horizontal scale
        are clamped to the ranges below (NaN gives 0.1, 0 and 1). */
    juce::Font getFontFromString (const juce::String& text) const;

    static constexpr double minHeight = 0.1, maxHeight = 10000.0;
    static constexpr double minKerning = -1.0, maxKerning = 1.0;
    static constexpr double minScale = 0.1, maxScale = 10.0;

    /** The first set that holds the font's typeface name (imported, built-in,
        OS, placeholder in this order), or unknownFontSet. */
    int getFontSetIndex (const juce::Font& font) const;

    /** A built-in font by index; any other index gives the default font. */
    static juce::Font getBuiltInFont (int index);
    static juce::Font loadFontFromResource (const juce::String& resourceName);
    static constexpr int numBuiltInFonts = 11;

    /** Every set under its heading; item ids keep growing from fill to fill. */
    void fillFontCombo (juce::ComboBox& comboBox);

    void reloadFonts();
    /** The fonts of the source's Font resources; with no source those of the
        active one, or none. */
    void reloadImportedFonts (ResourceSource* source = nullptr);
    void reloadDefaultFonts();

    /** "Courier New" when the system has exactly that face, else the
        framework's monospaced placeholder. */
    juce::String getDefaultMonospacedFontName() const;

    const juce::Array<juce::Font>& getOsFonts() const noexcept { return osFonts; }
    const juce::Array<juce::Font>& getImportedFonts() const noexcept { return importedFonts; }
    const juce::Array<juce::Font>& getBuiltInFonts() const noexcept { return builtInFonts; }
    const juce::Array<juce::Font>& getPlaceholderFonts() const noexcept { return placeholderFonts; }
    const juce::StringArray& getOsTypefaceNames() const noexcept { return osTypefaceNames; }

private:
    const juce::Array<juce::Font>& getSet (int set) const;
    juce::String makeStringFromFont (const juce::Font& font) const;
    juce::Font makeFontFromString (const juce::String& text) const;
    void forgetLastConversions();

    ActiveSource activeSource;
    juce::Array<juce::Font> osFonts;
    juce::Array<juce::Font> builtInFonts;
    juce::Array<juce::Font> placeholderFonts;
    juce::Array<juce::Font> importedFonts;
    juce::StringArray osTypefaceNames;
    juce::int64 itemIdBase = 0;

    // Widgets convert the same font and text over and over while a panel
    // loads; the last conversion each way is kept until a set changes.
    mutable bool lastStringValid = false, lastFontValid = false;
    mutable juce::Font lastFontIn, lastFontOut;
    mutable juce::String lastStringOut, lastStringIn;

    JUCE_DECLARE_NON_COPYABLE (TreskFontManager)
};
