/*
 * Connects a colour editor to a stored text value. Refreshing reads the text into the editor
 * silently, and the editor's change messages write its colour back as text. Selector gestures are
 * turned into paired begin and end calls on the optional undo manager.
 */
#include "properties/TreskColourPropertyComponent.h"

#include "panel/TreskPanelUndoManager.h"

TreskColourPropertyComponent::TreskColourPropertyComponent (const juce::Value& v, TreskPanelUndoManager* um)
    : value (v), undoManager (um)
{
    addAndMakeVisible (editor);
    editor.addChangeListener (this);
    editor.onSelectorGesture = [this] (bool starts) { selectorGesture (starts); };
}

TreskColourPropertyComponent::~TreskColourPropertyComponent()
{
    editor.onSelectorGesture = nullptr;
    // Closes a gesture that is still open, so the undo manager is not left inside one. The
    // callback is cleared first, so the editor can no longer start another.
    selectorGesture (false);
    editor.removeChangeListener (this);
}

void TreskColourPropertyComponent::selectorGesture (bool starts)
{
    // Repeated starts or ends are dropped, which keeps beginGesture and endGesture strictly
    // paired.
    if (undoManager == nullptr || starts == gestureOpen)
        return;

    gestureOpen = starts;

    if (starts)
    {
        undoManager->beginNewTransaction();
        undoManager->beginGesture();
    }
    else
    {
        undoManager->endGesture();
    }
}

juce::String TreskColourPropertyComponent::textFromColour (juce::Colour colour)
{
    // Opaque red gives "ffff0000"; fully transparent black gives "0".
    return colour.toString();
}

void TreskColourPropertyComponent::resized()
{
    editor.setBounds (getLocalBounds());
}

void TreskColourPropertyComponent::refresh()
{
    editor.setColour (TreskColourEditorComponent::colourFromText (value.toString()), false);
}

void TreskColourPropertyComponent::commitPendingEdit()
{
    // Runs changeListenerCallback at once if a message is waiting, and does nothing otherwise.
    editor.dispatchPendingMessages();
}

void TreskColourPropertyComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    value = textFromColour (editor.getColour());
}
