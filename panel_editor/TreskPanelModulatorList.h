#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <optional>
#include <utility>

#include "foundation/TreskChildWindowContent.h"
#include "panel/TreskPanel.h"
#include "panel_editor/TreskPanelModulatorListTree.h"

class TreskModulator;

/** The panel's modulators as a table, one row each and one column per
    chosen property; cells edit the property in place. Header clicks sort,
    selected rows select their widgets on the canvas. The column layout lives
    in the panel's panelModulatorListColumns. A second face browses the whole
    panel tree. Cell and tree edits bypass the undo history but leave the
    panel unsaved. */
class TreskPanelModulatorList : public TreskChildWindowContent,
                                public juce::TableListBoxModel,
                                public TreskPanel::Listener
{
public:
    explicit TreskPanelModulatorList (TreskPanel& owner);
    ~TreskPanelModulatorList() override;

    // Menu item ids.
    enum
    {
        closeItem = 1, deleteSelectedItem = 2, switchViewItem = 3, refreshItem = 4,
        sortNaturalItem = 5, sortNumericItem = 6, showOnCanvasItem = 7,
        exportHtmlItem = 10, exportCsvItem = 11, exportXmlItem = 12, resetColumnsItem = 13,
        firstColumnItem = 8192
    };

    //==========================================================================
    void mouseDown (const juce::MouseEvent& e) override;
    void resized() override;

    juce::String getContentName() override { return "Panel modulator list"; }
    juce::uint8 getType() override { return 2; }
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

    int getNumRows() override { return rows.size(); }
    void paintRowBackground (juce::Graphics& g, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int, int, int, int, bool) override {}
    juce::Component* refreshComponentForCell (int rowNumber, int columnId, bool isRowSelected,
                                              juce::Component* existingComponentToUpdate) override;
    void sortOrderChanged (int newSortColumnId, bool isForwards) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void modulatorChanged (TreskModulator*) override {}
    void modulatorAdded (TreskModulator*) override;
    void modulatorRemoved (TreskModulator* modulator) override;

    //==========================================================================
    /** Rows for the panel's modulators, in the order of the header's sort
        column (the panel's order when none); a modulator about to leave the
        panel is left out. */
    void refreshList (TreskModulator* leaving = nullptr);

    /** The thirteen default columns, replacing every column. */
    void setDefaultColumns();

    /** Columns from a column state text from the panel file. */
    void restoreColumns (const juce::String& state);

    /** Shows or removes the column of the menu item 8192 + position. */
    void toggleColumn (int menuItemId);

    /** The property at a position of the description list (empty outside
        it), and the position of a property (-1 when none describes it). */
    juce::String getPropertyName (int position) const;
    int getPropertyIndex (const juce::String& propertyName) const;
    int getNumDescriptions() const;

    void deleteSelected();
    void showSelectedOnCanvas();
    void switchView();

    /** Writes the table as HTML (10), CSV (11) or XML (12) into the
        temporary folder and opens it; any other kind does nothing. */
    void exportList (int kind);

    /** The text of an export kind, with line feeds only; empty for other kinds. */
    juce::String getExportText (int kind);

    /** The file of an export: panelUID (or "panel" when that is no safe
        name), ".modlist.", the extension, in the temporary folder. */
    juce::File getExportFile (const juce::String& extension);

    /** The property's text from the modulator's tree, else its widget's, else
        its MIDI message's; empty when none holds it. */
    static juce::String getModulatorPropertyText (TreskModulator* modulator, const juce::Identifier& property);

    /** The live value behind a cell; a free value when no tree holds it. */
    juce::Value getModulatorPropertyValue (TreskModulator* modulator, const juce::Identifier& property);

    /** The tree of the three that holds the property; invalid when none. */
    static juce::ValueTree findPropertyTree (TreskModulator* modulator, const juce::Identifier& property);

    TreskModulator* getRowModulator (int row) const;
    juce::TableListBox& getTable() noexcept { return *table; }
    TreskPanelModulatorListTree& getTreeView() noexcept { return treeView; }

    /** Marks the panel changed, unless it restores. */
    void markChanged();

    static constexpr juce::uint32 glossColour = 0xff4364ff;

private:
    class Comparator;

    void saveColumns();
    void sortRows (int sortColumnId, bool isForwards);
    void addColumn (int position, int width);
    void writeUndoable (const juce::Identifier& property, const juce::var& value);
    juce::Colour getSelectedRowColour();

    TreskPanel& owner;
    juce::Array<juce::WeakReference<TreskModulator>> rows;
    TreskPanelModulatorListTree treeView;
    std::unique_ptr<juce::TableListBox> table;
    std::optional<std::pair<int, bool>> restoredSort;

    JUCE_DECLARE_NON_COPYABLE (TreskPanelModulatorList)
};
