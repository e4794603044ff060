#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "lua/TreskLuaObject.h"

class TreskPanel;
class TreskManager;
class TreskPanelNotifier;
class TreskPanelCanvas;
class TreskPanelProperties;
class TreskComponentSelection;

/** The editor of one panel: its tree `uiPanelEditor`, its notification bar,
    selection, property sidebar and canvas. Layout, layers and editing come
    with the panel editor support. Owned by whoever shows it, never by the
    panel. */
class TreskPanelEditor : public juce::Component,
                         public TreskLuaObject
{
public:
    TreskPanelEditor (TreskPanel& panel, TreskManager& owner, const juce::String& windowTitle);
    ~TreskPanelEditor() override;

    TreskPanel& getPanel() { return panel; }

    /** Shows a notification on the bar and fades it out over the panel's
        panelMessageTime; nothing while that is 0 or less. */
    void notify (const juce::String& text, int level);

    /** Takes the saved editor properties and has the canvas create the
        panel's modulators and widgets from the saved panel tree. */
    void restoreState (const juce::ValueTree& savedPanel);

    /** A press on the bar: completes every running animation at once. */
    void notificationClicked (const juce::MouseEvent& e);

    TreskPanelNotifier& getNotifier() { return *notifier; }
    juce::ComponentAnimator& getAnimator() { return animator; }
    TreskComponentSelection& getSelection() { return *selection; }
    TreskPanelProperties& getPanelProperties() { return *properties; }
    TreskPanelCanvas& getCanvas() { return *canvas; }

    void setProperty (const juce::Identifier& name, const juce::var& value, bool isUndoable = false) override;
    const juce::var& getProperty (const juce::Identifier& name) const override;
    juce::ValueTree& getObjectTree() override { return editorTree; }

private:
    TreskPanel& panel;
    TreskManager& owner;
    juce::ValueTree editorTree;
    juce::ComponentAnimator animator;
    std::unique_ptr<TreskComponentSelection> selection;
    std::unique_ptr<TreskPanelProperties> properties;
    std::unique_ptr<TreskPanelCanvas> canvas;
    std::unique_ptr<TreskPanelNotifier> notifier;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TreskPanelEditor)
    JUCE_DECLARE_NON_COPYABLE (TreskPanelEditor)
};
