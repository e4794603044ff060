#pragma once

#include "panel/TreskValueMap.h"
#include "widgets/TreskComponent.h"

#include <functional>

/** The base of the two buttons that step through a value list (the text
    button and the image button): the list, the inner framework button's
    state and click, the click rule and the repeat of a held click. Each
    type owns its inner button and says how it shows an entry. */
class TreskListButton : public TreskComponent,
                        public juce::Button::Listener,
                        private juce::Timer
{
public:
    double getComponentValue() override;
    double getComponentMaxValue() override;

    /** The number of the current entry; 0 outside the list. */
    int getComponentMidiValue() override;
    juce::String getComponentText() override;
    bool getToggleState() override;
    void setToggleState (bool state, bool sendNotification = false) override;
    bool isToggleButton() override;

    /** Clicks the inner button asynchronously, as the user would. */
    void click() override;
    void customLookAndFeelChanged (juce::LookAndFeel*) override {}
    void paint (juce::Graphics&) override {}

    /** The inner button fills the content area. */
    void resized() override;

    /** The type's own properties; anything else goes to the component. */
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    /** The click rule, then the next entry of the list (past the last, the
        first), shown and handed to the modulator. */
    void buttonClicked (juce::Button* button) override;
    void buttonStateChanged (juce::Button*) override {}

    /** Whether the repeat timer runs. */
    bool isRepeating() const { return isTimerRunning(); }

    /** Whether some mouse source holds a button down over the component;
        the repeat timers of the buttons ask it on every tick. */
    static std::function<bool (const juce::Component&)> isHeldDown;

    /** The interval of a repeat rate property, 1 to 10000 ms. */
    static int repeatIntervalOf (const juce::var& rate);

protected:
    /** The inner button is the type's own member, made after this base. */
    TreskListButton (TreskModulator& owner, juce::Button& inner);

    /** Stops the repeat and the notifications; the first thing the type's
        destructor does, while its inner button lives. */
    void stopListening();

    /** Starts the repeat of a held click when uiButtonRepeat asks for it. */
    void startRepeat();

    /** Ends the repeat; uiButtonRepeat was turned off. */
    void stopRepeat() { stopTimer(); }

    /** Shows the entry the click stepped to and hands it to the modulator. */
    virtual void stepTo (int index) = 0;

    /** Applies a property of the type's own; false when it is none. */
    virtual bool handleTypeProperty (const juce::Identifier& property) = 0;

    TreskValueMap valueMap;

private:
    void timerCallback() override;

    juce::Button& inner;

    JUCE_DECLARE_NON_COPYABLE (TreskListButton)
};
