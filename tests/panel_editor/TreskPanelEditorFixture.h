/*
 * Gives tests a panel editor to drive and the input to drive it with: saved state, mouse events
 * and wheel moves. A saved panel is put together from the small trees of savedModulator and
 * savedLayer, which savedPanel places under the right parent; the result goes to the editor's
 * restoreState. Apart from editor(), which works on the base fixture's panel, the helpers are
 * static and keep no state.
 */
#pragma once

#include "../panel/TreskModulatorFixture.h"

#include "panel/TreskPanelNotifier.h"
#include "panel_editor/TreskComponentSelection.h"
#include "panel_editor/TreskMagnifierComponent.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "panel_editor/TreskPanelCanvasLayer.h"
#include "panel_editor/TreskPanelProperties.h"
#include "panel_editor/TreskPanelViewport.h"
#include "panel_editor/TreskViewportImpl.h"
#include "panel_editor/TreskPaintHelpers.h"
#include "widgets/TreskLookAndFeelNames.h"

/** Panels with test widgets and an editor of the given size, and saved
    panel trees built in code. */
class TreskPanelEditorTest : public TreskModulatorTest
{
protected:
    /* isSpaceBarDown is static, so a replacement put in by one test would carry over into the
       next. The real keyboard query goes back before the base fixture tears down. */
    void TearDown() override
    {
        TreskPanelViewport::isSpaceBarDown = [] { return juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::spaceKey); };
        TreskModulatorTest::TearDown();
    }

    /* The default size is the one the table test expects to find in uiViewPortWidth and
       uiViewPortHeight. */
    TreskPanelEditor& editor (int width = 1000, int height = 600)
    {
        return editorOf (*panel, width, height);
    }

    static TreskPanelCanvas& canvasOf (TreskPanelEditor& e) { return *e.getCanvas(); }

    /** A saved modulator whose widget lies on the layer with that uid. */
    static juce::ValueTree savedModulator (const juce::String& name, const juce::String& layerUid = {},
                                           const juce::Identifier& type = TreskIds::uiSlider)
    {
        juce::ValueTree m (TreskIds::modulator);
        m.setProperty (TreskIds::name, name, nullptr);

        juce::ValueTree widget (TreskIds::component);
        widget.setProperty (TreskIds::uiType, type.toString(), nullptr);
        widget.setProperty (TreskIds::componentRectangle, "10 10 50 20", nullptr);
        /* Without a uid the property is left out altogether rather than saved as empty text. */
        if (layerUid.isNotEmpty())
            widget.setProperty (TreskIds::componentLayerUid, layerUid, nullptr);
        m.appendChild (widget, nullptr);
        return m;
    }

    static juce::ValueTree savedLayer (const juce::String& name, const juce::String& uid, int index)
    {
        juce::ValueTree layer (TreskIds::uiPanelCanvasLayer);
        layer.setProperty (TreskIds::uiPanelCanvasLayerName, name, nullptr);
        layer.setProperty (TreskIds::uiPanelCanvasLayerUid, uid, nullptr);
        layer.setProperty (TreskIds::uiPanelCanvasLayerColour, "0x000000", nullptr);
        layer.setProperty (TreskIds::uiPanelCanvasLayerVisibility, true, nullptr);
        layer.setProperty (TreskIds::uiPanelCanvasLayerIndex, index, nullptr);
        return layer;
    }

    /** A saved panel whose editor child has the properties and layers. */
    static juce::ValueTree savedPanel (const juce::NamedValueSet& editorProperties,
                                       std::initializer_list<juce::ValueTree> children = {})
    {
        juce::ValueTree saved (TreskIds::panel);
        saved.setProperty (TreskIds::name, "Saved", nullptr);

        juce::ValueTree savedEditor (TreskIds::uiPanelEditor);
        /* Written before the loop so that editorProperties can override it. When it is absent, a
           restore puts the editor into legacy mode with the look "V3". */
        savedEditor.setProperty (TreskIds::uiPanelLegacyMode, false, nullptr);
        for (auto& p : editorProperties)
            savedEditor.setProperty (p.name, p.value, nullptr);
        saved.appendChild (savedEditor, nullptr);

        for (auto& child : children)
        {
            /* A ValueTree is a handle to a shared node, so savedEditor can still gain layers after
               it was appended. A node has one parent at most: do not pass the same child to two
               panels. */
            if (child.hasType (TreskIds::uiPanelCanvasLayer))
                savedEditor.appendChild (child, nullptr);
            else
                saved.appendChild (child, nullptr);
        }

        return saved;
    }

    static juce::Image snapshot (juce::Component& c)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    }

    static juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> position, juce::Point<float> downAt,
                                        juce::ModifierKeys mods = {})
    {
        const auto now = juce::Time::getCurrentTime();
        /* The last argument marks a drag: {5, 5} pressed at {5, 5} is a click, {9, 5} pressed at
           {5, 5} is a drag. */
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods, 1.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, &c, &c, now, downAt, now, 1, position != downAt);
    }

    static juce::MouseWheelDetails wheel (float deltaX, float deltaY)
    {
        juce::MouseWheelDetails w;
        w.deltaX = deltaX;
        w.deltaY = deltaY;
        w.isReversed = false;
        w.isSmooth = false;
        w.isInertial = false;
        return w;
    }

    /** Whether two colours differ by at most the tolerance in every channel. */
    static bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
    {
        /* The channel bytes widen to int before the subtraction, so the difference may be
           negative: 10 and 13 give -3 and pass with tolerance 3, 10 and 14 do not. */
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
    }
};
