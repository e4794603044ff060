#pragma once

#include "panel/TreskValueMap.h"
#include "widgets/TreskComponent.h"

/** The hyperlink's inner button. A click hands its address to the launcher,
    which opens only http, https and mailto addresses (without a shell);
    any other address is refused and logged. The tooltip is the address. */
class TreskHyperlinkButton : public juce::HyperlinkButton
{
public:
    TreskHyperlinkButton();

    void setAddress (const juce::String& newAddress);
    const juce::String& getAddress() const noexcept { return address; }

    void clicked() override;

private:
    juce::String address;

    JUCE_DECLARE_NON_COPYABLE (TreskHyperlinkButton)
};

/** The hyperlink (uiHyperlink): a clickable text that opens uiHyperlinkUrl
    when uiHyperlinkOpensUrl is set and, like a button, steps through the
    entries of uiButtonContent: each click shows the next entry and hands
    its position to the modulator, which sends its number. */
class TreskHyperlink : public TreskComponent,
                       public juce::Button::Listener
{
public:
    explicit TreskHyperlink (TreskModulator& owner);
    ~TreskHyperlink() override;

    /** Shows the entry at the value's integer part; with send, hands the
        position to the modulator (forced: every click sends). */
    void setComponentValue (double newValue, bool sendChangeMessage = false) override;
    double getComponentValue() override { return (double) currentIndex; }
    double getComponentMaxValue() override;

    /** The number of the entry shown, 0 outside the list. */
    int getComponentMidiValue() override;
    juce::String getComponentText() override;

    /** Shows the entry with that text, or nothing (position -1). */
    void setComponentText (const juce::String& text) override;
    void customLookAndFeelChanged (juce::LookAndFeel*) override {}

    void buttonClicked (juce::Button* button) override;
    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    TreskHyperlinkButton& getOwnedButton() noexcept { return button; }
    const TreskValueMap& getValueMap() const noexcept { return valueMap; }

protected:
    enum HyperlinkWork : juce::uint32
    {
        workContent = firstWidgetWork << 0,
        workColour = firstWidgetWork << 1,
        workFont = firstWidgetWork << 2,
        workAddress = firstWidgetWork << 3
    };

    void performWork (juce::uint32 work) override;

private:
    void applyContent();
    void applyFont();
    void applyAddress();

    TreskValueMap valueMap;
    int currentIndex = 0;
    TreskHyperlinkButton button;

    JUCE_DECLARE_NON_COPYABLE (TreskHyperlink)
};
