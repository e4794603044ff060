#pragma once

#include "panel/TreskValueMap.h"
#include "widgets/TreskComboInternal.h"
#include "widgets/TreskComponent.h"
#include "widgets/TreskNamedLook.h"

#include <memory>

/** The drop-down list (uiCombo): its items come from the value map of
    uiComboContent, or from the panel's modulator names or the file-system
    roots. The selected item's position is the widget's value; its MIDI value
    is the number the map gives it. The box and its popup draw with the
    widget's own look-and-feel, in the widget's combo colours and fonts. */
class TreskCombo : public TreskComponent,
                   public juce::ComboBox::Listener
{
public:
    /** The box's look-and-feel: reads the widget's properties at every call. */
    class TreskComboLF : public juce::LookAndFeel_V4
    {
    public:
        explicit TreskComboLF (TreskCombo& owner) : combo (owner) {}

        juce::Font getComboBoxFont (juce::ComboBox& box) override;
        void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
        void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                           int buttonW, int buttonH, juce::ComboBox& box) override;
        juce::Font getPopupMenuFont() override;
        void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
        void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                const juce::Colour* textColour) override;

    private:
        juce::Colour colourOf (const juce::Identifier& property) const;
        juce::Font fontOf (const juce::Identifier& property) const;
        int buttonWidthOverride() const;

        TreskCombo& combo;

        JUCE_DECLARE_NON_COPYABLE (TreskComboLF)
    };

    explicit TreskCombo (TreskModulator& owner);
    ~TreskCombo() override;

    /** Registers the script class of the widget. */
    static void wrapForLua (lua_State* L);

    /** Selects the item with id value + 1 without the framework's
        notification; with sendChangeMessage the value then goes to the
        modulator once, forced. */
    void setComponentValue (double newValue, bool sendChangeMessage = false) override;
    double getComponentValue() override;
    double getComponentMaxValue() override;
    int getComponentMidiValue() override;
    juce::String getComponentText() override;
    void setComponentText (const juce::String& text) override;
    void panelEditModeChanged (bool editMode) override;
    void customLookAndFeelChanged (juce::LookAndFeel* lookAndFeel) override;

    void comboBoxChanged (juce::ComboBox* box) override;

    /** Presses on the widget run no script: the box opens its popup. */
    void mouseDown (const juce::MouseEvent&) override {}
    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    //==========================================================================
    juce::ComboBox* getOwnedComboBox() noexcept { return &box; }
    TreskComboInternal& getBox() noexcept { return box; }
    TreskValueMap& getValueMap() noexcept { return valueMap; }
    TreskComboLF& getComboLookAndFeel() noexcept { return comboLookAndFeel; }
    int getSelectedId() const { return box.getSelectedId(); }
    int getSelectedItemIndex() const { return box.getSelectedItemIndex(); }
    void setSelectedId (int id, bool dontNotify);
    void setSelectedItemIndex (int position, bool dontNotify);
    juce::String getText() const;
    void setText (const juce::String& text, bool dontNotify);

    /** The text shown when nothing is selected and when there are no items. */
    static const char* const noSelectionText;
    static const char* const noChoicesText;

protected:
    void performWork (juce::uint32 work) override;

private:
    enum Work : juce::uint32
    {
        workLabelColours = TreskComboInternal::workLabelColours,
        workBoxLook = TreskComboInternal::workLabelColours << 1,   // the box's look-and-feel set anew
        workFillContent = TreskComboInternal::workLabelColours << 2,
        workFillDynamic = TreskComboInternal::workLabelColours << 3
    };

    void applyBoxColour (int colourId, const juce::Identifier& property);
    void applyLookAndFeelByName();
    void adoptLookAndFeelColours();
    void fillFromContent();
    void fillDynamically (int kind);
    void selectByCommand (const juce::Identifier& property);
    void handOver (double value);
    int dynamicKind() const;

    TreskNamedLook namedLook;   // the widget's own, by uiButtonLookAndFeel
    TreskComboLF comboLookAndFeel;
    TreskValueMap valueMap;
    TreskComboInternal box;

    JUCE_DECLARE_NON_COPYABLE (TreskCombo)
};
