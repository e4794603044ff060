#pragma once

#include "widgets/TreskComponent.h"

/** The progress bar (uiProgressBar): the framework's bar showing the
    widget's value, which scripts set, with its percentage or a text that
    setComponentText gives. A display only: its modulator is static and
    nothing is ever sent. */
class TreskProgressBar : public TreskComponent
{
public:
    explicit TreskProgressBar (TreskModulator& owner);
    ~TreskProgressBar() override;

    /** Stores the value as it is; the bar draws values outside 0 to 1 as
        its indeterminate state. Nothing is sent. */
    void setComponentValue (double newValue, bool sendChangeMessage = false) override;
    double getComponentValue() override { return progress; }
    double getComponentMaxValue() override { return 1.0; }

    /** The percentage: the integer part of the value times 100. */
    int getComponentMidiValue() override;

    /** The bar shows this text instead of its percentage from now on. */
    void setComponentText (const juce::String& newText) override;
    juce::String getComponentText() override { return text; }
    void customLookAndFeelChanged (juce::LookAndFeel*) override {}

    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    juce::ProgressBar& getOwnedProgressBar() noexcept { return bar; }

protected:
    enum ProgressBarWork : juce::uint32
    {
        workColours = firstWidgetWork << 0,
        workPercentage = firstWidgetWork << 1
    };

    void performWork (juce::uint32 work) override;

private:
    // The bar reads the progress as it is made: the progress comes first.
    // Values outside 0 to 1 draw as the bar's indeterminate state.
    double progress = -1.0;
    juce::String text;
    juce::ProgressBar bar;

    JUCE_DECLARE_NON_COPYABLE (TreskProgressBar)
};
