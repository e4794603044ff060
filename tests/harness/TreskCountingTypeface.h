#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

/** While it lives, the default sans-serif face (that of every font left to
    the default: widgets' captions, items and menus, a script's Font(12, 0),
    a graphics context's first font) counts the characters that the
    framework lays out with it: each layout of a text measures it or places
    its glyphs here first, however little of it shows. */
class TreskCountingTypeface
{
public:
    TreskCountingTypeface()
        : look (&juce::LookAndFeel::getDefaultLookAndFeel()),
          face (new Face (juce::Font::getDefaultTypefaceForFont (juce::Font (14.0f))))
    {
        look->setDefaultSansSerifTypeface (face);
    }

    ~TreskCountingTypeface()
    {
        if (look != nullptr)
            look->setDefaultSansSerifTypeface (nullptr);
        else
            juce::Typeface::clearTypefaceCache();
    }

    /** The most characters of one text laid out since the start or the last reset. */
    int longest() const noexcept { return face->longest; }

    /** How many texts were laid out. */
    int texts() const noexcept { return face->texts; }

    void reset() noexcept { face->longest = face->texts = 0; }

private:
    struct Face : juce::Typeface
    {
        explicit Face (juce::Typeface::Ptr real)
            : juce::Typeface (real->getName(), real->getStyle()), inner (real) {}

        void count (const juce::String& text)
        {
            longest = std::max (longest, text.length());
            ++texts;
        }

        float getAscent() const override                { return inner->getAscent(); }
        float getDescent() const override               { return inner->getDescent(); }
        float getHeightToPointsFactor() const override  { return inner->getHeightToPointsFactor(); }
        bool isHinted() const override                  { return inner->isHinted(); }

        float getStringWidth (const juce::String& text) override
        {
            count (text);
            return inner->getStringWidth (text);
        }

        void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override
        {
            count (text);
            inner->getGlyphPositions (text, glyphs, xOffsets);
        }

        bool getOutlineForGlyph (int glyph, juce::Path& path) override  { return inner->getOutlineForGlyph (glyph, path); }

        juce::EdgeTable* getEdgeTableForGlyph (int glyph, const juce::AffineTransform& t, float height) override
        {
            return inner->getEdgeTableForGlyph (glyph, t, height);
        }

        juce::Typeface::Ptr inner;
        int longest = 0, texts = 0;
    };

    juce::WeakReference<juce::LookAndFeel> look;
    juce::ReferenceCountedObjectPtr<Face> face;
};
