#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The window of one modal dialog: it shows a component it does not own,
    and its close button and the escape key end the dialog with 0. */
class TreskTempDialogWindow : public juce::DialogWindow
{
public:
    explicit TreskTempDialogWindow (const juce::String& title);

    void closeButtonPressed() override;

    /** Shows the component modally in a window of its size, centred around
        the other component (on the screen when null), on the background
        colour (light grey when transparent), and returns the modal result.
        The component is left to the caller. */
    static int showModalDialog (const juce::String& title, juce::Component* component,
                                bool resizable, juce::Component* componentToCentreAround,
                                juce::Colour background = {});

private:
    juce::TooltipWindow tooltipWindow;

    JUCE_DECLARE_NON_COPYABLE (TreskTempDialogWindow)
};
