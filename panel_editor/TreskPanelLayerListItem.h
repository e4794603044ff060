#pragma once

#include "foundation/TreskBoundedLabel.h"
#include "foundation/TreskBoundedTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "panel_editor/ToggleIconComponent.h"

class TreskPanelCanvasLayer;
class TreskPanelLayerList;
class TreskColourEditorComponent;
class DragIconComponent;

/** One row of the layer list: the layer's index, a handle to drag the row,
    a visibility toggle, the layer's name and colour, and a button that shows
    the layer alone ("Edit") or ends that ("Restore"). Edits go straight into
    the layer's tree, without undo. A row without a layer does nothing. */
class TreskPanelLayerListItem : public juce::Component,
                                public juce::ChangeListener,
                                public juce::Label::Listener,
                                public juce::Button::Listener
{
public:
    explicit TreskPanelLayerListItem (TreskPanelLayerList& owner);
    ~TreskPanelLayerListItem() override;

    /** Shows the layer; a null layer changes nothing. */
    void setLayer (TreskPanelCanvasLayer* layer);

    /** Holds no layer from now on and hides its controls. */
    void forgetLayer();

    TreskPanelCanvasLayer* getLayer() const;

    void setLayerIndex (int index) noexcept { layerIndex = index; }
    int getLayerIndex() const noexcept { return layerIndex; }

    /** "Restore" while the layer is isolated, else "Edit". */
    void updateEditButtons();

    void dragIconPressed (const juce::MouseEvent& e);
    void dragIconDragged (const juce::MouseEvent& e);
    void dragIconReleased (const juce::MouseEvent& e);
    bool isDragging() const noexcept { return dragging; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void labelTextChanged (juce::Label* label) override;
    void buttonClicked (juce::Button* button) override;

    ToggleIconComponent& getToggle() noexcept { return visibilityToggle; }
    juce::Label& getNameLabel() noexcept { return *nameLabel; }
    juce::Label& getIndexLabel() noexcept { return *indexLabel; }
    TreskColourEditorComponent& getColourEditor() noexcept { return *colourEditor; }
    juce::TextButton& getEditButton() noexcept { return *editButton; }
    juce::TextButton& getRestoreButton() noexcept { return *restoreButton; }
    DragIconComponent& getDragHandle() noexcept { return *dragHandle; }

private:
    int rowNumber() const;
    void selectRow();

    ToggleIconComponent visibilityToggle;
    juce::Component::SafePointer<TreskPanelCanvasLayer> layer;
    TreskPanelLayerList& owner;
    int layerIndex = 0;
    bool dragging = false;
    juce::Point<int> handleDownPosition;
    bool pressedOnHandle = false;
    std::unique_ptr<TreskBoundedLabel> nameLabel;
    juce::Value shownName;   // the layer's name as the label takes it (TreskBoundedLabel::follow)
    std::unique_ptr<TreskColourEditorComponent> colourEditor;
    std::unique_ptr<juce::Label> indexLabel;
    std::unique_ptr<juce::TextButton> editButton, restoreButton;
    std::unique_ptr<DragIconComponent> dragHandle;

    JUCE_DECLARE_NON_COPYABLE (TreskPanelLayerListItem)
};
