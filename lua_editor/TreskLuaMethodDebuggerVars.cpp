/*
 * Reads a dump of variables as JSON and shows names, types and values in a table. setData wraps
 * the text in braces, checks its nesting, parses it and has variableOf turn the listed members
 * into rows. The checks come before the old rows are dropped, and the table is told of the change
 * at the end.
 */
#include "lua_editor/TreskLuaMethodDebuggerVars.h"

#include "lua_editor/TreskDebuggerRows.h"

namespace
{
    /** Whether objects and arrays nest deeper than the limit, strings not
        counted. */
    bool nestsDeeperThan (const juce::String& text, int limit)
    {
        // The depth is counted in a plain loop, so text nested too deep is refused before the
        // recursive parser sees it.
        int depth = 0;
        juce::juce_wchar quote = 0;

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            if (quote != 0)
            {
                // The character after a backslash is skipped, so an escaped quote does not end the
                // string. The isEmpty test keeps the pointer from passing the end when the text
                // stops at a backslash.
                if (c == '\\' && ! p.isEmpty())
                    ++p;
                else if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '{' || c == '[')
            {
                // With a limit of 2, the text {[{ returns true at its third bracket.
                if (++depth > limit)
                    return true;
            }
            else if (c == '}' || c == ']')
                --depth;
        }

        return false;
    }

    TreskLuaMethodDebuggerVars::Variable variableOf (const juce::Identifier& name, const juce::var& value)
    {
        TreskLuaMethodDebuggerVars::Variable variable { name.toString(), {}, {} };

        auto* entry = value.getDynamicObject();
        // A plain number or text comes without a kind, so its type stays empty.
        if (entry == nullptr)
        {
            variable.value = value;
            return variable;
        }

        const auto& members = entry->getProperties();
        // The first member says it all: its name is the kind and its value the content. {"number":
        // 5} becomes type "number" with value 5, and an empty object an empty type with a void
        // value.
        const auto kind = members.size() > 0 ? members.getName (0).toString() : juce::String();
        const auto content = members.size() > 0 ? members.getValueAt (0) : juce::var();

        if (kind == "userdata")
        {
            // A bound class is named in parentheses.
            const auto className = content.toString();
            // "Image" is shown as "(Image)" and "file" as "file". The value stays void.
            variable.type = juce::CharacterFunctions::isUpperCase (className[0]) ? "(" + className + ")" : className;
        }
        else if (kind == "table")
        {
            variable.type = "table";
            // A content of 3 is shown as [3].
            variable.value = "[" + content.toString() + "]";
        }
        else
        {
            variable.type = kind;
            variable.value = content;
        }

        return variable;
    }
}

TreskLuaMethodDebuggerVars::TreskLuaMethodDebuggerVars()
    : juce::Component ("Variables"),
      table ("Variables", this)
{
    constexpr int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable
                        | juce::TableHeaderComponent::draggable | juce::TableHeaderComponent::appearsOnColumnMenu
                        | juce::TableHeaderComponent::sortable;

    auto& header = table.getHeader();
    header.addColumn ("Name", nameColumn, 120, 120, -1, flags);
    header.addColumn ("Type", typeColumn, 120, 120, -1, flags);
    header.addColumn ("Value", valueColumn, 140, 140, -1, flags);
    addAndMakeVisible (table);

    setSize (600, 400);
}

TreskLuaMethodDebuggerVars::~TreskLuaMethodDebuggerVars()
{
    table.setModel (nullptr);
}

void TreskLuaMethodDebuggerVars::setData (const juce::String& dumpText)
{
    const auto wrapped = "{" + dumpText + "}";
    if (nestsDeeperThan (wrapped, maxNesting))
        return;

    juce::var dump;
    if (juce::JSON::parse (wrapped, dump).failed())
        return;

    auto* object = dump.getDynamicObject();
    if (object == nullptr)
        return;

    // From here on the old rows are gone. An empty dump gets this far too and so empties the
    // table.
    variables.clearQuick();

    const auto& members = object->getProperties();
    // Only the first member is read, and if its value is no object, no rows are made. An entry
    // named "table" is left out.
    if (members.size() > 0)
        if (auto* list = members.getValueAt (0).getDynamicObject())
            for (const auto& member : list->getProperties())
                if (member.name != juce::Identifier ("table"))
                    variables.add (variableOf (member.name, member.value));

    table.updateContent();
    table.repaint();
}

void TreskLuaMethodDebuggerVars::paintRowBackground (juce::Graphics& g, int, int width, int height, bool selected)
{
    TreskDebuggerRows::paintRowBackground (g, width, height, selected);
}

void TreskLuaMethodDebuggerVars::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    if (! juce::isPositiveAndBelow (row, variables.size()))
        return;

    const auto& variable = variables.getReference (row);
    juce::String text;
    switch (columnId)
    {
        case nameColumn:  text = variable.name; break;
        case typeColumn:  text = variable.type; break;
        // A void value gives an empty text, so userdata rows have a blank cell here.
        case valueColumn: text = variable.value.toString(); break;
        default:          return;
    }

    g.drawText (text, 0, 0, width, height, juce::Justification::centredLeft, true);
}

void TreskLuaMethodDebuggerVars::resized()
{
    table.setBounds (getLocalBounds());
}

void TreskLuaMethodDebuggerVars::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}
