#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "midi_devices/SysExRow.h"

class TreskMIDISettingsPanel;

/** Edits a SysEx formula as a grid of byte cells, numbered from 1 in lines
    of 16, with a length control and a pop-up menu on each cell that puts a
    token, a fixed byte or a manufacturer's ID into it. Every edit of a cell,
    of the length or of the caption is announced as a change message; the
    formula value itself is only read. Message thread only. */
class TreskSysExEditor : public juce::Component,
                         public juce::Slider::Listener,
                         public juce::Label::Listener,
                         public juce::ChangeBroadcaster
{
public:
    /** Splits the value's text into the initial items and makes one cell for
        each. Announces nothing. */
    TreskSysExEditor (const juce::Value& formulaValue, TreskMIDISettingsPanel& owner);

    /** Without a panel (a formula of the global settings) the vendor menu is empty. */
    TreskSysExEditor (const juce::Value& formulaValue, TreskMIDISettingsPanel* owner);
    ~TreskSysExEditor() override;

    /** The cells' texts in order, each followed by a space, trimmed. */
    juce::String getSysExFormula() const;

    /** Sets the number of cells: new cells take the initial item at their
        place, cells beyond the length are deleted. Announces a change. */
    void setLength (int newLength);
    int getLength() const noexcept { return length; }

    /** A new visible child cell with that text, wired to the editor. */
    std::unique_ptr<juce::Label> createByteLabel (const juce::String& itemText);

    /** One item per manufacturer, id 1024 + its place in the list. */
    juce::PopupMenu getVendorMenu() const;

    /** The menu a right press on a cell shows. */
    juce::PopupMenu createInsertMenu() const;

    /** Puts what the menu item of that id stands for into the cell; ids
        without a meaning (0 for a dismissed menu) change nothing. */
    void applyMenuChoice (juce::Label& cell, int menuItemId);

    int getNumCells() const noexcept { return cells.size(); }
    juce::Label* getCell (int index) const noexcept { return cells[index]; }
    int getNumRows() const noexcept { return rows.size(); }
    SysExRow* getRow (int index) const noexcept { return rows[index]; }
    juce::Slider& getLengthSlider() noexcept { return *lengthSlider; }
    juce::Label& getCaption() noexcept { return *caption; }

    /** The most cells the editor makes; the items of a longer formula past
        that are kept as they were and written back behind the last cell. */
    static constexpr int maxCells = 4096;

    void sliderValueChanged (juce::Slider* slider) override;
    void labelTextChanged (juce::Label* label) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

    /** The cells' outlines follow the look: they stand out from the editor's background. */
    void lookAndFeelChanged() override;

private:
    void applyLength (int newLength, bool announce);
    void applyVendor (juce::Label& cell, int vendorIndex);
    juce::Colour cellOutlineColour() const;

    juce::Value formulaValue;
    TreskMIDISettingsPanel* const owner;
    juce::StringArray initialItems;
    juce::String initialTail;   // the formula's text past maxCells items
    juce::OwnedArray<juce::Label> cells;
    juce::OwnedArray<SysExRow> rows;
    int length = 0;
    std::unique_ptr<juce::Slider> lengthSlider;
    std::unique_ptr<juce::Label> caption;

    JUCE_DECLARE_NON_COPYABLE (TreskSysExEditor)
};
