/*
 * Lets a click either run the widget's internal function or reach its radio group, and steps a
 * list index with wrap-around.
 */
#include "widgets/TreskClickStep.h"

#include "panel/TreskPanel.h"
#include "widgets/TreskComponent.h"

bool TreskClickStep::begin (TreskComponent& widget, juce::Button* flipsBack, bool toggleState)
{
    if (widget.hasInternalFunction())
    {
        if (flipsBack != nullptr)
            flipsBack->setToggleState (! flipsBack->getToggleState(), juce::dontSendNotification);

        widget.getOwnerPanel().performInternalFunction (&widget);
        return false;
    }

    widget.getOwnerPanel().handleRadioGroupChange (&widget, toggleState);
    return true;
}

int TreskClickStep::next (int current, int numEntries)
{
    const int following = current + 1;
    // In a list of 3, 1 gives 2 and 2 gives 0; an empty list gives 0.
    return following < 0 || following >= numEntries ? 0 : following;
}
