/*
 * Runs a tool window whose content and container it owns, while the container only shows the
 * content. Moves and resizes first update the remembered normal bounds and then go to the window
 * manager, so the manager can read an up-to-date state text. Focus and activation changes go to
 * TreskClickToFront after the base class has handled them.
 */
#include "app/TreskChildWindow.h"

#include "app/TreskChildWindowContainer.h"
#include "app/TreskClickToFront.h"
#include "foundation/TreskChildWindowContent.h"
#include "foundation/TreskHostEnvironment.h"
#include "app/TreskWindowManager.h"

TreskChildWindow::TreskChildWindow (TreskWindowManager* o)
    : juce::DocumentWindow ("Child window", juce::Colour (0xffd3d3d3), juce::DocumentWindow::allButtons, true),
      owner (o)
{
    setUsingNativeTitleBar (true);
    setResizable (true, false);

    container = std::make_unique<TreskChildWindowContainer> (owner);
    setContentNonOwned (container.get(), true);

    // Inside a plug-in host the tool windows stay above the host's windows.
    setAlwaysOnTop (! TreskHostEnvironment::get().isStandalone());

    addKeyListener (this);
    // This size change calls resized(), so the owner can get windowChanged() for this window
    // before its constructor has returned.
    setSize (800, 500);
}

TreskChildWindow::~TreskChildWindow()
{
    removeKeyListener (this);
    // The window lets go of the container before it is deleted, and the container goes before the
    // content it points to.
    clearContentComponent();
    container.reset();
    content.reset();
}

void TreskChildWindow::setContent (std::unique_ptr<TreskChildWindowContent> newContent)
{
    if (newContent == nullptr)
    {
        container->setContent (nullptr);
        return;
    }

    content = std::move (newContent);
    setName (content->getName());
    container->setContent (content.get());
}

int TreskChildWindow::getType() const
{
    return content != nullptr ? (int) content->getType() : 0;
}

void TreskChildWindow::rememberNormalBounds()
{
    if (! (isFullScreen() || isMinimised()))
        normalBounds = getBounds();
}

juce::String TreskChildWindow::getWindowStateText() const
{
    const bool fullScreen = isFullScreen();
    // A window at 100 50, 800 x 500, that goes full screen gives "fs 100 50 800 500". The current
    // bounds serve when no normal ones were remembered.
    const auto bounds = (fullScreen || isMinimised()) && ! normalBounds.isEmpty() ? normalBounds : getBounds();
    return (fullScreen ? "fs " : "") + bounds.toString();
}

void TreskChildWindow::resized()
{
    juce::DocumentWindow::resized();
    rememberNormalBounds();

    if (owner != nullptr)
        owner->windowChanged (this);
}

void TreskChildWindow::moved()
{
    juce::DocumentWindow::moved();
    rememberNormalBounds();

    if (owner != nullptr)
        owner->windowChanged (this);
}

void TreskChildWindow::activeWindowStatusChanged()
{
    juce::DocumentWindow::activeWindowStatusChanged();
    TreskClickToFront::follow (*this);
}

void TreskChildWindow::focusGained (FocusChangeType cause)
{
    juce::DocumentWindow::focusGained (cause);
    TreskClickToFront::follow (*this);
}

void TreskChildWindow::focusLost (FocusChangeType cause)
{
    juce::DocumentWindow::focusLost (cause);
    TreskClickToFront::follow (*this);
}

void TreskChildWindow::focusOfChildComponentChanged (FocusChangeType cause)
{
    juce::DocumentWindow::focusOfChildComponentChanged (cause);
    TreskClickToFront::follow (*this);
}

void TreskChildWindow::closeButtonPressed()
{
    // The content can refuse, and the window then stays open without the manager hearing of it.
    if (content != nullptr && ! content->canCloseWindow())
        return;

    // The manager deletes this window.
    if (owner != nullptr)
        owner->windowClosedButtonPressed (this);
}

bool TreskChildWindow::keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent)
{
    // Without a content the key counts as unhandled, so it can go on to other handlers.
    return content != nullptr && content->keyPressed (key, originatingComponent);
}
