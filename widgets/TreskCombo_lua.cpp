// The combo widget as scripts see it: its framework combo box, selection,
// text and value map. The flag of the setters keeps the combo silent when
// true; false tells its listeners before the call returns.

#include "widgets/TreskCombo.h"

#include <luabind/luabind.hpp>

#include "panel/TreskValueMap.h"
#include "widgets/TreskWidgetCalls.h"

namespace { namespace scriptedCombo
{
    const juce::String getText (const TreskCombo& w)
    {
        TreskLuaUi::requireMessageThread();
        return w.getText();
    }
}}

void TreskCombo::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using W = TreskCombo;

    module (L)
    [
        class_<W, bases<TreskComponent, TreskLuaObject>> ("TreskCombo")
            .def ("getOwnedComboBox", TRESK_WIDGET_READ (&W::getOwnedComboBox))
            .def ("getSelectedId", TRESK_WIDGET_READ (&W::getSelectedId))
            .def ("getSelectedItemIndex", TRESK_WIDGET_READ (&W::getSelectedItemIndex))
            .def ("setSelectedId", TRESK_WIDGET_CHANGE (W, &W::setSelectedId))
            .def ("setSelectedItemIndex", TRESK_WIDGET_CHANGE (W, &W::setSelectedItemIndex))
            .def ("getText", &scriptedCombo::getText)
            .def ("setText", TRESK_WIDGET_CHANGE (W, &W::setText))
            .def ("getValueMap", TRESK_WIDGET_READ (&W::getValueMap))
    ];
}
