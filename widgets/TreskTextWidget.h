#pragma once

#include "foundation/TreskBoundedLabel.h"
#include "foundation/TreskBoundedTextEditor.h"
#include "panel/TreskPanel.h"
#include "widgets/TreskComponent.h"

#include <optional>

class TreskLuaMethod;
class TreskTextWidget;

/** The inner label of a text widget: its in-place editor starts from the
    widget's whole text (getComponentText), and opens read-only on the start
    of one longer than it takes at the label's font (TreskBoundedTextEditor). */
class TreskWidgetLabel : public TreskBoundedLabel
{
public:
    TreskWidgetLabel (TreskTextWidget& widget, const juce::String& name, const juce::String& text);

protected:
    juce::String wholeText() const override;

private:
    TreskTextWidget& widget;

    JUCE_DECLARE_NON_COPYABLE (TreskWidgetLabel)
};

/** The base of the two label widgets (the label and the LCD label): text
    kept in uiLabelText and shown by an inner framework label, edited in
    place and told to a script method (uiLabelChangedCbk), the lines shown
    for changed modulators (uiLabelDisplaysAllValues), the font that follows
    the height, and the text applied last once the widget is built. Each
    type owns its inner label and says how it draws, colours and fonts it.
    The modulator is static: it carries text, not a value. */
class TreskTextWidget : public TreskComponent,
                        public TreskPanel::Listener,
                        public juce::Label::Listener
{
public:
    double getComponentValue() override { return 1.0; }
    double getComponentMaxValue() override { return 1.0; }
    int getComponentMidiValue() override { return 1; }

    /** The label's text, or the whole uiLabelText when the label shows (the
        laid-out start of) it. */
    juce::String getComponentText() override;
    void setComponentText (const juce::String& text) override;

    // The members scripts call "getText", "setText", "appendText" and "append".
    juce::String getText() { return getComponentText(); }
    void setText (const juce::String& text);
    void appendText (const juce::String& text);

    /** An edit: into uiLabelText, to the modulator, then to the method. */
    void labelTextChanged (juce::Label* source) override;

    /** The line for a changed modulator, unless its widget is excluded. */
    void modulatorChanged (TreskModulator* modulator) override;

    /** A fitted font follows the height; the label fills the content area. */
    void resized() override;

    /** The shared properties, then the type's own; anything else goes to the
        component. */
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    TreskLuaMethod* getChangedMethod() const;

    /** The display text for a changed modulator, or nothing for none, one
        without a widget, and one whose widget is excluded from the display. */
    static std::optional<juce::String> displayTextFor (TreskModulator* modulator, const juce::String& format);

    /** The inner label's property that says its font follows the height. */
    static const juce::Identifier& fitFontProperty();

    /** The font height of a fitted font: 0.95 of the widget's height. */
    static float fittedFontHeight (int widgetHeight) noexcept { return (float) widgetHeight * 0.95f; }

    /** The text of a new label. */
    static const juce::String& builtText();

protected:
    /** The inner label is the type's own member, made after this base. */
    TreskTextWidget (TreskModulator& owner, juce::Label& inner);

    /** Writes the defaults of the text, the display of values and the
        editor, after the type's own; each write runs the property handling,
        as a later edit would. */
    void setTextDefaults();

    /** Stops every notification; the first thing the type's destructor
        does, while its inner label lives. */
    void stopListening();

    enum LabelWork : juce::uint32
    {
        workText = firstWidgetWork << 0,
        workColours = firstWidgetWork << 1,
        workFont = firstWidgetWork << 2,
        workFrame = firstWidgetWork << 3
    };

    /** The component's work, then the text: last, as it tells the method,
        which may do anything. The types do their own work first. */
    void performWork (juce::uint32 work) override;

    /** Applies a property of the type's own; false when it is none. */
    virtual bool handleTypeProperty (const juce::Identifier& property) = 0;

    /** The three edit flags onto the inner label. */
    void applyEditable();

    int outlineThickness() const;

private:
    void applyText();

    juce::Label& inner;
    juce::WeakReference<TreskLuaMethod> changedMethod;
    bool textShown = false;

    JUCE_DECLARE_NON_COPYABLE (TreskTextWidget)
};
