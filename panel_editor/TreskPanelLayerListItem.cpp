/*
 * Shows one layer as a row of controls and writes the user's edits back to it. setLayer fills the
 * controls from the layer's properties, and the listener callbacks carry changes the other way.
 * Rows are reused, so the list gives an item its index first and then a layer, or blanks it with
 * forgetLayer. The layer is held by a safe pointer and checked before each use, as it can go while
 * the row stays. Selection, isolation and the drag itself are left to the owning list.
 */
#include "panel_editor/TreskPanelLayerListItem.h"

#include "foundation/TreskIds.h"
#include "panel_editor/DragIconComponent.h"
#include "panel_editor/TreskPanelCanvasLayer.h"
#include "panel_editor/TreskPanelLayerList.h"
#include "properties/TreskColourEditorComponent.h"

namespace
{
    void setEditorColours (juce::Label& label)
    {
        label.setColour (juce::Label::textWhenEditingColourId, juce::Colours::black);
        label.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
    }
}

TreskPanelLayerListItem::TreskPanelLayerListItem (TreskPanelLayerList& o)
    : visibilityToggle (ToggleIconComponent::crossedEyeIcon, ToggleIconComponent::eyeIcon), owner (o)
{
    indexLabel = std::make_unique<juce::Label> ("layerIndex", "2");
    indexLabel->setFont (juce::Font (12.0f));
    indexLabel->setJustificationType (juce::Justification::centred);
    indexLabel->setEditable (false, false, false);
    setEditorColours (*indexLabel);
    addAndMakeVisible (*indexLabel);

    dragHandle = std::make_unique<DragIconComponent> (*this);
    addAndMakeVisible (*dragHandle);

    visibilityToggle.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    visibilityToggle.addListener (this);
    addAndMakeVisible (visibilityToggle);

    // A name from the panel file that an editor does not take whole shows
    // by its start, and its editor opens read-only.
    nameLabel = std::make_unique<TreskBoundedLabel> ("Layer Name", juce::String());
    nameLabel->follow (shownName);
    nameLabel->setFont (juce::Font (12.0f));
    nameLabel->setJustificationType (juce::Justification::centredLeft);
    nameLabel->setEditable (true, true, false);
    setEditorColours (*nameLabel);
    nameLabel->addListener (this);
    addAndMakeVisible (*nameLabel);

    colourEditor = std::make_unique<TreskColourEditorComponent> (this);
    addAndMakeVisible (*colourEditor);

    editButton = std::make_unique<juce::TextButton> ("Edit");
    editButton->addListener (this);
    editButton->setColour (juce::TextButton::buttonColourId, findColour (juce::TextButton::buttonOnColourId));
    editButton->setColour (juce::TextButton::textColourOffId, findColour (juce::TextButton::textColourOffId));
    addAndMakeVisible (*editButton);

    restoreButton = std::make_unique<juce::TextButton> ("Restore");
    restoreButton->addListener (this);
    restoreButton->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff008000));
    restoreButton->setColour (juce::TextButton::textColourOffId, juce::Colour (0xffffffff));
    // Starts hidden, since it shares its place with the Edit button; updateEditButtons shows one
    // of the two.
    addChildComponent (*restoreButton);

    // A press on a child does not reach its parent by itself, so the row listens to these children
    // in order to be selected. The drag handle reports through the dragIcon methods instead.
    indexLabel->addMouseListener (this, true);
    visibilityToggle.addMouseListener (this, true);
    nameLabel->addMouseListener (this, true);

    setSize (355, 40);
}

TreskPanelLayerListItem::~TreskPanelLayerListItem()
{
    indexLabel->removeMouseListener (this);
    visibilityToggle.removeMouseListener (this);
    nameLabel->removeMouseListener (this);
}

TreskPanelCanvasLayer* TreskPanelLayerListItem::getLayer() const
{
    return layer.getComponent();
}

void TreskPanelLayerListItem::setLayer (TreskPanelCanvasLayer* newLayer)
{
    // Null leaves the row with the layer it had; forgetLayer is the way to empty it.
    if (newLayer == nullptr)
        return;

    // Has to be stored before the toggle is set below. A changed toggle calls buttonClicked, which
    // writes the new state to this layer; with the old one still in place, that one would take
    // over the new layer's visibility.
    layer = newLayer;

    // Undoes the hiding of forgetLayer. The two buttons are left out because updateEditButtons
    // decides which of them shows.
    for (auto* child : { (juce::Component*) indexLabel.get(), (juce::Component*) dragHandle.get(),
                         (juce::Component*) &visibilityToggle, (juce::Component*) nameLabel.get(),
                         (juce::Component*) colourEditor.get() })
        child->setVisible (true);

    shownName = newLayer->getProperty (TreskIds::uiPanelCanvasLayerName).toString();
    nameLabel->follow (shownName);   // at once, not at the value's later notice
    visibilityToggle.setToggleState ((bool) newLayer->getProperty (TreskIds::uiPanelCanvasLayerVisibility),
                                     juce::sendNotification);

    // The toggle's listener may have ended this layer.
    if (getLayer() == nullptr)
        return;

    colourEditor->setColour (TreskColourEditorComponent::colourFromText (
                                 newLayer->getProperty (TreskIds::uiPanelCanvasLayerColour).toString()),
                             false);
    colourEditor->updateLabel();
    indexLabel->setText (newLayer->getProperty (TreskIds::uiPanelCanvasLayerIndex).toString(), juce::dontSendNotification);
    updateEditButtons();
    repaint();
}

void TreskPanelLayerListItem::forgetLayer()
{
    layer = nullptr;
    // Ends a press that was under way, so that the next layer shown in this row does not start out
    // as dragged.
    dragging = pressedOnHandle = false;

    for (auto* child : getChildren())
        child->setVisible (false);

    repaint();
}

void TreskPanelLayerListItem::updateEditButtons()
{
    auto* l = getLayer();
    if (l == nullptr)
        return;

    // Goes by the layer's own mark and not by the list's isolating flag, so only the isolated row
    // offers Restore.
    if ((bool) l->getProperty (TreskIds::uiPanelCanvasLayerIsIsolated))
    {
        editButton->setVisible (false);
        restoreButton->setVisible (true);
    }
    else
    {
        editButton->setButtonText ("Edit");
        editButton->setColour (juce::TextButton::buttonColourId, juce::Colour (0xffadd8e6));
        editButton->setColour (juce::TextButton::textColourOffId, juce::Colour (0xff000000));
        editButton->setVisible (true);
        restoreButton->setVisible (false);
    }
}

int TreskPanelLayerListItem::rowNumber() const
{
    // The inverse of the index computed in refreshComponentForRow: with 4 layers, index 3 is row
    // 0. It is worked out at each call because the number of layers can change.
    return owner.getNumRows() - layerIndex - 1;
}

void TreskPanelLayerListItem::selectRow()
{
    owner.selectRow (rowNumber());
}

//==============================================================================
void TreskPanelLayerListItem::mouseDown (const juce::MouseEvent&)
{
    if (getLayer() == nullptr)
        return;

    selectRow();
    // Only a press on the handle may lead to a drag, so any other press clears the flag.
    pressedOnHandle = false;
}

void TreskPanelLayerListItem::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    pressedOnHandle = false;
}

void TreskPanelLayerListItem::dragIconPressed (const juce::MouseEvent& e)
{
    if (getLayer() == nullptr)
        return;

    selectRow();
    // The start point for the distance measured in dragIconDragged.
    handleDownPosition = e.getPosition();
    dragging = false;
    pressedOnHandle = true;
}

void TreskPanelLayerListItem::dragIconDragged (const juce::MouseEvent& e)
{
    // The dragging flag lets one press start no more than one drag.
    if (getLayer() == nullptr || ! pressedOnHandle || dragging)
        return;

    // Small movements still count as a click. A move by (3, 4) is 5 pixels and does nothing; (4,
    // 4) is about 5.7, rounds to 6 and starts the drag.
    if (juce::roundToInt (handleDownPosition.getDistanceFrom (e.getPosition())) <= 5)
        return;

    // Set before the snapshot is taken, so that the dragged image shows the tint paint() adds.
    dragging = true;
    repaint();
    const auto image = createComponentSnapshot (getLocalBounds(), true, 1.0f);
    // The list reads the row back from the digits at the end of this text.
    owner.startRowDrag ("layer_item_" + juce::String (rowNumber()), image, this);
}

void TreskPanelLayerListItem::dragIconReleased (const juce::MouseEvent&)
{
    dragging = false;
    pressedOnHandle = false;
    repaint();
}

//==============================================================================
void TreskPanelLayerListItem::paint (juce::Graphics& g)
{
    if (getLayer() == nullptr)
        return;

    auto& look = getLookAndFeel();
    // Falls back to black when the look and feel has no list background of its own.
    g.fillAll (look.isColourSpecified (juce::ListBox::backgroundColourId) ? look.findColour (juce::ListBox::backgroundColourId)
                                                                          : juce::Colours::black);

    g.setColour (look.findColour (juce::ListBox::textColourId));
    g.fillRect (0, getHeight() - 1, getWidth(), 1);

    // Tints every row while an isolation lasts, not only the isolated one.
    if (owner.isIsolating())
    {
        g.setColour (juce::Colour (0xffffa500).withAlpha (0.1f));
        g.fillRect (getLocalBounds().reduced (1));
    }

    if (dragging)
    {
        g.setColour (look.findColour (juce::TextButton::buttonOnColourId).withAlpha (0.3f));
        g.fillRect (getLocalBounds());
    }
}

void TreskPanelLayerListItem::resized()
{
    // Uses the column fractions of TreskPanelLayerListHeader, with u as one narrow column. At 355
    // by 40, u is 24.85, the controls are 20 high, the name starts at 79 and the buttons at 278.
    const double w = getWidth(), h = getHeight(), u = 0.07 * w;
    const int rowHeight = (int) (h - 20);

    indexLabel->setBounds (0, 10, (int) u, rowHeight);
    dragHandle->setBounds ((int) u, (int) ((h - (h - 20)) / 2), (int) u, rowHeight);
    // Centres the 24-pixel icon in the third column.
    visibilityToggle.setBounds ((int) (2 * u + (u - 24) / 2), (int) ((h - 24) / 2), 24, 24);
    nameLabel->setBounds ((int) (3 * u + 5), 10, (int) (0.33 * w - 5), rowHeight);
    colourEditor->setBounds ((int) (3 * u + 0.33 * w + 5), 10, (int) (0.23 * w - 10), rowHeight);

    // 0.56 is the name column's 0.33 plus the colour column's 0.23. Both buttons get the same
    // place.
    const juce::Rectangle<int> buttons ((int) (3 * u + 0.56 * w + 5), 10, (int) (0.23 * w - 10), rowHeight);
    editButton->setBounds (buttons);
    restoreButton->setBounds (buttons);
}

//==============================================================================
void TreskPanelLayerListItem::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* l = getLayer();
    if (l == nullptr || source != colourEditor.get())
        return;

    l->setProperty (TreskIds::uiPanelCanvasLayerColour, TreskPanelLayerList::colourToText (colourEditor->getColour()), false);
    colourEditor->updateLabel();
    repaint();
}

void TreskPanelLayerListItem::labelTextChanged (juce::Label* label)
{
    if (auto* l = getLayer())
        if (label == nameLabel.get())
            l->setProperty (TreskIds::uiPanelCanvasLayerName, nameLabel->getText(), false);
}

void TreskPanelLayerListItem::buttonClicked (juce::Button* button)
{
    auto* l = getLayer();
    if (l == nullptr)
        return;

    // The list's updates may take this row's layer away.
    juce::Component::SafePointer<TreskPanelLayerListItem> self (this);

    if (button == &visibilityToggle)
    {
        l->setProperty (TreskIds::uiPanelCanvasLayerVisibility, visibilityToggle.getToggleState(), false);
    }
    else if (button == editButton.get())
    {
        // Copied first, because restoreView updates the list and can give this item another index.
        const int index = layerIndex;
        // Ends an earlier isolation first, so that isolateLayer records the real visibilities.
        owner.restoreView();

        if (self == nullptr || getLayer() == nullptr)
            return;

        // Set after restoreView, which clears the mark on every layer, and before isolateLayer,
        // which refreshes the buttons by it. The layer is fetched again because l may no longer be
        // valid.
        getLayer()->setProperty (TreskIds::uiPanelCanvasLayerIsIsolated, true, false);
        owner.isolateLayer (index);

        if (self != nullptr)
            updateEditButtons();
    }
    else if (button == restoreButton.get())
    {
        l->setProperty (TreskIds::uiPanelCanvasLayerIsIsolated, false, false);
        owner.restoreView();

        // The update in restoreView may have deleted this row, and its members must not be touched
        // then.
        if (self != nullptr)
            updateEditButtons();
    }
}
