/*
 * Shows a panel's modulators as table rows, with one column for each chosen property. The rows are
 * weak references rebuilt from the panel whenever a modulator comes or goes, then put back into
 * the order the table header shows. A cell looks its property up in the modulator, its widget or
 * its MIDI message and edits it in place. Column layout, sort mode and view choice live as
 * properties of the panel, and the user's changes to them are written through the undo history.
 * Selecting rows selects their widgets on the panel's canvas.
 */
#include "panel_editor/TreskPanelModulatorList.h"

#include "foundation/TreskBoundedLabel.h"
#include "foundation/TreskBoundedTextEditor.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <set>
#include <vector>

#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "foundation/TreskUtilities.h"
#include "manager/TreskManager.h"
#include "modulators/TreskMidiMessage.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanelUndoManager.h"
#include "panel_editor/TreskComponentSelection.h"
#include "panel_editor/TreskMarkingValueSource.h"
#include "panel_editor/TreskPanelEditor.h"
#include "properties/TreskIdDescriptions.h"
#include "widgets/TreskComponent.h"

namespace
{
    // A panel whose column property holds exactly this text gets the default columns; any other
    // text is read as a saved header layout.
    const juce::String noColumns ("-- None");

    struct DefaultColumn { const char* property; int width; };

    // Properties are given by name and looked up in the description tree when the columns are
    // built. A name that the tree doesn't hold is left out, and the rest keep this order.
    constexpr DefaultColumn defaultColumns[] = {
        { "name", 100 }, { "modulatorValue", 60 }, { "vstIndex", 60 }, { "uiType", 100 },
        { "componentRectangle", 80 }, { "componentGroupName", 60 }, { "componentTabName", 60 },
        { "componentRadioGroupId", 60 }, { "midiMessageType", 60 }, { "midiMessageTreskNumber", 60 },
        { "midiMessageSysExFormula", 100 }, { "modulatorCustomIndex", 60 }, { "modulatorCustomIndexGroup", 60 }
    };

    constexpr int minimumColumnWidth = 30;
    // Upper limit for a width read from the panel file. A column that the user drags wider isn't
    // bound by it.
    constexpr int maximumRestoredWidth = 10000;

    /** The leading integer as atol reads it (blanks, a sign, digits), held
        to the 64-bit range instead of overflowing. */
    juce::int64 leadingInteger (const juce::String& text)
    {
        auto p = text.getCharPointer();
        while (p.isWhitespace())
            ++p;

        bool negative = false;
        if (*p == '-' || *p == '+')
            negative = (p.getAndAdvance() == '-');

        // Gathered unsigned so that the magnitude of the lowest 64-bit integer, one above the
        // limit, fits before the sign is applied.
        juce::uint64 value = 0;
        constexpr juce::uint64 limit = (juce::uint64) std::numeric_limits<juce::int64>::max();
        while (*p >= '0' && *p <= '9')
        {
            const auto digit = (juce::uint64) (p.getAndAdvance() - '0');
            // Tests before multiplying, so the sum can't wrap. For 9223372036854775808 the last
            // step has value 922337203685477580 and digit 8; (limit - 8) / 10 is
            // 922337203685477579, so the value is pinned to the limit, or to one above it after a
            // minus sign. A pinned value fails the same test again on each further digit and stays
            // pinned.
            value = value > (limit - digit) / 10 ? limit + (negative ? 1 : 0) : value * 10 + digit;
        }

        // One above the limit has no positive 64-bit counterpart to negate, so it is returned
        // directly as the minimum.
        if (negative)
            return value > limit ? std::numeric_limits<juce::int64>::min() : -(juce::int64) value;

        return (juce::int64) juce::jmin (value, limit);
    }
}

//==============================================================================
/** Orders rows by the text of one property: each row's text (and its leading
    integer) is read once, so a comparison reads two keys and nothing else. */
class TreskPanelModulatorList::Comparator
{
public:
    struct Key
    {
        // Weak, and carried along with the key, so that the sorted keys alone are enough to
        // rebuild the rows.
        juce::WeakReference<TreskModulator> modulator;
        juce::String text;
        juce::int64 number = 0;
    };

    Comparator (bool n, int d) : natural (n), direction (d) {}

    // A row whose modulator is gone, or has no such property, gets an empty text and the number 0.
    // It still sorts, among the other empty ones.
    static Key keyOf (const juce::WeakReference<TreskModulator>& row, const juce::Identifier& property)
    {
        Key key { row, getModulatorPropertyText (row.get(), property) };
        key.number = leadingInteger (key.text);
        return key;
    }

    // Natural mode puts "item2" before "item10", ignoring case. Numeric mode sees only leading
    // integers, so those two both count as 0 and tie, while "-5 dB" counts as -5.
    int compare (const Key& a, const Key& b) const
    {
        int result = 0;
        if (natural)
            result = a.text.compareNatural (b.text, false);
        else
            result = a.number < b.number ? -1 : (b.number < a.number ? 1 : 0);

        // A tie stays 0 in either direction, so the stable sort keeps tied rows in their earlier
        // order for descending sorts too.
        return result * direction;
    }

private:
    const bool natural;
    const int direction;
};

//==============================================================================
TreskPanelModulatorList::TreskPanelModulatorList (TreskPanel& o)
    : owner (o), treeView (o)
{
    addChildComponent (treeView);

    // Always opens on the table. Opening is no edit of the user's: the reset
    // goes past the undo history and leaves the panel as saved.
    if ((bool) owner.getProperty (TreskIds::uiPanelModulatorListViewTree))
        owner.setProperty (TreskIds::uiPanelModulatorListViewTree, false, false);

    // Built before the calls below: restoring columns, resizing and the panel's callbacks all
    // reach through this pointer without checking it.
    table = std::make_unique<juce::TableListBox> ("Modulator List", this);
    addAndMakeVisible (*table);
    table->setName ("modulatorList");
    table->getHeader().setStretchToFitActive (true);
    table->setMultipleSelectionEnabled (true);
    table->setHeaderHeight (20);

    const auto state = owner.getProperty (TreskIds::panelModulatorListColumns).toString();
    if (state == noColumns)
        setDefaultColumns();
    else
        restoreColumns (state);

    owner.addPanelListener (this);
    // Calls resized() at once, which lays out the table and the tree view.
    setSize (600, 400);
    refreshList();
    table->updateContent();
}

TreskPanelModulatorList::~TreskPanelModulatorList()
{
    // Comes first, so that no modulator callback can arrive once the table is gone.
    owner.removePanelListener (this);
    // The table uses this object as its model, and its cells hold values whose callback points
    // back here, so it is destroyed while the rest of the list is still whole.
    table.reset();
    rows.clear();
}

//==============================================================================
void TreskPanelModulatorList::resized()
{
    table->setBounds (getLocalBounds());
    treeView.setBounds (getLocalBounds());
}

// The labels in the cells take the clicks that would otherwise reach the table's rows. Each label
// has this list as its mouse listener, and the click is turned into a row selection here, with the
// usual modifier keys.
void TreskPanelModulatorList::mouseDown (const juce::MouseEvent& e)
{
    if (auto* label = dynamic_cast<juce::Label*> (e.eventComponent))
    {
        // Set by refreshComponentForCell each time a label is given a row. A label without it
        // yields -1 and selects nothing, as does a number past the last row.
        const auto row = (int) label->getProperties().getWithDefault ("rowNumber", -1);
        if (juce::isPositiveAndBelow (row, getNumRows()))
            table->selectRowsBasedOnModifierKeys (row, e.mods, false);
    }
}

//==============================================================================
juce::StringArray TreskPanelModulatorList::getMenuBarNames()
{
    return { "File", "Edit", "View" };
}

// The index follows the order of getMenuBarNames: 0 is File, 1 is Edit, 2 is View. The menu is
// built afresh on each call, so its ticks and the switch item's text match the current properties.
juce::PopupMenu TreskPanelModulatorList::getMenuForIndex (int topLevelMenuIndex, const juce::String&)
{
    juce::PopupMenu menu;

    if (topLevelMenuIndex == 0)
    {
        menu.addItem (closeItem, "Close");
        menu.addSectionHeader ("Export list");
        menu.addItem (exportHtmlItem, "Export as HTML");
        menu.addItem (exportCsvItem, "Export as CSV");
        menu.addItem (exportXmlItem, "Export as XML");
    }
    else if (topLevelMenuIndex == 1)
    {
        menu.addItem (deleteSelectedItem, "Delete selected");
        menu.addItem (showOnCanvasItem, "Make selected visible on canvas");
    }
    else if (topLevelMenuIndex == 2)
    {
        const bool natural = (bool) owner.getProperty (TreskIds::panelModulatorListSortOption);
        const bool treeShown = (bool) owner.getProperty (TreskIds::uiPanelModulatorListViewTree);

        menu.addItem (refreshItem, "Refresh view");
        menu.addItem (sortNaturalItem, "Sort using lexicographical algorithm", true, natural);
        menu.addItem (sortNumericItem, "Sort using simple numeric comparison", true, ! natural);
        menu.addSeparator();
        menu.addItem (switchViewItem, treeShown ? "Switch to List" : "Switch to Tree");

        juce::PopupMenu columns;
        auto& header = table->getHeader();
        for (int position = 0; position < getNumDescriptions(); ++position)
        {
            const auto name = getPropertyName (position);
            // Unnamed descriptions are skipped but still use up their position, so an item's id
            // minus firstColumnItem is always a position in the description tree, which is what
            // toggleColumn relies on.
            if (name.isEmpty())
                continue;

            const auto id = position + 1;
            columns.addItem (firstColumnItem + position, name, true,
                             header.getIndexOfColumnId (id, false) >= 0 && header.isColumnVisible (id));
        }

        menu.addSubMenu ("Visible columns", columns);
        menu.addItem (resetColumnsItem, "Reset columns to default");
    }

    return menu;
}

void TreskPanelModulatorList::menuItemSelected (int menuItemID, int)
{
    switch (menuItemID)
    {
        case closeItem:
        {
            // Through the window's own close road, so that its manager records
            // and deletes it; after the menu has let go of this content.
            juce::Component::SafePointer<juce::Component> window (getTopLevelComponent());
            juce::MessageManager::callAsync ([window]
            {
                // The window may have been deleted before this runs; the safe pointer is then null
                // and the cast fails. It also fails if the list sits in something other than a
                // document window.
                if (auto* w = dynamic_cast<juce::DocumentWindow*> (window.getComponent()))
                {
                    if (w->isVisible())
                        w->closeButtonPressed();
                    else
                    {
                        // A window that is hidden by now is brought back to the front instead of
                        // being closed.
                        w->setVisible (true);
                        w->toFront (true);
                    }
                }
            });
            return;
        }

        case deleteSelectedItem:    deleteSelected(); return;
        case showOnCanvasItem:      showSelectedOnCanvas(); return;
        case switchViewItem:        switchView(); return;

        case refreshItem:
            refreshList();
            table->updateContent();
            return;

        case sortNaturalItem:
        case sortNumericItem:
            writeUndoable (TreskIds::panelModulatorListSortOption, menuItemID == sortNaturalItem);
            table->updateContent();
            return;

        case exportHtmlItem:
        case exportCsvItem:
        case exportXmlItem:
            exportList (menuItemID);
            return;

        case resetColumnsItem:
            setDefaultColumns();
            return;

        default:
            // Column items take all ids from firstColumnItem upwards, so the fixed items have to
            // stay below it.
            if (menuItemID >= firstColumnItem)
                toggleColumn (menuItemID);
            return;
    }
}

//==============================================================================
void TreskPanelModulatorList::modulatorAdded (TreskModulator*)
{
    refreshList();
    table->updateContent();
}

void TreskPanelModulatorList::modulatorRemoved (TreskModulator* modulator)
{
    // Told before the modulator leaves the panel: it gets no row.
    refreshList (modulator);
    table->updateContent();
}

// Rebuilds the rows from the panel, leaving out empty slots and the modulator that is about to go.
// Callers follow it with updateContent, since the table doesn't notice a change in the row array
// by itself.
void TreskPanelModulatorList::refreshList (TreskModulator* leaving)
{
    rows.clearQuick();

    const auto count = owner.getNumModulators();
    for (int i = 0; i < count; ++i)
        if (auto* m = owner.getModulatorIfPresent (i); m != nullptr && m != leaving)
            rows.add (m);

    // The header goes on showing its sort: the new rows follow it.
    auto& header = table->getHeader();
    sortRows (header.getSortColumnId(), header.isSortedForwards());
}

// Gives null both for a row out of range and for one whose modulator has been deleted since the
// last rebuild, so callers need a single check.
TreskModulator* TreskPanelModulatorList::getRowModulator (int row) const
{
    return juce::isPositiveAndBelow (row, rows.size()) ? rows.getReference (row).get() : nullptr;
}

//==============================================================================
int TreskPanelModulatorList::getNumDescriptions() const
{
    return owner.getOwner().getIdDescriptions().getIdTree().getNumChildren();
}

juce::String TreskPanelModulatorList::getPropertyName (int position) const
{
    // An out-of-range position yields an invalid child tree and so an empty name. Callers use the
    // empty name as their test for a missing column.
    return owner.getOwner().getIdDescriptions().getIdTree().getChild (position).getProperty (TreskIds::name).toString();
}

int TreskPanelModulatorList::getPropertyIndex (const juce::String& propertyName) const
{
    const auto& descriptions = owner.getOwner().getIdDescriptions().getIdTree();
    for (int i = 0; i < descriptions.getNumChildren(); ++i)
        if (descriptions.getChild (i).getProperty (TreskIds::name).toString() == propertyName)
            return i;

    return -1;
}

// A column's id is its position in the description tree plus one, because the header uses 0 for
// "no column". Position 4 has id 5. Saved layouts hold these ids, so reordering the descriptions
// makes a saved layout show other properties.
void TreskPanelModulatorList::addColumn (int position, int width)
{
    const auto name = getPropertyName (position);
    if (name.isEmpty())
        return;

    // The -1 sets no maximum width.
    table->getHeader().addColumn (name, position + 1, width, minimumColumnWidth, -1,
                                  juce::TableHeaderComponent::defaultFlags);
}

void TreskPanelModulatorList::setDefaultColumns()
{
    table->getHeader().removeAllColumns();

    for (const auto& column : defaultColumns)
    {
        const auto position = getPropertyIndex (column.property);
        if (position >= 0)
            addColumn (position, column.width);
    }
}

// Replaces the header's columns with those of a saved layout. The old columns go first, so a text
// that can't be read as a layout leaves the table without columns.
void TreskPanelModulatorList::restoreColumns (const juce::String& state)
{
    auto& header = table->getHeader();
    header.removeAllColumns();

    // The state comes from the panel file.
    auto xml = TreskXmlLimits::parse (state);
    if (xml == nullptr || ! xml->hasTagName ("TABLELAYOUT"))
        return;

    // Numbers are read checked: the framework's own reading overflows.
    auto number = [] (const juce::XmlElement& e, const char* name, int fallback, int low, int high)
    {
        return TreskNumbers::toInt (juce::var (e.getStringAttribute (name)), fallback, low, high);
    };

    const auto sortedColumn = number (*xml, "sortedCol", 0, 0, std::numeric_limits<int>::max());
    const auto forwards = xml->getBoolAttribute ("sortForwards", false);
    const auto descriptions = getNumDescriptions();
    // The header needs unique column ids, so a repeated id in the file is dropped and its first
    // entry wins.
    std::set<int> seen;
    bool sortSet = false;

    for (auto* child : xml->getChildIterator())
    {
        if (child->hasTagName ("COLUMN"))
        {
            // The upper bound is kept at 1 or more so that the range stays valid when there are no
            // descriptions; the check below then refuses every id.
            const auto id = number (*child, "id", 0, 1, juce::jmax (1, descriptions));
            if (id >= 1 && id <= descriptions && seen.insert (id).second)
            {
                const auto width = TreskNumbers::toDouble (juce::var (child->getStringAttribute ("width")), 60.0);
                // Limited while still a double, so that a huge number can't overflow the
                // conversion to int. A width of 5 becomes 30, and 50000 becomes 10000.
                addColumn (id - 1, (int) juce::jlimit ((double) minimumColumnWidth, (double) maximumRestoredWidth, width));
            }
        }

        // Asks beforehand whether the call below will change anything, because the header reports
        // a sort only when its column or direction differs.
        if (header.getSortColumnId() != sortedColumn || header.isSortedForwards() != forwards)
            sortSet = true;

        // Repeated after each child because the header can mark only a column it already holds.
        // The call takes hold once the sorted column has been added; an id that never turns up
        // leaves the table unsorted.
        header.setSortColumnId (sortedColumn, forwards);
    }

    // The header reports the restored sort later, as if the user had chosen
    // it: that report sorts the rows but writes nothing back.
    if (sortSet)
        restoredSort = { header.getSortColumnId(), header.isSortedForwards() };
}

// A visible column is removed, a hidden one is shown again, and a missing one is added at the end
// with width 60. The new layout is then saved as one undo step.
void TreskPanelModulatorList::toggleColumn (int menuItemId)
{
    if (menuItemId < firstColumnItem)
        return;

    const auto position = menuItemId - firstColumnItem;
    const auto id = position + 1;
    if (getPropertyName (position).isEmpty())
        return;

    auto& header = table->getHeader();
    const bool held = header.getIndexOfColumnId (id, false) >= 0;

    if (held && header.isColumnVisible (id))
        header.removeColumn (id);
    else if (held)
        header.setColumnVisible (id, true);   // a second column of the same id is not allowed
    else
        addColumn (position, 60);

    saveColumns();
}

// Stores the header's own XML, which holds the columns' ids, order and widths together with the
// sort. restoreColumns reads it back.
void TreskPanelModulatorList::saveColumns()
{
    writeUndoable (TreskIds::panelModulatorListColumns, table->getHeader().toString());
}

void TreskPanelModulatorList::writeUndoable (const juce::Identifier& property, const juce::var& value)
{
    const auto& current = owner.getProperty (property);
    // Skips writes that change nothing, so they leave no empty step in the undo history. Equality
    // between vars converts types, so the texts have to match as well. A property that isn't there
    // yet is written even if its default equals the value.
    if (owner.getObjectTree().hasProperty (property) && current == value && current.toString() == value.toString())
        return;

    // Each write is a step of its own in the undo history.
    if (auto* undo = owner.getUndoManager())
        undo->beginNewTransaction ({});

    owner.setProperty (property, value, true);
}

//==============================================================================
juce::ValueTree TreskPanelModulatorList::findPropertyTree (TreskModulator* modulator, const juce::Identifier& property)
{
    // Looks in the modulator, then its widget, then its primary MIDI message, and the first tree
    // that holds the property wins. Sorting and cell display both come through here, so a column
    // is sorted by the same property it shows. Static modulators are never asked for a message.
    if (modulator == nullptr || property.isNull())
        return {};

    if (modulator->getObjectTree().hasProperty (property))
        return modulator->getObjectTree();

    if (auto* widget = modulator->getComponent())
        if (widget->getObjectTree().hasProperty (property))
            return widget->getObjectTree();

    if (! modulator->isStatic())
        if (auto* message = modulator->getPrimaryMidiMessage())
            if (message->getMidiMessageTree().hasProperty (property))
                return message->getMidiMessageTree();

    return {};
}

juce::String TreskPanelModulatorList::getModulatorPropertyText (TreskModulator* modulator, const juce::Identifier& property)
{
    const auto tree = findPropertyTree (modulator, property);
    return tree.isValid() ? tree.getProperty (property).toString() : juce::String();
}

juce::Value TreskPanelModulatorList::getModulatorPropertyValue (TreskModulator* modulator, const juce::Identifier& property)
{
    const auto tree = findPropertyTree (modulator, property);
    if (! tree.isValid())
        return {};

    // The callback holds a plain pointer to this list, so such a value must not outlive it. The
    // cells that hold these values belong to the table, which the destructor deletes.
    return TreskMarkingValueSource::makeValue (tree, property, [this] { markChanged(); });
}

void TreskPanelModulatorList::markChanged()
{
    treeView.markChanged();
}

//==============================================================================
juce::Component* TreskPanelModulatorList::refreshComponentForCell (int rowNumber, int columnId, bool isRowSelected,
                                                                   juce::Component* existing)
{
    // The table hands over ownership of the existing component: it has to be returned or deleted
    // here. A row whose modulator has died gets no component and asks for a rebuild, which drops
    // that row.
    auto* modulator = getRowModulator (rowNumber);
    if (modulator == nullptr)
    {
        // Rebuilt after the table's own update has finished.
        juce::Component::SafePointer<TreskPanelModulatorList> self (this);
        juce::MessageManager::callAsync ([self]
        {
            if (self != nullptr)
            {
                self->refreshList();
                self->table->updateContent();
            }
        });

        delete existing;
        return nullptr;
    }

    // A property's text that an editor does not take whole shows by its
    // start, and its editor opens read-only (TreskBoundedLabel::follow).
    auto* label = dynamic_cast<TreskBoundedLabel*> (existing);
    if (label == nullptr)
    {
        delete existing;
        label = new TreskBoundedLabel();
        label->setFont (juce::Font (12.0f));
        // Editing starts on a double click, which leaves the single click free for selecting the
        // row. Losing the focus keeps the typed text.
        label->setEditable (false, true, false);
        label->setJustificationType (juce::Justification::centred);
        label->addMouseListener (this, false);

        for (auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::textColourId,
                         juce::TextEditor::highlightColourId, juce::TextEditor::highlightedTextColourId,
                         juce::TextEditor::outlineColourId, juce::TextEditor::focusedOutlineColourId,
                         juce::TextEditor::shadowColourId })
            label->setColour (id, findColour (id));
    }

    // Set on every call, not just at creation, because a label is reused for other rows and keeps
    // the colours of its last selection state.
    label->setColour (juce::Label::backgroundColourId,
                      isRowSelected ? findColour (juce::TextButton::buttonOnColourId) : findColour (juce::Label::backgroundColourId));
    label->setColour (juce::Label::textColourId,
                      isRowSelected ? findColour (juce::TextButton::textColourOnId) : findColour (juce::Label::textColourId));

    const auto name = getPropertyName (columnId - 1);
    // An Identifier must not be made from an empty string. The null one makes the property lookup
    // fail, and the cell then follows an empty value.
    const juce::Identifier property = name.isNotEmpty() ? juce::Identifier (name) : juce::Identifier();

    // The value first: a reused label writes the text it is given into the
    // value it refers to, which would be the previous row's property.
    label->follow (getModulatorPropertyValue (modulator, property));
    label->getProperties().set ("rowNumber", rowNumber);
    return label;
}

juce::Colour TreskPanelModulatorList::getSelectedRowColour()
{
    const auto on = findColour (juce::TextButton::buttonOnColourId);
    // Moves each channel three eighths of the way to white: 0 becomes 95, 55 becomes 130, and 255
    // stays as it is.
    auto lift = [] (juce::uint8 c) { return (juce::uint8) (255.0 - (255.0 - c) * 0.625); };
    return juce::Colour (lift (on.getRed()), lift (on.getGreen()), lift (on.getBlue()), on.getAlpha());
}

void TreskPanelModulatorList::paintRowBackground (juce::Graphics& g, int, int width, int height, bool rowIsSelected)
{
    if (! rowIsSelected || width <= 0 || height <= 0)
        return;

    auto c = juce::Colour (glossColour);
    c = c.withSaturation (juce::jmin (1.0f, c.getSaturation() * 0.9f)).withMultipliedAlpha (0.9f);
    const auto b = c.getBrightness(), a = c.getFloatAlpha();
    const juce::Rectangle<float> area (0.0f, 0.0f, (float) width, (float) height);

    g.setGradientFill (juce::ColourGradient (c.brighter (0.2f), 0.0f, 0.0f, c.darker (0.25f), 0.0f, (float) height, false));
    g.fillRect (area);
    // The highlight fades with the square of the brightness: at brightness 0.5 and alpha 0.9 its
    // alpha is 0.4 * 0.9 * 0.25 = 0.09.
    g.setColour (juce::Colours::white.withAlpha (0.4f * a * b * b));
    g.drawRect (area.withY (1.0f).withHeight ((float) height - 1.6f), 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.4f * a));
    g.drawRect (area, 1.0f);

    // Painted last over the whole row, so the gradient and the borders show only as far as this
    // colour's alpha lets them through.
    g.setColour (getSelectedRowColour());
    g.fillRect (area);
}

//==============================================================================
void TreskPanelModulatorList::sortRows (int sortColumnId, bool isForwards)
{
    // Column id 0 means that the header shows no sort; the rows then keep the panel's order.
    if (sortColumnId == 0 || rows.size() < 2)
        return;

    const auto name = getPropertyName (sortColumnId - 1);
    if (name.isEmpty())
        return;

    const juce::Identifier property (name);
    std::vector<Comparator::Key> keys;
    keys.reserve ((size_t) rows.size());
    for (auto& row : rows)
        keys.push_back (Comparator::keyOf (row, property));

    // The texts do not change while the rows are sorted, nor the mode.
    const Comparator comparator ((bool) owner.getProperty (TreskIds::panelModulatorListSortOption), isForwards ? 1 : -1);

    // A stable sort stays within the array whatever the texts are.
    std::stable_sort (keys.begin(), keys.end(), [&comparator] (const auto& a, const auto& b)
    {
        return comparator.compare (a, b) < 0;
    });

    rows.clearQuick();
    for (auto& key : keys)
        rows.add (key.modulator);
}

void TreskPanelModulatorList::sortOrderChanged (int newSortColumnId, bool isForwards)
{
    if (newSortColumnId != 0)
    {
        sortRows (newSortColumnId, isForwards);
        table->updateContent();
        table->repaint();
    }

    // The expected sort is cleared by the first report, whatever that report says. If the user
    // picks another sort before it arrives, the pair differs and the new choice is saved.
    const auto restored = std::exchange (restoredSort, std::optional<std::pair<int, bool>>());
    if (restored.has_value() && *restored == std::make_pair (newSortColumnId, isForwards))
        return;

    saveColumns();
}

void TreskPanelModulatorList::selectedRowsChanged (int)
{
    const auto selected = table->getSelectedRows();
    // An emptied table selection leaves the canvas selection alone. deleteSelected relies on this
    // when it deselects the rows.
    if (selected.isEmpty())
        return;

    auto* editor = owner.getEditor (true);
    if (editor == nullptr)
        return;

    auto& selection = editor->getSelection();
    selection.clearSelection();

    // Rows without a widget are passed over, so the canvas may end up with fewer selected items
    // than the table.
    for (int i = 0; i < selected.size(); ++i)
        if (auto* modulator = getRowModulator (selected[i]))
            if (auto* widget = modulator->getComponent(); widget != nullptr && ! selection.isSelected (widget))
                selection.addToSelection (widget);
}

//==============================================================================
void TreskPanelModulatorList::deleteSelected()
{
    auto* editor = owner.getEditor (true);
    if (editor == nullptr || editor->getCanvas() == nullptr)
        return;

    auto& selection = editor->getSelection();
    selection.clearSelection();

    // Taken first: every removal rebuilds the rows.
    juce::Array<juce::WeakReference<TreskModulator>> chosen;
    const auto selected = table->getSelectedRows();
    for (int i = 0; i < selected.size(); ++i)
        chosen.add (getRowModulator (selected[i]));

    // Deselected before anything goes, so that rows moving up under the old
    // selection never select their widgets on the canvas.
    table->deselectAllRows();

    bool removed = false;
    for (int i = chosen.size(); --i >= 0;)
    {
        auto* modulator = chosen.getReference (i).get();
        if (modulator == nullptr || modulator->getComponent() == nullptr)
            continue;

        // Detached while the widget still exists, so that the selection can't notify it after the
        // removal.
        selection.removeChangeListener (modulator->getComponent());
        owner.removeModulator (modulator);
        removed = true;
    }

    refreshList();
    table->updateContent();

    if (removed)
        markChanged();
}

// Moves the widgets of the selected rows to the top left corner, where they overlap. A width or
// height of zero becomes 32, so that the widget can be seen; other sizes stay.
void TreskPanelModulatorList::showSelectedOnCanvas()
{
    juce::Array<TreskComponent*> widgets;
    const auto selected = table->getSelectedRows();
    for (int i = 0; i < selected.size(); ++i)
        if (auto* modulator = getRowModulator (selected[i]))
            if (auto* widget = modulator->getComponent())
                widgets.add (widget);

    if (widgets.isEmpty())
        return;

    // One step of the user's in the undo history.
    auto* undo = owner.getUndoManager();
    if (undo != nullptr)
    {
        undo->beginNewTransaction (widgets.size() == 1 ? "Move " + widgets.getFirst()->getVisibleName()
                                                       : juce::String ("Move multiple"));
        // The gesture holds all the moves below together, so one undo puts every widget back.
        // Without an undo manager the widgets are moved all the same.
        undo->beginGesture();
    }

    for (auto* widget : widgets)
        widget->setBounds (0, 0, widget->getWidth() == 0 ? 32 : widget->getWidth(),
                           widget->getHeight() == 0 ? 32 : widget->getHeight());

    if (undo != nullptr)
        undo->endGesture();
}

void TreskPanelModulatorList::switchView()
{
    const bool treeShown = (bool) owner.getProperty (TreskIds::uiPanelModulatorListViewTree);
    writeUndoable (TreskIds::uiPanelModulatorListViewTree, ! treeShown);
    // treeShown is the state before the switch: if the tree was showing, the table appears and the
    // tree is hidden, and the other way round.
    table->setVisible (treeShown);
    treeView.setVisible (! treeShown);
}
