/*
 * Builds the tab strip for open methods and keeps it in step with the editor that owns it. The
 * strip's depth is read from the manager tree at construction. Each new tab button gets a close
 * button bound to the owner and the tab index, and a change of tab shows or hides the find strip
 * of the code editor now in front, following the owner's find settings.
 */
#include "lua_editor/TreskLuaMethodEditorTabs.h"

#include "foundation/TreskIds.h"
#include "lua_editor/GenericCodeEditorComponent.h"
#include "lua_editor/TreskLuaMethodCodeEditor.h"
#include "lua_editor/TreskLuaMethodEditor.h"
#include "lua_editor/TreskMethodEditorTabCloseButton.h"
#include "manager/TreskManager.h"
#include "panel/TreskPanel.h"
#include "foundation/TreskNumbers.h"

TreskLuaMethodEditorTabs::TreskLuaMethodEditorTabs (TreskLuaMethodEditor& o)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop), owner (o)
{
    setTabBarDepth (TreskNumbers::toInt (owner.getOwner().getOwner().getManagerTree().getProperty (TreskIds::treskTabBarDepth), 0,
                                         0, TreskNumbers::maxPixels));
    getTabbedButtonBar().setMinimumTabScaleFactor (1.0);
}

TreskLuaMethodEditorTabs::~TreskLuaMethodEditorTabs() = default;

void TreskLuaMethodEditorTabs::currentTabChanged (int newCurrentTabIndex, const juce::String&)
{
    // With no tab left the index is -1 and there is no content, so the cast gives null here too.
    auto* codeEditor = dynamic_cast<TreskLuaMethodCodeEditor*> (getTabContentComponent (newCurrentTabIndex));
    if (codeEditor == nullptr)
        return;

    // The find strip follows the user from tab to tab, without its replace row.
    auto& component = codeEditor->getCodeComponent();
    if (owner.getFindSettings().panelShown)
        component.showFindPanel (false);
    else
        component.hideFindPanel();
}

juce::TabBarButton* TreskLuaMethodEditorTabs::createTabButton (const juce::String& tabName, int tabIndex)
{
    auto* tabButton = new juce::TabBarButton (tabName, getTabbedButtonBar());

    auto* closeButton = new TreskMethodEditorTabCloseButton (owner, tabIndex);
    closeButton->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    closeButton->setSize (22, 20);

    // The tab button takes ownership of the close button, and the tab bar owns the tab button
    // returned.
    tabButton->setExtraComponent (closeButton, juce::TabBarButton::afterText);
    return tabButton;
}
