#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Room for an alert window's icon. The framework draws the icon at the
    window's top-left corner, up to 130 pixels square, and lays the fields
    (text editors, combo boxes, text blocks, progress bars, custom
    components) out below the message without regard to it, so the icon
    covers their labels. */
class TreskAlertLayout
{
public:
    /** Moves the fields and the buttons down, and makes the window as much
        higher, until the topmost field's label starts below the icon.
        Nothing changes for a window without an icon or fields, or whose
        fields already lie clear of it. Once the window has all its fields
        and buttons, before it is shown. */
    static void keepFieldsClearOfIcon (juce::AlertWindow& window);

    /** Puts the editable text fields before the buttons in the keyboard
        focus order (the framework gives its buttons the first place), so
        the first field has the focus when the window opens and what is
        typed goes there. Once the window has all its fields and buttons,
        before it is shown. */
    static void focusTextFieldsFirst (juce::AlertWindow& window);

    /** The area the framework's looks draw the icon in, for the window's
        present height (empty without an icon). */
    static juce::Rectangle<int> iconArea (const juce::AlertWindow& window);

    /** The area of a field with the label drawn above it. */
    static juce::Rectangle<int> fieldArea (const juce::Component& field);

    /** The field labels' height above a field. */
    static constexpr int labelHeight = 18;
};
