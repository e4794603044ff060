// The canvas and its layers as scripts see them.

#include "panel_editor/TreskPanelCanvas.h"
#include "panel_editor/TreskPanelCanvasLayer.h"

#include <luabind/luabind.hpp>

#include "lua_api/TreskLuaUi.h"
#include "widgets/LookAndFeelBase.h"

namespace
{
    /** A change of the canvas or a layer: at once on the message thread,
        else posted there (dropped when the object is gone by then). */
    template <class Target, class Work>
    void change (Target& target, Work&& work)
    {
        if (TreskLuaUi::onMessageThread() || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        {
            work (target);
            return;
        }

        const auto alive = TreskScriptWatch::of (target);
        juce::MessageManager::callAsync ([&target, alive, work = std::forward<Work> (work)]() mutable
        {
            if (alive.isAlive())
                work (target);
        });
    }

    void moveLayerUp (TreskPanelCanvasLayer& layer)   { change (layer, [] (auto& l) { l.getCanvas().moveLayer (&l, false); }); }
    void moveLayerDown (TreskPanelCanvasLayer& layer) { change (layer, [] (auto& l) { l.getCanvas().moveLayer (&l, true); }); }
    void showLayer (TreskPanelCanvasLayer& layer, bool visible) { change (layer, [visible] (auto& l) { l.setVisible (visible); }); }

    /** The script's look, read where the script runs, applied as a change
        (dropped when the look is gone by then). */
    template <class Target, class Apply>
    void setLook (Target& target, const luabind::object& value, Apply apply)
    {
        const auto look = LookAndFeelBase::fromScript (value);
        if (! look.has_value())
            return;

        const juce::WeakReference<juce::LookAndFeel> kept (*look);
        const bool none = *look == nullptr;

        change (target, [kept, none, apply] (Target& t)
        {
            if (none || kept != nullptr)
                apply (t, kept.get());
        });
    }

    void setCanvasLook (TreskPanelCanvas& canvas, const luabind::object& value)
    {
        setLook (canvas, value, [] (TreskPanelCanvas& c, juce::LookAndFeel* look) { c.setCustomLookAndFeel (look); });
    }

    void setLayerLook (TreskPanelCanvasLayer& layer, const luabind::object& value)
    {
        setLook (layer, value, [] (TreskPanelCanvasLayer& l, juce::LookAndFeel* look) { l.applyLookAndFeel (look); });
    }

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

    module (L)
    [
        class_<TreskPanelCanvas, juce::Component> ("TreskPanelCanvas")
            .def ("getLayerByName", &TreskPanelCanvas::getLayerByName)
            .def ("getLayer", &TreskPanelCanvas::getLayer)
            .def ("getLayerFromArray", &layerAt)
            .def ("getNumLayers", &TreskPanelCanvas::getNumLayers)
            .def ("getLayerName", &layerName)
            .def ("setCustomLookAndFeel", &setCanvasLook)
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
            .def ("setCustomLookAndFeel", &setLayerLook)
    ];
}
