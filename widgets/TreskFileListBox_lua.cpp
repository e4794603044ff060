// The file list box widget as scripts see it: its file tree's selection.

#include "widgets/TreskFileListBox.h"

#include <luabind/luabind.hpp>

#include "widgets/TreskWidgetCalls.h"

// Registers the widget in the state's global scope. The two getters go through TRESK_WIDGET_READ;
// the calls that alter the selection, the scroll position or the listing go through
// TRESK_WIDGET_CHANGE, which also takes the class. A method added later is wrapped by the same
// rule.
void TreskFileListBox::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using W = TreskFileListBox;

    module (L)
    [
        class_<W, bases<TreskComponent, TreskLuaObject>> ("TreskFileListBox")
            .def ("getNumSelectedFiles", TRESK_WIDGET_READ (&W::getNumSelectedFiles))
            .def ("getSelectedFile", TRESK_WIDGET_READ (&W::getSelectedFile))
            .def ("deselectAllFiles", TRESK_WIDGET_CHANGE (W, &W::deselectAllFiles))
            .def ("scrollToTop", TRESK_WIDGET_CHANGE (W, &W::scrollToTop))
            .def ("setSelectedFile", TRESK_WIDGET_CHANGE (W, &W::setSelectedFile))
            .def ("refresh", TRESK_WIDGET_CHANGE (W, &W::refresh))
    ];
}
