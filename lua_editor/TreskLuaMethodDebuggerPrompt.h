#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class TreskLuaMethodEditor;
class TreskTextEditor;

/** The script editor's "Debugger output" pane: what the debugger script
    writes, and an input line whose commands go to the waiting debugger.
    A command is taken only while the debugger waits, that is while the
    script editor's holding component is the top-most modal component.
    Message thread only. */
class TreskLuaMethodDebuggerPrompt : public juce::Component,
                                     private juce::TextEditor::Listener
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

    /** One piece of the debugger script's output. */
    void debuggerOutput (const juce::String& text);

    TreskTextEditor& getOutput() noexcept { return *output; }
    juce::TextEditor& getInput() noexcept { return *input; }

    static constexpr juce::uint32 outputColour = 0xff5c5c5c;
    static constexpr juce::uint32 commandColour = 0xff000000;

    void visibilityChanged() override;
    void resized() override;
    void paint (juce::Graphics&) override {}

private:
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    juce::Component* getHolder() const;

    TreskLuaMethodEditor& owner;
    std::unique_ptr<TreskTextEditor> output;
    std::unique_ptr<juce::TextEditor> input;
    juce::StringArray pendingCommands;

    JUCE_DECLARE_NON_COPYABLE (TreskLuaMethodDebuggerPrompt)
};
