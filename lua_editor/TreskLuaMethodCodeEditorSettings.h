#pragma once

#include <juce_gui_extra/juce_gui_extra.h>
#include <map>
#include <memory>

#include "foundation/ColourComboBox.h"
#include "lua_editor/TreskLuaCodeTokeniser.h"

class TreskFontManager;
class TreskLuaMethodEditor;

/** The dialog "Code editor preferences" of a script editor: the font, the
    background and line-number colours of its code editors, one colour per
    token type, and whether searches keep the methods they opened, with a
    live preview of a short sample. Everything is kept in the script editor's
    content state; token colours are written as soon as they are chosen, the
    rest by "Apply" or by the command that showed the dialog once it closes.
    Message thread only. */
class TreskLuaMethodCodeEditorSettings : public juce::Component,
                                         public juce::ChangeListener,
                                         public juce::ComboBox::Listener,
                                         public juce::Button::Listener,
                                         public juce::Slider::Listener
{
public:
    explicit TreskLuaMethodCodeEditorSettings (TreskLuaMethodEditor& owner);
    ~TreskLuaMethodCodeEditorSettings() override;

    /** The font the font controls describe. */
    juce::Font getFont() const;

    /** The colours of the three lists. */
    juce::Colour getBackgroundColour() const { return getComboColour (bgColour); }
    juce::Colour getLineNumbersBackgroundColour() const { return getComboColour (lineNumbersBgColour); }
    juce::Colour getLineNumbersColour() const { return getComboColour (lineNumbersColour); }

    /** Writes font, colours, the keep option and the token colours into the
        store and recolours the current code editor. */
    void applySettings();

    /** Closes the window that shows the dialog. */
    void closeDialog();

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* list) override;
    void sliderValueChanged (juce::Slider*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void fillColourCombo (ColourComboBox& list);
    void fillTokenTypeCombo();

    /** Shows the token type's colour (edited, else its default) in the token
        colour list; a colour without a name shows as "Black". */
    void selectColourForToken (const juce::String& tokenName);

    /** The selected token type; "Error" when none is. */
    juce::String getSelectedTokenName() const;

    void loadSyntaxColours();
    void storeSyntaxColours();
    void clearSyntaxColours();

    /** The tokeniser's colours with the edited ones, for the preview and the
        current code editor. */
    void applyColourScheme();

    /** The colour of a list: that of its named entry; for a list showing a
        stored colour that has no name, that colour; else white. */
    juce::Colour getComboColour (const juce::ComboBox& list) const;

    /** The id of the first named colour of exactly that value, or -1. */
    static int findNamedColourId (juce::Colour colour);

    /** Shows the colour in the list: its named entry, or nothing selected
        with the colour kept as the list's own. */
    void showColour (ColourComboBox& list, juce::Colour colour);

    /** The store's name of a token type's colour. */
    static juce::Identifier syntaxColourId (const juce::String& tokenName);

    /** The lines of the preview's sample. */
    static const char* const sampleText;

    static constexpr int defaultFontHeight = 14;
    static constexpr juce::uint32 defaultBgColour = 0xffffffff;
    static constexpr juce::uint32 defaultLineNumbersBgColour = 0xff6495ed;
    static constexpr juce::uint32 defaultLineNumbersColour = 0xff000000;

    // The controls, for the one who drives the dialog.
    juce::CodeEditorComponent& getPreview() noexcept { return *preview; }
    juce::CodeDocument& getSampleDocument() noexcept { return sampleDocument; }
    juce::ComboBox& getFontList() noexcept { return fontList; }
    juce::ToggleButton& getBoldToggle() noexcept { return bold; }
    juce::ToggleButton& getItalicToggle() noexcept { return italic; }
    juce::TextButton& getResetFontButton() noexcept { return resetFont; }
    juce::Slider& getSizeSlider() noexcept { return size; }
    ColourComboBox& getBgColourList() noexcept { return bgColour; }
    ColourComboBox& getLineNumbersBgColourList() noexcept { return lineNumbersBgColour; }
    ColourComboBox& getLineNumbersColourList() noexcept { return lineNumbersColour; }
    juce::ComboBox& getTokenTypeList() noexcept { return tokenType; }
    ColourComboBox& getTokenColourList() noexcept { return tokenColour; }
    juce::ToggleButton& getKeepToggle() noexcept { return keep; }
    juce::TextButton& getResetButton() noexcept { return reset; }
    juce::TextButton& getApplyButton() noexcept { return apply; }
    juce::Label& getFontLabel() noexcept { return fontLabel; }
    juce::Label& getSyntaxLabel() noexcept { return syntaxLabel; }

private:
    juce::ValueTree& store();
    TreskFontManager& fonts() const;
    juce::Colour storedColour (const juce::Identifier& id, juce::uint32 fallback);
    /** The colour the current tab draws for a look property the store lacks;
        the stored one (or the default) otherwise. */
    juce::Colour colourInUse (const juce::Identifier& id, int colourId, juce::uint32 fallback);
    void updatePreview();
    void resetToDefaults();
    void swapWithSavedFont();
    void setFontControls (const juce::Font& font, juce::NotificationType forList);

    /** The script editor can close while the dialog is up: then the
        dialog's controls do nothing. */
    bool ownerGone() const { return ownerAlive == nullptr; }

    TreskLuaMethodEditor& owner;
    juce::Component::SafePointer<juce::Component> ownerAlive;
    TreskLuaCodeTokeniser tokeniser;
    juce::CodeDocument sampleDocument;
    std::unique_ptr<juce::CodeEditorComponent> preview;

    juce::Label fontLabel { {}, "Font:" };
    juce::ComboBox fontList;
    juce::ToggleButton bold { "Bold" }, italic { "Italic" };
    juce::TextButton resetFont { "Reset Font" };
    juce::Slider size;

    juce::Label bgLabel { {}, "Editor background:" };
    juce::Label lineNumbersBgLabel { {}, "Line numbers background:" };
    juce::Label lineNumbersLabel { {}, "Line numbers:" };
    ColourComboBox bgColour { "bgColour" };
    ColourComboBox lineNumbersBgColour { "lineNumbersBgColour" };
    ColourComboBox lineNumbersColour { "lineNumbersColour" };

    juce::Label syntaxLabel { "syntaxLabel", "Syntax Highlighting:" };
    juce::ComboBox tokenType { "syntaxTokenType" };
    ColourComboBox tokenColour { "syntaxTokenColor" };

    juce::ToggleButton keep;
    juce::TextButton reset { "Reset" }, apply { "Apply" };

    std::map<juce::String, juce::Colour> editedColours;
    std::map<const juce::ComboBox*, juce::Colour> unnamedColours;
    juce::Font savedFont;

    JUCE_DECLARE_NON_COPYABLE (TreskLuaMethodCodeEditorSettings)
};
