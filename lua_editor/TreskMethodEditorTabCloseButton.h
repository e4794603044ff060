#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskLuaMethodEditor;

/** The "X" on a method tab: a press closes that tab through the script
    editor, which asks first about unsaved changes. */
class TreskMethodEditorTabCloseButton : public juce::Button
{
public:
    TreskMethodEditorTabCloseButton (TreskLuaMethodEditor& owner, int tabIndex);

    /** The index given at creation; closing looks the tab up anew. */
    int getCreationIndex() const noexcept { return tabIndex; }

    void mouseDown (const juce::MouseEvent& event) override;
    void resized() override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    TreskLuaMethodEditor& owner;
    int tabIndex = 0;
    juce::Path normalCross[2], highlightedCross[2], downCross[2];

    JUCE_DECLARE_NON_COPYABLE (TreskMethodEditorTabCloseButton)
};
