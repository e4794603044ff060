#pragma once

#include "panel/TreskValueMap.h"
#include "widgets/TreskComponent.h"
#include "widgets/TreskCustomButtonInternal.h"

/** The image button (uiImageButton): a button drawn from a film strip (a
    panel image resource cut into equal frames) with an optional caption.
    Each click steps to the next entry of its value list and hands the
    index to the modulator; its mode picks the frame for the value and the
    mouse state and whether a click toggles. Holding it can repeat the click. */
class TreskImageButton : public TreskComponent,
                         public juce::SettableTooltipClient,
                         public juce::Button::Listener,
                         private juce::Timer
{
public:
    explicit TreskImageButton (TreskModulator& owner);
    ~TreskImageButton() override;

    /** Registers the script class of the widget. */
    static void wrapForLua (lua_State* L);

    void setComponentValue (double newValue, bool sendChangeMessage = false) override;

    /** Shows the entry carrying that MIDI value; with sendChangeMessage its
        index goes to the modulator, nothing when no entry carries it. */
    void setComponentMidiValue (int newValue, bool sendChangeMessage = false) override;
    double getComponentValue() override;
    double getComponentMaxValue() override;
    int getComponentMidiValue() override;
    juce::String getComponentText() override;
    bool getToggleState() override;
    void setToggleState (bool state, bool sendNotification = false) override;
    bool isToggleButton() override;
    void click() override;
    void customLookAndFeelChanged (juce::LookAndFeel*) override {}

    /** Loads the strip again when one of the resources is the one it shows. */
    void reloadResources (juce::Array<TreskPanelResource*> changed) override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    void buttonClicked (juce::Button* button) override;
    void buttonStateChanged (juce::Button*) override {}

    TreskValueMap& getValueMap() noexcept { return valueMap; }
    TreskCustomButtonInternal& getInnerButton() noexcept { return button; }
    const juce::Image& getImage() const noexcept { return image; }

    /** uiImageButtonMode, any value but 1, 2 and 3 read as 0. */
    int getMode() const;

    bool isRepeating() const { return isTimerRunning(); }

protected:
    void performWork (juce::uint32 work) override;

private:
    enum : juce::uint32
    {
        workImageStrip = firstWidgetWork,
        workImageContent = firstWidgetWork << 1,
        workImageToggling = firstWidgetWork << 2
    };

    void timerCallback() override;
    void loadImage();
    void applyFilmstrip();
    void applyContent();
    void applyToggling();
    void showIndex (int index, bool on);

    juce::Image image;
    TreskValueMap valueMap;
    TreskCustomButtonInternal button;

    JUCE_DECLARE_NON_COPYABLE (TreskImageButton)
};
