/*
 * Shows a tree of methods as rows, one per node, and opens a method through the editor when its
 * row is double clicked. Rows are made lazily: a row asks its node whether there are children, and
 * builds the rows for them when it is first opened, passing on the same editor.
 */
#include "lua_editor/TreskLuaMethodTreeItem.h"

#include "foundation/TreskIds.h"
#include "lua_editor/TreskLuaMethodEditor.h"

TreskLuaMethodTreeItem::TreskLuaMethodTreeItem (TreskLuaMethodEditor& o, const juce::ValueTree& n)
    : owner (o), node (n)
{
}

juce::String TreskLuaMethodTreeItem::getUniqueNameOf (const juce::ValueTree& node)
{
    if (node.hasType (TreskIds::luaMethod))
        return node.getProperty (TreskIds::luaMethodName).toString();

    if (node.hasType (TreskIds::luaMethodGroup))
        return node.getProperty (TreskIds::name).toString();

    if (node.hasType (TreskIds::luaManagerMethods))
        return "LUA";

    return "Unknown";
}

juce::String TreskLuaMethodTreeItem::getUniqueName() const
{
    return getUniqueNameOf (node);
}

bool TreskLuaMethodTreeItem::mightContainSubItems()
{
    return node.getNumChildren() > 0;
}

void TreskLuaMethodTreeItem::itemOpennessChanged (bool isNowOpen)
{
    // The tree item takes ownership of what addSubItem gets. A row that already has sub-items
    // keeps them when opened again, since adding once more would list each child twice.
    if (! isNowOpen || getNumSubItems() > 0)
        return;

    for (const auto& child : node)
        addSubItem (new TreskLuaMethodTreeItem (owner, child));
}

void TreskLuaMethodTreeItem::paintItem (juce::Graphics& g, int width, int height)
{
    if (isSelected())
        g.fillAll (juce::Colour (0xffd3d3d3));

    const bool isMethod = node.hasType (TreskIds::luaMethod);
    // A method without the valid property reads as false and is drawn red too.
    g.setColour (isMethod && ! (bool) node.getProperty (TreskIds::luaMethodValid) ? juce::Colour (0xffff0000)
                                                                                 : juce::Colour (0xff000000));
    g.setFont (isMethod ? juce::Font (12.0f) : juce::Font (14.0f, juce::Font::bold));
    g.drawText (getUniqueName(), 24, 0, juce::jmax (0, width - 24), height, juce::Justification::centredLeft, true);
}

void TreskLuaMethodTreeItem::itemDoubleClicked (const juce::MouseEvent&)
{
    if (node.hasType (TreskIds::luaMethod))
        owner.openMethodByUuid (juce::Uuid (node.getProperty (TreskIds::uuid).toString()));
}
