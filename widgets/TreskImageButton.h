#pragma once

#include "widgets/TreskCustomButtonInternal.h"
#include "widgets/TreskListButton.h"

/** The image button (uiImageButton): a button drawn from a film strip (a
    panel image resource cut into equal frames) with an optional caption.
    Each click steps to the next entry of its value list and hands the
    index to the modulator; its mode picks the frame for the value and the
    mouse state and whether a click toggles. Holding it can repeat the click. */
class TreskImageButton : public TreskListButton,
                         public juce::SettableTooltipClient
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

    /** Loads the strip again when one of the resources is the one it shows. */
    void reloadResources (juce::Array<TreskPanelResource*> changed) override;

    void mouseDown (const juce::MouseEvent& e) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    /** The list; the type's own member, which its script class binds. */
    TreskValueMap& getValueMap() noexcept { return valueMap; }
    TreskCustomButtonInternal& getInnerButton() noexcept { return button; }
    const juce::Image& getImage() const noexcept { return image; }

    /** uiImageButtonMode, any value but 1, 2 and 3 read as 0. */
    int getMode() const;

protected:
    void performWork (juce::uint32 work) override;
    void stepTo (int index) override;
    bool handleTypeProperty (const juce::Identifier& property) override;

private:
    enum : juce::uint32
    {
        workImageStrip = firstWidgetWork,
        workImageContent = firstWidgetWork << 1,
        workImageToggling = firstWidgetWork << 2
    };

    void loadImage();
    void applyFilmstrip();
    void applyContent();
    void applyToggling();
    void showIndex (int index, bool on);

    juce::Image image;
    TreskCustomButtonInternal button;

    JUCE_DECLARE_NON_COPYABLE (TreskImageButton)
};
