#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include "panel/TreskPanel.h"
#include "widgets/TreskComponent.h"

/** The on-screen piano keyboard (uiMidiKeyboard): a played key turns its
    modulator's message into a note on or off and sends it. The keys follow
    neither the modulator's value nor received MIDI. "x" and "z" move the
    octave of the computer-key notes. */
class TreskMidiKeyboard : public TreskComponent,
                          public juce::MidiKeyboardState::Listener,
                          public TreskPanel::Listener,
                          public juce::KeyListener
{
public:
    explicit TreskMidiKeyboard (TreskModulator& owner);
    ~TreskMidiKeyboard() override;

    /** Nothing: the keys never follow the modulator. */
    void setComponentValue (double, bool = false) override {}
    /** The value of the modulator's message. */
    double getComponentValue() override;
    int getComponentMidiValue() override;
    double getComponentMaxValue() override { return 127.0; }
    void customLookAndFeelChanged (juce::LookAndFeel*) override {}

    void handleNoteOn (juce::MidiKeyboardState* source, int channel, int note, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState* source, int channel, int note, float velocity) override;

    using juce::Component::keyPressed;
    /** The octave keys "x" (up) and "z" (down) while the keyboard has the
        focus; true when the key was one of them. */
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void focusOfChildComponentChanged (FocusChangeType) override { repaint(); }
    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }
    juce::MidiKeyboardComponent& getKeyboard() noexcept { return keyboard; }
    int getKeyPressOctave() const noexcept { return keyPressOctave; }

    /** The framework orientation of an orientation name; horizontal for
        any other text. */
    static juce::KeyboardComponentBase::Orientation orientationFromText (const juce::String& name);

    /** The inner keyboard's work: its colours, and its orientation, range
        of keys shown and octave numbers. */
    enum KeyboardWork : juce::uint32
    {
        workKeyColours = firstWidgetWork << 0,
        workKeyLayout = firstWidgetWork << 1
    };

protected:
    void performWork (juce::uint32 work) override;

private:
    void playNote (int type, int note, int scaledVelocity);
    void applyKeyColours();
    void applyKeyLayout();
    bool hasKeyboardFocusInside() const;

    juce::MidiKeyboardState keyboardState;
    juce::MidiKeyboardComponent keyboard;
    int keyPressOctave = 5;

    JUCE_DECLARE_NON_COPYABLE (TreskMidiKeyboard)
};
