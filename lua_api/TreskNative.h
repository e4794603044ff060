#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class TreskManager;
class TreskPanel;
struct lua_State;

/** The program's window onto the operating system for what the framework
    does not offer: the data an exported copy of the program carries, writing
    such a copy, the desktop's file types and key presses for scripts. Scripts
    reach it through the global `native`. */
class TreskNative
{
public:
    explicit TreskNative (TreskManager& owner) : manager (owner) {}
    virtual ~TreskNative() = default;

    /** A new native object of this system for the manager; the caller owns
        it. Defined with the system's implementation. */
    static std::unique_ptr<TreskNative> getNativeObject (TreskManager& manager);

    static void wrapForLua (lua_State* L);

    /** Writes a copy of the program that carries the panel; the error text
        of the result, empty on success. */
    virtual juce::Result exportWithDefaultPanel (TreskPanel* panel, bool restricted) = 0;

    /** The panel block (1040) and the resource block (1041) that an exported
        copy of the program carries, each one zlib stream. A program that
        carries none answers with a failure. */
    virtual juce::Result getDefaultPanel (juce::MemoryBlock& data) = 0;
    virtual juce::Result getDefaultResources (juce::MemoryBlock& data) = 0;

    /** Registers the program for the four panel file types. */
    virtual juce::Result registerFileHandler() = 0;

    /** Block 1042 of an exported copy. */
    virtual juce::Result getDefaultData (juce::MemoryBlock& data) = 0;

    /** Sends the key press to the first top-level window whose title holds
        the text. */
    virtual juce::Result sendKeyPressEvent (const juce::KeyPress& key, const juce::String& windowTitlePart) = 0;
    virtual juce::Result sendKeyPressEvent (const juce::KeyPress& key) = 0;

protected:
    TreskManager& manager;

    JUCE_DECLARE_NON_COPYABLE (TreskNative)
};
