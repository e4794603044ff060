/*
 * Lets scripts build a framework pop-up menu, show it and get an item id back. A script fills the
 * menu through the bound members, then calls one of the show forms. These differ in the placement
 * and layout settings they pass: each builds them with options and hands the menu to TreskDialogs,
 * whose result is returned unchanged.
 */
#include "lua_api/LPopupMenu.h"

#include <luabind/luabind.hpp>

#include "foundation/TreskDialogs.h"
#include "lua_api/TreskLuaUi.h"

LPopupMenu::LPopupMenu()
{
    TreskLuaUi::requireMessageThread();
}

void LPopupMenu::addSubMenu (const juce::String& name, const LPopupMenu& subMenu, bool enabled, const juce::Image& icon,
                             bool ticked, int itemResultId)
{
    // The base class is named because this method hides the framework's addSubMenu; an unqualified
    // call would come back here without end.
    juce::PopupMenu::addSubMenu (name, subMenu, enabled, icon, ticked, itemResultId);
}

juce::PopupMenu::Options LPopupMenu::options (int visibleItemId, int minimumWidth, int maximumColumns, int itemHeight)
{
    // Sizes that the menu's layout adds up for every item stay small.
    auto size = [] (int v) { return juce::jlimit (-1, TreskLuaUi::maxPartSize, v); };

    // The item id is passed on as given, since it is not a size. The three sizes are limited: -50
    // becomes -1, and a value above maxPartSize becomes maxPartSize.
    return juce::PopupMenu::Options().withItemThatMustBeVisible (visibleItemId)
                                     .withMinimumWidth (size (minimumWidth))
                                     .withMaximumNumColumns (size (maximumColumns))
                                     .withStandardItemHeight (size (itemHeight));
}

int LPopupMenu::show (int itemHeight)
{
    return TreskDialogs::get().showPopupMenu (*this, options (-1, -1, -1, itemHeight));
}

int LPopupMenu::showAt (juce::Component* target, int itemHeight)
{
    auto shown = options (-1, -1, -1, itemHeight);

    // withTargetComponent returns a changed copy, so the result is assigned back. A null target
    // leaves the same options as show (itemHeight).
    if (target != nullptr)
        shown = shown.withTargetComponent (target);

    return TreskDialogs::get().showPopupMenu (*this, shown);
}

int LPopupMenu::showAt (juce::Rectangle<int> screenArea, int itemHeight)
{
    return TreskDialogs::get().showPopupMenu (*this, options (-1, -1, -1, itemHeight).withTargetScreenArea (screenArea));
}

int LPopupMenu::show (int visibleItemId, int minimumWidth, int maximumColumns, int itemHeight)
{
    return TreskDialogs::get().showPopupMenu (*this, options (visibleItemId, minimumWidth, maximumColumns, itemHeight));
}

void LPopupMenu::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using P = juce::PopupMenu;
    using LP = LPopupMenu;

    TreskLuaArgs::installErrorHandler();

    // The base class is registered first because luabind looks it up when PopupMenu names it as
    // its parent. It has no constructor here, so scripts make the derived class.
    module (L)
    [
        class_<P> ("JPopupMenu"),

        class_<LP, P> ("PopupMenu")
            .def (constructor<>())
            .def ("clear", TRESK_UI (&P::clear))
            .def ("addItem", TRESK_UI_AS (void (P::*) (int, juce::String, bool, bool, const juce::Image&), &P::addItem))
            .def ("addItem", TRESK_UI_AS (void (P::*) (int, juce::String, bool, bool), &P::addItem))
            .def ("addColouredItem", TRESK_UI_AS (void (P::*) (int, juce::String, juce::Colour, bool, bool, const juce::Image&),
                                                  &P::addColouredItem))
            .def ("addSubMenu", TRESK_UI (&LP::addSubMenu))
            .def ("addSeparator", TRESK_UI (&P::addSeparator))
            .def ("addColumnBreak", TRESK_UI (&P::addColumnBreak))
            .def ("addSectionHeader", TRESK_UI (&P::addSectionHeader))
            .def ("getNumItems", TRESK_UI (&P::getNumItems))
            .def ("show", TRESK_UI_AS (int (LP::*) (int, int, int, int), &LP::show))
            .def ("show", TRESK_UI_AS (int (LP::*) (int), &LP::show))
            .def ("showAt", TRESK_UI_AS (int (LP::*) (juce::Component*, int), &LP::showAt))
            .def ("showAt", TRESK_UI_AS (int (LP::*) (juce::Rectangle<int>, int), &LP::showAt))
    ];
}
