/*
 * Stands between a window and its command key mappings: keyPressed() holds back a text-editing key
 * while a text field has the focus, and passes other presses on.
 */
#include "app/TreskShortcutKeys.h"

#include <juce_gui_extra/juce_gui_extra.h>

TreskShortcutKeys::TreskShortcutKeys (juce::KeyPressMappingSet& m) : mappings (m)
{
}

// Modifiers must match exactly once mouse buttons are removed, so Ctrl+Alt+C is not an editing
// key.
bool TreskShortcutKeys::isTextEditingKey (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers().withoutMouseButtons();
    const int code = key.getKeyCode();

    if (mods == juce::ModifierKeys (juce::ModifierKeys::ctrlModifier))
    {
        if (code == juce::KeyPress::insertKey)
            return true;

        // Limits the letter test to character codes, away from larger special key codes. Either
        // case matches: 'c' (99) becomes 'C'.
        if (code < 256)
            switch (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) code))
            {
                case 'A': case 'C': case 'X': case 'V': case 'Z': case 'Y': return true;
                default: break;
            }
    }

    if (mods == juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier))
        return code < 256 && juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) code) == 'Z';

    if (mods == juce::ModifierKeys (juce::ModifierKeys::shiftModifier))
        return code == juce::KeyPress::insertKey || code == juce::KeyPress::deleteKey;

    return false;
}

// Climbs the parents because the focus may sit on a child inside the editor; null gives false.
bool TreskShortcutKeys::isTextField (const juce::Component* component)
{
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<const juce::TextEditor*> (c) != nullptr || dynamic_cast<const juce::CodeEditorComponent*> (c) != nullptr)
            return true;

    return false;
}

// Returning true marks the key as used, so no shortcut runs. The focused component decides, not
// the originating one.
bool TreskShortcutKeys::keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent)
{
    // The field has had the key first; what it left unused stays with it.
    if (isTextEditingKey (key) && isTextField (juce::Component::getCurrentlyFocusedComponent()))
        return true;

    return mappings.keyPressed (key, originatingComponent);
}

bool TreskShortcutKeys::keyStateChanged (bool isKeyDown, juce::Component* originatingComponent)
{
    return mappings.keyStateChanged (isKeyDown, originatingComponent);
}
