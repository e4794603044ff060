#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskPanel;

/** A tree view of value tree editor rows that hands keys to the one selected
    row before its own key handling. It does not delete its root item. */
class TreskValueTreeEditorTree : public juce::TreeView,
                                 public juce::LookAndFeel_V4
{
public:
    TreskValueTreeEditorTree (const juce::String& componentName, TreskPanel& owner);
    ~TreskValueTreeEditorTree() override;

    bool keyPressed (const juce::KeyPress& key) override;

    TreskPanel& getOwner() noexcept { return owner; }

private:
    TreskPanel& owner;

    JUCE_DECLARE_NON_COPYABLE (TreskValueTreeEditorTree)
};
