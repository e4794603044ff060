#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <memory>

class TreskLuaMethodDebuggerStackTrace;
class TreskLuaMethodDebuggerVars;
class TreskLuaMethodEditor;
class TreskTextEditor;

/** The script editor's "Debugger output" pane: what the debugger script
    writes, buttons and an input line whose commands go to the waiting
    debugger, and beside the output the "Realtime information" with the
    stack trace and the variables of the last stop. A pause report opens the
    paused method at its line; trace and dumpvar blocks fill the two views.
    A command is taken only while the debugger waits, that is while the
    script editor's holding component is the top-most modal component.
    Message thread only. */
class TreskLuaMethodDebuggerPrompt : public juce::Component,
                                     private juce::TextEditor::Listener,
                                     private juce::Button::Listener
{
public:
    explicit TreskLuaMethodDebuggerPrompt (TreskLuaMethodEditor& owner);
    ~TreskLuaMethodDebuggerPrompt() override;

    /** Appends the text at the end of the output in that colour. */
    void insertOutput (const juce::String& text, juce::Colour colour);

    /** Records the command for the waiting debugger, echoes it and ends the
        wait; refused with a warning while nothing waits. */
    void sendCommand (const juce::String& command);

    /** Removes and returns the command recorded last; empty when none. */
    juce::String takePendingCommand();

    /** One piece of the debugger script's output: shown, then read for a
        pause report and for the blocks of the two views. */
    void debuggerOutput (const juce::String& text);

    /** Hands the text collected since a block began to the view the block
        is for, and leaves the block. */
    void finishBlock();

    /** The script runs again: the views of its last stop are emptied and the
        stop's line is no longer selected. */
    void showRunning();

    /** The debugger's wait is over: unless the script waits again by the
        time the message loop next turns, the pane shows it running. */
    void waitEnded();

    enum Button { continueButton, stepOverButton, stepIntoButton, stepOutButton, restartButton, stopButton, clearButton,
                  numButtons };

    /** What the pane is reading: outside a block, a trace or a dumpvar block. */
    enum BlockState { noBlock = 0, traceBlock = 1, dumpvarBlock = 2 };

    BlockState getBlockState() const noexcept { return blockState; }

    TreskTextEditor& getOutput() noexcept { return *output; }
    juce::TextEditor& getInput() noexcept { return *input; }
    juce::ImageButton& getButton (Button which) noexcept { return *buttons[(size_t) which]; }
    juce::ConcertinaPanel& getInformationArea() noexcept { return *information; }
    juce::StretchableLayoutResizerBar& getResizerBar() noexcept { return *resizer; }
    TreskLuaMethodDebuggerStackTrace& getStackTrace() noexcept { return *stackTrace; }
    TreskLuaMethodDebuggerVars& getVariables() noexcept { return *variables; }

    /** The command a button sends; empty for Stop and Clear. */
    static juce::String getCommandFor (Button which);

    static constexpr juce::uint32 outputColour = 0xff5c5c5c;
    static constexpr juce::uint32 commandColour = 0xff000000;

    void visibilityChanged() override;
    void resized() override;
    void paint (juce::Graphics&) override {}

private:
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void buttonClicked (juce::Button* button) override;
    juce::Component* getHolder() const;
    bool isDebuggerWaiting() const;
    void jumpToPause (const juce::String& report);

    TreskLuaMethodEditor& owner;
    std::unique_ptr<TreskTextEditor> output;
    std::unique_ptr<juce::TextEditor> input;
    std::array<std::unique_ptr<juce::ImageButton>, numButtons> buttons;
    std::unique_ptr<juce::ConcertinaPanel> information;
    TreskLuaMethodDebuggerStackTrace* stackTrace = nullptr;   // owned by the information area
    TreskLuaMethodDebuggerVars* variables = nullptr;          // owned by the information area
    juce::StretchableLayoutManager layout;
    std::unique_ptr<juce::StretchableLayoutResizerBar> resizer;
    juce::StringArray pendingCommands;
    BlockState blockState = noBlock;
    juce::String blockText;
    juce::String pausedMethod;   // the stop's method and line, selected by its report
    int pausedLine = 0;

    JUCE_DECLARE_NON_COPYABLE (TreskLuaMethodDebuggerPrompt)
};
