#pragma once

#include "panel/TreskValueMap.h"
#include "widgets/TreskComponent.h"
#include "widgets/TreskNamedLook.h"

#include <memory>

/** The check box (uiToggleButton): on is the value 1, off 0; the modulator's
    processor turns them into uiButtonTrueValue and uiButtonFalseValue
    through a two-entry list the widget keeps in step with them. It takes
    part in radio groups and can run an internal function instead. */
class TreskToggleButton : public TreskComponent,
                          public juce::Button::Listener
{
public:
    explicit TreskToggleButton (TreskModulator& owner);
    ~TreskToggleButton() override;

    /** Registers the script class of the widget. */
    static void wrapForLua (lua_State* L);

    /** On for any value but 0; with sendChangeMessage the value goes to the
        modulator, also when unchanged. */
    void setComponentValue (double newValue, bool sendChangeMessage = false) override;
    double getComponentValue() override;
    double getComponentMaxValue() override { return 1.0; }

    /** On when an entry other than the first carries the MIDI value (or none
        does); with sendChangeMessage the index of the entry that carries it
        goes to the modulator, nothing when no entry carries it. */
    void setComponentMidiValue (int newValue, bool sendChangeMessage = false) override;

    /** uiButtonTrueValue when on, uiButtonFalseValue when off. */
    int getComponentMidiValue() override;
    bool getToggleState() override;
    void setToggleState (bool state, bool sendNotification = false) override;
    bool isToggleButton() override { return true; }
    void click() override;
    void customLookAndFeelChanged (juce::LookAndFeel*) override {}

    void paint (juce::Graphics&) override {}
    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    void buttonClicked (juce::Button* button) override;
    void buttonStateChanged (juce::Button*) override {}

    TreskValueMap& getValueMap() noexcept { return valueMap; }
    juce::ToggleButton& getInnerButton() noexcept { return button; }

    /** The framework's own V4 look with its default scheme, which gives the
        toggle its default colours; one for every toggle alive. */
    juce::LookAndFeel_V4& getDefaultColours() const noexcept { return *defaultColours; }

protected:
    void performWork (juce::uint32 work) override;

private:
    enum : juce::uint32
    {
        workToggleLook = firstWidgetWork,
        workToggleColours = firstWidgetWork << 1,
        workToggleValues = firstWidgetWork << 2
    };

    void applyColours();
    void applyValues();
    void storeDefaultColours();
    void writeDefaultColours (bool lightLook);
    void show (bool on);

    std::shared_ptr<juce::LookAndFeel_V4> defaultColours;
    TreskValueMap valueMap;
    juce::ToggleButton button { "treskButton" };
    TreskNamedLook namedLook;

    JUCE_DECLARE_NON_COPYABLE (TreskToggleButton)
};
