#pragma once

#include "foundation/TreskChildWindowContent.h"
#include "lua/TreskLuaOutputTarget.h"
#include "panel_editor/TreskValueTreeEditorLookProvider.h"
#include <memory>

class TreskPanel;
class TreskLuaMethod;
class TreskLuaMethodCodeEditor;
class TreskLuaMethodEditArea;
class TreskLuaMethodEditorTabs;
class TreskLuaMethodManager;
class TreskValueTreeEditorItem;
class TreskValueTreeEditorTree;

/** The script editor of a panel, the content of its "LUA Editor" tool
    window: the method tree on the left, the method tabs and the output on
    the right. It turns its keys and menus into the application's "Lua
    Editor" commands and keeps its open tabs in its content state. It is the
    look-provider of the method tree, whose rows show the method manager's
    tree of groups and methods. Message thread only. */
class TreskLuaMethodEditor : public TreskChildWindowContent,
                             public TreskLuaOutputTarget,
                             public juce::KeyListener,
                             public juce::ValueTree::Listener,
                             public TreskValueTreeEditorLookProvider,
                             public juce::DragAndDropContainer
{
public:
    explicit TreskLuaMethodEditor (TreskPanel& panel);
    ~TreskLuaMethodEditor() override;

    //==========================================================================
    juce::String getContentName() override { return "LUA Editor"; }
    juce::uint8 getType() override { return 1; }
    void restoreState (const juce::ValueTree& savedState) override;
    bool canCloseWindow() override;
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    using TreskChildWindowContent::keyPressed;

    /** Appends the text in that colour to the output pane. */
    void insertOutput (const juce::String& text, juce::Colour colour) override;

    //==========================================================================
    /** Opens the method of that name in its tab (made when not open). */
    TreskLuaMethod* openMethod (const juce::String& name);
    void openMethodAtLine (const juce::String& name, int line);

    /** The selection of that line, as openMethodAtLine made it, is dropped in
        the method's open tab; other selections and closed methods stay. */
    void releaseLine (const juce::String& name, int line);
    void openMethodAndSelect (const juce::String& name, int start, int end);
    TreskLuaMethod* openMethodByUuid (const juce::Uuid& uuid);

    void createMethodTab (TreskLuaMethod& method);
    void selectMethodTab (TreskLuaMethod& method);
    TreskLuaMethodCodeEditor* findCodeEditorForMethod (TreskLuaMethod& method);

    /** The code editor of the selected method tab, or null. */
    TreskLuaMethodCodeEditor* getCurrentEditor();
    int getSelectedTabIndex() const;

    /** Renews the title of that editor's tab ("*" while unsaved) and, after a
        save, shows the method's last result in the output. */
    void setTabModified (TreskLuaMethodCodeEditor* codeEditor, bool afterSave = false, bool afterCompile = false);

    /** Colours the tabs by their methods' compile state. */
    void updateTabs();

    /** Closes the tab, asking first about unsaved changes; false when the
        user keeps it. */
    bool closeTab (int tabIndex);
    void closeCurrentTab();

    /** Closes the tabs from the first on; stops at the first kept. */
    void closeAllTabs();

    void saveAndCompileAll();

    /** Writes every method to a file in the panel's Lua folder, after asking. */
    void convertToFiles();

    /** Keeps the tree's openness and the open tabs in the content state. */
    void saveState();

    /** The debugger's wait for the user: a modal loop on the component that
        holds this editor, its result returned (0 without one, or when the
        holder went). The method manager counts as paused meanwhile. The
        editor itself may be gone when this returns. */
    int waitForDebuggerCommand();

    /** Removes and returns the command the debugger pane recorded last;
        empty when none. */
    juce::String getDebuggerCommand();

    /** Shows the "Debugger output" tab and hands the text to its pane. */
    void setDebuggerOutput (const juce::String& text);

    /** Selects a lower tab: 0 output, 1 find, 2 debugger, 3 console. */
    void selectLowerTab (int index);
    int getSelectedLowerTab() const;
    void clearOutput();

    /** The find strips' settings, shared by all code editors of this editor:
        a strip opened later shows them again. */
    struct FindSettings
    {
        bool matchCase = true;
        bool panelShown = false;
        juce::String target { "Current" };
        juce::String scope { "Editor" };
        juce::String lastSearchText;
    };

    FindSettings& getFindSettings() noexcept { return findSettings; }

    TreskPanel& getOwner() noexcept { return panel; }
    TreskLuaMethodManager* getMethodManager() const;
    TreskLuaMethodEditArea& getEditArea() noexcept { return *editArea; }
    TreskLuaMethodEditorTabs& getMethodTabs();
    TreskValueTreeEditorTree& getMethodTree() noexcept { return *methodTree; }

    /** The folder the "Select LUA files" chooser starts in. */
    const juce::File& getLastFileFolder() const noexcept { return lastFileFolder; }

    //==========================================================================
    // The method tree's rows ask these about their nodes.
    juce::String getUniqueName (const juce::ValueTree& node) override;
    juce::AttributedString getAttributedStringForItem (const juce::ValueTree& node) override;
    juce::Font getFontForItem (const juce::ValueTree& node) override;
    int getItemHeight (const juce::ValueTree&) override { return 32; }
    bool canBeSelected (const juce::ValueTree&) override { return true; }
    std::unique_ptr<juce::Drawable> getIconForItem (const juce::ValueTree& node) override;
    void itemClicked (const juce::MouseEvent& e, juce::ValueTree& node) override;
    void itemDoubleClicked (const juce::MouseEvent& e, juce::ValueTree& node) override;
    bool renameItem (juce::ValueTree& node, const juce::String& newName) override;
    bool canBeRenamed (const juce::ValueTree& node) override;
    bool isInterestedInDragSource (const juce::ValueTree& node,
                                   const juce::DragAndDropTarget::SourceDetails& details) override;
    void itemDropped (juce::ValueTree& node, const juce::DragAndDropTarget::SourceDetails& details,
                      int insertIndex) override;
    juce::var getDragSourceDescription (juce::Array<juce::ValueTree>& selectedNodes) override;

    /** The icon a node gets: "gear", "document", "circle", "folder" or
        "openFolder". */
    juce::String getIconName (const juce::ValueTree& node);

    /** A method's size: its file's bytes when its code lives in a file, else
        the characters of its code; 0 for anything else. */
    juce::int64 getMethodSize (const juce::ValueTree& node);

    //==========================================================================
    // What the tree's menus do; each takes the clicked root or group.
    void addMethodDialog (const juce::ValueTree& parent);
    void addFiles (const juce::ValueTree& parent);
    void addGroupDialog (const juce::ValueTree& parent);
    void renameGroupDialog (const juce::ValueTree& group);

    /** Removes the group after asking when it holds anything; the tabs of its
        methods close first, and one kept open keeps the group. */
    void removeGroup (const juce::ValueTree& group);

    /** Asks, then closes the method's tab and removes it. */
    void removeMethodDialog (const juce::ValueTree& method);

    /** Sorts the top level of the tree by name or by size. */
    void sortMethods (bool byName);

    /** Builds the rows afresh, keeping the openness and the scroll position. */
    void rebuildTree();

    void paint (juce::Graphics& g) override;
    void resized() override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { triggerAsyncUpdate(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { triggerAsyncUpdate(); }

    void handleAsyncUpdate() override;

private:
    bool isInMethodTree (const juce::ValueTree& node) const;
    std::unique_ptr<TreskValueTreeEditorItem> createRootItem();
    bool hasUnsavedChanges (int tabIndex);
    bool askToCloseModifiedTab (int tabIndex);
    TreskLuaMethodCodeEditor* getCodeEditorAt (int tabIndex);
    void performCommand (int commandId, juce::Component* originatingComponent);

    TreskPanel& panel;
    juce::StretchableLayoutManager layout;
    std::unique_ptr<juce::StretchableLayoutResizerBar> resizer;
    std::unique_ptr<TreskValueTreeEditorTree> methodTree;
    std::unique_ptr<TreskLuaMethodEditArea> editArea;
    std::unique_ptr<TreskValueTreeEditorItem> rootItem;
    juce::ValueTree methodsTree;
    juce::File lastFileFolder;
    FindSettings findSettings;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TreskLuaMethodEditor)
    JUCE_DECLARE_NON_COPYABLE (TreskLuaMethodEditor)
};
