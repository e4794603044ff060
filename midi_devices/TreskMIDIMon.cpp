/*
 * Shows logged MIDI traffic in two text views and lets a menu flip the log's option bits. The
 * constructor builds the views and registers with the log, which then calls back with each
 * message; the message's level picks the view, and show() appends the formatted text. The option
 * bits live only in the manager tree: the menu reads them whenever it is built and a selection
 * writes them back, so no copy here can go stale.
 */
#include "midi_devices/TreskMIDIMon.h"

#include "foundation/TreskFontManager.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskNumbers.h"
#include "midi_devices/TreskMIDIProgram.h"

namespace
{
    struct ViewItem
    {
        // The item's option bit plus 10: 42 stands for bit 32 and 1034 for bit 1024. Drawing the
        // ticks and toggling both subtract the 10 again.
        int id;
        const char* text;
    };

    const ViewItem viewItems[] = { { 12, "Show name" }, { 14, "Show channel" }, { 18, "Show number" },
                                   { 26, "Show value" }, { 42, "Show RAW data" }, { 74, "Show timestamp" },
                                   { 138, "RAW data in decimal" }, { 1034, "Show device name" },
                                   { 4106, "Show RAW data size" } };

    bool isViewItem (int id)
    {
        // The two coloured monitor items are not in the table because getMenuForIndex adds them
        // itself, so their ids must be accepted here separately.
        if (id == 266 || id == 522)
            return true;

        for (auto& item : viewItems)
            if (item.id == id)
                return true;

        return false;
    }
}

TreskMIDIMon::TreskMIDIMon (TreskMIDIProgram& o) : owner (o)
{
    // The 1 is the bar's own place in the layout and must match its position in the list in
    // resized().
    resizer = std::make_unique<juce::StretchableLayoutResizerBar> (&layout, 1, false);
    outputView = std::make_unique<juce::CodeEditorComponent> (outputDocument, nullptr);
    inputView = std::make_unique<juce::CodeEditorComponent> (inputDocument, nullptr);
    outputView->setName ("outMon");
    inputView->setName ("inMon");

    const juce::Font font (owner.getFontManager().getDefaultMonospacedFontName(), 12.0f, juce::Font::plain);
    for (auto* view : { outputView.get(), inputView.get() })
        view->setFont (font);

    outputView->setColour (juce::CodeEditorComponent::backgroundColourId, juce::Colour (0xffffacac));
    inputView->setColour (juce::CodeEditorComponent::backgroundColourId, juce::Colour (0xffb3ffac));

    addAndMakeVisible (*outputView);
    addAndMakeVisible (*resizer);
    addAndMakeVisible (*inputView);

    // Negative sizes are fractions of the total height, given as minimum, maximum and preferred
    // size. At 400 pixels each view prefers 196 and the bar 4.
    layout.setItemLayout (0, -0.001, -1.0, -0.49);
    layout.setItemLayout (1, -0.001, -0.01, -0.01);
    layout.setItemLayout (2, -0.001, -1.0, -0.49);

    log = owner.getLog();
    if (log != nullptr)
        log->addListener (this);

    setSize (500, 400);
}

TreskMIDIMon::~TreskMIDIMon()
{
    // The log may already be gone at shutdown.
    if (log != nullptr && TreskLog::getInstance() == log)
        log->removeListener (this);

    // The bar works on the layout and the editors on the documents, all members of this object, so
    // these three go first.
    resizer.reset();
    outputView.reset();
    inputView.reset();
}

void TreskMIDIMon::resized()
{
    // The order must follow the layout's item numbers: 0 output, 1 bar, 2 input.
    juce::Component* items[] = { outputView.get(), resizer.get(), inputView.get() };
    layout.layOutComponents (items, 3, 0, 0, getWidth(), getHeight(), true, true);
}

juce::StringArray TreskMIDIMon::getMenuBarNames()
{
    return { "View" };
}

juce::PopupMenu TreskMIDIMon::getMenuForIndex (int topLevelMenuIndex, const juce::String&)
{
    juce::PopupMenu menu;
    if (topLevelMenuIndex != 0)
        return menu;

    // 6014 holds the bits of all menu items except 128, the decimal RAW data. menuItemSelected
    // uses the same number, so that a tick and its toggle start from the same value.
    const int options = TreskNumbers::toInt (owner.getManagerTree().getProperty (TreskIds::treskLogOptions), 6014);
    for (auto& item : viewItems)
        menu.addItem (item.id, item.text, true, (options & (item.id - 10)) != 0);

    menu.addSeparator();

    for (auto [id, text, colour] : { std::make_tuple (266, "Monitor input", 0xff21c630u),
                                     std::make_tuple (522, "Monitor output", 0xffc62121u) })
    {
        juce::PopupMenu::Item item (text);
        item.itemID = id;
        item.isTicked = (options & (id - 10)) != 0;
        item.colour = juce::Colour (colour);
        menu.addItem (std::move (item));
    }

    return menu;
}

void TreskMIDIMon::menuItemSelected (int menuItemID, int topLevelMenuIndex)
{
    // An id outside the menu would flip unrelated bits: 13 would change bits 1 and 2 together.
    if (topLevelMenuIndex != 0 || ! isViewItem (menuItemID))
        return;

    auto& tree = owner.getManagerTree();
    const int options = TreskNumbers::toInt (tree.getProperty (TreskIds::treskLogOptions), 6014);
    // XOR flips just the one bit: choosing 42 turns 6014 into 5982. The null undo manager keeps
    // the change out of any undo history.
    tree.setProperty (TreskIds::treskLogOptions, options ^ (menuItemID - 10), nullptr);
}

void TreskMIDIMon::messageLogged (const TreskLogMessage& message)
{
    // Messages that arrive while the monitor is hidden are dropped, not kept for later.
    if (! isVisible())
        return;

    if (message.level == TreskLog::MidiIn)
        show (*inputView, inputDocument, TreskIds::treskMidiMonInputBufferSize, message);
    else if (message.level == TreskLog::MidiOut)
        show (*outputView, outputDocument, TreskIds::treskMidiMonOutputBufferSize, message);
}

void TreskMIDIMon::show (juce::CodeEditorComponent& view, juce::CodeDocument& document, const juce::Identifier& limit,
                         const TreskLogMessage& message)
{
    const int maximum = TreskNumbers::toInt (owner.getManagerTree().getProperty (limit), 8192, 0);

    // The check comes before the insertion, so a view can exceed its limit by one message: with a
    // limit of 8192, a document of 8190 characters still takes the next message, and the one after
    // that may empty it.
    if (document.getNumCharacters() > maximum)
    {
        document.replaceAllContent ({});
        // What was emptied is not kept for undo either.
        document.clearUndoHistory();
    }

    view.insertTextAtCaret (TreskLog::formatMessage (message, false) + "\n");
}
