// The canvas's editing: moving layers, dragging, nudging and deleting the
// selection, the mouse and the keys, and what is dropped onto it.

#include "panel_editor/TreskPanelCanvas.h"

#include "foundation/TreskDialogs.h"
#include "foundation/TreskBinaryTreeReader.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskImageFiles.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelResource.h"
#include "panel/TreskPanelResourceManager.h"
#include "panel/TreskPanelUndoManager.h"
#include "panel_editor/TreskComponentSelection.h"
#include "panel_editor/TreskPanelCanvasLayer.h"
#include "panel_editor/TreskPanelEditor.h"
#include "widgets/TreskComponent.h"
#include "widgets/TreskCustomComponent.h"

namespace
{
    // Each dragged widget carries its own start position under these names; startDraggingSelection
    // writes them and dragSelection adds the mouse offset to them.
    const juce::Identifier xDragStart ("xDragStart");
    const juce::Identifier yDragStart ("yDragStart");
    // Marks a drag as the canvas's own, so itemDropped can turn away other drags.
    const juce::String selectionDragDescription ("__tresk_component_selection");

    bool isLocked (TreskComponent* widget)
    {
        return (bool) widget->getProperty (TreskIds::componentIsLocked);
    }

    /** The mouse source holding a button down, if any. */
    const juce::MouseInputSource* draggingMouseSource()
    {
        for (auto& source : juce::Desktop::getInstance().getMouseSources())
            if (source.isDragging())
                return &source;

        return nullptr;
    }
}

//==============================================================================
bool TreskPanelCanvas::isRestoring()
{
    // True while the editor is being set up or the panel is restoring its state; markChanged then
    // does nothing, so loading doesn't make the panel look edited.
    return editor.isSettingUp() || editor.getPanel().getRestoreState();
}

void TreskPanelCanvas::markChanged()
{
    // Edits that bypass the undo history still leave the panel unsaved.
    if (isRestoring())
        return;

    auto& panel = editor.getPanel();
    panel.setDirty (true);
    panel.updatePanelWindowTitle();
}

bool TreskPanelCanvas::isEditMode()
{
    return (bool) editorTree().getProperty (TreskIds::uiPanelEditMode);
}

bool TreskPanelCanvas::isLayer (juce::Component* c) const
{
    for (auto* layer : layers)
        if (layer == c)
            return true;

    return false;
}

//==============================================================================
void TreskPanelCanvas::moveLayer (TreskPanelCanvasLayer* layer, bool towardsBottom)
{
    const int p = layers.indexOf (layer);
    if (p < 0)
        return;

    int t = p;

    // Position 0 is the bottom. At either end t stays equal to p, and the method leaves without
    // marking a change.
    if (layers.size() > 1)
    {
        if (towardsBottom && p > 0)
            t = p - 1;
        else if (! towardsBottom && p < layers.size() - 1)
            t = p + 1;
    }

    if (t == p)
        return;

    // The two neighbours swap their stored indexes: moving layer 1 upwards gives it 2 and the
    // other 1. The other layer must be looked up before the array is reordered. Writing an index
    // through setProperty marks no change, hence markChanged at the end.
    layer->setProperty (TreskIds::uiPanelCanvasLayerIndex, t);
    layers.getUnchecked (t)->setProperty (TreskIds::uiPanelCanvasLayerIndex, p);
    layers.move (p, t);
    restackLayers();
    markChanged();
}

//==============================================================================
int TreskPanelCanvas::snapPosition (int v, int s, bool snap)
{
    if (! snap || s <= 0)
        return v;

    // Rounds to the nearest multiple of s. Integer division cuts towards zero, so 1024 grid steps
    // are added first to keep the sum positive, then taken off again. With s = 10, 14 gives 10259
    // / 10 - 1024 = 1, so 10, and 15 gives 20; -4 gives 0, and -6 gives 1023 - 1024 = -1, so -10.
    // Positions below about -1024 * s fall outside this.
    return s * ((v + 1024 * s + s / 2) / s - 1024);
}

namespace
{
    /** Opens the undo transaction of a move of the selection. */
    void beginMoveTransaction (TreskPanelUndoManager* undo, TreskComponentSelection& selection)
    {
        if (undo == nullptr || selection.getNumSelected() == 0)
            return;

        undo->beginNewTransaction (selection.getNumSelected() == 1
                                       ? "Move " + selection.getSelectedItem (0)->getVisibleName()
                                       : juce::String ("Move multiple"));
    }
}

void TreskPanelCanvas::startDraggingSelection()
{
    // Called on a press, before any movement: it stores where each selected widget stands, starts
    // the framework's drag with a transparent 1 by 1 image, since the widgets move themselves, and
    // opens the undo transaction for the moves that follow.
    auto& selected = selection();

    for (auto* widget : selected)
    {
        widget->getProperties().set (xDragStart, widget->getX());
        widget->getProperties().set (yDragStart, widget->getY());
        widget->toBack();
    }

    // The framework's drag needs a button held down; synthetic presses have none.
    if (auto* source = draggingMouseSource())
        if (! isDragAndDropActive())
            startDragging (selectionDragDescription, this, juce::ScaledImage (juce::Image (juce::Image::ARGB, 1, 1, true)),
                           false, nullptr, source);

    beginMoveTransaction (editor.getPanel().getUndoManager(), selected);
    selectionDragStarted = true;
}

void TreskPanelCanvas::dragSelection (int dx, int dy, bool snap)
{
    auto& selected = selection();

    if (selected.getNumSelected() == 0 || (bool) editorTree().getProperty (TreskIds::uiPanelLock))
        return;

    const int s = gridSize();

    // Several widgets first share one rounded offset, so the spacing between them stays the same
    // throughout the drag. With s = 10, widgets starting at 3 and 8 and dx = 14 move by 10 to 13
    // and 18, which snap to 10 and 20; an unrounded offset would put both at 20.
    if (snap && selected.getNumSelected() > 1 && s > 0)
    {
        dx = snapPosition (dx, s, true);
        dy = snapPosition (dy, s, true);
    }

    for (auto* widget : selected)
    {
        if (isLocked (widget))
            continue;

        // dx and dy count from the press, so positions are worked out from the stored start, not
        // the current place; repeated calls don't add up.
        const int x = (int) widget->getProperties() [xDragStart] + dx;
        const int y = (int) widget->getProperties() [yDragStart] + dy;
        widget->setTopLeftPosition (snapPosition (x, s, snap), snapPosition (y, s, snap));
    }
}

void TreskPanelCanvas::nudgeSelection (int direction)
{
    // Up, down, left, right, in pixels; keyPressed passes the row number.
    static constexpr int steps[4][2] = { { 0, -1 }, { 0, 1 }, { -1, 0 }, { 1, 0 } };

    auto& selected = selection();
    if (! juce::isPositiveAndBelow (direction, 4) || selected.getNumSelected() == 0)
        return;

    // One key press is one undo step of the user's.
    auto* undo = editor.getPanel().getUndoManager();
    beginMoveTransaction (undo, selected);
    if (undo != nullptr)
        undo->beginGesture();

    for (auto* widget : selected)
        widget->setTopLeftPosition (widget->getPosition()
                                    + juce::Point<int> (steps[direction][0], steps[direction][1]));

    if (undo != nullptr)
        undo->endGesture();
}

void TreskPanelCanvas::deleteSelected()
{
    auto& selected = selection();
    if (selected.getNumSelected() == 0)
        return;

    const auto widgets = selected.getItemArray();
    selected.clearSelection();

    auto& panel = editor.getPanel();

    for (auto* widget : widgets)
    {
        // The widget stops listening to the selection before its modulator is removed, so a later
        // selection change can't reach it.
        selected.removeChangeListener (widget);
        panel.removeModulator (&widget->getOwner());
    }

    sendChangeMessage();
    markChanged();
}

//==============================================================================
TreskComponent* TreskPanelCanvas::findEventComponent (const juce::MouseEvent& e)
{
    auto& panel = editor.getPanel();

    // Compares the widget's owner with each modulator of the panel, so a widget belonging to
    // something else isn't selected or dragged.
    auto ofThisPanel = [&panel] (TreskComponent* widget)
    {
        if (widget == nullptr)
            return false;

        for (int i = 0; i < panel.getNumModulators(); ++i)
            if (panel.getModulatorByIndex (i) == &widget->getOwner())
                return true;

        return false;
    };

    if (auto* widget = dynamic_cast<TreskComponent*> (e.eventComponent))
        return ofThisPanel (widget) ? widget : nullptr;

    if (e.eventComponent == nullptr)
        return nullptr;

    auto* widget = e.eventComponent->findParentComponentOfClass<TreskComponent>();
    return ofThisPanel (widget) ? widget : nullptr;
}

bool TreskPanelCanvas::isFirstKeyListenerFor (juce::Component* originatingComponent) const
{
    // A key goes from the focused component up through its parents, and the
    // canvas listens to every widget and layer on the way: it acts for the
    // first of them only.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused == nullptr || originatingComponent == nullptr
        || ! originatingComponent->isParentOf (focused))
        return true;

    // With the focus on a label inside widget W on layer L, the call for W finds no widget below
    // it and returns true; the call for L meets W and returns false.
    for (auto* c = focused; c != nullptr && c != originatingComponent; c = c->getParentComponent())
        if (isLayer (c) || (dynamic_cast<TreskComponent*> (c) != nullptr && isParentOf (c)))
            return false;

    return true;
}

bool TreskPanelCanvas::keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent)
{
    const auto mods = key.getModifiers().withoutMouseButtons();
    const bool plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());
    const int code = key.getKeyCode();

    // An arrow key isn't consumed here: the method still returns false and the key travels on to
    // the parents. The listener check is what keeps one press from nudging once per level.
    if (plain && isFirstKeyListenerFor (originatingComponent))
    {
        if (code == juce::KeyPress::leftKey)        nudgeSelection (2);
        else if (code == juce::KeyPress::rightKey)  nudgeSelection (3);
        else if (code == juce::KeyPress::upKey)     nudgeSelection (0);
        else if (code == juce::KeyPress::downKey)   nudgeSelection (1);
    }

    if (! editor.getPanel().getEditMode())
        return false;

    if (plain && code == juce::KeyPress::deleteKey)
    {
        deleteSelected();
        return true;
    }

    // The modifiers must match exactly, so ctrl+shift+C does nothing here; the limit of 256 keeps
    // the larger codes of special keys from being read as letters.
    if (mods == juce::ModifierKeys (juce::ModifierKeys::ctrlModifier) && code < 256)
    {
        switch (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) code))
        {
            case 'C': copySelectionToClipboard(); return true;
            case 'V': pasteFromClipboard(); return true;
            case 'X': copySelectionToClipboard(); deleteSelected(); return true;
            default: break;
        }
    }

    return false;
}

//==============================================================================
void TreskPanelCanvas::mouseDown (const juce::MouseEvent& e)
{
    // Sorts a press before anything is selected: repeats are dropped, a left press opens an undo
    // gesture and goes on at once, and a right press shows a menu that decides when continuePress
    // runs.
    auto* E = e.eventComponent;
    const bool onLayer = isLayer (E);
    const bool editMode = isEditMode();
    const bool right = e.mods.isRightButtonDown();
    const bool left = e.mods.isLeftButtonDown();
    const auto time = e.eventTime.toMilliseconds();
    auto& selected = selection();

    if (right && dynamic_cast<TreskCustomComponent*> (E) != nullptr)
        return;

    if (left)
    {
        // The same press comes once from the widget and once from its layer.
        if (time == lastLeftPress)
            return;

        lastLeftPress = time;
        selectionDragStarted = false;

        // Stays open until mouseUp, so the moves of one drag are grouped together.
        if (auto* undo = editor.getPanel().getUndoManager())
            undo->beginGesture();
    }

    if (right)
    {
        if (time == lastRightPress)
            return;

        lastRightPress = time;
        selectionDragStarted = false;

        if (editMode && selected.getNumSelected() > 1)
        {
            showSelectionMenu (e);
            return;
        }

        // The rest of the press follows the menu's choice. The choice may
        // delete the widget pressed (or, through a script, the canvas): no
        // further step of the press runs then.
        auto rest = [this, e, onLayer, editMode] { continuePress (e, onLayer, editMode, true); };

        // The callback holds its own copy of the event and the flags, so it can run after
        // mouseDown has returned.
        if (onLayer || ! editMode)
            showCanvasMenu (e, rest);
        else
            showComponentMenu (e, rest);

        return;
    }

    continuePress (e, onLayer, editMode, right);
}

void TreskPanelCanvas::continuePress (const juce::MouseEvent& e, bool onLayer, bool editMode, bool right)
{
    auto* E = e.eventComponent;
    auto& selected = selection();

    if (! editMode)
        return;

    // A left press on the bare layer drops the selection and starts a lasso with the canvas as its
    // source; a right press leaves the selection alone.
    if (onLayer)
    {
        if (! right)
        {
            selected.clearSelection();
            addChildComponent (lasso);
            lasso.toFront (false);
            lasso.setSize (0, 0);
            lasso.beginLasso (e, this);
            sendChangeMessage();
        }

        return;
    }

    // A plain press on a resize border is meant to resize, not move, so it neither changes the
    // selection nor starts a drag.
    if (! e.mods.isCtrlDown() && ! e.mods.isShiftDown() && ! right
        && dynamic_cast<juce::ResizableBorderComponent*> (E) == nullptr)
    {
        if (auto* widget = findEventComponent (e))
        {
            selected.selectOnly (widget);
            // Delivers the change now, so listeners know the new selection before the drag starts.
            selected.dispatchPendingMessages();
            startDraggingSelection();
        }
    }

    // Ctrl toggles one widget and starts no move by itself; ctrl with shift toggles first and then
    // starts dragging whatever is selected.
    if (e.mods.isCtrlDown())
    {
        if (auto* widget = findEventComponent (e))
        {
            if (selected.isSelected (widget))
                selected.deselect (widget);
            else
                selected.addToSelection (widget);
        }
    }

    if (e.mods.isShiftDown())
        startDraggingSelection();
}

void TreskPanelCanvas::mouseDrag (const juce::MouseEvent& e)
{
    auto* E = e.eventComponent;
    const bool onLayer = isLayer (E);
    const bool editMode = isEditMode();
    auto& selected = selection();

    if (onLayer && editMode && lasso.getParentComponent() == this)
        lasso.dragLasso (e);

    // Only a press that started dragging the selection moves it: after a
    // ctrl or right press the widgets have no start of their own to move from.
    if (onLayer || ! editMode || selected.getNumSelected() == 0 || ! selectionDragStarted)
        return;

    const auto offset = (e.position - e.mouseDownPosition).roundToInt();
    const bool snap = (bool) editorTree().getProperty (TreskIds::uiPanelSnapActive);

    // Several widgets move only while shift is held. The call further down repeats the move with
    // the same offset and shifts nothing more, because positions are counted from the stored
    // starts.
    if (selected.getNumSelected() > 1)
    {
        if (! e.mods.isShiftDown())
            return;

        dragSelection (offset.x, offset.y, snap);
    }

    if (dynamic_cast<juce::ResizableBorderComponent*> (E) != nullptr)
        return;

    selected.sendChangeMessage();
    dragSelection (offset.x, offset.y, snap);
}

void TreskPanelCanvas::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // As a listener the canvas hears the event the framework already passes
    // up from the component under the mouse; passing it on again would zoom
    // or scroll once more.
    if (e.eventComponent == this)
        juce::Component::mouseWheelMove (e, wheel);
}

void TreskPanelCanvas::mouseUp (const juce::MouseEvent&)
{
    lasso.endLasso();
    selectionDragStarted = false;

    // A right press opens no gesture, and a release can be heard from both widget and layer, so
    // the gesture is closed only if it is still open.
    if (auto* undo = editor.getPanel().getUndoManager())
        if (undo->isGestureOpen())
            undo->endGesture();
}

//==============================================================================
void TreskPanelCanvas::itemDropped (const SourceDetails& details)
{
    auto& selected = selection();

    for (auto* widget : selected)
        if (isLocked (widget))
            return;

    if (details.description.toString() != selectionDragDescription)
        return;

    const auto move = editor.getSelectionMoveTransform (details.localPosition.x, details.localPosition.y);

    for (auto* widget : selected)
    {
        // Widgets outside containers already stand where dragSelection put them; the ones still
        // marked as grouped are taken out and mapped with the transform.
        if (! (bool) widget->getProperty (TreskIds::componentGroupped))
            continue;

        widget->setProperty (TreskIds::componentGroupped, false, true);
        // Rounded outwards, so a fractional result doesn't cut the widget: edges at 10.4 and 20.2
        // become 10 and 21.
        widget->setBounds (widget->getBounds().toFloat().transformedBy (move).getSmallestIntegerContainer());
    }
}

//==============================================================================
void TreskPanelCanvas::filesDropped (const juce::StringArray& files, int x, int y)
{
    // Components and images are imported here, panel files are not; the script method afterwards
    // gets the full list, skipped paths included.
    for (const auto& path : files)
    {
        if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
            continue;

        const juce::File file (path);

        if (file.hasFileExtension ("component"))
        {
            importComponentFile (file, x, y);
        }
        else if (! file.hasFileExtension ("bpanel;bpanelz;panel;panelz")
                 && TreskImageFiles::load (file, TreskFileLimits::maxFileSize).isValid())
        {
            importImageAsComponent (file, x, y);
        }
    }

    callPanelMethod (validMethod (fileDropMethod), files, x, y, true);
}

void TreskPanelCanvas::importImageAsComponent (const juce::File& file, int x, int y)
{
    auto& resources = editor.getPanel().getResourceManager();
    // The resource is named after the file, knob.png becoming knob, and read back under that name
    // to learn the image size.
    const auto name = file.getFileNameWithoutExtension();

    if (resources.addResource (file, name).failed())
    {
        TreskDialogs::get().showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Image import",
                                                 "Can't import the file as a image resource");
        return;
    }

    juce::Image image;
    if (auto* resource = resources.getResource (name))
        image = resource->asImage();

    // Covers both a resource that isn't found and one that gives no image; the added resource
    // stays in the panel either way.
    if (! image.isValid())
    {
        TreskDialogs::get().showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Image import",
                                                 "Image has been imported as a resource, but i can't fetch if from the resource manager");
        return;
    }

    if (auto* widget = addNewComponent (TreskIds::uiImage, { x, y }))
    {
        widget->setProperty (TreskIds::uiImageResource, name, false);
        widget->setSize (image.getWidth(), image.getHeight());
    }
}
