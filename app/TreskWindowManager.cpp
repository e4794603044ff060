#include "app/TreskWindowManager.h"

#include "app/TreskChildWindow.h"
#include "foundation/TreskChildWindowContent.h"
#include "foundation/TreskIds.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Saved states come from panel files and the settings file: a window is
// never restored larger than the screen it lands on, and the framework
// reads only numbers that were already held to a range.
juce::String TreskWindowManager::limitedToScreen (const juce::String& state)
{
    juce::StringArray tokens;
    tokens.addTokens (state, false);
    tokens.removeEmptyStrings();

    const bool fullScreen = tokens[0].startsWithIgnoreCase ("fs");
    const int first = fullScreen ? 1 : 0;

    if (tokens.size() < first + 4)
        return {};

    // Long numbers are cut before they are read, so none overflows.
    auto number = [&tokens] (int index)
    {
        return (int) juce::jlimit<juce::int64> (-1000000, 1000000, tokens[index].substring (0, 12).getLargeIntValue());
    };

    juce::Rectangle<int> bounds (number (first), number (first + 1), number (first + 2), number (first + 3));

    if (bounds.isEmpty())
        return {};

    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (bounds))
    {
        const auto& area = display->userArea;
        if (bounds.getWidth() > area.getWidth() || bounds.getHeight() > area.getHeight())
            bounds.setSize (juce::jmin (bounds.getWidth(), area.getWidth()),
                            juce::jmin (bounds.getHeight(), area.getHeight()));
    }

    return (fullScreen ? "fs " : "") + bounds.toString();
}

juce::ValueTree TreskWindowManager::findEntry (const juce::ValueTree& stateTree, const juce::String& name)
{
    for (const auto& child : stateTree)
        if (child.hasType (TreskIds::uiChildWindow) && child.getProperty (TreskIds::uiChildWindowName).toString() == name)
            return child;

    return {};
}

void TreskWindowManager::recordWindow (juce::ValueTree& stateTree, const juce::String& name, TreskChildWindow& window)
{
    auto* content = window.getContent();
    if (content == nullptr)
        return;

    auto entry = findEntry (stateTree, name);

    if (entry.isValid())
    {
        entry.setProperty (TreskIds::uiChildWindowState, window.getWindowStateText(), nullptr);
        return;
    }

    entry = juce::ValueTree (TreskIds::uiChildWindow);
    entry.setProperty (TreskIds::uiChildWindowName, name, nullptr);
    entry.setProperty (TreskIds::uiChildWindowState, window.getWindowStateText(), nullptr);

    // Linked, not copied: what the content stores later is saved with it.
    auto& contentState = content->getCustomState();
    if (contentState.getParent().isValid())
        contentState.getParent().removeChild (contentState, nullptr);

    entry.appendChild (contentState, nullptr);
    stateTree.appendChild (entry, nullptr);
}

juce::ValueTree TreskWindowManager::placeWindow (juce::ValueTree& stateTree, const juce::String& name,
                                                 TreskChildWindow& window, const juce::String& windowState)
{
    const auto savedEntry = findEntry (stateTree, name);

    auto state = windowState;
    if (state.isEmpty() && savedEntry.isValid())
        state = savedEntry.getProperty (TreskIds::uiChildWindowState).toString();

    // Either moves the window, and the move records an entry when there is
    // none. A text that does not parse leaves the window where it is.
    if (state.isNotEmpty())
        window.restoreWindowStateFromString (limitedToScreen (state));
    else
        window.centreWithSize (window.getWidth(), window.getHeight());

    if (savedEntry.isValid())
        if (auto* content = window.getContent())
            content->restoreState (savedEntry.getChildWithName (TreskIds::uiChildWindowContentState));

    return savedEntry;
}

TreskChildWindow* TreskWindowManager::findWindowOfType (const juce::OwnedArray<TreskChildWindow>& windows, int type)
{
    for (auto* window : windows)
        if (window->getType() == type)
            return window;

    return nullptr;
}

TreskChildWindow* TreskWindowManager::addWindow (juce::OwnedArray<TreskChildWindow>& windows, int type,
                                                 std::unique_ptr<TreskChildWindowContent> content,
                                                 const juce::String& titlePrefix)
{
    if (content == nullptr)
        return nullptr;

    // A content must answer the type it is made under, or it is never found again.
    jassert (content->getType() == type);
    if ((int) content->getType() != type)
        return nullptr;

    const auto contentName = content->getContentName();

    auto window = std::make_unique<TreskChildWindow> (this);
    window->setContent (std::move (content));
    window->setName (titlePrefix + "/" + contentName);

    return windows.add (window.release());
}
