#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "lua/TreskLuaObject.h"
#include "lua_api/TreskScriptTarget.h"

class TreskPanel;
class TreskManager;
class TreskLuaMethod;
class TreskPanelNotifier;
class TreskPanelCanvas;
class TreskPanelProperties;
class TreskPanelViewport;
class TreskComponentSelection;
struct lua_State;

/** The editor of one panel: the viewport column with the canvas, the
    property sidebar behind a draggable bar, the component selection and a
    notification bar at the bottom. Its tree `uiPanelEditor`, a child of the
    panel's tree, holds every editing setting of the panel. Owned by whoever
    shows it, never by the panel. */
class TreskPanelEditor : public juce::Component,
                         public juce::ValueTree::Listener,
                         public TreskLuaObject,
                         public juce::LookAndFeel_V4,
                         public juce::ChangeListener,
                         public TreskScriptTarget
{
public:
    TreskPanelEditor (TreskPanel& panel, TreskManager& owner, const juce::String& windowTitle);
    ~TreskPanelEditor() override;

    TreskPanel& getPanel() { return panel; }
    TreskPanel& getOwner() { return panel; }
    TreskManager& getManager() { return owner; }

    /** Shows a notification on the bar and fades it out over the panel's
        panelMessageTime; nothing while that is 0 or less. */
    void notify (const juce::String& text, int level);

    /** Takes the saved editor properties, restores the canvas from the saved
        panel and applies the edit mode. */
    void restoreState (const juce::ValueTree& savedPanel);

    /** A press on the bar: completes every running animation at once. */
    void notificationClicked (const juce::MouseEvent& e);

    /** The move that brings the bounding box of the selected widgets to (x, y). */
    juce::AffineTransform getSelectionMoveTransform (int x, int y);

    /** Hands the changed resources to every widget, then lays out again. */
    void reloadResources (juce::Array<class TreskPanelResource*> changed);

    TreskPanelNotifier& getNotifier() { return *notifier; }
    juce::ComponentAnimator& getAnimator() { return animator; }
    TreskComponentSelection& getSelection() { return *selection; }
    TreskPanelProperties& getPanelProperties() { return *properties; }

    /** The sidebar; null while it is being built. */
    TreskPanelProperties* findPanelProperties() const noexcept { return properties.get(); }
    TreskPanelViewport& getViewport() { return *viewport; }
    juce::StretchableLayoutResizerBar& getResizerBar() { return *resizerBar; }
    juce::StretchableLayoutManager& getLayout() { return layout; }
    TreskPanelCanvas* getCanvas() const;
    /** True from construction until the first restore ends, and during each
        later one: the layout then writes no column sizes. */
    bool isRestoring() const noexcept { return restoring; }

    /** True while the editor is being built or a saved panel is applied to
        it: what changes then is none of the user's edits. A new panel's
        editor, never restored, is edited from its construction on. */
    bool isSettingUp() const noexcept { return settingUp; }

    /** The tree is written without undo, whatever the flag says. */
    void setProperty (const juce::Identifier& name, const juce::var& value, bool isUndoable = false) override;
    const juce::var& getProperty (const juce::Identifier& name) const override;
    juce::ValueTree& getObjectTree() override { return editorTree; }

    /** Registers "TreskPanelEditor" (based on "TreskLuaObject"). */
    static void wrapForLua (lua_State* L);

    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    void writeDefaults (const juce::String& name);
    void chooseLookAndFeel();
    void editModeChanged();
    void applyLookAndFeel (const juce::String& name);
    void enableCombos (bool enable);

    std::unique_ptr<juce::LookAndFeel> lookAndFeel;
    /** The program's look before this editor's became the default; it is
        the default again when this editor goes. */
    juce::WeakReference<juce::LookAndFeel> previousDefaultLook;
    std::unique_ptr<TreskComponentSelection> selection;
    std::unique_ptr<TreskPanelProperties> properties;
    std::unique_ptr<juce::StretchableLayoutResizerBar> resizerBar;
    std::unique_ptr<TreskPanelViewport> viewport;
    std::unique_ptr<TreskPanelNotifier> notifier;
    juce::ComponentAnimator animator;
    TreskPanel& panel;
    TreskManager& owner;
    juce::StretchableLayoutManager layout;
    bool restoring = true;
    bool settingUp = true;
    int editModeChanges = 0;   // counts editModeChanged, so a restore applies the mode once
    juce::ValueTree editorTree;
    juce::WeakReference<TreskLuaMethod> viewPortResizedMethod;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TreskPanelEditor)
    JUCE_DECLARE_NON_COPYABLE (TreskPanelEditor)
};
