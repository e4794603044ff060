#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

#include "app/TreskWindowManager.h"
#include "panel/TreskPanelWindows.h"

class TreskPanel;
class TreskChildWindow;
class TreskChildWindowContent;
class TreskLuaMethodEditor;

/** The tool windows of one panel (script console and editor, modulator and
    layer lists, MIDI settings). A window is made on first request; each
    window's bounds and its content's state are kept in the tree
    `uiWindowManager`, a child of the panel's tree, and serve the next
    request for the same type. Message thread only. */
class TreskPanelWindowManager : public TreskWindowManager,
                                public TreskPanelWindows
{
public:
    enum WindowType
    {
        LuaConsole = 0,
        LuaMethodEditor = 1,
        ModulatorList = 2,
        LayerEditor = 3,
        MIDILibrary = 4,
        MIDISettings = 5
    };

    /** Makes the content of a type; null for types without a window. */
    using ContentFactory = std::function<std::unique_ptr<TreskChildWindowContent> (int type)>;

    explicit TreskPanelWindowManager (TreskPanel& panel);
    ~TreskPanelWindowManager() override;

    /** The window manager the program's shell made for the panel. */
    static TreskPanelWindowManager& of (TreskPanel& panel);

    /** The name an entry of that type carries in the state tree. */
    static juce::String getWindowName (int type);

    /** The contents of the program's panel windows. */
    static std::unique_ptr<TreskChildWindowContent> createDefaultContent (TreskPanel& panel, int type);

    /** Replaces how contents are made (the program's own by default). */
    void setContentFactory (ContentFactory factory);

    bool isCreated (int type) const;

    /** A new invisible window titled "<panel name>/<content name>"; null
        when one is open already or the type has no content. */
    TreskChildWindow* createWindow (int type);

    /** Creates the window and places it by the state text, else by the
        saved entry, else centred; the saved content state goes to the
        new content. The window stays invisible. */
    void show (int type, const juce::String& windowState);

    /** The window of the type, made when there is none; null for types
        without a content. */
    TreskChildWindow* getWindow (int type);

    /** A visible window without force closes, when its content agrees;
        otherwise the window is shown and brought to the front. */
    void toggle (int type, bool force);

    /** Makes the script editor's window visible, creating it when missing;
        the script editor, or null when the window has none. */
    TreskLuaMethodEditor* showLuaMethodEditor() override;
    TreskLuaMethodEditor* getLuaMethodEditor();

    /** Whether the script editor lets itself be closed: true while it has no
        window; otherwise its window comes to the front and it is asked. */
    bool canCloseScriptEditor() override;

    /** Appends the saved entries; an entry already present with a name wins. */
    void restoreState (const juce::ValueTree& savedState) override;

    juce::ValueTree& getManagerTree() override { return managerTree; }

    int getNumWindows() const noexcept { return windows.size(); }
    TreskChildWindow* getWindowAt (int index) const noexcept { return windows[index]; }

    /** Deletes every window with its content; the state tree stays. */
    void deleteAllWindows() override;

    void windowChanged (TreskChildWindow* window) override;
    void windowClosedButtonPressed (TreskChildWindow* window) override;

private:
    TreskChildWindow* findWindow (int type) const;
    juce::ValueTree findEntry (const juce::String& name) const;

    TreskPanel& panel;
    juce::OwnedArray<TreskChildWindow> windows;
    juce::ValueTree managerTree;
    ContentFactory contentFactory;

    JUCE_DECLARE_NON_COPYABLE (TreskPanelWindowManager)
};
