#pragma once

#include "widgets/TreskListButton.h"
#include "widgets/TreskNamedLook.h"

/** The text button (uiButton): each click steps to the next entry of its
    value list (uiButtonContent) and hands that entry's index to the
    modulator, whose processor maps it through the same list. It can toggle,
    take part in a radio group, run an internal function instead, click on
    the press and repeat its click while held. */
class TreskButton : public TreskListButton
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

    /** Shows the entry of that text (none: index -1), sending nothing. */
    void setComponentText (const juce::String& text) override;

    void mouseDown (const juce::MouseEvent& e) override;

    /** The list; the type's own member, which its script class binds. */
    TreskValueMap& getValueMap() noexcept { return valueMap; }
    juce::TextButton& getInnerButton() noexcept { return button; }

protected:
    void performWork (juce::uint32 work) override;
    void stepTo (int index) override;
    bool handleTypeProperty (const juce::Identifier& property) override;

private:
    enum : juce::uint32
    {
        workButtonLook = firstWidgetWork,
        workButtonColours = firstWidgetWork << 1,
        workButtonEdges = firstWidgetWork << 2,
        workButtonContent = firstWidgetWork << 3,
        workButtonRange = firstWidgetWork << 4
    };

    void applyLookByName();
    void applyColours();
    void applyConnectedEdges();
    void applyContent();
    void applyTrueValue();
    void applyFalseValue();
    void storeLookColours();
    void showIndex (int index);

    juce::TextButton button { "treskButton" };
    TreskNamedLook namedLook;

    // While restoring, a true or false value written after the list keeps
    // the modulator's range it set, as it would when each write acts at once.
    bool trueAfterContent = false, falseAfterContent = false;

    JUCE_DECLARE_NON_COPYABLE (TreskButton)
};
