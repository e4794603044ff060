#pragma once

#include "widgets/TreskTextWidget.h"

/** The LCD label (uiLCDLabel): a label drawn as a small display, its text in
    a built-in display font (uiLCDLabelFont at uiLCDLabelFontHeight) on a
    rounded panel. It edits, tells its script method and shows changed
    modulators as the label does, but it hands no value to its modulator and
    its editor takes any text. */
class TreskLCDLabel : public TreskTextWidget
{
public:
    explicit TreskLCDLabel (TreskModulator& owner);
    ~TreskLCDLabel() override;

    /** Registers the script class of the widget. */
    static void wrapForLua (lua_State* L);

    void setComponentValue (double, bool = false) override {}
    void customLookAndFeelChanged (juce::LookAndFeel*) override {}

    void paint (juce::Graphics& g) override;

    juce::Label& getOwnedLabel() noexcept { return label; }

    /** The display font: the built-in font of that number (an empty font for
        a number the font manager does not know) at the height limited to
        0.1 ... 10000. */
    juce::Font getDisplayFont();

    static constexpr float minFontHeight = 0.1f;
    static constexpr float maxFontHeight = 10000.0f;
    static constexpr float cornerSize = 7.0f;

protected:
    void performWork (juce::uint32 work) override;
    bool handleTypeProperty (const juce::Identifier& property) override;

private:
    void applyColours();

    TreskWidgetLabel label;

    JUCE_DECLARE_NON_COPYABLE (TreskLCDLabel)
};
