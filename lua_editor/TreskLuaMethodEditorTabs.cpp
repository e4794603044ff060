#include "lua_editor/TreskLuaMethodEditorTabs.h"

#include "foundation/TreskIds.h"
#include "lua_editor/TreskLuaMethodEditor.h"
#include "manager/TreskManager.h"
#include "panel/TreskPanel.h"

TreskLuaMethodEditorTabs::TreskLuaMethodEditorTabs (TreskLuaMethodEditor& o)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop), owner (o)
{
    setTabBarDepth ((int) owner.getOwner().getOwner().getManagerTree().getProperty (TreskIds::treskTabBarDepth));
    getTabbedButtonBar().setMinimumTabScaleFactor (1.0);
}

TreskLuaMethodEditorTabs::~TreskLuaMethodEditorTabs() = default;
