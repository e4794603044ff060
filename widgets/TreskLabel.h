#pragma once

#include "widgets/TreskTextWidget.h"

class TreskLabel;

/** The label's inner framework label; its in-place editor writes in the
    label's own font and colours and takes only the characters, and at most
    the length, that the widget allows. */
class TreskLabelInternal : public TreskWidgetLabel
{
public:
    explicit TreskLabelInternal (TreskLabel& owner);

    juce::TextEditor* createEditorComponent() override;

private:
    TreskLabel& owner;

    JUCE_DECLARE_NON_COPYABLE (TreskLabelInternal)
};

/** The label (uiLabel): text the user may edit in place, written back into
    uiLabelText and told to a script method. With uiLabelDisplaysAllValues
    it shows, for every modulator whose value changes, a line made from
    uiLabelDisplayFormat. */
class TreskLabel : public TreskTextWidget
{
public:
    explicit TreskLabel (TreskModulator& owner);
    ~TreskLabel() override;

    /** Registers the script class of the widget. */
    static void wrapForLua (lua_State* L);

    /** A value sent by the widget reaches the modulator forced, always 0
        from an edit. */
    void setComponentValue (double newValue, bool sendChangeMessage = false) override;
    void customLookAndFeelChanged (juce::LookAndFeel* lookAndFeel) override;

    void paint (juce::Graphics& g) override;

    TreskLabelInternal& getOwnedLabel() noexcept { return label; }

    /** The most characters the editor takes (0: no limit) and the ones it
        takes (empty: all). */
    int getInputMaxLength() const;
    juce::String getInputAllowedChars() const;

protected:
    void performWork (juce::uint32 work) override;
    bool handleTypeProperty (const juce::Identifier& property) override;

private:
    void applyColours();
    void applyFont();
    void applyFrame();

    TreskLabelInternal label;

    JUCE_DECLARE_NON_COPYABLE (TreskLabel)
};
