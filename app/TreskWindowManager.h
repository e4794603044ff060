#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

class TreskChildWindow;
class TreskChildWindowContent;
class TreskManager;

/** The owner of tool windows: told of every move and resize of one, and of
    its close button once the content agreed to close. The helpers keep the
    entries of a state tree `uiWindowManager`: one `uiChildWindow` per window
    type, found by its name. */
class TreskWindowManager
{
public:
    explicit TreskWindowManager (TreskManager& applicationManager) : applicationManager (applicationManager) {}
    virtual ~TreskWindowManager() = default;

    virtual void windowChanged (TreskChildWindow* window) = 0;
    virtual void windowClosedButtonPressed (TreskChildWindow* window) = 0;

    TreskManager& getApplicationManager() const noexcept { return applicationManager; }

    /** A saved window state ("[fs ]x y width height") read without
        overflow, its position held within a million pixels and its size to
        the screen it lands on; empty when it names no window. */
    static juce::String limitedToScreen (const juce::String& state);

protected:
    /** The first entry of that name; invalid when there is none. */
    static juce::ValueTree findEntry (const juce::ValueTree& stateTree, const juce::String& name);

    /** Sets the entry's window state, or appends a new entry holding the
        window state and the content's state tree. */
    static void recordWindow (juce::ValueTree& stateTree, const juce::String& name, TreskChildWindow& window);

    /** Moves a new window to the state text, else to the entry's saved
        state, else to the centre of the screen; then hands the entry's saved
        content state to the content. Returns the entry that was saved
        before, if any. */
    static juce::ValueTree placeWindow (juce::ValueTree& stateTree, const juce::String& name,
                                        TreskChildWindow& window, const juce::String& windowState);

    /** The window of that type among the windows; null when there is none. */
    static TreskChildWindow* findWindowOfType (const juce::OwnedArray<TreskChildWindow>& windows, int type);

    /** A new window owned by the list, holding the content and titled
        "<prefix>/<content name>". Null when the content is missing or
        answers another type: such a window would never be found again. */
    TreskChildWindow* addWindow (juce::OwnedArray<TreskChildWindow>& windows, int type,
                                 std::unique_ptr<TreskChildWindowContent> content, const juce::String& titlePrefix);

private:
    TreskManager& applicationManager;
};
