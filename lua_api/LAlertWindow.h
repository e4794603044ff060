#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <vector>

struct lua_State;

/** A script's alert window (Lua "AlertWindow"): the framework's window with a
    Lua handler that runModalLoop calls with the result and the window. The
    handler and the custom components a script adds are kept with the
    window's Lua value (so they live as long as it does); the window keeps
    the values its progress bars show. The registration also brings the
    framework's message boxes, through the dialog service. */
class LAlertWindow : public juce::AlertWindow,
                     private juce::ComponentListener
{
public:
    LAlertWindow (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon);
    ~LAlertWindow() override;

    /** Adds a text block while the window's text blocks together hold no
        more than TreskLuaLimits::maxAlertTextLength characters; beyond, it
        throws the out-of-range error and adds nothing. */
    void addBoundedTextBlock (const juce::String& text);

    /** Throws the out-of-range error for a title longer than
        TreskLuaLimits::maxAlertTextLength. */
    static void checkTitle (const juce::String& title, const char* where);

    /** Adds a progress bar that shows the value, which the window keeps. */
    void addProgressBar (double initialValue);

    /** Adds a custom component and follows it: one deleted while the window
        holds it is taken out of the window's lists. */
    void addFollowedComponent (juce::Component* component);

    /** Takes the custom component out and stops following it. */
    void removeFollowedComponent (int index);

    /** The icon type for a script's number: 0 none, 1 question, 2 warning,
        3 info (others clamped). */
    static juce::MessageBoxIconType iconFor (double scriptIcon);

    /** "JAlertWindow" and "AlertWindow". */
    static void wrapForLua (lua_State* L);

private:
    void componentBeingDeleted (juce::Component& component) override;

    std::deque<double> progressValues;   // their addresses stay
    int textBlockLength = 0;
    std::vector<juce::Component*> followed;

    JUCE_DECLARE_NON_COPYABLE (LAlertWindow)
};
