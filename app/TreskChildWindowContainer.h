#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "foundation/TreskChildWindowContent.h"


class TreskWindowManager;

/** Shows a menu bar above one tool-window content. The menus are the
    content's; a content without any gets a bare "File" menu whose "Close"
    item is disabled. */
class TreskChildWindowContainer : public juce::Component,
                                  public juce::MenuBarModel
{
public:
    enum { menuBarHeight = 24, closeItemId = 1 };

    explicit TreskChildWindowContainer (TreskWindowManager* owner);
    ~TreskChildWindowContainer() override;

    /** Shows the content (not owned) under a new menu bar; null only lays out. */
    void setContent (TreskChildWindowContent* newContent);
    TreskChildWindowContent* getContent() const noexcept { return content; }

    juce::MenuBarComponent* getMenuBar() const noexcept { return menuBar.get(); }
    TreskWindowManager* getOwner() const noexcept { return owner; }

    void resized() override;
    void paint (juce::Graphics& g) override;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

private:
    static bool hasUsableItems (const juce::PopupMenu& menu);

    TreskWindowManager* owner;
    // A content deleted before its container is let go of, not reached.
    juce::Component::SafePointer<TreskChildWindowContent> content;
    std::unique_ptr<juce::MenuBarComponent> menuBar;

    JUCE_DECLARE_NON_COPYABLE (TreskChildWindowContainer)
};
