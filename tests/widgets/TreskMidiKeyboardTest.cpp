// The MIDI keyboard on the loopback port: played notes become its modulator's
// message, the keys follow nothing else, and its properties reach the
// framework keyboard inside it.
#include "TreskWidgetFixture.h"

#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"
#include "widgets/TreskMidiKeyboard.h"

class TreskMidiKeyboardTest : public TreskWidgetTest
{
protected:
    TreskMidiKeyboard& makeKeyboard (std::initializer_list<std::pair<juce::Identifier, juce::var>> saved = {})
    {
        return makeWidgetAs<TreskMidiKeyboard> (TreskIds::uiMidiKeyboard, saved);
    }

    static juce::Component* innerKeyboard (TreskMidiKeyboard& widget)
    {
        for (auto* child : widget.getChildren())
            if (child->getName() == "midiKeyboard")
                return child;
        return nullptr;
    }
};

TEST_F (TreskMidiKeyboardTest, PlayedNotesGoOutAsTheModulatorsMessage)
{
    connectLoopback();
    auto& keyboard = makeKeyboard();   // its modulator sends CC 7 on channel 1
    auto& state = keyboard.getKeyboardState();

    state.noteOn (1, 60, 0.8f);   // 0.8 × 127 = 101.6, truncated
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "903c65" }));
    state.noteOff (1, 60, 0.5f);
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "903c65", "803c00" }));

    // The same key twice sends twice, though the value stays the same.
    state.noteOn (1, 60, 0.8f);
    state.noteOff (1, 60, 0.0f);
    state.noteOn (1, 60, 0.8f);
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "903c65", "803c00", "903c65", "803c00", "903c65" }));
    state.noteOff (1, 60, 0.0f);

    // Velocities from the edges of the range.
    backend->clearSentBlocks();
    state.noteOn (1, 61, 1.0f);
    state.noteOn (1, 62, 0.0f);
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "903d7f", "903e00" }));
    EXPECT_EQ (keyboard.getComponentMidiValue(), 0);
    EXPECT_DOUBLE_EQ (keyboard.getComponentMaxValue(), 127.0);
}

TEST_F (TreskMidiKeyboardTest, MappedToTheNoteNumberTheValueIsTheNote)
{
    connectLoopback();
    auto& keyboard = makeKeyboard ({ { TreskIds::uiMidiKeyboardMapToNoteNumber, true } });
    auto& processor = modulator->getProcessor();

    keyboard.getKeyboardState().noteOn (1, 60, 0.8f);
    EXPECT_DOUBLE_EQ (processor.getValue(), 60.0);
    keyboard.getKeyboardState().noteOff (1, 60, 0.0f);
    EXPECT_DOUBLE_EQ (processor.getValue(), 60.0);

    // The number stays the modulator's own; the value sent comes from the note.
    EXPECT_EQ (sentEvents(), juce::StringArray ({ "90073c", "80073c" }));
    EXPECT_DOUBLE_EQ (keyboard.getComponentValue(), 60.0);
}

TEST_F (TreskMidiKeyboardTest, TheKeysFollowNeitherTheModulatorNorReceivedNotes)
{
    connectLoopback();
    auto& keyboard = makeKeyboard();
    leaveEditMode();
    auto& state = keyboard.getKeyboardState();
    auto& processor = modulator->getProcessor();

    keyboard.setComponentValue (60, true);
    processor.setValueGeneric ({ 60.0, changedByLua }, false, true);
    EXPECT_TRUE (pumpUntil ([&] { return modulator->getModulatorValue() == 60.0; }, 3000));

    // A received note, then a controller of the keyboard's own message as
    // the sign that the note was dealt with before it.
    backend->clearSentBlocks();
    injectFromAnotherThread (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0x40), [] { return true; });
    injectFromAnotherThread (juce::MidiMessage::controllerEvent (1, 7, 5),
                             [&] { return modulator->getModulatorValue() == 5.0; });

    for (int note = 0; note < 128; ++note)
        EXPECT_FALSE (state.isNoteOnForChannels (0xffff, note)) << note;
}

TEST_F (TreskMidiKeyboardTest, PropertiesReachTheInnerKeyboard)
{
    auto& keyboard = makeKeyboard();
    auto* inner = innerKeyboard (keyboard);
    ASSERT_EQ (inner, &keyboard.getKeyboard());
    EXPECT_EQ (keyboard.getBounds().getWidth(), 256);
    EXPECT_EQ (keyboard.getBounds().getHeight(), 64);

    using Orientation = juce::KeyboardComponentBase::Orientation;
    struct OrientationCase { const char* text; Orientation expected; };
    for (auto c : { OrientationCase { "verticalKeyboardFacingLeft", juce::KeyboardComponentBase::verticalKeyboardFacingLeft },
                    OrientationCase { "verticalKeyboardFacingRight", juce::KeyboardComponentBase::verticalKeyboardFacingRight },
                    OrientationCase { "horizontalKeyboard", juce::KeyboardComponentBase::horizontalKeyboard },
                    OrientationCase { "verticalKeyboardFacingLeft", juce::KeyboardComponentBase::verticalKeyboardFacingLeft },
                    OrientationCase { "sideways", juce::KeyboardComponentBase::horizontalKeyboard } })
    {
        keyboard.setProperty (TreskIds::uiMidiKeyboardOrientation, c.text);
        EXPECT_EQ (keyboard.getKeyboard().getOrientation(), c.expected) << c.text;
    }

    // Each colour under its id; the scroll buttons' under the framework's
    // own ids for them, so the key shadow keeps its colour.
    struct ColourCase { const juce::Identifier* property; int colourId; juce::uint32 argb; };
    const ColourCase colours[] = {
        { &TreskIds::uiMidiKeyboardWhiteButtonColour, 0x1005000, 0xff010101 },
        { &TreskIds::uiMidiKeyboardBlackButtonColour, 0x1005001, 0xff020202 },
        { &TreskIds::uiMidiKeyboardSeparatorLineColour, 0x1005002, 0xff030303 },
        { &TreskIds::uiMidiKeyboardMouseOverColour, 0x1005003, 0xff040404 },
        { &TreskIds::uiMidiKeyboardMouseDownColour, 0x1005004, 0xff050505 },
        { &TreskIds::uiMidiKeyboardTextLabelColour, 0x1005005, 0xff060606 },
        { &TreskIds::uiMidiKeyboardButtonBackgroundColour, 0x1004000, 0xff070707 },
        { &TreskIds::uiMidiKeyboardButtonArrowColour, 0x1004001, 0xff080808 },
    };
    const auto shadow = inner->findColour (juce::MidiKeyboardComponent::shadowColourId);

    for (auto& c : colours)
        keyboard.setProperty (*c.property, juce::String::toHexString ((juce::int64) c.argb));

    for (auto& c : colours)
    {
        EXPECT_TRUE (inner->isColourSpecified (c.colourId)) << c.property->toString();
        EXPECT_EQ (inner->findColour (c.colourId).getARGB(), c.argb) << c.property->toString();
    }
    EXPECT_EQ (inner->findColour (juce::MidiKeyboardComponent::shadowColourId), shadow);

    keyboard.setProperty (TreskIds::uiMidiKeyboardLowestVisibleKey, 36);
    keyboard.setProperty (TreskIds::uiMidiKeyboardBaseOctaveKeyPress, 3);
    keyboard.setProperty (TreskIds::uiMidiKeyboardOctaveFroMiddleC, 5);
    EXPECT_EQ (keyboard.getKeyboard().getLowestVisibleKey(), 36);
    EXPECT_EQ (keyboard.getKeyPressOctave(), 3);
    EXPECT_EQ (keyboard.getKeyboard().getOctaveForMiddleC(), 5);

    // Numbers the framework's keyboard would overflow on read as the defaults.
    keyboard.setProperty (TreskIds::uiMidiKeyboardBaseOctaveKeyPress, 1.0e12);
    keyboard.setProperty (TreskIds::uiMidiKeyboardOctaveFroMiddleC, -300000000);
    keyboard.setProperty (TreskIds::uiMidiKeyboardLowestVisibleKey, "nan");
    EXPECT_EQ (keyboard.getKeyPressOctave(), 5);
    EXPECT_EQ (keyboard.getKeyboard().getOctaveForMiddleC(), 4);
    EXPECT_EQ (keyboard.getKeyboard().getLowestVisibleKey(), 48);

    // The stored octave keys change nothing: "x" and "z" stay the keys.
    keyboard.setProperty (TreskIds::uiMidiKeyboardOctaveKeyUp, "q");
    EXPECT_FALSE (keyboard.keyPressed (juce::KeyPress ('q', {}, 'q'), &keyboard.getKeyboard()));
}

TEST_F (TreskMidiKeyboardTest, OctaveKeysNeedTheFocusAndTheirOwnComponents)
{
    auto& keyboard = makeKeyboard();
    const juce::KeyPress x ('x', {}, 'x');

    // Headless, nothing holds the focus: no key is used.
    EXPECT_FALSE (keyboard.keyPressed (x, &keyboard.getKeyboard()));
    EXPECT_EQ (keyboard.getKeyPressOctave(), 5);

    juce::Label stranger;
    EXPECT_FALSE (keyboard.keyPressed (x, &stranger));
}
