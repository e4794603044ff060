#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A window's program shortcuts (the command manager's key mappings), less
    the editing keys of a focused text field: select all, copy, cut, paste,
    undo and redo belong to the field, also when it has nothing to undo or
    is read-only and so leaves the key unused. Elsewhere every key goes to
    the mappings. */
class TreskShortcutKeys : public juce::KeyListener
{
public:
    explicit TreskShortcutKeys (juce::KeyPressMappingSet& mappings);

    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    bool keyStateChanged (bool isKeyDown, juce::Component* originatingComponent) override;

    /** Control with A, C, X, V, Z or Y, or with Shift and Z, or the insert
        and delete forms of copy, cut and paste. */
    static bool isTextEditingKey (const juce::KeyPress& key);

    /** A text editor or a code editor, or a part of one, that edits text
        typed into it. */
    static bool isTextField (const juce::Component* component);

private:
    juce::KeyPressMappingSet& mappings;

    JUCE_DECLARE_NON_COPYABLE (TreskShortcutKeys)
};
