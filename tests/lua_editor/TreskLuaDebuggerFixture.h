#pragma once

#include "TreskLuaMethodEditorFixture.h"

#include "lua_editor/TreskLuaDebugger.h"
#include "lua_editor/TreskLuaMethodDebuggerPrompt.h"
#include "lua_editor/TreskTextEditor.h"

#include <luabind/luabind.hpp>

#include <memory>
#include <utility>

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
        answerer = std::make_unique<Answerer> (*this);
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
    TreskLuaDebugger& link()
    {
        auto& lua = *panel->getLuaManager();
        const juce::ScopedLock sl (lua.getLock());
        auto* found = luabind::object_cast<TreskLuaDebugger*> (luabind::globals (lua.getLuaState())["treskDebugger"]);
        EXPECT_NE (found, nullptr);
        return *found;
    }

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

    /** The warnings logged so far, once the expected count arrived. */
    juce::StringArray warnings (int expected)
    {
        auto collect = [this]
        {
            juce::StringArray texts;
            for (auto& m : capture->messages)
                if (m.level == TreskLog::Warn)
                    texts.add (m.message);
            return texts;
        };

        pumpUntil ([&] { return collect().size() >= expected; });
        emptyMessageQueue();
        return collect();
    }

    std::unique_ptr<juce::Component> holder;
    juce::Component::SafePointer<TreskLuaMethodEditor> given;
    int shows = 0;
    int unexpectedWaits = 0;
    std::unique_ptr<TreskLogCapture> capture;

    static constexpr const char* uiWarning = "TreskLuaDebugger::dbgRead debugger UI didn't return any commands, continuing";
    static constexpr const char* windowWarning = "TreskLuaDebugger::dbgRead debugger window is invalid, continuing";

private:
    /** Polls for the wait: a message that posted itself again would keep
        the framework's message queue busy for ever within one dispatch. */
    struct Answerer : juce::Timer
    {
        explicit Answerer (TreskLuaDebuggerTest& t) : test (t) { startTimer (1); }
        ~Answerer() override { stopTimer(); }

        void timerCallback() override
        {
            if (action != nullptr && test.isWaiting())
                std::exchange (action, nullptr)();
        }

        TreskLuaDebuggerTest& test;
        std::function<void()> action;
    };

    std::unique_ptr<Answerer> answerer;
};
