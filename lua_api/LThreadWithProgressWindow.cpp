/*
 * Runs a script function on a worker thread while the message thread sits in a modal loop. A
 * script's runThread goes through runFromScript, which prepares the function, gives up the script
 * lock and enters runModally; run executes the function on the worker, and threadComplete ends the
 * loop. A cancel arrives through the listener call exitSignalSent, which notes the time that
 * mustEnd measures from. The atomics are what the two threads share; the lock depth and window
 * flags belong to the message thread alone.
 */
#include "lua_api/LThreadWithProgressWindow.h"

#include <luabind/luabind.hpp>

#include "foundation/TreskLog.h"
#include "lua_api/LThread.h"
#include "lua_api/TreskLuaUi.h"
#include "lua_api/TreskScriptClass.h"

#include <utility>

namespace
{
    /** Set while askToExit signals: the exit signal then comes from no wait
        of the framework's. */
    thread_local bool askingToExit = false;
}

// The base gets -1 as its cancel time-out, so its own wait has no limit; the script's time-out is
// kept in cancelTimeOutMs and applied by mustEnd.
LThreadWithProgressWindow::LThreadWithProgressWindow (const juce::String& windowTitle, bool hasProgressBar,
                                                      bool hasCancelButton, int cancellingTimeOutMs,
                                                      const juce::String& cancelButtonText)
    : juce::ThreadWithProgressWindow (windowTitle, hasProgressBar, hasCancelButton, -1, cancelButtonText, nullptr),
      cancelTimeOutMs (cancellingTimeOutMs),
      title (windowTitle)
{
    // Without this registration exitSignalSent would not be called, and a cancel would neither
    // start the time-out nor give up the script lock.
    addListener (this);
}

LThreadWithProgressWindow::~LThreadWithProgressWindow()
{
    // The thread has to be finished before the members go, because run and mustEnd still use them;
    // hence the wait without a limit.
    askToExit();
    stopThread (-1);
    removeListener (this);
}

void LThreadWithProgressWindow::run()
{
    // An exception must not leave the thread's entry function, as that would end the whole
    // program.
    try
    {
        juce::String error;
        if (runFunction (error) == Outcome::failed)
            TreskLog::log (failureText, TreskLog::Error);
    }
    catch (...) {}
}

void LThreadWithProgressWindow::askToExit()
{
    // The setter puts the old value back on return, so only the exitSignalSent call made inside
    // this signal sees the flag.
    const juce::ScopedValueSetter<bool> asking (askingToExit, true);
    signalThreadShouldExit();
    notify();
}

bool LThreadWithProgressWindow::mustEnd() const
{
    if (quitting.load())
        return true;

    // The unsigned difference survives a wrap of the counter: asked at 4294966296 and read at 1500
    // gives 2500 ms, which passes a time-out of 2000. With a negative time-out a cancel alone does
    // not end the function.
    return exitAsked.load() && cancelTimeOutMs >= 0
           && juce::Time::getMillisecondCounter() - exitAskedAt.load() >= (juce::uint32) cancelTimeOutMs;
}

juce::String LThreadWithProgressWindow::describeFailure() const
{
    return "LThreadWithProgressWindow::run [" + title + "]: the thread function failed";
}

void LThreadWithProgressWindow::exitSignalSent()
{
    // The time is stored before the flag, since mustEnd reads the flag first and would otherwise
    // measure from an older request.
    exitAskedAt.store (juce::Time::getMillisecondCounter());
    exitAsked.store (true);

    // The cancel: the framework waits here for the thread, which needs the
    // script lock to end; it takes the lock back in threadComplete.
    if (! askingToExit && TreskLuaUi::onMessageThread() && scriptLock != nullptr && releasedDepth == 0)
        releasedDepth = scriptLock->releaseAll();
}

void LThreadWithProgressWindow::threadComplete (bool userPressedCancel)
{
    // Takes the lock back to the depth that exitSignalSent released, and zeroes the depth so that
    // the next cancel can release again.
    if (releasedDepth > 0)
        scriptLock->reenter (std::exchange (releasedDepth, 0));

    cancelled = userPressedCancel;
    windowClosed = true;
}

bool LThreadWithProgressWindow::runModally (juce::Thread::Priority priority)
{
    // Both results are cleared before the launch, because threadComplete sets them from within the
    // loop below.
    windowClosed = false;
    cancelled = false;
    launchThread (priority);

    // Once the program quits, the framework's loop returns at once and
    // dispatches nothing, so the timer that would close the window never
    // fires again.
    while (! windowClosed)
    {
        if (! juce::MessageManager::getInstance()->runDispatchLoopUntil (5))
        {
            endForQuit();
            return false;
        }
    }

    // Only a cancel gives false here: a function that failed has still ended by itself and gives
    // true.
    return ! cancelled;
}

void LThreadWithProgressWindow::endForQuit()
{
    // Set before the thread is woken, so that mustEnd already answers true when the function's
    // hook asks.
    quitting.store (true);
    askToExit();
    waitForThreadToExit (-1);   // the hook ends the function; the script lock is given up here

    if (auto* window = getAlertWindow())
    {
        window->exitModalState (0);
        window->setVisible (false);
    }

    // Set by hand, as threadComplete is not going to run once dispatching has stopped.
    windowClosed = true;
}

bool LThreadWithProgressWindow::runFromScript (lua_State* L, juce::Thread::Priority priority)
{
    if (isThreadRunning() || isPrepared() || juce::MessageManager::getInstance()->hasStopMessageBeenSent())
        return false;

    // A request left from an earlier cancelled run would have outlasted its time-out and end the
    // new function at once.
    exitAsked.store (false);

    const auto threads = TreskLuaScriptThreads::find (L);
    scriptLock = threads != nullptr ? &threads->getLock() : nullptr;

    // Without an engine the window shows with no function to run.
    prepareStart (L, 1);

    bool result = false;
    {
        // The worker needs the script lock to run its function, so holding it through the modal
        // loop would block both threads. The inner scope takes it back before cancelStart and the
        // return to Lua.
        const TreskScriptLock::ScopedRelease released (scriptLock);
        result = runModally (priority);
    }

    if (isPrepared() && ! isThreadRunning())
        cancelStart();   // the thread did not start

    return result;
}

//==============================================================================
namespace ProgressWindowBindings
{
    using Window = LThreadWithProgressWindow;

    /** What the constructor makes: checked for the thread and a display first. */
    struct ScriptProgressWindow : Window
    {
        // The check runs while the base's arguments are evaluated, so it comes before any window
        // is built.
        ScriptProgressWindow (const juce::String& title, bool hasProgressBar, bool hasCancelButton,
                              double cancellingTimeOutMs, const juce::String& cancelButtonText)
            : Window (TreskLuaUi::checkedForWindow (title, "ThreadWithProgressWindow:ThreadWithProgressWindow"),
                      hasProgressBar, hasCancelButton,
                      LThread::timeoutFor (cancellingTimeOutMs), cancelButtonText) {}
    };

    // The object parameter only shapes the Lua signature; the function is read from the stack,
    // with the window at index 1 and the function at 2.
    void setThreadFunction (Window&, lua_State* L, const luabind::object&)
    {
        TreskLuaScriptThreads::setFunction (L, 1, 2);
    }

    bool runThread (Window& window, lua_State* L, double priority)
    {
        TreskLuaUi::requireMessageThread();
        return window.runFromScript (L, LThread::priorityFor (priority));
    }

    bool waitForNotify (Window& window, lua_State* L, double milliseconds)
    {
        return TreskLuaScriptThreads::waitWithoutLock (L, LThread::timeoutFor (milliseconds),
                                                       [&window] (int ms) { return window.wait (ms); });
    }

    void setProgress (Window& window, double progress)
    {
        // Only NaN differs from itself, so it becomes 0 and other values pass unchanged.
        window.setProgress (progress != progress ? 0.0 : progress);
    }

    void setStatusMessage (Window& window, const juce::String& message) { window.setStatusMessage (message); }
    bool threadShouldExit (const Window& window) { return window.threadShouldExit(); }
}

void LThreadWithProgressWindow::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using ProgressWindowBindings::ScriptProgressWindow;
    using Window = LThreadWithProgressWindow;

    TreskLuaArgs::installErrorHandler();

    // The two framework classes come first because luabind must know the bases before a class that
    // derives from them.
    module (L)
    [
        class_<juce::Thread> ("JThread"),
        class_<juce::ThreadWithProgressWindow> ("JThreadWithProgressWindow"),
        TreskScriptHandles::scriptClass<Window, bases<juce::Thread, juce::ThreadWithProgressWindow>,
                                        ScriptProgressWindow> ("ThreadWithProgressWindow")
            .def (constructor<const juce::String&, bool, bool, double, const juce::String&>())
            .def ("setThreadFunction", &ProgressWindowBindings::setThreadFunction)
            .def ("runThread", &ProgressWindowBindings::runThread)
            .def ("wait", &ProgressWindowBindings::waitForNotify)
            .def ("setProgress", &ProgressWindowBindings::setProgress)
            .def ("setStatusMessage", &ProgressWindowBindings::setStatusMessage)
            .def ("threadShoudExit", &ProgressWindowBindings::threadShouldExit)
    ];
}
