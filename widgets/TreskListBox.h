#pragma once

#include "panel/TreskValueMap.h"
#include "widgets/TreskComponent.h"

#include <array>

/** The scrolling list (uiListBox) of the rows of uiListBoxContent. With
    single selection the selected row is the widget's value; with multiple
    selection scripts read the selection. Clicks, double clicks and the
    Delete and Return keys call script methods with the modulator and the
    row. The widget is the model of its framework list. */
class TreskListBox : public TreskComponent,
                     public juce::ListBoxModel
{
public:
    explicit TreskListBox (TreskModulator& owner);
    ~TreskListBox() override;

    /** Registers the script class of the widget. */
    static void wrapForLua (lua_State* L);

    /** Selects that row alone (none for a row outside the list); with
        sendChangeMessage a value other than the modulator's goes to it. */
    void setComponentValue (double newValue, bool sendChangeMessage = false) override;
    double getComponentValue() override;
    double getComponentMaxValue() override;
    int getComponentMidiValue() override;
    juce::String getComponentText() override;
    juce::String getTextForValue (double value) override;
    void customLookAndFeelChanged (juce::LookAndFeel*) override {}

    void paint (juce::Graphics&) override {}
    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    //==========================================================================
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& e) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void deleteKeyPressed (int lastRowSelected) override;
    void returnKeyPressed (int lastRowSelected) override;

    //==========================================================================
    juce::ListBox& getOwnedListBox() noexcept { return list; }
    TreskValueMap& getValueMap() noexcept { return valueMap; }
    void updateContent();
    void selectRow (int row, bool dontScroll, bool deselectOthersFirst);
    void selectRangeOfRows (int firstRow, int lastRow);
    void deselectRow (int row);
    void deselectAllRows();
    void flipRowSelection (int row);
    int getNumSelectedRows() const { return list.getNumSelectedRows(); }
    int getSelectedRow (int index) const { return list.getSelectedRow (index); }
    int getLastRowSelected() const { return list.getLastRowSelected(); }
    bool isRowSelected (int row) const { return list.isRowSelected (row); }
    juce::SparseSet<int> getSelectedRows() const { return list.getSelectedRows(); }
    void setMultipleSelectionEnabled (bool enabled) { list.setMultipleSelectionEnabled (enabled); }

    /** The script methods of the row events, in the order of their properties. */
    enum RowEvent { itemClicked, itemDoubleClicked, deleteKey, returnKey, numRowEvents };
    TreskLuaMethod* getRowMethod (RowEvent event) const;

    /** How often the list asked the widget for its number of rows, as it
        does each time it re-reads them. */
    int getNumRowCountReads() const noexcept { return numRowCountReads; }

protected:
    void performWork (juce::uint32 work) override;

private:
    enum Work : juce::uint32
    {
        workRows = firstWidgetWork,          // row height and content re-read, once
        workScrollBarColours = firstWidgetWork << 1
    };

    void applyScrollBarColours();
    void setRowMethod (RowEvent event, const juce::String& name);
    void callRowMethod (RowEvent event, int row);
    int firstSelectedRow() const { return list.getSelectedRow (0); }

    TreskValueMap valueMap;
    std::array<juce::WeakReference<TreskLuaMethod>, numRowEvents> rowMethods;
    juce::ListBox list;
    int numRowCountReads = 0;

    JUCE_DECLARE_NON_COPYABLE (TreskListBox)
};
