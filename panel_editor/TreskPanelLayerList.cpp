/*
 * Shows the canvas layers as rows in reverse order and turns menu commands, row buttons and drops
 * into calls on the canvas and the panel. The canvas is looked up anew by each action and may be
 * null, so no pointer to it is kept. Row items call back for selection, isolation and drags; after
 * a change the list box is told to update, which hands the items their layers again. While a row
 * is dragged, dropRow carries the target from the drag callbacks to the overlay, which draws the
 * marker. Isolation needs the visibilities recorded before they are overwritten, and restoreView
 * before the next one starts.
 */
#include "panel_editor/TreskPanelLayerList.h"

#include "foundation/TreskDialogs.h"
#include "foundation/TreskIds.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel_editor/TreskPanelCanvas.h"
#include "panel_editor/TreskPanelCanvasLayer.h"
#include "panel_editor/TreskPanelLayerListHeader.h"
#include "panel_editor/TreskPanelLayerListItem.h"
#include "widgets/TreskComponent.h"

namespace
{
    constexpr int headerHeight = 30;
    constexpr int rowHeight = 40;
    const juce::Colour orange (0xffffa500);

    // The ids start at 1 because a popup menu uses 0 for "nothing chosen".
    enum MenuItem
    {
        closeItem = 1,
        addLayerItem,
        removeLayerItem,
        moveUpItem,
        moveDownItem,
        restoreViewItem
    };

    // Asks every mouse source, touch included, as the drag may come from any of them.
    bool anyMouseButtonDragging()
    {
        for (auto& source : juce::Desktop::getInstance().getMouseSources())
            if (source.isDragging())
                return true;

        return false;
    }
}

/** Lies over the rows without taking the mouse; the list paints on it. */
class TreskPanelLayerList::Overlay : public juce::Component
{
public:
    explicit Overlay (TreskPanelLayerList& o) : owner (o)
    {
        setName ("Layer List Overlay");
        setInterceptsMouseClicks (false, false);
    }

    void paint (juce::Graphics& g) override { owner.paintOverlay (g); }

private:
    TreskPanelLayerList& owner;
};

TreskPanelLayerList::TreskPanelLayerList (TreskPanel& p) : panel (p)
{
    listBox = std::make_unique<juce::ListBox> ("Layer List", this);
    header = std::make_unique<TreskPanelLayerListHeader>();
    overlay = std::make_unique<Overlay> (*this);

    addAndMakeVisible (*header);
    addAndMakeVisible (*listBox);
    // Added last, so that it is painted above the header and the rows.
    addAndMakeVisible (*overlay);
    // The size change runs resized() at once, and that uses all three children, so they have to
    // exist by now.
    setSize (600, 400);

    listBox->setRowHeight (rowHeight);
    listBox->updateContent();
    listBox->setMultipleSelectionEnabled (false);
}

TreskPanelLayerList::~TreskPanelLayerList()
{
    // The overlay and the row items inside the list box hold references to this list, so they go
    // while it is still whole.
    overlay.reset();
    listBox.reset();
    header.reset();
}

// Defined here because Overlay is only declared in the header, where its conversion to
// juce::Component is not known yet.
juce::Component& TreskPanelLayerList::getOverlay() noexcept { return *overlay; }

TreskPanelCanvas* TreskPanelLayerList::canvas()
{
    return panel.getCanvas();
}

void TreskPanelLayerList::paint (juce::Graphics&) {}

void TreskPanelLayerList::resized()
{
    header->setBounds (0, 0, getWidth(), headerHeight);
    // In a window lower than the header the height would turn negative; jmax stops it at 0.
    listBox->setBounds (0, headerHeight, getWidth(), juce::jmax (0, getHeight() - headerHeight));
    // Covers the header too, so overlay coordinates equal the list's own and paintOverlay can use
    // the children's positions as they are.
    overlay->setBounds (getLocalBounds());
}

void TreskPanelLayerList::paintOverlay (juce::Graphics& g)
{
    if (isolating)
    {
        const juce::Rectangle<int> banner (2, header->getHeight() + 2, getWidth() - 4, 20);
        g.setColour (orange.withAlpha (0.3f));
        g.fillRect (banner);

        // Darkens by dividing each colour channel: 255, 165, 0 becomes 182, 117, 0. Alpha stays as
        // it is.
        const auto darker = juce::Colour ((juce::uint8) (orange.getRed() / 1.4), (juce::uint8) (orange.getGreen() / 1.4),
                                          (juce::uint8) (orange.getBlue() / 1.4), orange.getAlpha());
        g.setColour (darker);
        g.setFont (juce::Font (11.0f, juce::Font::bold));
        g.drawText ("LAYER ISOLATION ACTIVE", juce::Rectangle<int> (5, banner.getY(), getWidth() - 10, banner.getHeight()),
                    juce::Justification::centredLeft, true);
    }

    // A dropRow of -1 means that no drag is over the list.
    if (dropRow >= 0)
    {
        // Where the row lies now, also when the list is scrolled.
        const int y = listBox->getY() + listBox->getRowPosition (dropRow, true).getY() - 1;
        // For row 2 of an unscrolled list y is 30 + 80 - 1 = 109, so the line covers 109 to 111
        // and straddles the row's top edge at 110.
        g.setColour (juce::Colour (0xff0000ff));
        g.fillRect (0, y, getWidth(), 3);
    }
}

//==============================================================================
int TreskPanelLayerList::getNumRows()
{
    auto* c = canvas();
    return c != nullptr ? c->getNumLayers() : 0;
}

// The list box owns the returned component and passes it back in later calls, so an item is reused
// for changing rows. A component of another type has to be deleted here, since the box gives it up
// with this call.
juce::Component* TreskPanelLayerList::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    auto* item = dynamic_cast<TreskPanelLayerListItem*> (existing);
    if (item == nullptr)
    {
        delete existing;
        item = new TreskPanelLayerListItem (*this);
    }

    const int n = getNumRows();
    // With 3 layers, row 0 shows index 2 and row 2 shows index 0. The list box may also ask for a
    // row past the end, where the index is negative; an item that gets no layer is kept but
    // blanked.
    const int index = n - row - 1;
    item->setLayerIndex (index);

    auto* c = canvas();
    if (auto* layer = c != nullptr ? c->getLayerFromArray (index) : nullptr)
        item->setLayer (layer);
    else
        item->forgetLayer();

    return item;
}

void TreskPanelLayerList::refreshItems()
{
    // Rows scrolled out of view have no component; the cast passes that null on and the row is
    // skipped. Such a row gets its buttons right when refreshComponentForRow fills it.
    for (int row = 0; row < getNumRows(); ++row)
        if (auto* item = dynamic_cast<TreskPanelLayerListItem*> (listBox->getComponentForRowNumber (row)))
            item->updateEditButtons();
}

void TreskPanelLayerList::selectRow (int row)
{
    listBox->selectRow (row);
}

//==============================================================================
juce::StringArray TreskPanelLayerList::getMenuBarNames()
{
    // The order has to match the cases in getMenuForIndex, which gets only the position of the
    // name.
    return { "File", "Edit", "View" };
}

juce::PopupMenu TreskPanelLayerList::getMenuForIndex (int topLevelMenuIndex, const juce::String&)
{
    juce::PopupMenu menu;

    switch (topLevelMenuIndex)
    {
        case 0:
            menu.addItem (closeItem, "Close");
            break;
        case 1:
            menu.addItem (addLayerItem, "Add layer");
            menu.addItem (removeLayerItem, "Remove layer");
            menu.addSectionHeader ("Reposition");
            menu.addItem (moveUpItem, "Move up");
            menu.addItem (moveDownItem, "Move down");
            break;
        case 2:
            menu.addItem (restoreViewItem, "Restore view");
            break;
        default:
            break;
    }

    return menu;
}

void TreskPanelLayerList::menuItemSelected (int menuItemID, int)
{
    switch (menuItemID)
    {
        case closeItem:
        {
            auto* window = findParentComponentOfClass<juce::DocumentWindow>();
            if (window == nullptr)
                return;

            // As its close button: the window's manager deletes it with this
            // content, so nothing may follow.
            if (window->isVisible())
            {
                window->closeButtonPressed();
                return;
            }

            window->setVisible (true);
            window->toFront (true);
            return;
        }
        case addLayerItem:
            if (auto* c = canvas())
                c->addLayer();
            listBox->updateContent();
            repaint();
            return;
        case removeLayerItem: removeSelectedLayer(); return;
        case moveUpItem:      moveSelectedUp(); return;
        case moveDownItem:    moveSelectedDown(); return;
        case restoreViewItem:
            restoreView();
            refreshItems();
            return;
        default:
            return;
    }
}

//==============================================================================
void TreskPanelLayerList::isolateLayer (int layerIndex)
{
    auto* editor = panel.getEditor (false);
    auto* c = editor != nullptr ? panel.getExistingCanvas() : nullptr;
    if (c == nullptr)
        return;

    // Has to come before the loop: that overwrites the visibility of every layer, and restoreView
    // could no longer bring the user's settings back.
    panel.refreshLayerVisibility();

    // Only visibility is set here. The row item marks its layer as isolated before it calls, so
    // refreshItems below already finds the mark and shows Restore. An index that no layer has
    // would hide them all.
    for (int i = 0; i < c->getNumLayers(); ++i)
        c->getLayerFromArray (i)->setProperty (TreskIds::uiPanelCanvasLayerVisibility, i == layerIndex, false);

    isolating = true;
    listBox->updateContent();
    refreshItems();
    repaint();
}

// Also called by a row's Edit button before it isolates, so that going from one isolated layer to
// another records the user's visibilities and not those of the first isolation.
void TreskPanelLayerList::restoreView()
{
    if (auto* c = panel.getEditor (false) != nullptr ? panel.getExistingCanvas() : nullptr)
        for (int i = 0; i < c->getNumLayers(); ++i)
            c->getLayerFromArray (i)->setProperty (TreskIds::uiPanelCanvasLayerIsIsolated, false, false);

    // Runs without a canvas as well, so the remembered state and the banner end in either case.
    panel.restoreLayerVisibility();
    isolating = false;
    listBox->updateContent();
    refreshItems();
    repaint();
}

//==============================================================================
void TreskPanelLayerList::moveSelectedUp()
{
    auto* c = canvas();
    if (c == nullptr)
        return;

    const int row = listBox->getSelectedRow();
    auto* layer = c->getLayerFromArray (getNumRows() - row - 1);

    // Stops at the top row and also without a selection, where getSelectedRow answers -1.
    if (row - 1 < 0)
        return;

    // The flag means "towards the bottom", so false takes the layer to the next higher index,
    // which is one row up.
    c->moveLayer (layer, false);
    listBox->updateContent();
    listBox->selectRow (row - 1);
}

void TreskPanelLayerList::moveSelectedDown()
{
    auto* c = canvas();
    if (c == nullptr)
        return;

    const int row = listBox->getSelectedRow();
    auto* layer = row >= 0 ? c->getLayerFromArray (getNumRows() - row - 1) : nullptr;

    // The bottom row cannot go further: with 3 layers it is row 2, and 2 + 1 >= 3 returns.
    if (row + 1 >= getNumRows())
        return;

    c->moveLayer (layer, true);
    listBox->updateContent();
    listBox->selectRow (row + 1);
}

void TreskPanelLayerList::moveLayerToIndex (int fromIndex, int toIndex)
{
    auto* c = canvas();
    auto* layer = c != nullptr ? c->getLayerFromArray (fromIndex) : nullptr;
    if (layer == nullptr)
        return;

    const int n = c->getNumLayers();
    // A layer was found, so n is at least 1 and the range is valid.
    toIndex = juce::jlimit (0, n - 1, toIndex);
    // Index 0 is the bottom layer, so a smaller target index lies further down.
    const bool towardsBottom = toIndex < fromIndex;

    // Runs once for each index between the two, and not at all when they are equal. From 0 to 2 it
    // takes two steps towards the top. The pointer still names the same layer after each step,
    // while its index has changed.
    for (int steps = std::abs (toIndex - fromIndex); --steps >= 0;)
        c->moveLayer (layer, towardsBottom);

    listBox->updateContent();
    listBox->selectRow (n - toIndex - 1);
}

void TreskPanelLayerList::removeSelectedLayer()
{
    auto* c = panel.getEditor (false) != nullptr ? panel.getExistingCanvas() : nullptr;
    if (c == nullptr)
        return;

    const int n = c->getNumLayers();
    const int index = n - listBox->getSelectedRow() - 1;
    // Safe pointers, because the question below runs the message loop and the layers can be
    // deleted while it is open.
    juce::Component::SafePointer<TreskPanelCanvasLayer> layer (c->getLayerFromArray (index));

    // The canvas keeps one layer at least.
    if (layer == nullptr || n < 2)
        return;

    // The neighbour below takes the widgets; the bottom layer has none, so index 0 hands them to
    // index 1. At least two layers exist here, so one of the two is there.
    juce::Component::SafePointer<TreskPanelCanvasLayer> other (c->getLayerFromArray (index > 0 ? index - 1 : index + 1));
    const auto uid = layer->getProperty (TreskIds::uiPanelCanvasLayerUid).toString();

    // Searches all modulators of the panel by the layer's uid instead of the layer's children,
    // which finds widgets inside containers too.
    const auto widgetsOnLayer = [this, &uid]
    {
        juce::Array<juce::Component::SafePointer<TreskComponent>> found;

        for (int i = 0; i < panel.getNumModulators(); ++i)
            if (auto* widget = panel.getModulatorByIndex (i)->getComponent())
                if (widget->getProperty (TreskIds::componentLayerUid).toString() == uid)
                    found.add (widget);

        return found;
    };

    auto widgets = widgetsOnLayer();

    // An empty layer is removed without a question.
    if (! widgets.isEmpty())
    {
        const auto name = layer->getProperty (TreskIds::uiPanelCanvasLayerName).toString();
        const auto otherName = other->getProperty (TreskIds::uiPanelCanvasLayerName).toString();

        if (! TreskDialogs::get().showOkCancelBox (juce::MessageBoxIconType::WarningIcon, "Remove layer",
                                                   "The layer \"" + name + "\" holds " + juce::String (widgets.size())
                                                       + " components. They will be moved to the layer \"" + otherName + "\".",
                                                   "Remove", "Cancel"))
            return;

        // The box let everything else run: take stock again.
        c = panel.getEditor (false) != nullptr ? panel.getExistingCanvas() : nullptr;
        // Gives up if the canvas was closed or replaced, either layer has gone, or only one layer
        // is left since the question was asked.
        if (c == nullptr || layer == nullptr || other == nullptr || c != &layer->getCanvas() || c->getNumLayers() < 2)
            return;

        // Collected again, since widgets may have been added, deleted or given to another layer
        // while the box was open.
        widgets = widgetsOnLayer();

        for (auto& safeWidget : widgets)
        {
            auto* widget = safeWidget.getComponent();
            if (widget == nullptr)
                continue;

            auto* parent = widget->getParentComponent();

            if (parent == nullptr || parent == layer.getComponent())
            {
                // Attaching may change the visibility, so the widget's own state is noted before
                // and put back after.
                const bool wasVisible = widget->isVisible();
                c->attachToLayer (widget, other);
                widget->setVisible (wasVisible);
            }
            else
            {
                // A member stays in its container, which moves with it; only
                // the layer it goes back to when released changes.
                widget->getObjectTree().setPropertyExcludingListener (
                    widget, TreskIds::componentLayerUid, other->getProperty (TreskIds::uiPanelCanvasLayerUid), nullptr);
            }
        }
    }

    // An isolation ends first: without the isolated layer every other one
    // would stay hidden.
    if (! panel.getLayerVisibility().isEmpty())
        restoreView();

    c->removeLayer (layer);
    c->markChanged();
    listBox->updateContent();
    repaint();
}

//==============================================================================
void TreskPanelLayerList::startRowDrag (const juce::var& description, const juce::Image& image, juce::Component* source)
{
    // The framework's drag needs a button held down; synthetic presses have none.
    if (anyMouseButtonDragging() && ! isDragAndDropActive())
        startDragging (description, source, juce::ScaledImage (image), false);
}

int TreskPanelLayerList::rowOfDescription (const juce::String& description)
{
    // The digits at the end, a minus before them making it negative; more
    // than fit a row are no row.
    int start = description.length();
    while (start > 0 && juce::CharacterFunctions::isDigit (description[start - 1]))
        --start;

    const auto digits = description.substring (start);
    // A description without a number counts as row 0.
    if (digits.isEmpty())
        return 0;

    // Nine digits, at most 999999999, still fit an int. The -1 is then turned down by the range
    // check in itemDropped.
    if (digits.length() > 9)
        return -1;

    const int value = digits.getIntValue();
    // "layer_item_12" gives 12 and "layer_item_-1" gives -1; the underscore before the digits has
    // no effect.
    return start > 0 && description[start - 1] == '-' ? -value : value;
}

juce::String TreskPanelLayerList::colourToText (juce::Colour colour)
{
    // Opaque orange gives "ffffa500", while 0x00ffffff gives only "ffffff".
    return juce::String::toHexString ((juce::uint32) colour.getARGB());
}

bool TreskPanelLayerList::isInterestedInDragSource (const SourceDetails& details)
{
    // The text has to match the start of the description that a row item passes to startRowDrag.
    return details.description.toString().contains ("layer_item");
}

int TreskPanelLayerList::rowAt (const SourceDetails& details)
{
    // Turns a position in this list into one in the scrolled content. At y = 135 it is 105
    // unscrolled, which is row 2; scrolled by 80 it is 185, which is row 4.
    const int y = details.localPosition.y - listBox->getY() + listBox->getViewport()->getViewPositionY();
    // A drop over the header counts as row 0, one below the rows as the last row. An empty list
    // gives 0.
    return juce::jlimit (0, juce::jmax (0, getNumRows() - 1), (int) std::floor ((double) y / rowHeight));
}

void TreskPanelLayerList::itemDragEnter (const SourceDetails&)
{
    repaint();
}

void TreskPanelLayerList::itemDragMove (const SourceDetails& details)
{
    dropRow = rowAt (details);
    repaint();
}

void TreskPanelLayerList::itemDragExit (const SourceDetails&)
{
    dropRow = -1;
    repaint();
}

void TreskPanelLayerList::itemDropped (const SourceDetails& details)
{
    const int n = getNumRows();
    const int source = rowOfDescription (details.description.toString());
    const int target = rowAt (details);

    // A drop on the row's own place changes nothing, and a number outside the list is ignored.
    // With 3 layers, row 0 dropped on row 2 moves index 2 to index 0.
    if (target != source && juce::isPositiveAndBelow (source, n))
        moveLayerToIndex (n - source - 1, n - target - 1);

    // Cleared whether or not a layer moved, or the marker would stay after the drop.
    dropRow = -1;
    repaint();
}
