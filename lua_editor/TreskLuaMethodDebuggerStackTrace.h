#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskLuaMethodEditor;

/** The debugger pane's "Stack trace": one row per stack level of the last
    trace block the debugger script wrote, the selected level in bold. A
    double click opens the row's method at its line. Message thread only. */
class TreskLuaMethodDebuggerStackTrace : public juce::Component,
                                         public juce::TableListBoxModel
{
public:
    explicit TreskLuaMethodDebuggerStackTrace (TreskLuaMethodEditor& owner);
    ~TreskLuaMethodDebuggerStackTrace() override;

    struct StackFrame
    {
        int line = 0;
        int level = 0;
        juce::String function;
        juce::String script;      // the chunk name: a method's name
        bool current = false;     // the level whose variables are shown
    };

    /** Rebuilds the rows from a trace text, one per line that is not blank. */
    void setData (const juce::String& traceText);

    /** One trace line, "[level]mark<tab>function in [string "script"]:line";
        what is missing reads as empty or 0. */
    static StackFrame parseTraceLine (const juce::String& line);

    /** The row at the index; an empty one out of range. */
    StackFrame getFrame (int row) const { return frames[row]; }

    juce::TableListBox& getTable() noexcept { return table; }

    enum Columns { levelColumn = 1, scriptColumn = 2, functionColumn = 3, lineColumn = 4 };

    int getNumRows() override { return frames.size(); }
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;
    void cellDoubleClicked (int row, int columnId, const juce::MouseEvent&) override;

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    TreskLuaMethodEditor& owner;
    juce::StringArray lines;
    juce::Array<StackFrame> frames;
    juce::TableListBox table;

    JUCE_DECLARE_NON_COPYABLE (TreskLuaMethodDebuggerStackTrace)
};
