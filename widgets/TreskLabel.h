#pragma once

#include "panel/TreskPanel.h"
#include "widgets/TreskComponent.h"

#include <optional>

class TreskLabel;
class TreskLuaMethod;

/** The label's inner framework label; its in-place editor writes in the
    label's own font and colours and takes only the characters, and at most
    the length, that the widget allows. */
class TreskLabelInternal : public juce::Label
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
    uiLabelDisplayFormat. Its modulator is static: it carries text, not a
    value. */
class TreskLabel : public TreskComponent,
                   public TreskPanel::Listener,
                   public juce::Label::Listener
{
public:
    explicit TreskLabel (TreskModulator& owner);
    ~TreskLabel() override;

    /** Registers the script class of the widget. */
    static void wrapForLua (lua_State* L);

    /** A value sent by the widget reaches the modulator forced, always 0
        from an edit. */
    void setComponentValue (double newValue, bool sendChangeMessage = false) override;
    double getComponentValue() override { return 1.0; }
    double getComponentMaxValue() override { return 1.0; }
    int getComponentMidiValue() override { return 1; }
    juce::String getComponentText() override;
    void setComponentText (const juce::String& text) override;
    void customLookAndFeelChanged (juce::LookAndFeel* lookAndFeel) override;

    // The members scripts call "getText", "setText", "appendText" and "append".
    juce::String getText() { return getComponentText(); }
    void setText (const juce::String& text);
    void appendText (const juce::String& text);

    void labelTextChanged (juce::Label* source) override;
    void modulatorChanged (TreskModulator* modulator) override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    TreskLabelInternal& getOwnedLabel() noexcept { return label; }
    TreskLuaMethod* getChangedMethod() const;

    /** The most characters the editor takes (0: no limit) and the ones it
        takes (empty: all). */
    int getInputMaxLength() const;
    juce::String getInputAllowedChars() const;

    //==========================================================================
    // What both label widgets do alike.

    /** The display text for a changed modulator, or nothing for none, one
        without a widget, and one whose widget is excluded from the display. */
    static std::optional<juce::String> displayTextFor (TreskModulator* modulator, const juce::String& format);

    /** The method a changed-method name binds: the empty text keeps the
        current one, any other name binds by name (none for "-- None"). */
    static void bindMethod (TreskComponent& widget, juce::WeakReference<TreskLuaMethod>& method,
                            const juce::String& name);

    /** Calls the method with (widget, text) when it is bound and valid. */
    static void callMethod (TreskComponent& widget, TreskLuaMethod* method, const juce::String& text);

    /** Registers or unregisters the widget as a listener of its panel. */
    static void setDisplaysAllValues (TreskComponent& widget, TreskPanel::Listener& listener, bool displays);

    /** The three edit flags from the tree. */
    static void applyEditable (juce::Label& label, const juce::ValueTree& tree);

    /** The inner label's property that says its font follows the height. */
    static const juce::Identifier& fitFontProperty();

    /** The font height of a fitted font: 0.95 of the widget's height. */
    static float fittedFontHeight (int widgetHeight) noexcept { return (float) widgetHeight * 0.95f; }

    /** uiLabelText on the inner label, told to the widget when it differs
        from what the label shows (the first time: from builtText). */
    static void applyText (TreskComponent& widget, juce::Label& label, bool& shownBefore);

    /** The text of a new label. */
    static const juce::String& builtText();

    /** The widget's text: the label's, or the whole uiLabelText when the
        label shows (the laid-out start of) it. */
    static juce::String textOf (TreskComponent& widget, const juce::Label& label);

protected:
    enum LabelWork : juce::uint32
    {
        workText = firstWidgetWork << 0,
        workColours = firstWidgetWork << 1,
        workFont = firstWidgetWork << 2,
        workFrame = firstWidgetWork << 3
    };

    void performWork (juce::uint32 work) override;

private:
    void applyColours();
    void applyFont();
    void applyFrame();
    int outlineThickness() const;

    juce::WeakReference<TreskLuaMethod> changedMethod;
    bool textShown = false;
    TreskLabelInternal label;

    JUCE_DECLARE_NON_COPYABLE (TreskLabel)
};
