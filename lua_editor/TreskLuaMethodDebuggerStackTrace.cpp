/*
 * Turns the text of a trace into table rows. setData splits it into lines, parseTraceLine makes a
 * StackFrame of each line that is not blank, and the table reads the frames through the model
 * methods. A double click hands the frame's script and line to the editor.
 */
#include "lua_editor/TreskLuaMethodDebuggerStackTrace.h"

#include "lua_editor/TreskDebuggerRows.h"
#include "lua_editor/TreskLuaMethodEditor.h"

namespace
{
    const char* const lineBreaksAndBlanks = " \t\r\n";

    bool isQuote (juce::juce_wchar c) noexcept { return c == '"' || c == '\''; }
}

TreskLuaMethodDebuggerStackTrace::TreskLuaMethodDebuggerStackTrace (TreskLuaMethodEditor& o)
    : juce::Component ("Stack trace"),
      owner (o),
      table ("Stack trace", this)
{
    constexpr int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable
                        | juce::TableHeaderComponent::draggable | juce::TableHeaderComponent::appearsOnColumnMenu;

    auto& header = table.getHeader();
    header.addColumn ("No", levelColumn, 30, 30, -1, flags);
    header.addColumn ("Script", scriptColumn, 120, 120, -1, flags);
    header.addColumn ("Method", functionColumn, 150, 150, -1, flags);
    header.addColumn ("Line", lineColumn, 40, 40, -1, flags);
    addAndMakeVisible (table);

    setSize (600, 400);
}

TreskLuaMethodDebuggerStackTrace::~TreskLuaMethodDebuggerStackTrace()
{
    // The table is a member and outlives this body, so it must let go of its model, which is this
    // object.
    table.setModel (nullptr);
}

void TreskLuaMethodDebuggerStackTrace::setData (const juce::String& traceText)
{
    lines = juce::StringArray::fromLines (traceText);

    frames.clearQuick();
    for (const auto& line : lines)
        if (line.trimCharactersAtStart (lineBreaksAndBlanks).isNotEmpty())
            frames.add (parseTraceLine (line));

    // The row count may be the same as before while the texts differ, so the repaint is asked for
    // as well.
    table.updateContent();
    table.repaint();
}

TreskLuaMethodDebuggerStackTrace::StackFrame TreskLuaMethodDebuggerStackTrace::parseTraceLine (const juce::String& line)
{
    juce::StringArray tokens;
    // Quoted parts stay whole, so a blank in a script name does not shift the tokens. The line
    // [1]* f in [string "My Script"]:12 gives [1]* as token 0, f as token 1 and "My Script"]:12 as
    // token 4.
    tokens.addTokens (line, " \t", "\"'");

    StackFrame frame;
    // An index past the end of a StringArray gives an empty string, so short lines need no length
    // check.
    const auto& mark = tokens[0];
    frame.level = mark.contains ("[") ? TreskDebuggerRows::leadingNumber (mark.fromFirstOccurrenceOf ("[", false, false)) : 0;
    frame.function = tokens[1].trimCharactersAtStart (lineBreaksAndBlanks).trimCharactersAtEnd (lineBreaksAndBlanks);

    const auto& source = tokens[4];
    auto script = source.upToFirstOccurrenceOf ("]", false, false);
    // In the example above this turns "My Script" with its quotes into the bare name. A closing
    // quote is dropped only after an opening one.
    if (isQuote (script[0]))
    {
        script = script.substring (1);
        if (isQuote (script.getLastCharacter()))
            script = script.dropLastCharacters (1);
    }
    frame.script = script;

    frame.line = source.contains (":") ? TreskDebuggerRows::leadingNumber (source.fromFirstOccurrenceOf (":", false, false)) : 0;
    // An asterisk in the first token marks the level that paintCell draws in bold.
    frame.current = mark.contains ("*");
    return frame;
}

void TreskLuaMethodDebuggerStackTrace::paintRowBackground (juce::Graphics& g, int, int width, int height, bool selected)
{
    TreskDebuggerRows::paintRowBackground (g, width, height, selected);
}

void TreskLuaMethodDebuggerStackTrace::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    if (! juce::isPositiveAndBelow (row, frames.size()))
        return;

    const auto& frame = frames.getReference (row);
    juce::String text;
    switch (columnId)
    {
        case levelColumn:    text = juce::String (frame.level); break;
        case scriptColumn:   text = frame.script; break;
        case functionColumn: text = frame.function; break;
        case lineColumn:     text = juce::String (frame.line); break;
        default:             return;
    }

    g.setColour (juce::Colour (0xff000000));
    g.setFont (frame.current ? juce::Font (juce::Font::getDefaultSansSerifFontName(), "Bold", 12.0f) : juce::Font (12.0f));
    g.drawText (text, 0, 0, width, height, juce::Justification::centredLeft, true);
}

void TreskLuaMethodDebuggerStackTrace::cellDoubleClicked (int row, int, const juce::MouseEvent&)
{
    if (juce::isPositiveAndBelow (row, frames.size()))
    {
        // The frame is copied, so its values hold even if the rows change while the method is
        // being opened.
        const auto frame = frames[row];
        owner.openMethodAtLine (frame.script, frame.line);
    }
}

void TreskLuaMethodDebuggerStackTrace::resized()
{
    table.setBounds (getLocalBounds());
}

void TreskLuaMethodDebuggerStackTrace::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}
