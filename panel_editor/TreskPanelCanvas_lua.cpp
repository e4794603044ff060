// The canvas and its layers as scripts see them.

#include "panel_editor/TreskPanelCanvas.h"
#include "panel_editor/TreskPanelCanvasLayer.h"

#include <luabind/luabind.hpp>

namespace
{
    void moveLayerUp (TreskPanelCanvasLayer& layer)   { layer.getCanvas().moveLayer (&layer, false); }
    void moveLayerDown (TreskPanelCanvasLayer& layer) { layer.getCanvas().moveLayer (&layer, true); }
    void showLayer (TreskPanelCanvasLayer& layer, bool visible) { layer.setVisible (visible); }

    /** The name as a "String" object; "" for a NaN index too. */
    const juce::String layerName (TreskPanelCanvas& canvas, double index)
    {
        if (! (index >= 0.0 && index < (double) canvas.getNumLayers()))
            return {};

        return canvas.getLayerName ((int) index);
    }

    TreskPanelCanvasLayer* layerAt (TreskPanelCanvas& canvas, double index)
    {
        if (! (index >= 0.0 && index < (double) canvas.getNumLayers()))
            return nullptr;

        return canvas.getLayerFromArray ((int) index);
    }
}

void TreskPanelCanvas::wrapForLua (lua_State* L)
{
    using namespace luabind;
    using ScriptLook = void (TreskPanelCanvas::*) (const luabind::adl::object&);

    module (L)
    [
        class_<TreskPanelCanvas, juce::Component> ("TreskPanelCanvas")
            .def ("getLayerByName", &TreskPanelCanvas::getLayerByName)
            .def ("getLayer", &TreskPanelCanvas::getLayer)
            .def ("getLayerFromArray", &layerAt)
            .def ("getNumLayers", &TreskPanelCanvas::getNumLayers)
            .def ("getLayerName", &layerName)
            .def ("setCustomLookAndFeel", (ScriptLook) &TreskPanelCanvas::setCustomLookAndFeel)
    ];
}

void TreskPanelCanvasLayer::wrapForLua (lua_State* L)
{
    using namespace luabind;

    module (L)
    [
        // Its own setVisible hides the layer over the framework component's.
        class_<TreskPanelCanvasLayer, bases<juce::Component, TreskLuaObject>> ("TreskPanelCanvasLayer")
            .def ("moveUp", &moveLayerUp)
            .def ("moveDown", &moveLayerDown)
            .def ("setVisible", &showLayer)
            .def ("setCustomLookAndFeel", &TreskPanelCanvasLayer::setCustomLookAndFeel)
    ];
}
