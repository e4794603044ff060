#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class TreskPanel;
class TreskPanelEditor;
class TreskPanelResource;

/** The "Resources" page of the sidebar: the panel's resources in a sortable
    table, with buttons to add, remove, move into the panel's folder and
    reload them, and a window that describes one resource.

    The page lists a snapshot of the resource manager's list, taken when the
    page is shown or hidden and after adding or removing. The snapshot holds
    weak references: a resource deleted behind the page's back draws as an
    empty row and every button passes it by. */
class TreskPanelResourceEditor : public juce::Component,
                                 public juce::TableListBoxModel,
                                 public juce::Button::Listener
{
public:
    explicit TreskPanelResourceEditor (TreskPanelEditor& editor);
    ~TreskPanelResourceEditor() override;

    enum ColumnIds { nameColumn = 1, sizeColumn = 2, typeColumn = 3 };

    //==========================================================================
    void addResources();
    void removeSelectedResources();
    void moveResourcesToPanelFolder();
    void reloadSelectedResources();

    /** Takes a new snapshot, deselects every row, lets the General page
        follow and sorts as last asked. */
    void refreshResourceList();

    /** The description of a resource and its picture (invalid when none). */
    struct Information
    {
        juce::String text;
        juce::Image picture;
    };

    Information getResourceInformation (TreskPanelResource& resource);

    /** Opens the "Resource information" window for the row. */
    void showResourceInformation (int row);

    /** A picture of at most 150 pixels a side; image strips get five
        sample frames side by side. */
    juce::Image createThumbnail (const juce::Image& image) const;

    static bool isFontFile (const juce::File& file);

    /** Negative when the first comes first by the sort column, ascending. */
    int compareElements (TreskPanelResource* first, TreskPanelResource* second) const;

    /** The resources of the rows in order; null for one that is gone. */
    juce::Array<TreskPanelResource*> getListedResources() const;

    juce::TableListBox& getTable() noexcept { return *table; }
    juce::TextButton& getAddButton() noexcept { return *addButton; }
    juce::TextButton& getRemoveButton() noexcept { return *removeButton; }
    juce::TextButton& getMoveButton() noexcept { return *moveButton; }
    juce::TextButton& getReloadButton() noexcept { return *reloadButton; }

    //==========================================================================
    void visibilityChanged() override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override {}
    void resized() override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;
    void cellClicked (int row, int columnId, const juce::MouseEvent& e) override;
    void cellDoubleClicked (int row, int columnId, const juce::MouseEvent& e) override;
    void backgroundClicked (const juce::MouseEvent& e) override;
    void sortOrderChanged (int newSortColumnId, bool isForwards) override;

    void buttonClicked (juce::Button* button) override;

private:
    void takeSnapshot();
    void sortResources();
    TreskPanelResource* resourceAt (int row) const;
    void replaceResource (int index, const juce::File& file);
    void notifyFailure (const juce::String& text);
    void warn (const juce::String& text);
    void describeFont (const juce::File& file, Information& info);
    void describeSvg (const juce::File& file, Information& info);

    juce::Array<juce::WeakReference<TreskPanelResource>> resources;
    TreskPanelEditor& owner;
    TreskPanel& panel;
    int sortColumn = nameColumn;
    int sortDirection = 1;
    juce::Font cellFont;
    std::unique_ptr<juce::TableListBox> table;
    std::unique_ptr<juce::TextButton> addButton, moveButton, removeButton, reloadButton;
    const double maxSideRatio = 50.0;

    JUCE_DECLARE_NON_COPYABLE (TreskPanelResourceEditor)
};
