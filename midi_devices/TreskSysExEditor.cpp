/*
 * Splits a formula's text once into items, shows them as editable cells and joins the cells' texts
 * again on request. Slider changes go through setLength to applyLength, which creates and deletes
 * the cells and rows. A right press on a cell leads from mouseDown through createInsertMenu to
 * applyMenuChoice, which writes a token or a vendor's ID. Edits end in a change message, after
 * which a listener can call getSysExFormula for the new text. The initial items stay as they were
 * read, so growing after shrinking brings back the original texts, not the edited ones.
 */
#include "midi_devices/TreskSysExEditor.h"

#include "foundation/TreskDialogs.h"
#include "foundation/TreskIds.h"
#include "midi_devices/TreskMIDIProgram.h"
#include "midi_devices/TreskMIDISettingsPanel.h"

namespace
{
    // Ids must be unique across the four tables, the global banks and the vendor range: tokenFor
    // returns the first match, and applyMenuChoice tests the vendor range before it asks tokenFor.
    struct InsertItem
    {
        int id;
        const char* text;
        const char* token;
    };

    const InsertItem variableItems[] = {
        { 1,  "MIDI Channel (7bits)",            "yy" },
        { 2,  "MIDI Channel (4bits)",            "0y" },
        { 3,  "LSB part of value (7bits)",       "LS" },
        { 4,  "MSB part of value (7bits)",       "MS" },
        { 5,  "LSB part of value (4bits)",       "ls" },
        { 6,  "MSB part of value (4bits)",       "ms" },
        { 7,  "Roland JV1010 upper byte",        "r1" },
        { 8,  "Roland JV1010 upper middle byte", "r2" },
        { 9,  "Roland JV1010 lower middle byte", "r3" },
        { 10, "Roland JV1010 lower byte",        "r4" },
    };

    const InsertItem staticItems[] = {
        { 11, "SysEx Start", "f0" },
        { 12, "SysEx EOM",   "f7" },
    };

    const InsertItem programItems[] = {
        { 8192, "Current program number", "tp" },
        { 8193, "Current bank number",    "tb" },
    };

    const InsertItem checksumItems[] = {
        { 13, "2's Complement (Roland, Yamaha)",               "z5" },
        { 14, "Exclusive OR (XOR) (Akai, Korg, Sequential) ",  "X5" },
        { 15, "Simple Summing (Waldorf, Lexicon, Oberheim)",   "w5" },
        { 16, "XOR Byte 1 (Technics)",                         "tc" },
        { 17, "1's Complement (E-mu, Korg)",                   "O5" },
        { 18, "Ignore this byte on input",                     "ii" },
    };

    /** The four banks of global variables: the first menu id and the token's letter. */
    struct GlobalBank
    {
        int firstId;
        char letter;
    };

    // Sixteen ids per bank: 20 to 35, 37 to 52, 53 to 68 and 69 to 84. Id 36 belongs to none of
    // them.
    const GlobalBank globalBanks[] = { { 20, 'k' }, { 37, 'o' }, { 53, 'p' }, { 69, 'n' } };

    // Room for 3072 vendors, above the last global id 84 and below the program items at 8192.
    constexpr int firstVendorId = 1024;
    constexpr int lastVendorId = 4095;

    template <size_t n>
    void addItems (juce::PopupMenu& menu, const InsertItem (&items)[n])
    {
        for (const auto& item : items)
            menu.addItem (item.id, item.text);
    }

    // Searches the item tables, then works out a global variable's token: id 47 lies in the bank
    // that starts at 37, 47 - 37 = 10 is "a" in hex, so the token is "oa". An unknown id gives an
    // empty text, which applyMenuChoice takes as nothing to do.
    juce::String tokenFor (int id)
    {
        auto find = [id] (const auto& items) -> const char*
        {
            for (const auto& item : items)
                if (item.id == id)
                    return item.token;
            return nullptr;
        };

        for (const char* token : { find (variableItems), find (staticItems), find (programItems), find (checksumItems) })
            if (token != nullptr)
                return token;

        for (const auto& bank : globalBanks)
            if (id >= bank.firstId && id < bank.firstId + 16)
                return juce::String::charToString (bank.letter) + juce::String::toHexString (id - bank.firstId);

        return {};
    }

    /** Cuts the text into items at spaces, colons and semicolons outside
        quotes, at most `limit` of them; what follows the last one taken is
        left in `rest`. */
    void splitItems (const juce::String& text, int limit, juce::StringArray& items, juce::String& rest)
    {
        // Without this an empty text would give one empty item, and so one blank cell.
        if (text.isEmpty())
            return;

        const juce::String breaks (" :;"), quotes ("\"'");

        for (auto t = text.getCharPointer();;)
        {
            // Tested before an item is taken, so a text of exactly `limit` items ends at the
            // return below and leaves `rest` empty.
            if (items.size() == limit)
            {
                rest = juce::String (t);
                return;
            }

            auto end = juce::CharacterFunctions::findEndOfToken (t, breaks.getCharPointer(), quotes.getCharPointer());
            items.add (juce::String (t, end));

            if (end.isEmpty())
                return;

            // Steps over one separator, so two in a row give an empty item between them, which
            // becomes a blank cell.
            t = ++end;
        }
    }
}

TreskSysExEditor::TreskSysExEditor (const juce::Value& value, TreskMIDISettingsPanel& o)
    : TreskSysExEditor (value, &o)
{
}

TreskSysExEditor::TreskSysExEditor (const juce::Value& value, TreskMIDISettingsPanel* o)
    : formulaValue (value), owner (o)
{
    lengthSlider = std::make_unique<juce::Slider> ("messageLength");
    lengthSlider->setRange (0.0, 512.0, 1.0);
    lengthSlider->setSliderStyle (juce::Slider::IncDecButtons);
    lengthSlider->setTextBoxStyle (juce::Slider::TextBoxLeft, false, 32, 20);
    lengthSlider->addListener (this);
    addAndMakeVisible (*lengthSlider);

    caption = std::make_unique<juce::Label> ("Length", "Length");
    caption->setFont (juce::Font (14.0f, juce::Font::bold));
    caption->setJustificationType (juce::Justification::centred);
    caption->setEditable (true, true, true);
    caption->addListener (this);
    addAndMakeVisible (*caption);

    // The slider and the caption must exist by now, because applyLength sets the one and its
    // resized() places both. The value is read this once; a later change of it does not reach the
    // cells.
    splitItems (formulaValue.toString(), maxCells, initialItems, initialTail);

    // Nobody listens yet.
    applyLength (initialItems.size(), false);
    // The width holds a full line: the sixteenth cell starts at 16 + 36 * 15 = 556 and ends at
    // 588.
    setSize (612, 256);
}

TreskSysExEditor::~TreskSysExEditor()
{
    lengthSlider = nullptr;
    caption = nullptr;
    rows.clear();
    cells.clear();
}

juce::String TreskSysExEditor::getSysExFormula() const
{
    juce::String formula;

    // A blank cell between others adds just its space, which splitItems reads back as an empty
    // item. Blank cells at either end are lost to trim().
    for (auto* cell : cells)
        formula << cell->getText() << ' ';

    // The last cell's space separates it from the tail. Once the length is below maxCells the
    // formula has been cut short, and the tail goes with the removed cells.
    if (cells.size() == maxCells)
        formula << initialTail;

    return formula.trim();
}

void TreskSysExEditor::setLength (int newLength)
{
    applyLength (newLength, true);
}

void TreskSysExEditor::applyLength (int newLength, bool announce)
{
    length = juce::jlimit (0, (int) maxCells, newLength);
    // Set without notification, or the slider would call back into setLength. The slider ends at
    // 512, so `length` is what holds the number of cells.
    lengthSlider->setValue ((double) length, juce::dontSendNotification);

    // A place past the initial items gives an empty string, hence a blank cell. The array takes
    // ownership of the released label.
    while (cells.size() < length)
        cells.add (createByteLabel (initialItems[cells.size()]).release());

    if (cells.size() > length)
        cells.removeRange (length, cells.size() - length);

    // One more row than there are complete lines.
    rows.clear();
    // 15 cells give one row and 16 give two, since 16 / 16 = 1 and the loop includes its end.
    for (int j = 0; j <= cells.size() / 16; ++j)
        addAndMakeVisible (rows.add (new SysExRow (j)));

    // The editor's own size has not changed, so nothing else would place the new cells and rows.
    resized();

    if (announce)
        sendChangeMessage();
}

std::unique_ptr<juce::Label> TreskSysExEditor::createByteLabel (const juce::String& itemText)
{
    auto cell = std::make_unique<juce::Label> ("byteLabel", itemText);
    cell->setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 15.0f, juce::Font::plain));
    cell->setJustificationType (juce::Justification::centredLeft);
    // Leaving the text field keeps what was typed. The caption passes true as its last argument
    // and drops it.
    cell->setEditable (true, true, false);
    cell->setColour (juce::Label::outlineColourId, cellOutlineColour());

    // Copied to the text field that opens while editing.
    cell->setColour (juce::TextEditor::textColourId, findColour (juce::TextEditor::textColourId));
    cell->setColour (juce::TextEditor::backgroundColourId, findColour (juce::TextEditor::backgroundColourId));
    cell->setColour (juce::TextEditor::highlightColourId, findColour (juce::TextEditor::focusedOutlineColourId));

    cell->addListener (this);
    // Brings the cell's presses to mouseDown. With false, presses in the text field open inside
    // the cell are not passed on.
    cell->addMouseListener (this, false);
    addAndMakeVisible (*cell);
    return cell;
}

juce::PopupMenu TreskSysExEditor::getVendorMenu() const
{
    juce::PopupMenu menu;
    if (owner == nullptr)
        return menu;

    const auto& vendors = owner->getMidiProgram().getMidiVendors();

    // Ids past the vendor range would stand for other items.
    for (int k = 0; k < vendors.getNumChildren() && firstVendorId + k <= lastVendorId; ++k)
        menu.addItem (firstVendorId + k, vendors.getChild (k).getProperty (TreskIds::name).toString());

    return menu;
}

juce::PopupMenu TreskSysExEditor::createInsertMenu() const
{
    juce::PopupMenu menu;

    menu.addSectionHeader ("Insert variable");
    addItems (menu, variableItems);

    menu.addSectionHeader ("Insert static");
    addItems (menu, staticItems);
    menu.addSubMenu ("Vendor ID", getVendorMenu());

    menu.addSectionHeader ("Program variables");
    addItems (menu, programItems);

    menu.addSectionHeader ("Checksums (tN) t=type N=num bytes to count");
    addItems (menu, checksumItems);

    for (int bank = 0; bank < 4; ++bank)
    {
        juce::PopupMenu sub;
        const auto& b = globalBanks[bank];

        for (int d = 0; d < 16; ++d)
            sub.addItem (b.firstId + d, "Global variable [" + juce::String::charToString (b.letter)
                                            + juce::String::toHexString (d) + "]");

        menu.addSubMenu ("Global variable[" + juce::String (bank) + "]", sub);
    }

    return menu;
}

void TreskSysExEditor::applyMenuChoice (juce::Label& cell, int menuItemId)
{
    if (menuItemId >= firstVendorId && menuItemId <= lastVendorId)
    {
        applyVendor (cell, menuItemId - firstVendorId);
        return;
    }

    const auto token = tokenFor (menuItemId);
    if (token.isNotEmpty())
        cell.setText (token, juce::sendNotification);
}

void TreskSysExEditor::applyVendor (juce::Label& cell, int vendorIndex)
{
    if (owner == nullptr)
        return;

    const auto& vendors = owner->getMidiProgram().getMidiVendors();
    const auto id = vendors.getChild (vendorIndex).getProperty (TreskIds::id).toString();

    // One byte as two hex digits. The notification reaches labelTextChanged, which announces the
    // change.
    if (id.length() == 2)
    {
        cell.setText (id, juce::sendNotification);
        return;
    }

    // Covers the empty text of an index without a vendor as well.
    if (id.length() != 6)
        return;

    const int index = cells.indexOf (&cell);
    if (index < 0)
        return;

    // The ID fills this cell and the next two. With 10 cells it can start at index 7 at the
    // latest; index 8 gives 10 >= 10 and the warning, before a cell is touched.
    if (index + 2 >= cells.size())
    {
        TreskDialogs::get().showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "WARNING",
                                                 "Not enough space to fit a 3 byte vendor ID, add some space.", "OK");
        return;
    }

    // "001122" becomes "00", "11" and "22". The cells change silently so that listeners get one
    // message, after the third is written, and not a half-written ID.
    for (int i = 0; i < 3; ++i)
        cells[index + i]->setText (id.substring (2 * i, 2 * i + 2), juce::dontSendNotification);

    sendChangeMessage();
}

void TreskSysExEditor::sliderValueChanged (juce::Slider* slider)
{
    if (slider == lengthSlider.get())
        setLength (juce::roundToInt (slider->getValue()));
}

void TreskSysExEditor::labelTextChanged (juce::Label*)
{
    sendChangeMessage();
}

void TreskSysExEditor::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        return;

    // The editor's own presses arrive here too; the cast gives null for them.
    auto* cell = dynamic_cast<juce::Label*> (e.eventComponent);
    if (cell == nullptr || ! cells.contains (cell))
        return;

    // The menu waits for the choice; the editor may be gone by then.
    juce::Component::SafePointer<juce::Label> safeCell (cell);
    juce::Component::SafePointer<TreskSysExEditor> self (this);

    const int choice = TreskDialogs::get().showPopupMenu (createInsertMenu(),
                                                          juce::PopupMenu::Options().withMousePosition());

    if (self != nullptr && safeCell != nullptr)
        applyMenuChoice (*safeCell, choice);
}

juce::Colour TreskSysExEditor::cellOutlineColour() const
{
    // An empty cell is its outline alone: it must stand out from the editor.
    const auto background = findColour (juce::TextEditor::backgroundColourId);
    // Brightness 0.2 against 0.3 is too close and takes the contrasting colour; 0.2 against 0.4
    // keeps the look's outline, made opaque.
    const auto outline = findColour (juce::TextEditor::outlineColourId);
    return std::abs (outline.getPerceivedBrightness() - background.getPerceivedBrightness()) >= 0.15f
               ? outline.withAlpha (1.0f)
               : background.contrasting (0.4f);
}

void TreskSysExEditor::lookAndFeelChanged()
{
    for (auto* cell : cells)
        cell->setColour (juce::Label::outlineColourId, cellOutlineColour());
}

void TreskSysExEditor::resized()
{
    lengthSlider->setBounds (72, 4, 88, 22);
    caption->setBounds (8, 8, 55, 16);

    // Cell 17 is the second in the second line: x = 16 + 36 = 52, y = 48 + 48 = 96. Its row strip
    // lies at y = 88, just above it.
    for (int i = 0; i < cells.size(); ++i)
        cells.getUnchecked (i)->setBounds (16 + 36 * (i % 16), 48 + 48 * (i / 16), 32, 32);

    for (int j = 0; j < rows.size(); ++j)
        rows.getUnchecked (j)->setBounds (16, 40 + 48 * j, getWidth() - 32, 8);
}

void TreskSysExEditor::paint (juce::Graphics& g)
{
    const auto background = findColour (juce::TextEditor::backgroundColourId);
    g.fillAll (background);

    g.setGradientFill (juce::ColourGradient (background, 0.0f, 0.0f,
                                             findColour (juce::TextEditor::outlineColourId), 0.0f, 32.0f, false));
    // The top 32 pixels are the header behind the slider and the caption; the rows start below it,
    // at 40.
    g.fillRect (0, 0, getWidth(), 32);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffd6d6d6), 0.0f, 29.0f,
                                             juce::Colour (0xff767676), 0.0f, 32.0f, false));
    g.fillRect (0, 29, getWidth(), 3);
}
