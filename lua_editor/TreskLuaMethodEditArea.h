#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "foundation/TreskLog.h"

class TreskLuaMethodEditor;
class TreskLuaConsole;
class TreskLuaMethodDebuggerPrompt;
class TreskLuaMethodEditorTabs;
class TreskTextEditor;

/** The right side of the script editor: the method tabs above, the lower
    tabs "Output", "Find and replace", "Debugger output" and "Console" below.
    The output pane is where the script editor reports to the user. Message
    thread only. */
class TreskLuaMethodEditArea : public juce::Component,
                               public TreskLog::Listener
{
public:
    explicit TreskLuaMethodEditArea (TreskLuaMethodEditor& owner);
    ~TreskLuaMethodEditArea() override;

    enum LowerTab { outputTab = 0, findTab = 1, debuggerTab = 2, consoleTab = 3 };

    /** Appends the text at the end of the output in the output font and the
        colour; the pane's own font and colour stay. */
    void insertOutput (const juce::String& text, juce::Colour colour);

    /** Appends the attributed text at the end of the output, on a new line. */
    void insertOutput (const juce::AttributedString& text);

    void clearOutput();

    /** Script log lines (LUA) and runtime errors (LUA RERR) go to the output. */
    void messageLogged (const TreskLogMessage& message) override;

    /** Jumps to what an output line names: an "ERROR ...]:<line>" line
        selects that line of the current tab, a search result line
        ("Method: <name>\t...start: <a>\tend: <b>") selects the match. */
    void handleOutputLine (const juce::String& line);

    /** Closes the first tab editing the method of that tree, unsaved
        changes included. */
    void closeTabsOfMethod (const juce::ValueTree& methodTree);

    void showOutputTab();
    void showDebuggerOutputTab();
    void showConsoleTab();

    /** Control+Tab: the next method tab, the first after the last. */
    bool selectNextMethodTab (const juce::KeyPress& key);

    juce::TabbedComponent& getLowerTabs() noexcept { return *lowerTabs; }
    TreskLuaMethodEditorTabs& getMethodTabs() noexcept { return *methodTabs; }
    TreskTextEditor& getOutput() noexcept { return *output; }

    /** The console of the "Console" tab, independent of the panel's console
        window. */
    TreskLuaConsole& getConsole() noexcept { return *console; }

    /** The pane of the "Debugger output" tab, that tab selected first when
        asked to. */
    TreskLuaMethodDebuggerPrompt* getDebuggerPrompt (bool select);

    /** The font of output text: "Courier New" when installed, else the
        default monospaced face; height 16. */
    juce::Font getOutputFont() const;

    void resized() override;
    void paint (juce::Graphics&) override {}
    void mouseDoubleClick (const juce::MouseEvent& event) override;

private:
    TreskLuaMethodEditor& owner;
    TreskLog* log = nullptr;
    juce::StretchableLayoutManager layout;
    std::unique_ptr<juce::StretchableLayoutResizerBar> resizer;
    std::unique_ptr<juce::TabbedComponent> lowerTabs;
    std::unique_ptr<TreskLuaMethodEditorTabs> methodTabs;
    TreskTextEditor* output = nullptr;   // owned by the lower tabs
    TreskLuaConsole* console = nullptr;  // owned by the lower tabs
    TreskLuaMethodDebuggerPrompt* debuggerPrompt = nullptr;   // owned by the lower tabs

    JUCE_DECLARE_NON_COPYABLE (TreskLuaMethodEditArea)
};
