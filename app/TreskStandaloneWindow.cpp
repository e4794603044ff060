#include "app/TreskStandaloneWindow.h"

TreskStandaloneWindow::TreskStandaloneWindow (const juce::String& title, juce::Colour background)
    : juce::DocumentWindow (title, background, juce::DocumentWindow::allButtons)
{
    setUsingNativeTitleBar (true);
    setResizable (true, false);
    centreWithSize (800, 600);
    setVisible (true);
}

void TreskStandaloneWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}
