#pragma once

#include "foundation/TreskChildWindowContent.h"

class TreskMIDIProgram;

/** The MIDI calculator window's content: one list of numbers shown in
    hexadecimal, binary and decimal. Typing into one field converts its
    numbers and rewrites the other two; the format choice shapes the
    hexadecimal text and the "16bit" switch widens the binary one. Message
    thread only. */
class TreskMIDICalculator : public TreskChildWindowContent,
                            public juce::TextEditor::Listener,
                            public juce::ComboBox::Listener,
                            public juce::Button::Listener
{
public:
    explicit TreskMIDICalculator (TreskMIDIProgram& owner);
    ~TreskMIDICalculator() override;

    enum SourceKind { hexadecimal, binary, decimal };

    /** Ids of the format choice; 0 when nothing is chosen. */
    enum Format { noFormat = 0, plainText = 1, luaTable = 2, hexString = 3 };

    struct Texts
    {
        juce::String hexadecimal, binary, decimal;
    };

    /** The three texts of the numbers in the source text, read as the kind
        says, with the binary form at least bitWidth digits wide. */
    static Texts convert (const juce::String& source, SourceKind kind, int bitWidth, int format);

    /** Converts a field's text and rewrites the other two fields. */
    void convertFrom (SourceKind kind);

    juce::uint8 getType() override { return 3; }
    juce::String getContentName() override { return "MIDI Calculator"; }

    void resized() override;

    void textEditorTextChanged (juce::TextEditor& editor) override;
    void comboBoxChanged (juce::ComboBox* comboBoxThatHasChanged) override;
    void buttonClicked (juce::Button* button) override;

    juce::TextEditor& getHexField() noexcept { return *hexField; }
    juce::TextEditor& getBinaryField() noexcept { return *binaryField; }
    juce::TextEditor& getDecimalField() noexcept { return *decimalField; }
    juce::ComboBox& getFormatChoice() noexcept { return *formatChoice; }
    juce::ToggleButton& getWideSwitch() noexcept { return *wideSwitch; }
    juce::Label& getHexCaption() noexcept { return *hexCaption; }
    juce::Label& getBinaryCaption() noexcept { return *binaryCaption; }
    juce::Label& getDecimalCaption() noexcept { return *decimalCaption; }

    /** The most characters a field takes from the keyboard or a paste. */
    static constexpr int maxFieldLength = 8192;

private:
    juce::TextEditor& fieldOf (SourceKind kind);

    TreskMIDIProgram& owner;
    std::unique_ptr<juce::TextEditor> hexField;
    std::unique_ptr<juce::Label> hexCaption;
    std::unique_ptr<juce::Label> binaryCaption;
    std::unique_ptr<juce::TextEditor> binaryField;
    std::unique_ptr<juce::Label> decimalCaption;
    std::unique_ptr<juce::TextEditor> decimalField;
    std::unique_ptr<juce::ComboBox> formatChoice;
    std::unique_ptr<juce::ToggleButton> wideSwitch;

    JUCE_DECLARE_NON_COPYABLE (TreskMIDICalculator)
};
