#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "properties/TreskPropertyChild.h"

class TreskFontManager;
class TreskPanel;

/** A font property: typeface, bold, italic and underline, size, horizontal
    scale and extra kerning. The property is the font manager's font text.
    Showing the property writes nothing; each change the user makes writes
    the whole text, as the controls show it. */
class TreskFontPropertyComponent : public juce::Component,
                                   public juce::ComboBox::Listener,
                                   public juce::Button::Listener,
                                   public TreskPropertyChild
{
public:
    /** Without a panel the row keeps a font manager of its own. */
    TreskFontPropertyComponent (const juce::Value& value, TreskPanel* panel);
    ~TreskFontPropertyComponent() override;

    void resized() override;

    /** Shows the property's font; writes nothing. */
    void refresh() override;

    /** Writes what the controls show when it was not written yet (a typed
        size whose combo has not announced it). */
    void commitPendingEdit() override;

    void comboBoxChanged (juce::ComboBox* changed) override;
    void buttonClicked (juce::Button* clicked) override;

    /** The font the controls describe. */
    juce::Font getFont() const;

    juce::ComboBox& getTypefaceCombo() noexcept { return *typeface; }
    juce::ComboBox& getSizeCombo() noexcept { return *size; }
    juce::ComboBox& getScaleCombo() noexcept { return *scale; }
    juce::ComboBox& getKerningCombo() noexcept { return *kerning; }
    juce::Button& getBoldButton() noexcept { return *bold; }
    juce::Button& getItalicButton() noexcept { return *italic; }
    juce::Button& getUnderlineButton() noexcept { return *underline; }
    juce::Label& getSizeCaption() noexcept { return *sizeCaption; }
    juce::Label& getScaleCaption() noexcept { return *scaleCaption; }
    juce::Label& getKerningCaption() noexcept { return *kerningCaption; }

private:
    TreskFontManager& fonts();
    void writeIfChanged();

    juce::Value value;
    TreskPanel* const panel;
    std::unique_ptr<TreskFontManager> ownFonts;

    std::unique_ptr<juce::ComboBox> typeface;
    std::unique_ptr<juce::DrawableButton> bold, italic, underline;
    std::unique_ptr<juce::Label> sizeCaption, scaleCaption, kerningCaption;
    std::unique_ptr<juce::ComboBox> size, scale, kerning;

    // The text of the controls as the last refresh or write left them:
    // notifications that change nothing write nothing.
    juce::String shownText;

    JUCE_DECLARE_NON_COPYABLE (TreskFontPropertyComponent)
};
