#pragma once

#include "widgets/TreskComponent.h"
#include "widgets/TreskGrouppingComponent.h"

#include <memory>

class TreskTabsComponent;
class TreskLuaMethod;

/** Draws the tab buttons of a tabs widget with the fonts and outline
    widths of its properties; everything else is the framework's. */
class TreskTabsLF : public juce::LookAndFeel_V4
{
public:
    explicit TreskTabsLF (TreskTabsComponent& owner);

    void fillTabButtonShape (juce::TabBarButton& button, juce::Graphics& g, const juce::Path& path,
                             bool isMouseOver, bool isMouseDown) override;
    void drawTabButtonText (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown) override;

private:
    TreskTabsComponent& owner;
};

/** The framework tabbed component of a tabs widget ("treskTabs"); a change
    of the current tab is written into uiTabsCurrentTab. */
class TreskTabsInternal : public juce::TabbedComponent
{
public:
    explicit TreskTabsInternal (TreskTabsComponent& owner);

    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;

private:
    TreskTabsComponent& owner;
};

/** The page of one tab: holds the widgets the tab owns, and paints the
    tab tree's background colour and image. */
class TreskTabsContentComponent : public juce::Component,
                                  public juce::ValueTree::Listener
{
public:
    TreskTabsContentComponent (const juce::ValueTree& tabTree, TreskTabsComponent& owner);
    ~TreskTabsContentComponent() override;

    void paint (juce::Graphics& g) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    const juce::ValueTree& getTabTree() const noexcept { return tabTree; }
    TreskTabsComponent& getOwner() const noexcept { return owner; }
    const juce::Image& getBackgroundImage() const noexcept { return backgroundImage; }
    void loadBackgroundImage();

private:
    juce::ValueTree tabTree;
    TreskTabsComponent& owner;
    juce::Image backgroundImage;

    JUCE_DECLARE_NON_COPYABLE (TreskTabsContentComponent)
};

/** The tabs widget (uiTabs): a tabbed component whose pages hold widgets.
    Each tab is a uiTabsTab child of the widget tree; the value is the
    current tab. Its modulator is static. */
class TreskTabsComponent : public TreskComponent,
                           public juce::DragAndDropTarget,
                           public TreskGrouppingComponent
{
public:
    explicit TreskTabsComponent (TreskModulator& owner);
    ~TreskTabsComponent() override;

    void setComponentValue (double newValue, bool sendChangeMessage = false) override;
    double getComponentValue() override;
    double getComponentMaxValue() override;
    int getComponentMidiValue() override;

    void modulatorNameChanged (const juce::String& newName) override;
    juce::Array<TreskComponent*> getOwnedChildren() override;
    void reclaimOwnedComponents() override;
    void reloadResources (juce::Array<TreskPanelResource*> resources) override;
    void customLookAndFeelChanged (juce::LookAndFeel* lookAndFeel) override;

    void setOwned (TreskComponent* widget, int subIndex, bool own) override;

    bool isInterestedInDragSource (const SourceDetails& details) override { return isSelectionDrag (details); }
    void itemDragEnter (const SourceDetails&) override {}
    void itemDragExit (const SourceDetails&) override {}
    void itemDropped (const SourceDetails& details) override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

    TreskTabsInternal& getTabs() noexcept { return *tabs; }
    TreskTabsLF& getTabsLookAndFeel() noexcept { return tabsLookAndFeel; }

    /** The page of a tab; null for an index that names none. */
    TreskTabsContentComponent* getTabContent (int tabIndex) const;

    /** The widgets on one tab, in child order. */
    juce::Array<TreskComponent*> getOwnedChildren (int tabIndex) const;

    /** The uiTabsTab tree holding that uiTabsTabIndex; invalid when none. */
    juce::ValueTree getTabTree (int tabIndex) const;

    juce::Font getTabFont (bool front);
    float getTabOutline (bool front) const;

    TreskLuaMethod* getCurrentTabChangedMethod() const;

protected:
    /** The member widgets lie on the pages, and the tabs lead to them. */
    bool keepsInnerPressesInEditMode() const override { return true; }

private:
    void addTabFor (juce::ValueTree tabTree);
    void removeTabAt (int tabIndex);
    void renumberTabs();
    void removeWithMembers (TreskComponent* widget);
    void askToRemoveTab();
    void applyColours();
    void tabsChanged();

    TreskTabsLF tabsLookAndFeel;
    juce::WeakReference<TreskLuaMethod> currentTabChangedMethod;
    std::unique_ptr<TreskTabsInternal> tabs;

    JUCE_DECLARE_NON_COPYABLE (TreskTabsComponent)
};
