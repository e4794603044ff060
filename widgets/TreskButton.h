#pragma once

#include "panel/TreskValueMap.h"
#include "widgets/TreskComponent.h"
#include "widgets/TreskNamedLook.h"

#include <functional>

/** The text button (uiButton): each click steps to the next entry of its
    value list (uiButtonContent) and hands that entry's index to the
    modulator, whose processor maps it through the same list. It can toggle,
    take part in a radio group, run an internal function instead, click on
    the press and repeat its click while held. */
class TreskButton : public TreskComponent,
                    public juce::Button::Listener,
                    private juce::Timer
{
public:
    explicit TreskButton (TreskModulator& owner);
    ~TreskButton() override;

    /** Registers the script class of the widget. */
    static void wrapForLua (lua_State* L);

    /** The index and its caption; a toggling button is on when that entry
        carries uiButtonTrueValue as its number. With sendChangeMessage the
        index goes to the modulator, also when unchanged. */
    void setComponentValue (double newValue, bool sendChangeMessage = false) override;
    double getComponentValue() override;
    double getComponentMaxValue() override;

    /** The number of the current entry; 0 outside the list. */
    int getComponentMidiValue() override;
    juce::String getComponentText() override;

    /** Shows the entry of that text (none: index -1), sending nothing. */
    void setComponentText (const juce::String& text) override;
    bool getToggleState() override;
    void setToggleState (bool state, bool sendNotification = false) override;
    bool isToggleButton() override;

    /** Clicks the inner button asynchronously, as the user would. */
    void click() override;
    void customLookAndFeelChanged (juce::LookAndFeel*) override {}

    void paint (juce::Graphics&) override {}
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    void buttonClicked (juce::Button* button) override;
    void buttonStateChanged (juce::Button*) override {}

    TreskValueMap& getValueMap() noexcept { return valueMap; }
    juce::TextButton& getInnerButton() noexcept { return button; }

    /** Whether the repeat timer runs. */
    bool isRepeating() const { return isTimerRunning(); }

    /** Whether some mouse source holds a button down over the component;
        the repeat timers of the buttons ask it on every tick. */
    static std::function<bool (const juce::Component&)> isHeldDown;

    /** The interval of a repeat rate property, 1 to 10000 ms. */
    static int repeatIntervalOf (const juce::var& rate);

protected:
    void performWork (juce::uint32 work) override;

private:
    enum : juce::uint32
    {
        workButtonLook = firstWidgetWork,
        workButtonColours = firstWidgetWork << 1,
        workButtonEdges = firstWidgetWork << 2,
        workButtonContent = firstWidgetWork << 3,
        workButtonRange = firstWidgetWork << 4
    };

    void timerCallback() override;

    void applyLookByName();
    void applyColours();
    void applyConnectedEdges();
    void applyContent();
    void applyTrueValue();
    void applyFalseValue();
    void storeLookColours();
    void showIndex (int index);

    TreskValueMap valueMap;
    juce::TextButton button { "treskButton" };
    TreskNamedLook namedLook;

    // While restoring, a true or false value written after the list keeps
    // the modulator's range it set, as it would when each write acts at once.
    bool trueAfterContent = false, falseAfterContent = false;

    JUCE_DECLARE_NON_COPYABLE (TreskButton)
};
