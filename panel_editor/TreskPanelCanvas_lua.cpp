// The canvas and its layers as scripts see them.

#include "panel_editor/TreskPanelCanvas.h"
#include "panel_editor/TreskPanelCanvasLayer.h"

#include <luabind/luabind.hpp>

namespace
{
    void moveLayerUp (TreskPanelCanvasLayer& layer)   { layer.getCanvas().moveLayer (&layer, false); }
    void moveLayerDown (TreskPanelCanvasLayer& layer) { layer.getCanvas().moveLayer (&layer, true); }
    void showLayer (TreskPanelCanvasLayer& layer, bool visible) { layer.setVisible (visible); }
}

void TreskPanelCanvas::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using ScriptLook = void (TreskPanelCanvas::*) (const luabind::adl::object&);

    module (L)
    [
        class_<TreskPanelCanvas> ("TreskPanelCanvas")
            .def ("getLayerByName", &TreskPanelCanvas::getLayerByName)
            .def ("getLayer", &TreskPanelCanvas::getLayer)
            .def ("getLayerFromArray", &TreskPanelCanvas::getLayerFromArray)
            .def ("getNumLayers", &TreskPanelCanvas::getNumLayers)
            .def ("getLayerName", &TreskPanelCanvas::getLayerName)
            .def ("setCustomLookAndFeel", (ScriptLook) &TreskPanelCanvas::setCustomLookAndFeel)
    ];
}

void TreskPanelCanvasLayer::wrapForLua (lua_State* L)
{
    using namespace luabind;

    module (L)
    [
        class_<TreskPanelCanvasLayer, TreskLuaObject> ("TreskPanelCanvasLayer")
            .def ("moveUp", &moveLayerUp)
            .def ("moveDown", &moveLayerDown)
            .def ("setVisible", &showLayer)
            .def ("setCustomLookAndFeel", &TreskPanelCanvasLayer::setCustomLookAndFeel)
    ];
}
