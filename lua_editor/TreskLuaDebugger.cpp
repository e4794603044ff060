#include "lua_editor/TreskLuaDebugger.h"

#include <luabind/luabind.hpp>

#include "foundation/TreskLog.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"
#include "lua_api/TreskLuaUi.h"
#include "lua_editor/TreskLuaMethodEditor.h"
#include "panel/TreskPanel.h"

namespace
{
    juce::String fromUtf8 (const std::string& text)
    {
        return juce::String::fromUTF8 (text.data(), (int) text.size());
    }

    bool onMessageThread()
    {
        return juce::MessageManager::existsAndIsCurrentThread();
    }
}

TreskLuaDebugger::TreskLuaDebugger (TreskLuaManager& o)
    : owner (o),
      alive (std::make_shared<std::atomic<TreskLuaDebugger*>> (this))
{
    TreskLog::log ("TreskLuaManager::ctor create debugger", TreskLog::Info);

    auto* L = owner.getLuaState();
    wrapForLua (L);
    luabind::globals (L)["treskDebugger"] = this;
}

TreskLuaDebugger::~TreskLuaDebugger()
{
    alive->store (nullptr);
}

void TreskLuaDebugger::setEditorSource (EditorSource source)
{
    editorSource = std::move (source);
}

TreskLuaMethodEditor* TreskLuaDebugger::showEditor()
{
    if (editorSource)
        return editorSource();

    // Without a display no window can show (a program run headless).
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return nullptr;

    return owner.getPanel().showLuaMethodEditor();
}

juce::StringArray TreskLuaDebugger::getQueuedCommands() const
{
    const juce::ScopedLock sl (commandLock);
    return commands;
}

std::string TreskLuaDebugger::takeLast()
{
    const juce::ScopedLock sl (commandLock);
    const auto command = commands[commands.size() - 1];
    commands.remove (commands.size() - 1);

    // Leaving the debugger drops what was queued for the stop.
    if (command.trim() == "exit")
        commands.clear();

    return command.toStdString();
}

void TreskLuaDebugger::write (const std::string& text)
{
    // The debugger script writes a few lines at a time; a value it prints
    // may be a script's text of any size.
    if (text.size() > maxWriteBytes)
        TreskLog::log ("TreskLuaDebugger::write cut a text of " + juce::String ((juce::int64) text.size())
                           + " bytes to " + juce::String ((juce::int64) maxWriteBytes), TreskLog::Warn);

    const auto output = fromUtf8 (text.substr (0, maxWriteBytes));

    if (! onMessageThread())
    {
        // No windows off the message thread: the text goes to a script editor
        // that is already there.
        juce::MessageManager::callAsync ([token = alive, output]
        {
            if (auto* link = token->load())
                if (auto* editor = dynamic_cast<TreskLuaMethodEditor*> (link->owner.getMethodManager().getMethodEditor()))
                    editor->setDebuggerOutput (output);
        });
        return;
    }

    auto* editor = showEditor();

    if (output.contains ("Paused at"))
    {
        // The views are read once per stop: the command that let the script
        // go on (or an earlier stop) may have queued them already.
        const juce::ScopedLock sl (commandLock);
        const int n = commands.size();
        if (n < 2 || commands[n - 2] != "trace" || commands[n - 1] != "vars")
        {
            commands.add ("trace");
            commands.add ("vars");
        }
    }

    if (editor != nullptr)
        editor->setDebuggerOutput (output);
}

std::string TreskLuaDebugger::dbgRead (const std::string&)
{
    if (! onMessageThread())
    {
        {
            const juce::ScopedLock sl (commandLock);
            commands.clear();
        }
        TreskLuaUi::requireMessageThread();
    }

    {
        const juce::ScopedLock sl (commandLock);
        if (! commands.isEmpty())
            return takeLast();
    }

    juce::Component::SafePointer<TreskLuaMethodEditor> editor (showEditor());
    if (editor == nullptr)
    {
        TreskLog::log ("TreskLuaDebugger::dbgRead debugger window is invalid, continuing", TreskLog::Warn);
        return "run";
    }

    // The editor may be closed while it waits.
    const int result = editor->waitForDebuggerCommand();

    // Told to leave: the panel's state is about to go.
    if (result == TreskLuaMethodManager::leaveWaitResult)
    {
        const juce::ScopedLock sl (commandLock);
        commands.clear();
        return "exit";
    }

    if (result == 0 || editor == nullptr)
    {
        TreskLog::log ("TreskLuaDebugger::dbgRead debugger UI didn't return any commands, continuing", TreskLog::Warn);
        return "run";
    }

    const auto command = editor->getDebuggerCommand();

    const juce::ScopedLock sl (commandLock);
    commands.add ("trace");
    commands.add ("vars");
    commands.add (command);
    return takeLast();
}

void TreskLuaDebugger::wrapForLua (lua_State* L)
{
    using namespace luabind;

    module (L)
    [
        class_<TreskLuaDebugger> ("TreskLuaDebugger")
            .def ("write", &TreskLuaDebugger::write)
            .def ("read", &TreskLuaDebugger::dbgRead)
            .def ("read", &TreskLuaDebugger::read)
    ];
}
