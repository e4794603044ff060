#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "foundation/TreskChildWindowContent.h"
#include "lua_api/TreskScriptTarget.h"

class TreskPanelEditor;
class TreskPanelCanvasLayer;
class TreskComponent;
class TreskLuaMethod;
class TreskComponentSelection;
class TreskModulator;
class TreskPopupMenuLook;
namespace luabind { namespace adl { class object; } }
struct lua_State;

/** The surface of a panel editor on which the panel's widgets lie, on
    layers. It builds the widgets from the saved panel, paints the panel's
    background, image and edit grid, keeps its bounds in the editor property
    uiPanelCanvasRectangle and passes its resizing, background painting and
    file drags to the panel's script methods. In edit mode presses select,
    lasso and move widgets, keys nudge and delete them, and dropped component
    files and images become widgets. */
class TreskPanelCanvas : public TreskChildWindowContent,
                         public juce::KeyListener,
                         public juce::LassoSource<TreskComponent*>,
                         public juce::ChangeBroadcaster,
                         public juce::ChangeListener,
                         public juce::ValueTree::Listener,
                         public juce::FileDragAndDropTarget,
                         public juce::DragAndDropContainer,
                         public juce::DragAndDropTarget,
                         public TreskScriptTarget
{
public:
    explicit TreskPanelCanvas (TreskPanelEditor& editor);
    ~TreskPanelCanvas() override;

    TreskPanelEditor& getEditor() { return editor; }

    /** Shown inside the panel editor, never in a tool window. */
    juce::uint8 getType() override { return 0; }

    /** Takes the saved canvas bounds and layers, and one widget for every
        saved modulator on its layer; afterwards the panel has no undo
        history and counts as unchanged. */
    void restoreState (const juce::ValueTree& savedPanel) override;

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

    /** Takes the layer's tree out of the editor's tree and deletes the
        layer; the widgets still on it lose their parent. */
    void removeLayer (TreskPanelCanvasLayer* layer);

    /** Re-adds the layers as children in array order. */
    void restackLayers();

    /** Swaps the layer with its neighbour below (towards the bottom) or
        above; the first and the last layer stay where the move would leave
        the stack. */
    void moveLayer (TreskPanelCanvasLayer* layer, bool towardsBottom);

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

    /** The canvas's bounds for a uiPanelCanvasRectangle text: its size, held
        to a sane range, at the origin. */
    static juce::Rectangle<int> boundsFromText (const juce::String& text);

    /** Registers the script class "TreskPanelCanvas". */
    static void wrapForLua (lua_State* L);

    /** Marks the panel changed, unless it restores, for edits that bypass
        the undo history. */
    void markChanged();

    //==========================================================================
    /** Removes the selected widgets with their modulators. */
    void deleteSelected();

    /** Moves the selection by a pixel: 0 up, 1 down, 2 left, 3 right. */
    void nudgeSelection (int direction);

    /** Notes where the selected widgets start, begins the framework drag of
        the selection and an undo transaction named after what moves. */
    void startDraggingSelection();

    /** Moves the unlocked selected widgets by (dx, dy) from where they
        started; nothing while the panel is locked. */
    void dragSelection (int dx, int dy, bool snap);

    /** v rounded to the nearest multiple of the size (a half rounds up)
        when snapping is on and the size above 0; else v. */
    static int snapPosition (int v, int snapSize, bool snap);

    /** The widget of this panel at which the event began, or null. */
    TreskComponent* findEventComponent (const juce::MouseEvent& e);

    /** A new image widget of the file's size at (x, y), its image imported
        as a resource named after the file. */
    void importImageAsComponent (const juce::File& file, int x, int y);

    //==========================================================================
    /** The selected widgets' modulator trees as clipboard text, with the
        bounding box of their bounds. */
    void copySelectionToClipboard();

    /** The clipboard's widgets added to the current layer, moved by half
        their size and selected; a copied container comes back with its
        members. */
    void pasteFromClipboard();

    /** The clipboard's widgets added at the press position (the top-left of
        their bounding box there), keeping their arrangement; not selected. */
    void pasteAtPosition (const juce::MouseEvent& e);

    /** A group or tabs widget with its members as clipboard text. */
    void copyWithChildren (TreskComponent* container);

    /** Adds a copied container and its members; a position below 0 moves it
        by half its size instead. */
    void pasteGroupTree (const juce::ValueTree& root, int x, int y);

    /** Asks where to save the widget's modulator tree as a component file. */
    void exportComponent (TreskComponent* widget);

    /** exportComponent for each selected widget, in selection order. */
    void exportSelectedComponents();

    /** Adds the widget of a component file with its top-left corner at
        (x, y); a file that cannot be read adds nothing. */
    TreskComponent* importComponentFile (const juce::File& file, int x, int y);

    //==========================================================================
    /** The canvas's context menus, shown at the mouse. The chosen item runs
        once the press's callback has ended (so a dialog it opens does not
        leave the menu drawn behind it), only while the canvas and what the
        item acts on still exist; then comes the step given, while the
        component pressed still exists. */
    void showSelectionMenu (const juce::MouseEvent& e);
    void showComponentMenu (const juce::MouseEvent& e, std::function<void()> then = {});
    void showCanvasMenu (const juce::MouseEvent& e, std::function<void()> then = {});

    /** Appends the Edit items, and the Align items for two or more selected. */
    void addEditMenu (juce::PopupMenu& menu);

    /** One item per layer, in layer order, with the id 4096 + its index. */
    juce::PopupMenu getLayersMenu();

    /** Copy, Paste, Cut, Delete and the Align items by their ids. */
    void handleEditMenu (int id, const juce::MouseEvent& e);

    /** Lines the selected widgets up on an edge of their bounding box:
        2054 top, 2055 left, 2056 bottom, 2057 right. One undo step. */
    void alignSelection (int id);

    /** Moves the selected widgets onto the layer 4096 + index. */
    void sendSelectionToLayer (int id);

    /** Gives the modulator a widget of another type in the old one's place,
        container and layer, with the properties both types share. */
    void replaceComponent (TreskModulator& modulator, const juce::String& type);

    /** Removes a container with its members, nested ones included. */
    void deleteWithChildren (TreskComponent* container);

    /** The look of the canvas's menus. */
    juce::LookAndFeel& getPopupMenuLook();

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** Passes the wheel up to the viewport once: only as it climbs from a
        child, never as the listener of a widget or a layer. */
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    //==========================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;

    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    using TreskChildWindowContent::keyPressed;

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
    void itemDropped (const SourceDetails& details) override;

    /** The script methods named by the editor properties; null when none. */
    TreskLuaMethod* getPaintMethod() const;
    TreskLuaMethod* getResizedMethod() const;

private:
    class ResizeFrame;

    juce::ValueTree& editorTree();
    /** uiPanelSnapSize, the grid the editor draws and snaps to. */
    int gridSize();
    bool isRestoring();
    bool isEditMode();
    bool isLayer (juce::Component* c) const;
    bool isFirstKeyListenerFor (juce::Component* originatingComponent) const;
    TreskComponentSelection& selection();
    void listenTo (TreskComponent* widget);
    /** Tabs and groups made by one restore, in the panel's list order. */
    struct RestoredContainers
    {
        juce::Array<TreskModulator*> tabs, groups;
    };

    static void noteContainer (TreskModulator& modulator, RestoredContainers& containers);
    void finishRestore (const RestoredContainers* restored);
    void setMethodReference (juce::WeakReference<TreskLuaMethod>& reference, const juce::var& name);
    bool callPanelMethod (TreskLuaMethod* method, const juce::StringArray& files, int x, int y, bool withPosition);
    static TreskLuaMethod* validMethod (const juce::WeakReference<TreskLuaMethod>& reference);
    juce::ValueTree clipboardTree();
    TreskComponent* addPastedComponent (const juce::ValueTree& savedModulator, juce::Component* layerHint, bool force);
    int showMenu (const juce::PopupMenu& menu);
    void continuePress (const juce::MouseEvent& e, bool onLayer, bool editMode, bool right);
    void actAfterMenu (const juce::Component::SafePointer<juce::Component>& pressed, bool needsPressed,
                       std::function<void()> act, std::function<void()> then);

    TreskPanelEditor& editor;
    juce::LassoComponent<TreskComponent*> lasso;
    juce::Image gridTile;
    juce::Image backgroundImage;
    juce::WeakReference<TreskLuaMethod> paintMethod, resizedMethod, fileDropMethod, fileEnterMethod, fileExitMethod;
    juce::int64 lastRightPress = 0, lastLeftPress = 0;
    bool selectionDragStarted = false;
    juce::OwnedArray<TreskPanelCanvasLayer> layers;
    std::unique_ptr<ResizeFrame> resizeFrame;
    std::unique_ptr<TreskPopupMenuLook> popupMenuLook;

    JUCE_DECLARE_NON_COPYABLE (TreskPanelCanvas)
};
