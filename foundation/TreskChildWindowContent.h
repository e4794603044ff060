#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskChildWindowContainer;

/** The base of what a tool window shows. A content keeps what it wants
    restored next time in its content-state tree; the window manager links
    that very tree into its saved state. Contents never close their window
    themselves: the window asks canCloseWindow first. */
class TreskChildWindowContent : public juce::Component
{
public:
    TreskChildWindowContent();
    ~TreskChildWindowContent() override;

    /** Set by the container that shows the content. */
    void setContainer (TreskChildWindowContainer* newContainer) noexcept { container = newContainer; }
    TreskChildWindowContainer* getContainer() const noexcept { return container; }

    /** The window title's suffix. */
    virtual juce::String getContentName();

    /** The tree of type uiChildWindowContentState that the content keeps. */
    virtual juce::ValueTree& getCustomState();

    /** Takes a saved content-state tree, which may be invalid. */
    virtual void restoreState (const juce::ValueTree& savedState);

    /** The window type under which the content's window manager creates it. */
    virtual juce::uint8 getType() = 0;

    /** Asked before the window closes; false keeps it open. */
    virtual bool canCloseWindow();

    /** The menus of the window's menu bar; none gives the window a bare
        "File" menu. */
    virtual juce::StringArray getMenuBarNames();
    virtual juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName);
    virtual void menuItemSelected (int menuItemID, int topLevelMenuIndex);

    /** Key presses that reach the window. */
    virtual bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent);
    using juce::Component::keyPressed;

private:
    juce::ValueTree contentState;
    TreskChildWindowContainer* container = nullptr;

    JUCE_DECLARE_NON_COPYABLE (TreskChildWindowContent)
};
