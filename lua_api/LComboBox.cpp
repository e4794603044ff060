/*
 * Lets scripts make and drive the framework's combo box. Objects made from Lua are ScriptComboBox,
 * which checks the thread before its base is built, while the members are bound on juce::ComboBox
 * itself. Opening the popup, adding a list and setting the tooltip go through local functions,
 * because each has to test or convert something before the framework is called.
 */
#include "lua_api/LComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaUi.h"
#include "lua_api/TreskScriptClass.h"

namespace
{
    /** The popup is a window placed on a display: without one the framework
        would read a display that is not there. */
    void showPopup (juce::ComboBox& b)
    {
        // Comes before the desktop is asked for its displays, as that too belongs to the message
        // thread.
        TreskLuaUi::requireMessageThread();

        // The primary display is null when the desktop has no displays. The script then gets an
        // error and the popup is not opened.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            throw TreskLuaArgumentError ("ComboBox:showPopup: there is no display to show it on");

        b.showPopup();
    }

    /** Each item shows the start of a huge text, as addItem's. */
    void addComboItemList (juce::ComboBox& b, const juce::StringArray& items, int firstItemId)
    {
        TreskLuaUi::requireMessageThread();
        juce::StringArray shown;
        shown.ensureStorageAllocated (items.size());

        // Adds one entry for each item, in the same order, so that the ids given out below still
        // match the script's positions.
        for (auto& item : items)
            shown.add (TreskShownText::of (item));

        // The framework numbers the items upwards from firstItemId: three items from 10 get 10, 11
        // and 12. An id of 0 means that nothing is selected, so the run should not include it.
        b.addItemList (shown, firstItemId);
    }

    void setComboTooltip (juce::ComboBox& b, TreskLuaUi::ShownBalanced text)
    {
        TreskLuaUi::requireMessageThread();
        b.setTooltip (text);
    }

    /** What the constructors make: checked for the thread first. */
    struct ScriptComboBox : juce::ComboBox
    {
        // The check is an argument of the base constructor, so it runs before any part of the
        // combo box exists. In the constructor's body it would come too late.
        ScriptComboBox() : juce::ComboBox (TreskLuaUi::checked ({})) {}
        explicit ScriptComboBox (const juce::String& name) : juce::ComboBox (TreskLuaUi::checked (name)) {}
    };
}

void LComboBox::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using B = juce::ComboBox;
    using N = juce::NotificationType;

    TreskLuaArgs::installErrorHandler();

    // The casts name the forms that take a notification type, so the script itself decides whether
    // listeners hear of a changed text or selection, or of a cleared list.
    module (L)
    [
        TreskScriptHandles::scriptClass<B, juce::Component, ScriptComboBox> ("ComboBox")
            .def (constructor<>())
            .def (constructor<const juce::String&>())
            .def ("setEditableText", TRESK_UI (&B::setEditableText))
            .def ("isTextEditable", TRESK_UI (&B::isTextEditable))
            .def ("setJustificationType", TRESK_UI (&B::setJustificationType))
            .def ("getJustificationType", TRESK_UI (&B::getJustificationType))
            .def ("addItem", TRESK_UI (&B::addItem))
            .def ("addItemList", &addComboItemList)
            .def ("addSeparator", TRESK_UI (&B::addSeparator))
            .def ("addSectionHeading", TRESK_UI (&B::addSectionHeading))
            .def ("setItemEnabled", TRESK_UI (&B::setItemEnabled))
            .def ("isItemEnabled", TRESK_UI (&B::isItemEnabled))
            .def ("changeItemText", TRESK_UI (&B::changeItemText))
            .def ("clear", TRESK_UI_AS (void (B::*) (N), &B::clear))
            .def ("getNumItems", TRESK_UI (&B::getNumItems))
            .def ("getItemText", TRESK_UI (&B::getItemText))
            .def ("getItemId", TRESK_UI (&B::getItemId))
            .def ("indexOfItemId", TRESK_UI (&B::indexOfItemId))
            .def ("getSelectedId", TRESK_UI (&B::getSelectedId))
            .def ("getSelectedIdAsValue", TRESK_UI (&B::getSelectedIdAsValue))
            .def ("setSelectedId", TRESK_UI_AS (void (B::*) (int, N), &B::setSelectedId))
            .def ("getSelectedItemIndex", TRESK_UI (&B::getSelectedItemIndex))
            .def ("setSelectedItemIndex", TRESK_UI_AS (void (B::*) (int, N), &B::setSelectedItemIndex))
            .def ("getText", TRESK_UI (&B::getText))
            .def ("setText", TRESK_UI_AS (void (B::*) (const juce::String&, N), &B::setText))
            .def ("showEditor", TRESK_UI (&B::showEditor))
            .def ("showPopup", &showPopup)
            .def ("addListener", TRESK_UI (&B::addListener))
            .def ("removeListener", TRESK_UI (&B::removeListener))
            .def ("setTextWhenNothingSelected", TRESK_UI (&B::setTextWhenNothingSelected))
            .def ("getTextWhenNothingSelected", TRESK_UI (&B::getTextWhenNothingSelected))
            .def ("setTextWhenNoChoicesAvailable", TRESK_UI (&B::setTextWhenNoChoicesAvailable))
            .def ("setTooltip", &setComboTooltip)
    ];
}
