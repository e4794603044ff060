#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

struct lua_State;

/** The pop-up menu that scripts make with "PopupMenu": the framework's own,
    shown modally through the program's dialogs. */
class LPopupMenu : public juce::PopupMenu
{
public:
    LPopupMenu();

    /** Appends a copy of the sub-menu as an item. */
    void addSubMenu (const juce::String& name, const LPopupMenu& subMenu, bool enabled, const juce::Image& icon,
                     bool ticked, int itemResultId);

    /** Shows the menu at the mouse and waits: the chosen item's id, 0 when
        dismissed. */
    int show (int itemHeight);

    /** The same, attached to the target (at the mouse when null). */
    int showAt (juce::Component* target, int itemHeight);

    /** The same, attached to a screen area. */
    int showAt (juce::Rectangle<int> screenArea, int itemHeight);

    /** Shows it with the item that must be visible, the minimum width, the
        most columns and the item height. */
    int show (int visibleItemId, int minimumWidth, int maximumColumns, int itemHeight);

    static juce::PopupMenu::Options options (int visibleItemId, int minimumWidth, int maximumColumns, int itemHeight);

    /** Registers "JPopupMenu" and "PopupMenu". */
    static void wrapForLua (lua_State* L);
};
