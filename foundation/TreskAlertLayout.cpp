/*
 * Adjusts a finished alert window from its child components alone. One path works out where the
 * icon lies, finds the topmost field whose label area overlaps it, and moves the visible children
 * down while the window grows by the same amount. The other rewrites the keyboard focus order.
 * Both tell children apart by their type, with the screen reader label kept out of the moving.
 */
#include "foundation/TreskAlertLayout.h"

#include <limits>

namespace
{
    constexpr int largestIcon = 130;   // the looks' icon width of 80, plus 50
    constexpr int gap = 6;

    /** The window's own text for screen readers: an invisible label over
        the whole text area. */
    bool isMessageForScreenReaders (const juce::Component& child)
    {
        auto* label = dynamic_cast<const juce::Label*> (&child);
        if (label == nullptr)
            return false;

        bool clicks = false, childClicks = false;
        label->getInterceptsMouseClicks (clicks, childClicks);
        // Both conditions must hold: a label that ignores clicks but has visible text still counts
        // as a field.
        return ! clicks && label->findColour (juce::Label::textColourId).isTransparent();
    }

    bool isField (const juce::Component& child)
    {
        return child.isVisible() && dynamic_cast<const juce::Button*> (&child) == nullptr
            && ! isMessageForScreenReaders (child);
    }
}

juce::Rectangle<int> TreskAlertLayout::iconArea (const juce::AlertWindow& window)
{
    if (window.getAlertType() == juce::MessageBoxIconType::NoIcon)
        return {};

    // The looks place it at (-size / 10, -size / 10); smaller windows get a
    // smaller icon, never a larger one.
    const int size = juce::jmin (largestIcon, window.getHeight() + 20);
    // The part of the icon inside the window: at height 200 the size is 130, drawn from -13, so
    // 117 pixels show; at height 90 it is 110, and 99 show.
    return { 0, 0, size - size / 10, size - size / 10 };
}

juce::Rectangle<int> TreskAlertLayout::fieldArea (const juce::Component& field)
{
    return field.getBounds().withTop (field.getY() - labelHeight);
}

void TreskAlertLayout::keepFieldsClearOfIcon (juce::AlertWindow& window)
{
    const auto icon = iconArea (window);
    if (icon.isEmpty())
        return;

    // The maximum stands for no overlapping field. With overlapping labels starting at 60 and 110
    // the top is 60, the shift 117 + 6 - 60 = 63, and the upper label then starts at 123.
    int top = std::numeric_limits<int>::max();
    for (auto* child : window.getChildren())
        if (isField (*child) && fieldArea (*child).intersects (icon))
            top = juce::jmin (top, fieldArea (*child).getY());

    if (top == std::numeric_limits<int>::max())
        return;

    // The icon is drawn for the final height, which is only larger.
    const int shift = juce::jmax (largestIcon - largestIcon / 10, icon.getBottom()) + gap - top;
    if (shift <= 0)
        return;

    // Fields beside the icon and the buttons move as well, so the distances between them stay as
    // laid out.
    for (auto* child : window.getChildren())
        if (child->isVisible() && ! isMessageForScreenReaders (*child))
            child->setTopLeftPosition (child->getPosition().translated (0, shift));

    window.setSize (window.getWidth(), window.getHeight() + shift);
}

void TreskAlertLayout::focusTextFieldsFirst (juce::AlertWindow& window)
{
    bool anyField = false;
    for (auto* child : window.getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*> (child);
            field != nullptr && field->isVisible() && ! field->isReadOnly() && field->getWantsKeyboardFocus())
        {
            // Fields sharing the order 1 are visited by position, top to bottom. The buttons
            // follow with 2, and are left alone when no field can be typed in.
            field->setExplicitFocusOrder (1);
            anyField = true;
        }

    if (anyField)
        for (auto* child : window.getChildren())
            if (dynamic_cast<juce::Button*> (child) != nullptr)
                child->setExplicitFocusOrder (2);
}
