/*
 * Shows a piano keyboard whose keys play notes into the modulator and whose looks follow the
 * component's properties. Keys played on the inner keyboard change keyboardState, which calls back
 * here; playNote then writes the processor's main message under its lock and sends a value.
 * Property changes travel the other way: valueTreePropertyChanged only records which work is due,
 * and performWork later applies colours or key layout in one go. The octave keys also go through a
 * property, so both routes end in the same code.
 */
#include "widgets/TreskMidiKeyboard.h"

#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "modulators/TreskMidiMessage.h"
#include "modulators/TreskModulator.h"
#include "modulators/TreskModulatorProcessor.h"
#include "widgets/TreskColourIds.h"

#include <algorithm>
#include <cmath>

namespace
{
    /** A colour property and the inner keyboard's colour it sets. The scroll
        buttons' colours have ids of their own in the framework's keyboard
        base (0x1005006 is the key shadow there). */
    struct KeyboardColour
    {
        // A pointer, so the table can be filled during static initialisation without reading
        // identifiers that may not be constructed yet.
        const juce::Identifier* property;
        int colourId;
    };

    // Both the property handler and applyKeyColours walk this table, so a row added here is
    // noticed and applied without further code; its default still has to be set in the
    // constructor.
    const KeyboardColour keyboardColours[] = {
        { &TreskIds::uiMidiKeyboardWhiteButtonColour, juce::MidiKeyboardComponent::whiteNoteColourId },
        { &TreskIds::uiMidiKeyboardBlackButtonColour, juce::MidiKeyboardComponent::blackNoteColourId },
        { &TreskIds::uiMidiKeyboardSeparatorLineColour, juce::MidiKeyboardComponent::keySeparatorLineColourId },
        { &TreskIds::uiMidiKeyboardMouseOverColour, juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId },
        { &TreskIds::uiMidiKeyboardMouseDownColour, juce::MidiKeyboardComponent::keyDownOverlayColourId },
        { &TreskIds::uiMidiKeyboardTextLabelColour, juce::MidiKeyboardComponent::textLabelColourId },
        { &TreskIds::uiMidiKeyboardButtonBackgroundColour, juce::KeyboardComponentBase::upDownButtonBackgroundColourId },
        { &TreskIds::uiMidiKeyboardButtonArrowColour, juce::KeyboardComponentBase::upDownButtonArrowColourId },
    };

    /** A velocity of 0 to 1 as 0 to 127, truncated; anything else is held
        to that range, and what is no number at all gives 0. */
    int keyboardVelocity (float velocity)
    {
        // 0.5 gives 63.5 and so 63, and 1.0 gives 127. The finite test is needed because a NaN
        // would pass through jlimit, and converting it to int is undefined.
        const double scaled = (double) velocity * 127.0;
        return std::isfinite (scaled) ? (int) juce::jlimit (0.0, 127.0, scaled) : 0;
    }

    // The ranges the property descriptions offer; the framework's keyboard
    // does arithmetic with these numbers that larger ones would overflow.
    constexpr int keyboardHighestOctave = 10;
    // Used in both directions: applyKeyLayout holds the octave to -10 to 10.
    constexpr int keyboardMaxMiddleCOctave = 10;
}

//==============================================================================
TreskMidiKeyboard::TreskMidiKeyboard (TreskModulator& m)
    : TreskComponent (m),
      keyboard (keyboardState, juce::KeyboardComponentBase::horizontalKeyboard)
{
    using namespace TreskIds;

    keyboard.setName ("midiKeyboard");
    addInternalComponent (&keyboard);
    // The state is listened to, not the inner component, so mouse and typed keys arrive through
    // the same two note callbacks.
    keyboardState.addListener (this);

    // The null undo manager keeps these defaults out of any undo history.
    auto set = [this] (const juce::Identifier& id, const juce::var& v) { componentTree.setProperty (id, v, nullptr); };

    set (uiMidiKeyboardOrientation, "horizontalKeyboard");
    set (uiMidiKeyboardWhiteButtonColour, "0xffffffff");
    set (uiMidiKeyboardBlackButtonColour, "0xff000000");
    set (uiMidiKeyboardSeparatorLineColour, "0xff000000");
    set (uiMidiKeyboardMouseOverColour, "0xffff0000");
    set (uiMidiKeyboardMouseDownColour, "0xff0000ff");
    set (uiMidiKeyboardTextLabelColour, "0xff000000");
    set (uiMidiKeyboardButtonBackgroundColour, "0xff0f0f0f");
    set (uiMidiKeyboardButtonArrowColour, "0xff000000");
    set (uiMidiKeyboardLowestVisibleKey, 48);
    // Typed notes start at 12 times this octave: 5 gives note 60, middle C, which the next
    // property labels as octave 4.
    set (uiMidiKeyboardBaseOctaveKeyPress, 5);
    set (uiMidiKeyboardOctaveFroMiddleC, 4);
    set (uiMidiKeyboardMapToNoteNumber, false);
    set (uiMidiKeyboardOctaveKeyDown, "z");
    set (uiMidiKeyboardOctaveKeyUp, "x");

    setSize (256, 64);
    getOwnerPanel().addPanelListener (this);

    // The numbers reach the inner keyboard once more, read from the tree,
    // when the recorded work is done.
    requestWork (workKeyLayout);

    // Focus may land on this widget or on the inner keyboard, so both accept it and both report
    // key presses to keyPressed.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
    addKeyListener (this);
    keyboard.setWantsKeyboardFocus (true);
    keyboard.setMouseClickGrabsKeyboardFocus (true);
    keyboard.addKeyListener (this);
}

TreskMidiKeyboard::~TreskMidiKeyboard()
{
    // Removed first, so that no property change can ask for work on the keyboard while it is being
    // taken apart.
    componentTree.removeListener (this);
    getOwnerPanel().removePanelListener (this);

    // Keys still held are let go as the inner keyboard goes: no note is sent then.
    keyboardState.removeListener (this);
    removeKeyListener (this);
    keyboard.removeKeyListener (this);
}

//==============================================================================
double TreskMidiKeyboard::getComponentValue()
{
    // Pairs with the write lock in playNote, which may be changing the same message.
    auto& processor = owner.getProcessor();
    const juce::ScopedReadLock sl (processor.getLock());
    return (double) processor.getMainMessage().getValue();
}

int TreskMidiKeyboard::getComponentMidiValue()
{
    auto& processor = owner.getProcessor();
    const juce::ScopedReadLock sl (processor.getLock());
    return processor.getMainMessage().getValue();
}

//==============================================================================
void TreskMidiKeyboard::handleNoteOn (juce::MidiKeyboardState*, int, int note, float velocity)
{
    playNote (NoteOn, note, keyboardVelocity (velocity));
}

void TreskMidiKeyboard::handleNoteOff (juce::MidiKeyboardState*, int, int note, float)
{
    // The release velocity is dropped: a note off carries 0.
    playNote (NoteOff, note, 0);
}

void TreskMidiKeyboard::playNote (int type, int note, int velocity)
{
    auto& processor = owner.getProcessor();
    const bool mapToNoteNumber = (bool) getProperty (TreskIds::uiMidiKeyboardMapToNoteNumber);
    // Declared outside the block so that it outlives the lock, which is released before
    // setValueGeneric sends the value.
    int value = 0;

    {
        // The input thread and the snapshot read the message under this lock:
        // they never see it half changed.
        const juce::ScopedWriteLock sl (processor.getLock());
        auto& message = processor.getMainMessage();
        message.setMidiMessageType (type);

        // The mapping decides which half is sent as the value and which is written into the
        // message. For note 60 at velocity 100, mapping stores 100 in the message and sends 60;
        // without it, the message gets number 60 and 100 is sent.
        if (mapToNoteNumber)
        {
            message.setValue (velocity);
            value = note;
        }
        else
        {
            message.setNumber (note);
            value = velocity;
        }
    }

    // Sent even when the value is the one stored: a key played twice sounds twice.
    processor.setValueGeneric ({ (double) value, changedByGUI }, true, false);
}

//==============================================================================
bool TreskMidiKeyboard::hasKeyboardFocusInside() const
{
    // The argument makes focus in a child count, which includes the inner keyboard.
    return hasKeyboardFocus (true);
}

bool TreskMidiKeyboard::keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent)
{
    if (originatingComponent != &keyboard && originatingComponent != this)
        return false;

    if (! hasKeyboardFocusInside())
        return false;

    // Any other character returns false below, so the press travels on and the inner keyboard can
    // still play typed notes.
    const auto character = key.getTextCharacter();
    int octave = keyPressOctave;

    // One press moves the octave by one and stops at the ends: x takes 5 to 6, so typed notes
    // start at 72 instead of 60, and at 10 it stays at 10.
    if (character == 'x')
        octave = juce::jmin (octave + 1, keyboardHighestOctave);
    else if (character == 'z')
        octave = juce::jmax (octave - 1, 0);
    else
        return false;

    // Only the property is set; valueTreePropertyChanged then updates keyPressOctave and requests
    // the layout, which keeps the stored value and the keyboard in step.
    setProperty (TreskIds::uiMidiKeyboardBaseOctaveKeyPress, octave, false);
    return true;
}

//==============================================================================
void TreskMidiKeyboard::paint (juce::Graphics& g)
{
    if (! keyboard.hasKeyboardFocus (true))
        return;

    g.setColour (colourFromText (getProperty (TreskIds::uiMidiKeyboardMouseOverColour).toString()));
    // drawRect draws inside its rectangle, so the 4 pixel frame lies just outside the keyboard,
    // where the child does not paint over it. Bounds of 4, 4, 248, 56 give a frame around 0, 0,
    // 256, 64.
    g.drawRect (keyboard.getBounds().expanded (4), 4);
}

void TreskMidiKeyboard::resized()
{
    TreskComponent::resized();
    keyboard.setBounds (getUsableRect());
    // The focus frame lies outside the inner keyboard, so it has to be redrawn by this widget.
    repaint();
}

//==============================================================================
juce::KeyboardComponentBase::Orientation TreskMidiKeyboard::orientationFromText (const juce::String& name)
{
    if (name == "verticalKeyboardFacingLeft")
        return juce::KeyboardComponentBase::verticalKeyboardFacingLeft;
    if (name == "verticalKeyboardFacingRight")
        return juce::KeyboardComponentBase::verticalKeyboardFacingRight;

    // Also the result for an unknown name, so a mistyped property still gives a usable keyboard.
    return juce::KeyboardComponentBase::horizontalKeyboard;
}

void TreskMidiKeyboard::applyKeyColours()
{
    for (auto& c : keyboardColours)
        TreskColourIds::set (keyboard, c.colourId, colourFromText (getProperty (*c.property).toString()));
}

void TreskMidiKeyboard::applyKeyLayout()
{
    using namespace TreskIds;

    const auto orientation = orientationFromText (getProperty (uiMidiKeyboardOrientation).toString());
    if (keyboard.getOrientation() != orientation)
        keyboard.setOrientation (orientation);

    // Already held to 0 to 10 when the property changed, unlike the two numbers below, which are
    // limited as they are read. Even octave 10 starts at note 120, inside the MIDI range.
    keyboard.setKeyPressBaseOctave (keyPressOctave);
    keyboard.setOctaveForMiddleC (TreskNumbers::toInt (getProperty (uiMidiKeyboardOctaveFroMiddleC), 4,
                                                       -keyboardMaxMiddleCOctave, keyboardMaxMiddleCOctave));
    keyboard.setLowestVisibleKey (TreskNumbers::toInt (getProperty (uiMidiKeyboardLowestVisibleKey), 48, 0, 127));
}

void TreskMidiKeyboard::performWork (juce::uint32 work)
{
    // Each bit stands for a whole group, so however many of its properties changed, the group is
    // applied once per call. The full mask then goes to the base for its own bits.
    if ((work & workKeyColours) != 0)
        applyKeyColours();

    if ((work & workKeyLayout) != 0)
        applyKeyLayout();

    TreskComponent::performWork (work);
}

void TreskMidiKeyboard::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    // A value tree also reports changes in its child trees, and those are not this widget's
    // properties.
    if (tree != componentTree)
        return;

    using namespace TreskIds;
    const WorkBatch batch (*this);

    if (id == uiMidiKeyboardBaseOctaveKeyPress)
    {
        // Read at once rather than with the recorded work, because keyPressed counts from this
        // field: two quick presses of x must go from 5 to 6 to 7.
        keyPressOctave = TreskNumbers::toInt (getProperty (id), 5, 0, keyboardHighestOctave);
        requestWork (workKeyLayout);
    }
    else if (id == uiMidiKeyboardOrientation || id == uiMidiKeyboardLowestVisibleKey
             || id == uiMidiKeyboardOctaveFroMiddleC)
    {
        requestWork (workKeyLayout);
    }
    else if (std::any_of (std::begin (keyboardColours), std::end (keyboardColours), [&id] (const KeyboardColour& c) { return id == *c.property; }))
    {
        requestWork (workKeyColours);
    }
    else if (id != uiMidiKeyboardMapToNoteNumber && id != uiMidiKeyboardOctaveKeyDown && id != uiMidiKeyboardOctaveKeyUp)
    {
        // The three names excluded above need no change to the inner keyboard; the note mapping,
        // for one, is read afresh by playNote. What remains belongs to the base, and the return
        // leaves any layout request to it.
        TreskComponent::valueTreePropertyChanged (tree, id);
        return;
    }

    if (! isRestoring())
        requestWork (workLayout);
}
