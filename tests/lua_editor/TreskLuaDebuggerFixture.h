#pragma once

#include "TreskLuaMethodEditorFixture.h"

#include "lua_editor/TreskLuaDebugger.h"
#include "lua_editor/TreskLuaMethodDebuggerPrompt.h"
#include "lua_editor/TreskLuaMethodDebuggerStackTrace.h"
#include "lua_editor/TreskLuaMethodDebuggerVars.h"
#include "lua_editor/TreskTextEditor.h"

#include <luabind/luabind.hpp>

#include <functional>
#include <memory>
#include <utility>

/** Does what the user does during the debugger's next wait: the action runs
    once the wait holds the modal state. It polls on a timer: a message that
    posted itself again would keep the framework's message queue busy for
    ever within one dispatch. */
class TreskDebuggerAnswerer : private juce::Timer
{
public:
    explicit TreskDebuggerAnswerer (std::function<bool()> waiting) : isWaiting (std::move (waiting)) { startTimer (1); }
    ~TreskDebuggerAnswerer() override { stopTimer(); }

    std::function<void()> action;

private:
    void timerCallback() override
    {
        if (action != nullptr && isWaiting())
            std::exchange (action, nullptr)();
    }

    std::function<bool()> isWaiting;
};

/** The link of the panel's Lua state, as scripts see it. */
inline TreskLuaDebugger& debuggerLinkOf (TreskPanel& panel)
{
    auto& lua = *panel.getLuaManager();
    const TreskScriptLock::ScopedLockType sl (lua.getLock());
    auto* found = luabind::object_cast<TreskLuaDebugger*> (luabind::globals (lua.getLuaState())["treskDebugger"]);
    EXPECT_NE (found, nullptr);
    return *found;
}

/** The warnings the log delivered, once the expected count arrived. */
inline juce::StringArray warningsOf (TreskLogCapture& capture, int expected)
{
    auto collect = [&capture]
    {
        juce::StringArray texts;
        for (auto& m : capture.messages)
            if (m.level == TreskLog::Warn)
                texts.add (m.message);
        return texts;
    };

    pumpUntil ([&] { return collect().size() >= expected; });
    emptyMessageQueue();
    return collect();
}

inline const char* const debuggerUiWarning = "TreskLuaDebugger::dbgRead debugger UI didn't return any commands, continuing";
inline const char* const debuggerWindowWarning = "TreskLuaDebugger::dbgRead debugger window is invalid, continuing";

/** The panel "Drums" with its script editor inside a holding component of
    the test's own, headless; the panel's debugger link is handed that
    editor. A test says beforehand what the user does once the link waits. */
class TreskLuaDebuggerTest : public TreskLuaMethodEditorTest
{
protected:
    void SetUp() override
    {
        TreskLuaMethodEditorTest::SetUp();

        // The processor's log.
        ASSERT_NE (TreskLog::getInstance(), nullptr);
        capture = std::make_unique<TreskLogCapture> (*TreskLog::getInstance());

        holder = std::make_unique<juce::Component> ("holder");
        holder->setSize (900, 600);
        holder->addAndMakeVisible (*scriptEditor);
        given = scriptEditor.get();

        link().setEditorSource ([this] { ++shows; return given.getComponent(); });
        answerer = std::make_unique<TreskDebuggerAnswerer> ([this] { return isWaiting(); });
    }

    void TearDown() override
    {
        answerer.reset();
        link().setEditorSource (nullptr);
        holder.reset();
        capture.reset();
        TreskLuaMethodEditorTest::TearDown();
    }

    /** The panel's link, as scripts see it. */
    TreskLuaDebugger& link() { return debuggerLinkOf (*panel); }

    TreskLuaMethodDebuggerPrompt& prompt() { return *scriptEditor->getEditArea().getDebuggerPrompt (false); }
    juce::String paneText() { return prompt().getOutput().getText(); }

    /** The link waits: the holding component is the top-most modal one. */
    bool isWaiting() const
    {
        return holder != nullptr && juce::Component::getCurrentlyModalComponent() == holder.get();
    }

    /** What the user does during the next wait: the action runs once the
        link waits, and is dropped when another answer is set first. */
    void onNextWait (std::function<void()> action)
    {
        answerer->action = std::move (action);
    }

    /** No wait is expected: one that happens anyway is ended with 0 and
        counted. */
    void expectNoWait()
    {
        onNextWait ([this] { ++unexpectedWaits; holder->exitModalState (0); });
    }

    /** Drops the answer not used (after a read that did not wait). */
    void cancelAnswer() { answerer->action = nullptr; }

    /** Gives the pane the command as the user would (it ends the wait). */
    void answerWith (const juce::String& command)
    {
        onNextWait ([this, command] { prompt().sendCommand (command); });
    }

    juce::StringArray warnings (int expected) { return warningsOf (*capture, expected); }

    std::unique_ptr<juce::Component> holder;
    juce::Component::SafePointer<TreskLuaMethodEditor> given;
    int shows = 0;
    int unexpectedWaits = 0;
    std::unique_ptr<TreskLogCapture> capture;

    std::unique_ptr<TreskDebuggerAnswerer> answerer;
};
