/*
 * Shows the entries of a text property as rows, makes the selected row the modulator's value and
 * calls script methods for clicks and keys on a row. The content goes to the modulator's
 * processor, which returns the value map; the widget fills its own map from it, and the list asks
 * that map for its row count and texts. A selection made in the list comes back through
 * selectedRowsChanged and setComponentValue to the processor. Property changes either act on the
 * list at once or request work, which performWork carries out later.
 */
#include "widgets/TreskListBox.h"

#include "foundation/TreskFontManager.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "foundation/TreskShownText.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "widgets/TreskColourIds.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The order must be that of RowEvent: valueTreePropertyChanged casts the position in this
    // table to the event.
    const juce::Identifier* const rowEventProperties[TreskListBox::numRowEvents] = {
        &TreskIds::uiListBoxItemClicked, &TreskIds::uiListBoxItemDoubleClicked,
        &TreskIds::uiListBoxItemDeleteKeyPressed, &TreskIds::uiListBoxItemReturnKeyPressed
    };

    // Vertical bar first, then horizontal, each as background, thumb, track. applyScrollBarColours
    // works out the bar and the colour from the position, so the order is fixed.
    const juce::Identifier* const scrollBarColourProperties[] = {
        &TreskIds::uiListBoxVScrollBgColour, &TreskIds::uiListBoxVScrollThumbColour,
        &TreskIds::uiListBoxVScrollTrackColour, &TreskIds::uiListBoxHScrollBgColour,
        &TreskIds::uiListBoxHScrollThumbColour, &TreskIds::uiListBoxHScrollTrackColour
    };

    /** Rows are never higher than the description allows. */
    constexpr int maxRowHeight = 4096;
}

TreskListBox::TreskListBox (TreskModulator& m)
    : TreskComponent (m),
      list ("List Box", this)
{
    using namespace TreskIds;
    addInternalComponent (&list);

    // The list reads its rows once, when the widget is built.
    requestWork (workRows);

    // Written without an undo manager, so building the widget leaves no undo steps.
    auto set = [this] (const juce::Identifier& id, const juce::var& v) { componentTree.setProperty (id, v, nullptr); };
    const auto lf = [this] (int colourId) { return TreskColourIds::find (*this, colourId); };
    const auto font = getFontManager().getStringFromFont (juce::Font (14.0f));

    set (uiListBoxContent, "");
    set (uiListBoxRowHeight, 16);
    set (uiListBoxJustification, "centred");
    set (uiListBoxTextColour, lf (juce::Label::textColourId).withAlpha (0.8f).toString());
    set (uiListBoxFont, font);
    set (uiListBoxHighlightFont, font);
    set (uiListBoxBackgroundColour, lf (juce::TextButton::buttonColourId).withAlpha (0.0f).toString());
    set (uiListBoxHighlightBgColour, lf (juce::TextEditor::highlightColourId).toString());
    set (uiListBoxHighlightFgColour, lf (juce::TextEditor::highlightedTextColourId).toString());
    set (uiListBoxOutline, 0);
    set (uiListBoxOutlineColour, lf (juce::TextEditor::outlineColourId).toString());
    set (uiListBoxVScrollBgColour, lf (juce::ScrollBar::backgroundColourId).toString());
    set (uiListBoxVScrollThumbColour, lf (juce::ScrollBar::thumbColourId).toString());
    set (uiListBoxVScrollTrackColour, lf (juce::ScrollBar::trackColourId).toString());
    set (uiListBoxHScrollBgColour, lf (juce::ScrollBar::backgroundColourId).toString());
    set (uiListBoxHScrollThumbColour, lf (juce::ScrollBar::thumbColourId).toString());
    set (uiListBoxHScrollTrackColour, lf (juce::ScrollBar::trackColourId).toString());
    set (uiListBoxMultipleSelection, false);

    // With this name setRowMethod stores no method, so a new list calls no script.
    for (auto* property : rowEventProperties)
        set (*property, "-- None");

    setSize (128, 256);
}

TreskListBox::~TreskListBox()
{
    // Ends the notifications while list and valueMap still exist, since valueTreePropertyChanged
    // uses both.
    componentTree.removeListener (this);
}

//==============================================================================
void TreskListBox::setComponentValue (double newValue, bool sendChangeMessage)
{
    // A NaN or an infinity names no row; it changes neither the selection nor the modulator.
    if (! std::isfinite (newValue))
        return;

    // A row outside the list leaves none selected.
    list.selectRow (TreskNumbers::toInt (newValue, -1), false, true);

    if (sendChangeMessage)
        owner.getProcessor().setValueGeneric ({ newValue, changedByGUI }, false, false);
}

double TreskListBox::getComponentValue()
{
    return firstSelectedRow();
}

// Values are row numbers counted from 0, so five entries give a maximum of 4.
double TreskListBox::getComponentMaxValue()
{
    return valueMap.getMap().size() - 1;
}

// Differs from getComponentValue: the row number is looked up in the map, and the value assigned
// to that entry is returned.
int TreskListBox::getComponentMidiValue()
{
    return valueMap.getMappedValue (firstSelectedRow());
}

juce::String TreskListBox::getComponentText()
{
    return valueMap.getTextForIndex (firstSelectedRow());
}

juce::String TreskListBox::getTextForValue (double value)
{
    // A value that gives no usable number is looked up as row -1 and not as row 0, which would
    // show the first entry's text.
    return valueMap.getTextForIndex (TreskNumbers::toInt (value, -1));
}

void TreskListBox::resized()
{
    TreskComponent::resized();

    // During a restore the list keeps its old bounds.
    if (! isRestoring())
        list.setBounds (getUsableRect());
}

//==============================================================================
int TreskListBox::getNumRows()
{
    ++numRowCountReads;
    return valueMap.getMap().size();
}

// Colours, fonts and justification are read from the properties for each row painted and are kept
// nowhere else, so a repaint is enough to show a change to them.
void TreskListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    using namespace TreskIds;
    auto colourOf = [this] (const juce::Identifier& id) { return colourFromText (getProperty (id).toString()); };

    if (rowIsSelected)
    {
        // Only a selected row is filled; behind the others the list's own background stays
        // visible.
        g.fillAll (colourOf (uiListBoxHighlightBgColour));
        g.setColour (colourOf (uiListBoxHighlightFgColour));
        g.setFont (getFontManager().getFontFromString (getProperty (uiListBoxHighlightFont).toString()));
    }
    else
    {
        g.setColour (colourOf (uiListBoxTextColour));
        g.setFont (getFontManager().getFontFromString (getProperty (uiListBoxFont).toString()));
    }

    // The final true lets a text too long for the row end in an ellipsis.
    g.drawText (TreskShownText::of (valueMap.getTextForIndex (row)), 0, 0, width, height,
                juce::Justification (justificationFromText (getProperty (uiListBoxJustification).toString())), true);
}

// The four callbacks differ only in the event, which picks the slot in rowMethods.
void TreskListBox::listBoxItemClicked (int row, const juce::MouseEvent&)        { callRowMethod (itemClicked, row); }
void TreskListBox::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)  { callRowMethod (itemDoubleClicked, row); }
void TreskListBox::deleteKeyPressed (int lastRowSelected)                        { callRowMethod (deleteKey, lastRowSelected); }
void TreskListBox::returnKeyPressed (int lastRowSelected)                        { callRowMethod (returnKey, lastRowSelected); }

// Sends a row only in single selection; a negative row, reported when nothing is selected, leaves
// the modulator's value alone. setComponentValue selects the row again, but juce::ListBox does not
// report a row that is already the only one selected, so the two do not call each other endlessly.
void TreskListBox::selectedRowsChanged (int lastRowSelected)
{
    // The property decides, not the list's mode a script may have switched.
    if (! (bool) getProperty (TreskIds::uiListBoxMultipleSelection) && lastRowSelected >= 0)
        setComponentValue (lastRowSelected, true);
}

//==============================================================================
void TreskListBox::updateContent()                          { list.updateContent(); }
void TreskListBox::selectRow (int row, bool dontScroll, bool deselectOthersFirst) { list.selectRow (row, dontScroll, deselectOthersFirst); }
// The false allows the list to scroll to the range.
void TreskListBox::selectRangeOfRows (int firstRow, int lastRow) { list.selectRangeOfRows (firstRow, lastRow, false); }
void TreskListBox::deselectRow (int row)                    { list.deselectRow (row); }
void TreskListBox::deselectAllRows()                        { list.deselectAllRows(); }
void TreskListBox::flipRowSelection (int row)               { list.flipRowSelection (row); }

TreskLuaMethod* TreskListBox::getRowMethod (RowEvent event) const
{
    return rowMethods[(size_t) event].get();
}

// The slot is emptied for "-- None" and also when the panel has no Lua manager, so callers must
// expect null from getRowMethod.
void TreskListBox::setRowMethod (RowEvent event, const juce::String& name)
{
    auto* lua = getOwnerPanel().getLuaManager();
    rowMethods[(size_t) event] = name != "-- None" && lua != nullptr ? lua->getMethodManager().getMethod (name) : nullptr;
}

// The method and the Lua manager are both checked at every event, and an event without them is
// dropped silently. The script receives the modulator and the row number.
void TreskListBox::callRowMethod (RowEvent event, int row)
{
    auto* method = rowMethods[(size_t) event].get();
    if (method == nullptr || ! method->isValid())
        return;

    if (auto* lua = getOwnerPanel().getLuaManager())
        lua->getMethodManager().call (method, &owner, row);
}

//==============================================================================
void TreskListBox::applyScrollBarColours()
{
    using S = juce::ScrollBar;
    const int ids[] = { S::backgroundColourId, S::thumbColourId, S::trackColourId };

    // Positions 0 to 2 are the vertical bar and 3 to 5 the horizontal one; i % 3 picks the part.
    // Position 4, for example, is the horizontal bar with ids[1], its thumb.
    for (int i = 0; i < 6; ++i)
    {
        auto& bar = i < 3 ? list.getVerticalScrollBar() : list.getHorizontalScrollBar();
        TreskColourIds::set (bar, ids[i % 3], colourFromText (getProperty (*scrollBarColourProperties[i]).toString()));
    }
}

// Colours and row height are read when the work runs, so changes made in between are covered by
// one pass. The base class gets the full set of flags afterwards.
void TreskListBox::performWork (juce::uint32 work)
{
    if ((work & workScrollBarColours) != 0)
        applyScrollBarColours();

    // The list re-reads its rows when it takes the row height.
    if ((work & workRows) != 0)
        list.setRowHeight (TreskNumbers::toInt (getProperty (TreskIds::uiListBoxRowHeight), 16, 1, maxRowHeight));

    TreskComponent::performWork (work);
}

void TreskListBox::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    // A value tree listener also hears of changes in subtrees, so any tree but the widget's own is
    // ignored.
    if (tree != componentTree)
        return;

    using namespace TreskIds;
    const WorkBatch batch (*this);

    if (id == uiListBoxContent)
    {
        // The processor takes the new content first and the widget copies its result, so the rows
        // shown and the modulator's mapping come from the same entries. The list has to read its
        // rows again afterwards, hence workRows.
        valueMap.copyFrom (owner.getProcessor().setValueMap (getProperty (id).toString()));
        requestWork (workRows);
    }
    else if (id == uiListBoxBackgroundColour)
    {
        TreskColourIds::set (list, juce::ListBox::backgroundColourId, colourFromText (getProperty (id).toString()));
    }
    else if (id == uiListBoxOutline)
    {
        list.setOutlineThickness (TreskNumbers::toInt (getProperty (id), 0, 0, TreskNumbers::maxPixels));
    }
    else if (id == uiListBoxOutlineColour)
    {
        TreskColourIds::set (list, juce::ListBox::outlineColourId, colourFromText (getProperty (id).toString()));
    }
    else if (id == uiListBoxRowHeight)
    {
        requestWork (workRows);
    }
    else if (std::find_if (std::begin (scrollBarColourProperties), std::end (scrollBarColourProperties),
                           [&id] (auto* p) { return *p == id; }) != std::end (scrollBarColourProperties))
    {
        // Any one of the six properties renews the colours of both bars, so the changed one need
        // not be remembered.
        requestWork (workScrollBarColours);
    }
    else if (id == uiListBoxMultipleSelection)
    {
        list.setMultipleSelectionEnabled ((bool) getProperty (id));
    }
    else
    {
        // Looks for the property among the row events; one found in neither this table nor the
        // branches above goes to the base class.
        bool isRowEvent = false;

        for (int i = 0; i < numRowEvents; ++i)
        {
            if (id != *rowEventProperties[i])
                continue;

            // The empty text keeps the method; "-- None" removes it.
            const auto name = getProperty (id).toString();
            // Leaves before the request at the end, as nothing has changed.
            if (name.isEmpty())
                return;

            setRowMethod ((RowEvent) i, name);
            isRowEvent = true;
            break;
        }

        if (! isRowEvent)
        {
            // The return matters: rows and layout are not requested here for a property that the
            // base class handles.
            TreskComponent::valueTreePropertyChanged (tree, id);
            return;
        }
    }

    // Reached after a property handled above. In a restore this general request is left out;
    // content, row height and scroll bar colours have by then requested the work they need
    // themselves.
    if (! isRestoring())
        requestWork (workRows | workLayout);
}
