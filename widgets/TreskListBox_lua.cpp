// The list box widget as scripts see it: its rows and their selection.

#include "widgets/TreskListBox.h"

#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaValues.h"
#include "widgets/TreskWidgetCalls.h"

namespace { namespace scriptedListBox
{
    /** A copy of the selection, as the script class "SparseSet". */
    LSparseSet getSelectedRows (const TreskListBox& w)
    {
        // Bound as a plain function, without the macros that the other methods go through, so it
        // makes the thread check itself, before the live list is touched.
        TreskLuaUi::requireMessageThread();
        return TreskLuaValues::forLua (w.getSelectedRows());
    }
}}

// luabind does not accept an unregistered base, so TreskComponent and TreskLuaObject have to be
// registered in L before this runs.
void TreskListBox::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using W = TreskListBox;

    // Methods that alter the list go through the CHANGE macro and those that only ask go through
    // READ; a new entry has to choose between them. The list counts rows and selection indexes
    // from 0: with rows 2 and 5 selected, getSelectedRow (1) gives 5 and getSelectedRow (2) gives
    // -1.
    module (L)
    [
        class_<W, bases<TreskComponent, TreskLuaObject>> ("TreskListBox")
            .def ("getNumRows", TRESK_WIDGET_READ (&W::getNumRows))
            .def ("updateContent", TRESK_WIDGET_CHANGE (W, &W::updateContent))
            .def ("selectRow", TRESK_WIDGET_CHANGE (W, &W::selectRow))
            .def ("selectRangeOfRows", TRESK_WIDGET_CHANGE (W, &W::selectRangeOfRows))
            .def ("deselectRow", TRESK_WIDGET_CHANGE (W, &W::deselectRow))
            .def ("deselectAllRows", TRESK_WIDGET_CHANGE (W, &W::deselectAllRows))
            .def ("flipRowSelection", TRESK_WIDGET_CHANGE (W, &W::flipRowSelection))
            .def ("getNumSelectedRows", TRESK_WIDGET_READ (&W::getNumSelectedRows))
            .def ("getSelectedRow", TRESK_WIDGET_READ (&W::getSelectedRow))
            .def ("getLastRowSelected", TRESK_WIDGET_READ (&W::getLastRowSelected))
            .def ("isRowSelected", TRESK_WIDGET_READ (&W::isRowSelected))
            .def ("getSelectedRows", &scriptedListBox::getSelectedRows)
            .def ("setMultipleSelectionEnabled", TRESK_WIDGET_CHANGE (W, &W::setMultipleSelectionEnabled))
    ];
}
