// The panel editor as scripts see it.

#include "panel_editor/TreskPanelEditor.h"

#include <luabind/luabind.hpp>

#include "panel/TreskPanel.h"
#include "panel_editor/TreskPanelCanvas.h"

namespace { namespace scripted
{
    TreskPanelCanvas* getCanvas (const TreskPanelEditor& editor) { return editor.getCanvas(); }
    TreskPanel& getOwner (TreskPanelEditor& editor) { return editor.getOwner(); }
}}

void TreskPanelEditor::wrapForLua (lua_State* L)
{
    using namespace luabind;

    module (L)
    [
        // getWidth and getHeight come from the framework component.
        class_<TreskPanelEditor, bases<juce::Component, TreskLuaObject>> ("TreskPanelEditor")
            .def ("getCanvas", &scripted::getCanvas)
            .def ("getOwner", &scripted::getOwner)
    ];
}
