#include "lua_editor/TreskLuaMethodEditorTabs.h"

#include "foundation/TreskIds.h"
#include "lua_editor/TreskLuaMethodEditor.h"
#include "lua_editor/TreskMethodEditorTabCloseButton.h"
#include "manager/TreskManager.h"
#include "panel/TreskPanel.h"

TreskLuaMethodEditorTabs::TreskLuaMethodEditorTabs (TreskLuaMethodEditor& o)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop), owner (o)
{
    setTabBarDepth ((int) owner.getOwner().getOwner().getManagerTree().getProperty (TreskIds::treskTabBarDepth));
    getTabbedButtonBar().setMinimumTabScaleFactor (1.0);
}

TreskLuaMethodEditorTabs::~TreskLuaMethodEditorTabs() = default;

void TreskLuaMethodEditorTabs::currentTabChanged (int, const juce::String&)
{
}

juce::TabBarButton* TreskLuaMethodEditorTabs::createTabButton (const juce::String& tabName, int tabIndex)
{
    auto* tabButton = new juce::TabBarButton (tabName, getTabbedButtonBar());

    auto* closeButton = new TreskMethodEditorTabCloseButton (owner, tabIndex);
    closeButton->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    closeButton->setSize (22, 20);

    tabButton->setExtraComponent (closeButton, juce::TabBarButton::afterText);
    return tabButton;
}
