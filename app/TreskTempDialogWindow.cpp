/*
 * Runs a component as a modal dialog in a window that lives on the stack for the length of the
 * call.
 */
#include "app/TreskTempDialogWindow.h"

#include "foundation/TreskHostEnvironment.h"

TreskTempDialogWindow::TreskTempDialogWindow (const juce::String& title)
    : juce::DialogWindow (title, juce::Colour (0xffd3d3d3), true, true)
{
}

void TreskTempDialogWindow::closeButtonPressed()
{
    // Hiding ends the modal loop with 0.
    setVisible (false);
}

int TreskTempDialogWindow::showModalDialog (const juce::String& title, juce::Component* component,
                                            bool resizable, juce::Component* componentToCentreAround,
                                            juce::Colour background)
{
    // Null gives the same 0 as a closed dialog.
    if (component == nullptr)
        return 0;

    TreskTempDialogWindow window (title);

    if (! background.isTransparent())
        window.setBackgroundColour (background);

    // Keeps the dialog above the host's own windows.
    if (! TreskHostEnvironment::get().isStandalone())
        window.setAlwaysOnTop (true);

    window.setUsingNativeTitleBar (true);
    // Sizes the window to the component, so it must precede the centring, which reads that size.
    window.setContentNonOwned (component, true);
    window.centreAroundComponent (componentToCentreAround, window.getWidth(), window.getHeight());
    window.setResizable (resizable, false);

    const int result = window.runModalLoop();
    // Detaches the caller's component before the window is destroyed.
    window.clearContentComponent();
    return result;
}
