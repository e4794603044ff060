#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class TreskPanelEditor;
class TreskPanelCanvasLayer;
class TreskComponent;
class TreskLuaMethod;
class TreskComponentSelection;
namespace luabind { namespace adl { class object; } }

/** The surface of a panel editor on which the panel's widgets lie, on
    layers. It builds the widgets from the saved panel, paints the panel's
    background, image and edit grid, keeps its bounds in the editor property
    uiPanelCanvasRectangle and passes its resizing, background painting and
    file drags to the panel's script methods. */
class TreskPanelCanvas : public juce::Component,
                         public juce::KeyListener,
                         public juce::LassoSource<TreskComponent*>,
                         public juce::ChangeBroadcaster,
                         public juce::ChangeListener,
                         public juce::ValueTree::Listener,
                         public juce::FileDragAndDropTarget,
                         public juce::DragAndDropContainer,
                         public juce::DragAndDropTarget
{
public:
    explicit TreskPanelCanvas (TreskPanelEditor& editor);
    ~TreskPanelCanvas() override;

    TreskPanelEditor& getEditor() { return editor; }

    /** The content type of a tool window's content. */
    int getType() const { return 0; }

    /** Takes the saved canvas bounds and layers, and one widget for every
        saved modulator on its layer; afterwards the panel has no undo
        history and counts as unchanged. */
    void restoreState (const juce::ValueTree& savedPanel);

    /** A modulator with its widget from a saved modulator tree, placed on a
        layer; null when none could be made. */
    TreskComponent* addNewComponent (const juce::ValueTree& savedModulator,
                                     juce::Component* layerHint = nullptr, bool force = false);

    /** A new widget of that type with its top-left corner at the position. */
    TreskComponent* addNewComponent (const juce::Identifier& type, juce::Point<int> topLeft,
                                     juce::Component* layerHint = nullptr);

    //==========================================================================
    /** A new layer on top, or one made from a saved layer tree. */
    TreskPanelCanvasLayer* addLayer (const juce::ValueTree& savedLayer = {});

    /** Re-adds the layers as children in array order. */
    void restackLayers();

    /** -1, 0 or 1 by uiPanelCanvasLayerIndex. */
    int compareLayers (TreskPanelCanvasLayer* a, TreskPanelCanvasLayer* b) const;

    TreskPanelCanvasLayer* getLayer (const juce::String& uid) const;
    TreskPanelCanvasLayer* getLayerByName (const juce::String& name) const;
    TreskPanelCanvasLayer* getLayerFromArray (int index) const;
    int getNumLayers() const { return layers.size(); }
    juce::String getLayerName (int index) const;

    /** The last visible layer, else the first one; null without layers. */
    TreskPanelCanvasLayer* getCurrentLayer() const;

    /** Places the widget on its saved layer, the hint or the current layer. */
    void assignToLayer (TreskComponent* widget, juce::Component* layerHint, bool force);

    /** Writes the layer's uid into the widget and puts it on top of the layer. */
    void attachToLayer (TreskComponent* widget, TreskPanelCanvasLayer* layer);

    /** In edit mode layers take clicks themselves, outside only their widgets do. */
    void setLayersInterceptClicks (bool editMode);

    /** Gives the look-and-feel to the widgets of every layer. */
    void setCustomLookAndFeel (juce::LookAndFeel* lookAndFeel);

    /** A script's look-and-feel; one that is none is logged and ignored. */
    void setCustomLookAndFeel (const luabind::adl::object& lookAndFeel);

    /** The frame around the canvas by which the user resizes it. */
    juce::ResizableBorderComponent& getResizeFrame();

    //==========================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;

    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    using juce::Component::keyPressed;

    void findLassoItemsInArea (juce::Array<TreskComponent*>& results, const juce::Rectangle<int>& area) override;
    juce::SelectedItemSet<TreskComponent*>& getLassoSelection() override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override {}
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails&) override {}
    void itemDragExit (const SourceDetails&) override {}
    void itemDropped (const SourceDetails&) override {}

    /** The script methods named by the editor properties; null when none. */
    TreskLuaMethod* getPaintMethod() const;
    TreskLuaMethod* getResizedMethod() const;

private:
    class ResizeFrame;

    juce::ValueTree& editorTree();
    TreskComponentSelection& selection();
    void listenTo (TreskComponent* widget);
    void removeLayer (TreskPanelCanvasLayer* layer);
    void finishRestore();
    void setMethodReference (juce::WeakReference<TreskLuaMethod>& reference, const juce::var& name);
    bool callPanelMethod (TreskLuaMethod* method, const juce::StringArray& files, int x, int y, bool withPosition);
    static TreskLuaMethod* validMethod (const juce::WeakReference<TreskLuaMethod>& reference);

    TreskPanelEditor& editor;
    juce::LassoComponent<TreskComponent*> lasso;
    juce::Image gridTile;
    juce::Image backgroundImage;
    juce::WeakReference<TreskLuaMethod> paintMethod, resizedMethod, fileDropMethod, fileEnterMethod, fileExitMethod;
    juce::int64 lastRightPress = 0, lastLeftPress = 0;
    juce::OwnedArray<TreskPanelCanvasLayer> layers;
    std::unique_ptr<ResizeFrame> resizeFrame;

    JUCE_DECLARE_NON_COPYABLE (TreskPanelCanvas)
};
