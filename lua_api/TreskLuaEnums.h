/*
 * Tells the number converter the lowest and highest value a script may pass for the framework
 * enumerations listed here. TreskEnumConverter calls treskEnumRange with a default value of the
 * enumeration; only its type matters, as it picks the overload, and the value itself is ignored.
 * The range is fixed at compile time, and an enumeration without an overload fails to compile once
 * a binding converts it.
 */
#pragma once

// The values of the framework's enumerations that scripts pass to bound
// functions (see TreskEnumConverter in TreskLuaNumbers.h): found by
// argument-dependent lookup, so they live in the framework's namespace.

#include "lua_api/TreskLuaArguments.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
    // A range takes in the numbers between its ends, so the enumerators must run without gaps.
    constexpr TreskLuaArgs::EnumRange treskEnumRange (NotificationType)  { return { dontSendNotification, sendNotificationAsync }; }
    constexpr TreskLuaArgs::EnumRange treskEnumRange (MessageBoxIconType) { return { 0, 3 }; }

    constexpr TreskLuaArgs::EnumRange treskEnumRange (Slider::SliderStyle)          { return { Slider::LinearHorizontal, Slider::ThreeValueVertical }; }
    constexpr TreskLuaArgs::EnumRange treskEnumRange (Slider::TextEntryBoxPosition) { return { Slider::NoTextBox, Slider::TextBoxBelow }; }
    constexpr TreskLuaArgs::EnumRange treskEnumRange (Slider::IncDecButtonMode)     { return { Slider::incDecButtonsNotDraggable, Slider::incDecButtonsDraggable_Vertical }; }
    constexpr TreskLuaArgs::EnumRange treskEnumRange (Slider::DragMode)             { return { 0, 2 }; }

    constexpr TreskLuaArgs::EnumRange treskEnumRange (Button::ButtonState)          { return { Button::buttonNormal, Button::buttonDown }; }
    constexpr TreskLuaArgs::EnumRange treskEnumRange (Component::FocusChangeType)   { return { 0, 2 }; }
    constexpr TreskLuaArgs::EnumRange treskEnumRange (MouseInputSource::InputSourceType) { return { 0, 2 }; }
    constexpr TreskLuaArgs::EnumRange treskEnumRange (MouseCursor::StandardCursorType)
    {
        // The last enumerator counts the cursors, so one less is the highest real cursor.
        return { MouseCursor::ParentCursor, MouseCursor::NumStandardCursorTypes - 1 };
    }

    // Flags: every combination of them.
    constexpr TreskLuaArgs::EnumRange treskEnumRange (ModifierKeys::Flags)   { return { 0, 127 }; }
    constexpr TreskLuaArgs::EnumRange treskEnumRange (Justification::Flags)  { return { 0, 255 }; }
}
