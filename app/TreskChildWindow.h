#pragma once

#include "app/TreskWindowImageKeeper.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class TreskChildWindowContainer;
class TreskChildWindowContent;
class TreskWindowManager;

/** A tool window: a top-level window around a container that shows one
    content under a menu bar. It reports every move, resize and close-button
    press to its window manager, and hands key presses to its content. */
class TreskChildWindow : public juce::DocumentWindow,
                         public juce::KeyListener
{
public:
    /** An invisible 800 x 500 window titled "Child window". */
    explicit TreskChildWindow (TreskWindowManager* owner);
    ~TreskChildWindow() override;

    /** Takes the content; the window is named after it. */
    void setContent (std::unique_ptr<TreskChildWindowContent> newContent);
    TreskChildWindowContent* getContent() const noexcept { return content.get(); }
    TreskChildWindowContainer* getContainer() const noexcept { return container.get(); }
    TreskWindowManager* getOwner() const noexcept { return owner; }

    /** The content's type; 0 without a content. */
    int getType() const;

    /** The last bounds that were not full screen as "x y width height",
        preceded by "fs " while the window is full screen. Hidden windows
        count as well. */
    juce::String getWindowStateText() const;

    void resized() override;
    void moved() override;
    void closeButtonPressed() override;
    void activeWindowStatusChanged() override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    void focusOfChildComponentChanged (FocusChangeType) override;

    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    bool keyStateChanged (bool, juce::Component*) override { return false; }
    using juce::DocumentWindow::keyPressed;
    using juce::DocumentWindow::keyStateChanged;

private:
    void rememberNormalBounds();

    TreskWindowManager* owner;
    std::unique_ptr<TreskChildWindowContainer> container;
    std::unique_ptr<TreskChildWindowContent> content;
    juce::TooltipWindow tooltipWindow;
    TreskWindowImageKeeper imageKeeper { *this };
    juce::Rectangle<int> normalBounds;

    JUCE_DECLARE_NON_COPYABLE (TreskChildWindow)
};
