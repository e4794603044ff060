#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskLuaMethodEditor;

/** A row of the script editor's method tree: the root of all methods, a
    group or a method. A double click on a method opens it. */
class TreskLuaMethodTreeItem : public juce::TreeViewItem
{
public:
    TreskLuaMethodTreeItem (TreskLuaMethodEditor& owner, const juce::ValueTree& node);

    /** "LUA" for the root, a group's name, a method's name; "Unknown" else. */
    static juce::String getUniqueNameOf (const juce::ValueTree& node);

    const juce::ValueTree& getNode() const noexcept { return node; }

    juce::String getUniqueName() const override;
    bool mightContainSubItems() override;
    void itemOpennessChanged (bool isNowOpen) override;
    int getItemHeight() const override { return 32; }
    void paintItem (juce::Graphics& g, int width, int height) override;
    void itemDoubleClicked (const juce::MouseEvent&) override;

private:
    TreskLuaMethodEditor& owner;
    juce::ValueTree node;

    JUCE_DECLARE_NON_COPYABLE (TreskLuaMethodTreeItem)
};
