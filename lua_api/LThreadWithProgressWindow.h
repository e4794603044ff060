#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "lua/TreskLuaScriptThreads.h"

#include <atomic>

struct lua_State;

/** A script's thread with a modal progress window (Lua
    "ThreadWithProgressWindow"): runThread shows the window and runs the
    script's function on a Lua thread of its own until it ends or the user
    cancels. A failing function is logged as an error, and its Lua error
    goes where script errors are read (reportFailure).

    The framework is never left to kill the thread: it waits for it without
    a limit, and a cancelled function that has not ended within the cancel
    time-out is ended through its hook instead. While the framework waits
    for it on the message thread, the script lock is given up. When the
    program quits meanwhile, the function is ended through its hook and the
    window closes, so that the quit goes on. */
class LThreadWithProgressWindow : public juce::ThreadWithProgressWindow,
                                  public TreskLuaScriptThreads::Worker,
                                  private juce::Thread::Listener
{
public:
    LThreadWithProgressWindow (const juce::String& title, bool hasProgressBar, bool hasCancelButton,
                               int cancellingTimeOutMs, const juce::String& cancelButtonText);
    ~LThreadWithProgressWindow() override;

    void run() override;
    void askToExit() override;

    /** Cancelled, and the cancel time-out has passed; or the program quits. */
    bool mustEnd() const override;

    /** Starts the thread with the window and waits in its modal loop with
        the script lock given up; true unless the user cancelled. From the
        script whose object is the Lua value at index 1, on the message
        thread. A window whose thread runs already gives false at once, as
        does every window once the program quits. */
    bool runFromScript (lua_State* L, juce::Thread::Priority priority);

    /** The text of the error line a failing function leaves. */
    static constexpr const char* failureText
        = "ThreadWithProgressWindow function set to run inside thread causes problems [lua runtime error]";

    /** "JThread", "JThreadWithProgressWindow" and "ThreadWithProgressWindow". */
    static void wrapForLua (lua_State* L);

protected:
    void threadComplete (bool userPressedCancel) override;

private:
    void exitSignalSent() override;
    juce::String describeFailure() const override;

    /** The framework's runThread, but one that a quit ends: true unless
        the user cancelled. */
    bool runModally (juce::Thread::Priority priority);

    /** The program quits: ends the function and closes the window. */
    void endForQuit();

    const int cancelTimeOutMs;
    const juce::String title;
    std::atomic<bool> exitAsked { false };
    std::atomic<juce::uint32> exitAskedAt { 0 };
    std::atomic<bool> quitting { false };
    TreskScriptLock* scriptLock = nullptr;   // message thread
    int releasedDepth = 0;                   // message thread
    bool windowClosed = false;               // message thread
    bool cancelled = false;                  // message thread

    JUCE_DECLARE_NON_COPYABLE (LThreadWithProgressWindow)
};
