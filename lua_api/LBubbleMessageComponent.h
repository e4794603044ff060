#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

struct lua_State;

/** A script's bubble message (Lua "BubbleMessageComponent"): a small
    floating text that removes itself after a time. Its content size is the
    laid-out text's with the framework's padding. One that the framework
    still shows when the program ends is deleted then. */
class LBubbleMessageComponent : public juce::BubbleMessageComponent,
                                private juce::DeletedAtShutdown
{
public:
    explicit LBubbleMessageComponent (int fadeOutLengthMs);

    /** Width and height of the laid-out text plus 20 and 14. */
    void getContentSize (int& width, int& height) override;

    /** The layout the content size is measured from (showAt makes it). */
    void setTextLayout (const juce::TextLayout& layout);

    /** Puts the bubble on the desktop as a window of its own, lays the text
        out and shows it pointing at the target component, or at an area in
        screen coordinates. A bubble deleted after use is handed to the
        framework first: Lua no longer owns it, so it is freed once. One that
        Lua gave up before is always deleted after use, as nothing else would
        delete it. */
    void showAt (juce::Component& target, const juce::AttributedString& text, int millisecondsBeforeRemoving,
                 bool removeWhenMouseClicked, bool deleteSelfAfterUse);
    void showAt (juce::Rectangle<int> screenArea, const juce::AttributedString& text, int millisecondsBeforeRemoving,
                 bool removeWhenMouseClicked, bool deleteSelfAfterUse);

    /** The text in the framework's default font and colour. */
    static juce::AttributedString attributed (const juce::String& text);

    /** "BubbleMessageComponent". */
    static void wrapForLua (lua_State* L);

private:
    juce::TextLayout textLayout;

    template <class Target>
    void show (const Target& target, const juce::AttributedString& text, int millisecondsBeforeRemoving,
               bool removeWhenMouseClicked, bool deleteSelfAfterUse);

    JUCE_DECLARE_NON_COPYABLE (LBubbleMessageComponent)
};
