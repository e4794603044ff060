#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "foundation/TreskChildWindowContent.h"

class TreskPanel;
class TreskPanelCanvas;
class TreskPanelCanvasLayer;
class TreskPanelLayerListHeader;
class TreskPanelLayerListItem;

/** The layers of a panel's canvas in a tool window, the topmost first: row r
    shows the layer at index n - r - 1. Its menus add and remove layers and
    move the selected one; a row dragged by its handle moves its layer to the
    row it is dropped on. A layer can be shown alone ("isolated") until the
    view is restored. The list does not listen to the layers: it reads them
    again after each of its own actions. */
class TreskPanelLayerList : public TreskChildWindowContent,
                            public juce::ListBoxModel,
                            public juce::DragAndDropContainer,
                            public juce::DragAndDropTarget,
                            public juce::Button::Listener
{
public:
    explicit TreskPanelLayerList (TreskPanel& panel);
    ~TreskPanelLayerList() override;

    juce::uint8 getType() override { return 3; }
    juce::String getContentName() override { return "Panel layers"; }

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool isSelected, juce::Component* existing) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    void buttonClicked (juce::Button*) override {}

    /** Brings the buttons of every row in line with the layers. */
    void refreshItems();

    /** Ends any isolation: no layer isolated, the remembered visibilities
        back. */
    void restoreView();

    /** Remembers the visibilities and shows only the layer at that index. */
    void isolateLayer (int layerIndex);

    /** Moves the layer at one index to another in single steps, then
        selects its row. */
    void moveLayerToIndex (int fromIndex, int toIndex);

    /** Removes the selected row's layer; one holding widgets asks first and
        hands them to its neighbour. The last layer stays. */
    void removeSelectedLayer();

    void moveSelectedUp();
    void moveSelectedDown();

    /** Starts the framework's drag of a row, when a mouse button drags. */
    void startRowDrag (const juce::var& description, const juce::Image& image, juce::Component* source);

    void selectRow (int row);
    bool isIsolating() const noexcept { return isolating; }
    int getDropRow() const noexcept { return dropRow; }
    juce::ListBox& getListBox() noexcept { return *listBox; }
    TreskPanelLayerListHeader& getHeader() noexcept { return *header; }

    /** The transparent sheet above the rows that shows the isolation banner
        and the drop marker. */
    juce::Component& getOverlay() noexcept;

    /** The text a colour is stored as: lowercase hexadecimal ARGB without
        prefix or leading zeros. */
    static juce::String colourToText (juce::Colour colour);

    /** The row is this number at the end of a drag description. */
    static int rowOfDescription (const juce::String& description);

private:
    class Overlay;

    TreskPanelCanvas* canvas();
    int rowAt (const SourceDetails& details);
    void paintOverlay (juce::Graphics& g);

    TreskPanel& panel;
    int dropRow = -1;
    bool isolating = false;
    std::unique_ptr<juce::ListBox> listBox;
    std::unique_ptr<TreskPanelLayerListHeader> header;
    std::unique_ptr<Overlay> overlay;

    JUCE_DECLARE_NON_COPYABLE (TreskPanelLayerList)
};
