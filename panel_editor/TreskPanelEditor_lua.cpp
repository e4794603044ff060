// The panel editor as scripts see it.

#include "panel_editor/TreskPanelEditor.h"

#include <luabind/luabind.hpp>

#include "panel/TreskPanel.h"
#include "panel_editor/TreskPanelCanvas.h"

namespace { namespace scripted
{
    // Members of the framework component, bound here until "Component" is
    // registered as the editor's base.
    int getWidth (const TreskPanelEditor& editor)  { return editor.getWidth(); }
    int getHeight (const TreskPanelEditor& editor) { return editor.getHeight(); }

    TreskPanelCanvas* getCanvas (const TreskPanelEditor& editor) { return editor.getCanvas(); }
    TreskPanel& getOwner (TreskPanelEditor& editor) { return editor.getOwner(); }
}}

void TreskPanelEditor::wrapForLua (lua_State* L)
{
    using namespace luabind;

    module (L)
    [
        // Base "Component" to come: class_<TreskPanelEditor, bases<juce::Component, TreskLuaObject>>.
        class_<TreskPanelEditor, TreskLuaObject> ("TreskPanelEditor")
            .def ("getWidth", &scripted::getWidth)
            .def ("getHeight", &scripted::getHeight)
            .def ("getCanvas", &scripted::getCanvas)
            .def ("getOwner", &scripted::getOwner)
    ];
}
