#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The debugger pane's "Variables": one row per variable of the last
    dumpvar block the debugger script wrote, with its kind and value.
    Message thread only. */
class TreskLuaMethodDebuggerVars : public juce::Component,
                                   public juce::TableListBoxModel
{
public:
    TreskLuaMethodDebuggerVars();
    ~TreskLuaMethodDebuggerVars() override;

    struct Variable
    {
        juce::String name;
        juce::String type;
        juce::var value;    // void when there is nothing to show
    };

    /** Replaces the rows from a dump: the members of one JSON object without
        its braces, whose first member holds the variables. A dump that does
        not read as an object keeps the rows. */
    void setData (const juce::String& dumpText);

    /** The row at the index; an empty one out of range. */
    Variable getVariable (int row) const { return variables[row]; }

    juce::TableListBox& getTable() noexcept { return table; }

    /** Dumps nested deeper than this are not read: the script writes two
        levels, and the reader recurses once per level. */
    static constexpr int maxNesting = 64;

    enum Columns { nameColumn = 1, typeColumn = 2, valueColumn = 3 };

    int getNumRows() override { return variables.size(); }
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;
    void cellDoubleClicked (int, int, const juce::MouseEvent&) override {}

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    juce::Array<Variable> variables;
    juce::TableListBox table;

    JUCE_DECLARE_NON_COPYABLE (TreskLuaMethodDebuggerVars)
};
