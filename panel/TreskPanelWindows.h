#pragma once

#include <juce_data_structures/juce_data_structures.h>

class TreskLuaMethodEditor;

/** The tool windows of one panel, as the panel uses them: their state tree
    (`uiWindowManager`, a child of the panel's tree), opening the script
    editor, asking it before the panel closes, and closing them all. */
class TreskPanelWindows
{
public:
    virtual ~TreskPanelWindows() = default;

    /** One entry per window type: its bounds and its content's state. */
    virtual juce::ValueTree& getManagerTree() = 0;

    /** Appends the saved entries; an entry already present with a name wins. */
    virtual void restoreState (const juce::ValueTree& savedState) = 0;

    /** Makes the script editor's window visible, creating it when missing;
        the script editor, or null when the window has none. */
    virtual TreskLuaMethodEditor* showLuaMethodEditor() = 0;

    /** Whether the script editor lets itself be closed: true while it has no
        window; otherwise its window comes to the front and it is asked. */
    virtual bool canCloseScriptEditor() = 0;

    /** Deletes every window with its content; the state tree stays. */
    virtual void deleteAllWindows() = 0;
};
