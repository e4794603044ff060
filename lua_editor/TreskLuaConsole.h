#pragma once

#include <juce_gui_extra/juce_gui_extra.h>
#include <memory>

#include "foundation/TreskBoundedCodeEditor.h"
#include "foundation/TreskChildWindowContent.h"
#include "foundation/TreskLog.h"

class TreskBatchedLines;
class TreskPanel;

/** An interactive Lua prompt for one panel: code typed into the input runs
    in the panel's Lua state and is echoed in the output after ">>> "; script
    log lines (LUA and LUA ERR) of every panel show in the output too.

    Each console keeps its own history of the code run (Control+Up and
    Control+Down step through it) and its own copy of the panel's snips,
    saved pieces of code stored in the panel as one text joined with "$".
    It is the content of the panel's "LUA Console" tool window and the page
    of the script editor's "Console" tab. Message thread only. */
class TreskLuaConsole : public TreskChildWindowContent,
                        public TreskLog::Listener,
                        public juce::KeyListener
{
public:
    explicit TreskLuaConsole (TreskPanel& owner);
    ~TreskLuaConsole() override;

    enum MenuIds
    {
        addInputToSnipsId = 2,
        toggleInputRemovalId = 3,
        runSnipBaseId = 1024,
        removeSnipBaseId = 4096
    };

    /** The menus list at most this many snips, so the run and remove ids
        never meet. */
    static constexpr int maxSnipsInMenu = removeSnipBaseId - runSnipBaseId;

    //==========================================================================
    juce::String getContentName() override { return "LUA Console"; }
    juce::uint8 getType() override { return 0; }
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

    /** The input editor's keys: Return runs the whole input, Control+Return
        breaks the line, Control+Up and Control+Down step through the history.
        Keys from anywhere else are left alone. */
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    using TreskChildWindowContent::keyPressed;

    /** Echoes the code, adds it to the history when not empty, and runs it
        in the panel's Lua state. What it prints and its errors arrive
        through the log. */
    void runCode (const juce::String& code);

    /** LUA and LUA ERR lines go in at the output's caret. Lines logged one
        after another go in together, once the message loop runs or anything
        reads or writes the output, so that each line costs the same however
        long the output is. */
    void messageLogged (const TreskLogMessage& message) override;

    /** One item per snip (at most maxSnipsInMenu), id baseId + index. */
    juce::PopupMenu addSnipItems (int baseId) const;

    /** The snips stored in a panel: split at every "$" outside single or
        double quotes (the quotes stay); an empty text gives none. */
    static juce::StringArray splitSnips (const juce::String& text);

    /** Whether a run from the input empties it: the panel's
        uiLuaConsoleInputRemoveAfterRun, or the program's when the panel has none. */
    bool removesInputAfterRun() const;

    const juce::StringArray& getSnips() const noexcept { return snips; }
    const juce::StringArray& getHistory() const noexcept { return history; }

    /** The output, with every line logged so far in it. */
    juce::CodeDocument& getOutputDocument();
    juce::CodeDocument& getInputDocument() noexcept { return inputDocument; }
    juce::CodeEditorComponent& getOutputEditor();
    juce::CodeEditorComponent& getInputEditor() noexcept { return *inputEditor; }

    //==========================================================================
    void focusGained (FocusChangeType cause) override;
    void resized() override;
    void paint (juce::Graphics&) override {}

private:
    void insertLoggedLines();
    void setUpEditor (juce::CodeEditorComponent& editor);
    void runInput();
    void stepBack();
    void stepForward();
    void loadIntoInput (const juce::String& text);
    void saveSnips();

    TreskPanel& owner;
    TreskLog* log = nullptr;

    juce::StringArray snips;
    juce::CodeDocument outputDocument, inputDocument;
    std::unique_ptr<TreskBoundedCodeEditor> outputEditor, inputEditor;
    std::unique_ptr<juce::StretchableLayoutResizerBar> resizer;
    juce::StretchableLayoutManager layout;

    std::unique_ptr<TreskBatchedLines> loggedLines;   // logged, not yet in the output

    juce::StringArray history;
    int historyPosition = -1;   // the entry shown while stepping; the last one after a run
    juce::String savedInput;    // the input as it was when stepping began
    bool fresh = true;          // the input is not a history entry

    JUCE_DECLARE_NON_COPYABLE (TreskLuaConsole)
};
