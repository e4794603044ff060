#pragma once

#include "panel/TreskPanel.h"
#include "widgets/TreskComponent.h"

class TreskLuaMethod;

/** The LCD label (uiLCDLabel): a label drawn as a small display, its text in
    a built-in display font (uiLCDLabelFont at uiLCDLabelFontHeight) on a
    rounded panel. It edits, tells its script method and shows changed
    modulators as the label does, but it hands no value to its modulator and
    its editor takes any text. */
class TreskLCDLabel : public TreskComponent,
                      public TreskPanel::Listener,
                      public juce::Label::Listener
{
public:
    explicit TreskLCDLabel (TreskModulator& owner);
    ~TreskLCDLabel() override;

    /** Registers the script class of the widget. */
    static void wrapForLua (lua_State* L);

    void setComponentValue (double, bool = false) override {}
    double getComponentValue() override { return 1.0; }
    double getComponentMaxValue() override { return 1.0; }
    int getComponentMidiValue() override { return 1; }
    juce::String getComponentText() override;
    void setComponentText (const juce::String& text) override;
    void customLookAndFeelChanged (juce::LookAndFeel*) override {}

    // The members scripts call "getText", "setText", "appendText" and "append".
    juce::String getText() { return getComponentText(); }
    void setText (const juce::String& text);
    void appendText (const juce::String& text);

    void labelTextChanged (juce::Label* source) override;
    void modulatorChanged (TreskModulator* modulator) override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    juce::Label& getOwnedLabel() noexcept { return label; }
    TreskLuaMethod* getChangedMethod() const;

    /** The display font: the built-in font of that number (an empty font for
        a number the font manager does not know) at the height limited to
        0.1 ... 10000. */
    juce::Font getDisplayFont();

    static constexpr float minFontHeight = 0.1f;
    static constexpr float maxFontHeight = 10000.0f;
    static constexpr float cornerSize = 7.0f;

protected:
    enum LCDWork : juce::uint32
    {
        workText = firstWidgetWork << 0,
        workColours = firstWidgetWork << 1,
        workFont = firstWidgetWork << 2,
        workFrame = firstWidgetWork << 3
    };

    void performWork (juce::uint32 work) override;

private:
    void applyColours();
    int outlineThickness() const;

    juce::WeakReference<TreskLuaMethod> changedMethod;
    bool textShown = false;
    juce::Label label;

    JUCE_DECLARE_NON_COPYABLE (TreskLCDLabel)
};
