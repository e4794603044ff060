/*
 * Holds a panel's widgets on a stack of layers and paints the background beneath them.
 * restoreState builds the layers first, then a modulator and widget for each saved child, and last
 * lets tabs and groups reclaim their members. The editor's tree is the shared state: resized
 * writes the canvas size there, and valueTreePropertyChanged turns other changes into repaints,
 * click handling or references to Lua methods. A valid Lua paint method replaces the built-in
 * painting altogether.
 */
#include "panel_editor/TreskPanelCanvas.h"

#include "foundation/TreskLog.h"
#include "foundation/TreskBounds.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "foundation/TreskUtilities.h"
#include "lua/TreskLuaMethodCall.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelResource.h"
#include "panel/TreskPanelResourceManager.h"
#include "panel/TreskPanelUndoManager.h"
#include "panel_editor/TreskComponentSelection.h"
#include "panel_editor/TreskPaintHelpers.h"
#include "panel_editor/TreskPanelCanvasLayer.h"
#include "panel_editor/TreskPanelEditor.h"
#include "panel_editor/TreskPopupMenuLook.h"
#include "widgets/TreskComponent.h"
#include "widgets/LookAndFeelBase.h"

/** The canvas's own resize frame; a drag that changes the canvas is an
    unsaved change of the panel. The canvas keeps its origin at (0, 0): a drag
    of any edge changes its size only. */
class TreskPanelCanvas::ResizeFrame : public juce::ResizableBorderComponent
{
public:
    explicit ResizeFrame (TreskPanelCanvas& c) : juce::ResizableBorderComponent (&c, nullptr), canvas (c) {}

    void mouseDown (const juce::MouseEvent& e) override
    {
        juce::ResizableBorderComponent::mouseDown (e);
        // Each drag step is computed from these bounds, not from the last step, so clamping in one
        // step does not distort the next.
        atPress = canvas.getBounds();
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        const auto before = canvas.getBounds();
        // Dragging the left edge of a 600 by 400 canvas 20 pixels outwards gives x -20 and width
        // 620; dropping the origin leaves (0, 0, 620, 400). The base class is not called, as it
        // would move the canvas.
        const auto wanted = getCurrentZone().resizeRectangleBy (atPress, e.getOffsetFromDragStart());
        canvas.setBounds (TreskBounds::clamped (wanted.withZeroOrigin()));

        // A drag that ends up at the same bounds, for instance at a limit, does not mark the
        // panel.
        if (canvas.getBounds() != before)
            canvas.markChanged();
    }

private:
    TreskPanelCanvas& canvas;
    juce::Rectangle<int> atPress;
};

namespace
{
    struct LayerOrder
    {
        // Orders layers by their stored index, where a missing one counts as 0. Equal indices
        // compare as 0, which lets a stable sort keep their order.
        static int compareElements (TreskPanelCanvasLayer* a, TreskPanelCanvasLayer* b)
        {
            const int ia = TreskNumbers::toInt (a->getProperty (TreskIds::uiPanelCanvasLayerIndex), 0);
            const int ib = TreskNumbers::toInt (b->getProperty (TreskIds::uiPanelCanvasLayerIndex), 0);
            return ia < ib ? -1 : (ia > ib ? 1 : 0);
        }
    };

    juce::Colour colourOf (const juce::var& text)
    {
        return juce::Colour ((juce::uint32) text.toString().getHexValue32());
    }
}

//==============================================================================
TreskPanelCanvas::TreskPanelCanvas (TreskPanelEditor& e)
    : editor (e), popupMenuLook (std::make_unique<TreskPopupMenuLook>())
{
    // The frame must exist before setSize below, because resized places it without a null check.
    // Always on top keeps it above layers added later.
    resizeFrame = std::make_unique<ResizeFrame> (*this);
    addAndMakeVisible (*resizeFrame);
    resizeFrame->setName ("treskPanelCanvasResizableBorder");
    resizeFrame->setAlwaysOnTop (true);

    // Gives the canvas a layer from the start, so widgets have somewhere to go even when nothing
    // saved describes one.
    addLayer();

    selection().addChangeListener (this);
    editorTree().addListener (this);

    setSize (600, 400);
}

TreskPanelCanvas::~TreskPanelCanvas()
{
    releaseScriptHandles();

    auto& panel = editor.getPanel();
    // The canvas stops listening before the loop below changes the selection.
    selection().removeChangeListener (this);

    // Backwards, because removing a modulator shifts the ones after it. Each widget leaves the
    // selection and stops listening to it before its modulator is removed; modulators without a
    // widget stay in the panel.
    for (int i = panel.getNumModulators(); --i >= 0;)
    {
        auto* modulator = panel.getModulatorByIndex (i);

        if (auto* widget = modulator->getComponent())
        {
            selection().deselect (widget);
            selection().removeChangeListener (widget);
            panel.removeModulator (modulator);
        }
    }

    editorTree().removeListener (this);
    resizeFrame.reset();
    setLookAndFeel (nullptr);
    // Deletes the layers last, once the widgets on them have been dealt with.
    layers.clear (true);
}

juce::ResizableBorderComponent& TreskPanelCanvas::getResizeFrame() { return *resizeFrame; }

juce::Rectangle<int> TreskPanelCanvas::boundsFromText (const juce::String& text)
{
    // Only the width and height of the text count; a saved position is dropped.
    return TreskBounds::fromText (text).withZeroOrigin();
}

juce::ValueTree& TreskPanelCanvas::editorTree() { return editor.getObjectTree(); }
TreskComponentSelection& TreskPanelCanvas::selection() { return editor.getSelection(); }

//==============================================================================
void TreskPanelCanvas::restoreState (const juce::ValueTree& savedPanel)
{
    setBounds (boundsFromText (editorTree().getProperty (TreskIds::uiPanelCanvasRectangle).toString()));

    const auto savedEditor = savedPanel.getChildWithName (TreskIds::uiPanelEditor);

    if (savedEditor.isValid())
    {
        // The present layers give way only when the saved state has at least one; otherwise the
        // existing layers remain and take the widgets.
        if (savedEditor.getChildWithName (TreskIds::uiPanelCanvasLayer).isValid())
            while (! layers.isEmpty())
                removeLayer (layers.getLast());

        for (const auto& child : savedEditor)
            if (child.hasType (TreskIds::uiPanelCanvasLayer))
                addLayer (child);

        LayerOrder order;
        // Saved children may come in any order. Indices 2, 0, 1 end as 0, 1, 2, and layers with
        // equal indices keep the order they were read in.
        layers.sort (order, true);
        restackLayers();
    }

    // Tabs and groups take back their members once every widget exists. When
    // this restore made every modulator the panel has, the containers are
    // noted as they are made instead of searching the whole panel afterwards.
    auto& panel = editor.getPanel();
    const int modulatorsBefore = panel.getNumModulators();
    int widgetsMade = 0;
    RestoredContainers containers;

    for (const auto& child : savedPanel)
    {
        if (! child.hasType (TreskIds::modulator))
            continue;

        if (auto* widget = addNewComponent (child, nullptr, false))
        {
            ++widgetsMade;
            noteContainer (widget->getOwner(), containers);

            // A uid naming no layer of this canvas: the first layer takes it,
            // so it shows and is saved there.
            if (widget->getParentComponent() == nullptr)
            {
                TreskLog::log ("TreskPanelCanvas::restoreState component on no layer moved to the first layer: "
                                   + child.getProperty (TreskIds::name).toString(),
                               TreskLog::Warn);
                attachToLayer (widget, getLayerFromArray (0));
            }

            // Works only now that the widget has a parent, since the order is among the children
            // of its layer.
            if ((bool) widget->getProperty (TreskIds::componentSentBack))
                widget->toBack();

            // Attaching to a layer makes the widget visible, so the saved visibility has to be
            // applied afterwards.
            widget->setVisible ((bool) widget->getProperty (TreskIds::componentVisibility));
        }
        else
        {
            TreskLog::log ("TreskPanelCanvas::restoreState failed to add component: "
                               + child.getProperty (TreskIds::name).toString(),
                           TreskLog::Warn);
        }
    }

    // With no modulators before and 12 now, 12 widgets made means that the noted containers are
    // complete. Earlier modulators, or one that got no widget, make the counts differ, and
    // finishRestore searches the whole panel.
    const bool onlyRestored = modulatorsBefore == 0 && panel.getNumModulators() == widgetsMade;
    finishRestore (onlyRestored ? &containers : nullptr);

    // A freshly restored panel has nothing to save, whatever was edited before.
    if (auto* undo = panel.getUndoManager())
        undo->clearUndoHistory();

    // Comes after all the building, because adding layers and widgets calls markChanged on the
    // way.
    panel.setSavedChangeCount (panel.getChangeCounter());
    panel.setDirty (false);
}

void TreskPanelCanvas::noteContainer (TreskModulator& modulator, RestoredContainers& containers)
{
    // The widget type is read from the component child of the modulator's tree; types other than
    // tabs and groups are not noted.
    const auto type = modulator.getObjectTree().getChildWithName (TreskIds::component).getProperty (TreskIds::uiType).toString();

    if (type == TreskIds::uiTabs.toString())
        containers.tabs.add (&modulator);
    else if (type == TreskIds::uiGroup.toString())
        containers.groups.add (&modulator);
}

// Lets containers take back their members and then applies the edit mode to the layers. A null
// argument means that the containers are looked up in the panel; either way tabs go before groups.
void TreskPanelCanvas::finishRestore (const RestoredContainers* restored)
{
    auto& panel = editor.getPanel();
    // Lives until the end of the method, so it spans every reclaim below.
    const TreskPanel::ScopedPropertyIndex members (panel, { TreskIds::componentTabName, TreskIds::componentGroupName });

    const auto reclaim = [] (const juce::Array<TreskModulator*>& found)
    {
        for (auto* modulator : found)
            if (auto* widget = modulator->getComponent())
                widget->reclaimOwnedComponents();
    };

    if (restored != nullptr)
    {
        reclaim (restored->tabs);
        reclaim (restored->groups);
    }
    else
    {
        reclaim (panel.getModulatorsOfComponentType (TreskIds::uiTabs));
        reclaim (panel.getModulatorsOfComponentType (TreskIds::uiGroup));
    }

    setLayersInterceptClicks ((bool) editorTree().getProperty (TreskIds::uiPanelEditMode));
}

// Builds a modulator and its widget from saved state and puts the widget on a layer. It returns
// null without a component child, without a type, or when the modulator ends up with no widget. A
// returned widget can still be without a parent, when its layer uid names no layer; restoreState
// handles that case.
TreskComponent* TreskPanelCanvas::addNewComponent (const juce::ValueTree& savedModulator,
                                                   juce::Component* layerHint, bool force)
{
    const auto savedWidget = savedModulator.getChildWithName (TreskIds::component);

    if (! savedWidget.isValid())
    {
        TreskLog::log ("TreskPanelCanvas::addNewComponent a modulator without a component was attempted, "
                       "not possible when adding from a ValueTree",
                       TreskLog::Error);
        return nullptr;
    }

    const auto* savedBounds = savedWidget.getPropertyPointer (TreskIds::componentRectangle);
    // A missing rectangle gives 32 by 32 at the origin. One that is present but has no area is
    // skipped below, so the widget keeps the bounds it has.
    const auto bounds = savedBounds != nullptr ? TreskBounds::fromText (savedBounds->toString())
                                               : juce::Rectangle<int> (0, 0, 32, 32);

    // An identifier cannot be empty: a widget without a type cannot be made.
    const auto typeName = savedWidget.getProperty (TreskIds::uiType).toString();
    if (typeName.isEmpty())
        return nullptr;

    auto* modulator = editor.getPanel().createNewModulator (juce::Identifier (typeName));
    modulator->setupNewComponent (savedModulator);

    auto* widget = modulator->getComponent();
    if (widget == nullptr)
        return nullptr;

    if (bounds.getWidth() > 0 && bounds.getHeight() > 0)
        widget->setBounds (bounds);

    listenTo (widget);
    assignToLayer (widget, layerHint, force);
    markChanged();
    return widget;
}

// Makes a fresh widget of the given type at a point. Only the position is set, the size stays the
// widget's own, and the layer hint is not forced on a widget that already has a layer uid.
TreskComponent* TreskPanelCanvas::addNewComponent (const juce::Identifier& type, juce::Point<int> topLeft,
                                                   juce::Component* layerHint)
{
    auto* modulator = editor.getPanel().createNewModulator (type);
    modulator->replaceComponentType (type);

    auto* widget = modulator->getComponent();
    if (widget == nullptr)
        return nullptr;

    widget->setTopLeftPosition (topLeft);
    listenTo (widget);
    assignToLayer (widget, layerHint, false);
    markChanged();
    return widget;
}

void TreskPanelCanvas::listenTo (TreskComponent* widget)
{
    widget->addKeyListener (this);
    // Includes the widget's nested components, so that presses on its inner parts reach the canvas
    // as well.
    widget->addMouseListener (this, true);
    widget->followSelection (selection());
}

//==============================================================================
TreskPanelCanvasLayer* TreskPanelCanvas::addLayer (const juce::ValueTree& savedLayer)
{
    auto* layer = new TreskPanelCanvasLayer (*this);
    layer->addMouseListener (this, true);
    layer->addKeyListener (this);
    layer->setWantsKeyboardFocus (true);
    layer->setBounds (getLocalBounds());

    // The array owns the layer. It must be in there before indexOf below, which gives a new layer
    // its position as index: 1 for the second one.
    layers.add (layer);
    addAndMakeVisible (layer);

    // A saved layer brings its own index along, which restoreState sorts by afterwards.
    if (savedLayer.isValid())
        restoreProperties (savedLayer, layer->getObjectTree());
    else
        layer->setProperty (TreskIds::uiPanelCanvasLayerIndex, layers.indexOf (layer));

    markChanged();
    return layer;
}

void TreskPanelCanvas::removeLayer (TreskPanelCanvasLayer* layer)
{
    if (! layers.contains (layer))
        return;

    // The layer's tree and component are detached while the pointer is still valid; removeObject
    // then deletes the layer.
    editorTree().removeChild (layer->getObjectTree(), nullptr);
    removeChildComponent (layer);
    layers.removeObject (layer, true);

    // The indices stay the positions in the stack, without a gap.
    for (int i = 0; i < layers.size(); ++i)
        layers.getUnchecked (i)->setProperty (TreskIds::uiPanelCanvasLayerIndex, i);

    restackLayers();
}

// Rebuilds the drawing order from the array, with the last layer on top. All layers are taken out
// first, because adding a component that is already a child would not move it.
void TreskPanelCanvas::restackLayers()
{
    for (auto* layer : layers)
        removeChildComponent (layer);

    for (auto* layer : layers)
    {
        const bool visible = (bool) layer->getProperty (TreskIds::uiPanelCanvasLayerVisibility);
        addChildComponent (layer);

        // A layer whose visibility property is off is added but not shown.
        if (visible)
            layer->setVisible (true);
    }
}

int TreskPanelCanvas::compareLayers (TreskPanelCanvasLayer* a, TreskPanelCanvasLayer* b) const
{
    return LayerOrder::compareElements (a, b);
}

// Null when no layer has the uid; assignToLayer then leaves the widget where it is.
TreskPanelCanvasLayer* TreskPanelCanvas::getLayer (const juce::String& uid) const
{
    for (auto* layer : layers)
        if (layer->getProperty (TreskIds::uiPanelCanvasLayerUid).toString() == uid)
            return layer;

    return nullptr;
}

TreskPanelCanvasLayer* TreskPanelCanvas::getLayerByName (const juce::String& name) const
{
    for (auto* layer : layers)
        if (layer->getProperty (TreskIds::uiPanelCanvasLayerName).toString() == name)
            return layer;

    return nullptr;
}

// Null outside the array: with two layers, both -1 and 2 give null.
TreskPanelCanvasLayer* TreskPanelCanvas::getLayerFromArray (int index) const
{
    return juce::isPositiveAndBelow (index, layers.size()) ? layers.getUnchecked (index) : nullptr;
}

juce::String TreskPanelCanvas::getLayerName (int index) const
{
    if (auto* layer = getLayerFromArray (index))
        return layer->getProperty (TreskIds::uiPanelCanvasLayerName).toString();

    return {};
}

// Searches from the top of the stack down for a visible layer. When all are hidden the lowest one
// serves, and with no layers the result is null.
TreskPanelCanvasLayer* TreskPanelCanvas::getCurrentLayer() const
{
    for (int i = layers.size(); --i >= 0;)
        if ((bool) layers.getUnchecked (i)->getProperty (TreskIds::uiPanelCanvasLayerVisibility))
            return layers.getUnchecked (i);

    return layers.getFirst();
}

// Chooses a layer from the widget's stored uid, the hint and the force flag. Without a uid the
// hint wins, else the current layer. With a uid and no hint the widget goes to the layer it names,
// or to the current one if forced. With both, only force moves it to the hint; otherwise nothing
// happens.
void TreskPanelCanvas::assignToLayer (TreskComponent* widget, juce::Component* layerHint, bool force)
{
    if (widget == nullptr)
        return;

    // A hint that is some other kind of component becomes null and counts as no hint.
    auto* hint = dynamic_cast<TreskPanelCanvasLayer*> (layerHint);
    const auto uid = widget->getProperty (TreskIds::componentLayerUid).toString();

    if (uid.isEmpty())
    {
        if (auto* layer = hint != nullptr ? hint : getCurrentLayer())
            attachToLayer (widget, layer);
    }
    else if (hint == nullptr)
    {
        if (auto* layer = force ? getCurrentLayer() : getLayer (uid))
            attachToLayer (widget, layer);
    }
    else if (force)
    {
        attachToLayer (widget, hint);
    }
}

void TreskPanelCanvas::attachToLayer (TreskComponent* widget, TreskPanelCanvasLayer* layer)
{
    if (widget == nullptr || layer == nullptr)
        return;

    // On the layer first, so the uid's own handler finds it there already.
    layer->addAndMakeVisible (widget);
    widget->setProperty (TreskIds::componentLayerUid, layer->getProperty (TreskIds::uiPanelCanvasLayerUid), false);
}

void TreskPanelCanvas::setLayersInterceptClicks (bool editMode)
{
    // Outside edit mode a layer itself lets clicks through, while its widgets receive them in both
    // modes.
    for (auto* layer : layers)
        layer->setInterceptsMouseClicks (editMode, true);
}

void TreskPanelCanvas::setCustomLookAndFeel (juce::LookAndFeel* lookAndFeel)
{
    for (auto* layer : layers)
        layer->applyLookAndFeel (lookAndFeel);
}

void TreskPanelCanvas::setCustomLookAndFeel (const luabind::adl::object& value)
{
    // A script value that gives no look leaves the layers as they are.
    if (const auto look = LookAndFeelBase::fromScript (value))
        setCustomLookAndFeel (*look);
}

//==============================================================================
TreskLuaMethod* TreskPanelCanvas::validMethod (const juce::WeakReference<TreskLuaMethod>& reference)
{
    // A method that was deleted and one that is no longer valid both come back as null, so callers
    // test for one case only.
    auto* method = reference.get();
    return method != nullptr && method->isValid() ? method : nullptr;
}

TreskLuaMethod* TreskPanelCanvas::getPaintMethod() const { return validMethod (paintMethod); }
TreskLuaMethod* TreskPanelCanvas::getResizedMethod() const { return validMethod (resizedMethod); }

void TreskPanelCanvas::paint (juce::Graphics& g)
{
    auto& tree = editorTree();

    if (auto* method = getPaintMethod())
    {
        if (auto* lua = editor.getPanel().getLuaManager())
            lua->getMethodManager().callMethod (method, TreskLuaMethodManager::Fallbacks<bool> { true, true, false },
                                                TreskLuaMethodManager::Reporting::reduced,
                                                this, &g);
        // The script paints everything, so neither the background nor the edit grid is drawn after
        // it.
        return;
    }

    // A gradient type other than 0 uses the two gradient colours; 0 uses the separate plain
    // background colour.
    if (TreskNumbers::toInt (tree.getProperty (TreskIds::uiPanelBackgroundGradientType), 0, 0, 3) != 0)
    {
        fillTypeFromProperties (g, getBounds(), tree, TreskIds::uiPanelBackgroundGradientType,
                                TreskIds::uiPanelBackgroundColour1, TreskIds::uiPanelBackgroundColour2);
        g.fillRect (g.getClipBounds());
    }
    else
    {
        g.fillAll (colourOf (tree.getProperty (TreskIds::uiPanelBackgroundColour)));
    }

    if (backgroundImage.isValid())
    {
        const int layout = TreskNumbers::toInt (tree.getProperty (TreskIds::uiPanelImageLayout), 64);

        // 8192 is handled here as tiling; any other value is passed on as placement flags. The
        // alpha runs from 0 to 255, so 51 gives an opacity of 0.2.
        if (layout == 8192)
        {
            g.setTiledImageFill (backgroundImage, 0, 0,
                                 (float) TreskNumbers::toInt (tree.getProperty (TreskIds::uiPanelImageAlpha), 255, 0, 255) / 255.0f);
            g.fillRect (g.getClipBounds());
        }
        else
        {
            g.drawImageWithin (backgroundImage, 0, 0, getWidth(), getHeight(), juce::RectanglePlacement (layout));
        }
    }

    if (! (bool) tree.getProperty (TreskIds::uiPanelEditMode))
        return;

    const int snap = gridSize();

    if (snap > 0)
    {
        gridTile = juce::Image (juce::Image::ARGB, snap, snap, true);

        const auto background = colourOf (tree.getProperty (TreskIds::uiPanelBackgroundColour1, "ffffffff"));
        // Dark lines on a bright background and light ones on a dark background. Without a stored
        // colour the background counts as white, which gives black lines.
        const auto lines = background.getPerceivedBrightness() >= 0.5f ? juce::Colours::black : juce::Colours::white;

        // At a spacing of 2 the lines would cover three of a tile's four pixels, and at 1 all of
        // them, so such a tile stays transparent.
        if (snap > 2)
        {
            juce::Graphics tile (gridTile);
            tile.setColour (lines.withAlpha ((juce::uint8) 26));
            tile.drawRect (0, 0, snap + 1, snap + 1, 1);
        }

        g.setTiledImageFill (gridTile, 0, 0, 1.0f);
        g.fillAll();
    }

    lasso.setColour (juce::LassoComponent<TreskComponent*>::lassoFillColourId, juce::Colour (0x00000000));
    lasso.setColour (juce::LassoComponent<TreskComponent*>::lassoOutlineColourId,
                     findColour (juce::PopupMenu::highlightedBackgroundColourId));
}

int TreskPanelCanvas::gridSize()
{
    // A missing snap size gives a grid of 8; paint draws no grid at 0.
    return TreskNumbers::toInt (editorTree().getProperty (TreskIds::uiPanelSnapSize), 8, 0, TreskComponent::maxSnapSize);
}

void TreskPanelCanvas::resized()
{
    // For a 600 by 400 canvas the frame runs from -8 to 600 across and from -8 to 400 down: its
    // right and bottom edges meet those of the canvas, its left and top edges lie outside.
    resizeFrame->setBounds (-8, -8, getWidth() + 8, getHeight() + 8);

    // The bounds without the zoom's transform: what the panel is saved with.
    editorTree().setProperty (TreskIds::uiPanelCanvasRectangle, getBounds().toString(), nullptr);

    // Each layer covers the whole canvas, so positions on a layer equal positions on the canvas.
    for (auto* layer : layers)
        layer->setBounds (getLocalBounds());

    if (auto* method = getResizedMethod())
        if (auto* lua = editor.getPanel().getLuaManager())
            lua->getMethodManager().call (method, &editor.getPanel());
}

//==============================================================================
void TreskPanelCanvas::findLassoItemsInArea (juce::Array<TreskComponent*>& results, const juce::Rectangle<int>& area)
{
    // Only the current layer is searched, and only its direct children: widgets inside another
    // widget are not found. Touching the area is enough, a widget need not lie wholly in it.
    auto* layer = getCurrentLayer();
    if (layer == nullptr || area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    for (auto* child : layer->getChildren())
        if (auto* widget = dynamic_cast<TreskComponent*> (child))
            if (widget->getWidth() > 0 && widget->getHeight() > 0 && widget->getBounds().intersects (area))
                results.add (widget);
}

juce::SelectedItemSet<TreskComponent*>& TreskPanelCanvas::getLassoSelection()
{
    return selection();
}

bool TreskPanelCanvas::isInterestedInDragSource (const SourceDetails& details)
{
    // Accepts only drags that carry this exact description.
    return details.description.toString() == "__tresk_component_selection";
}

//==============================================================================
void TreskPanelCanvas::setMethodReference (juce::WeakReference<TreskLuaMethod>& reference, const juce::var& name)
{
    const auto text = name.toString();
    if (text.isEmpty())
        return;

    auto* lua = editor.getPanel().getLuaManager();
    // Without a Lua manager the reference becomes null, which callers treat as no method set.
    reference = lua != nullptr ? lua->getMethodManager().getMethod (text) : nullptr;
}

void TreskPanelCanvas::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // The listener also hears changes in trees below the editor's, such as those of layers; only
    // the editor's own properties count here.
    if (tree != editorTree())
        return;

    const auto& value = tree.getProperty (property);

    if (property == TreskIds::uiPanelImageResource)
    {
        // Cleared first, so that choosing none or naming a resource that does not exist leaves no
        // old image behind.
        backgroundImage = {};

        if (value.toString() != "-- None")
            if (auto* resource = editor.getPanel().getResourceManager().getResource (value.toString()))
                backgroundImage = resource->asImage();

        repaint();
    }
    else if (property == TreskIds::uiPanelImageAlpha || property == TreskIds::uiPanelImageLayout
             || property == TreskIds::uiPanelBackgroundColour || property == TreskIds::uiPanelBackgroundColour1
             || property == TreskIds::uiPanelBackgroundColour2 || property == TreskIds::uiPanelBackgroundGradientType
             || property == TreskIds::uiPanelSnapSize)
    {
        // Paint reads these properties afresh each time, so a repaint is all they need.
        repaint();
    }
    else if (property == TreskIds::luaPanelPaintBackground)         setMethodReference (paintMethod, value);
    else if (property == TreskIds::luaPanelResized)                 setMethodReference (resizedMethod, value);
    else if (property == TreskIds::luaPanelFileDragDropHandler)     setMethodReference (fileDropMethod, value);
    else if (property == TreskIds::luaPanelFileDragEnterHandler)    setMethodReference (fileEnterMethod, value);
    else if (property == TreskIds::luaPanelFileDragExitHandler)     setMethodReference (fileExitMethod, value);
    else if (property == TreskIds::uiPanelEditMode)
    {
        // The layers switch their click handling at once, and the repaint shows or hides the grid.
        setLayersInterceptClicks ((bool) value);
        repaint();
    }
}

//==============================================================================
bool TreskPanelCanvas::callPanelMethod (TreskLuaMethod* method, const juce::StringArray& files, int x, int y,
                                        bool withPosition)
{
    // Returns false without calling anything when there is no method or no Lua manager, so
    // handlers may pass on a null method.
    auto* lua = editor.getPanel().getLuaManager();
    if (method == nullptr || lua == nullptr)
        return false;

    return withPosition ? lua->getMethodManager().call (method, files, x, y)
                        : lua->getMethodManager().call (method, files);
}

void TreskPanelCanvas::fileDragEnter (const juce::StringArray& files, int x, int y)
{
    callPanelMethod (validMethod (fileEnterMethod), files, x, y, true);
}

void TreskPanelCanvas::fileDragExit (const juce::StringArray& files)
{
    // The zeros only fill the parameters; without a position the method gets the files alone.
    callPanelMethod (validMethod (fileExitMethod), files, 0, 0, false);
}
