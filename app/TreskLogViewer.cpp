/*
 * Feeds log messages into a code editor in batches. The constructor registers the viewer with the
 * log; messageLogged filters each message and hands its formatted text to pendingLines, which
 * holds it until the batch is put into the editor, at the latest when flush is called. The
 * tokeniser colours what the document holds.
 */
#include "app/TreskLogViewer.h"

#include "app/TreskChildWindowContainer.h"
#include "foundation/TreskFontManager.h"
#include "lua_editor/TreskBatchedLines.h"
#include "manager/TreskManager.h"

TreskLogViewer::TreskLogViewer (TreskManager& o) : owner (o)
{
    editor = std::make_unique<juce::CodeEditorComponent> (document, &tokeniser);
    addAndMakeVisible (*editor);
    editor->setName ("logEditor");
    editor->setFont (juce::Font (owner.getFontManager().getDefaultMonospacedFontName(), 14.0f, juce::Font::plain));
    editor->setWantsKeyboardFocus (false);
    editor->setColour (juce::CodeEditorComponent::backgroundColourId, juce::Colour (0xffffffff));

    // Lines are not edits: keeping them for undo would only grow without end.
    pendingLines = std::make_unique<TreskBatchedLines> (*editor, TreskBatchedLines::forgetsUndo);

    log = owner.getLog();
    if (log != nullptr)
        log->addListener (this);

    setSize (600, 400);
}

TreskLogViewer::~TreskLogViewer()
{
    // The log may have gone first, at shutdown.
    if (log != nullptr && log == TreskLog::getInstance())
        log->removeListener (this);

    // The batch was built on the editor, so it goes first. The editor in turn uses document and
    // tokeniser, which are members and outlive both.
    pendingLines.reset();
    editor.reset();
}

juce::StringArray TreskLogViewer::getMenuBarNames()
{
    return { "View" };
}

juce::PopupMenu TreskLogViewer::getMenuForIndex (int topLevelMenuIndex, const juce::String&)
{
    juce::PopupMenu menu;
    if (topLevelMenuIndex == 0)
        menu.addItem (clearWindowItemId, "Clear window");
    return menu;
}

void TreskLogViewer::menuItemSelected (int menuItemID, int)
{
    if (menuItemID == clearWindowItemId)
        clear();
}

void TreskLogViewer::clear()
{
    // Waiting lines go first, otherwise the next flush would put old lines into the emptied
    // window. The undo history goes last, because replacing the content is itself an edit that
    // undo could bring back.
    pendingLines->discard();
    document.replaceAllContent ({});
    document.clearUndoHistory();
}

bool TreskLogViewer::isWindowVisible() const
{
    auto* container = getContainer();
    auto* window = container != nullptr ? container->getParentComponent() : nullptr;
    return window != nullptr && window->isVisible();
}

void TreskLogViewer::messageLogged (const TreskLogMessage& message)
{
    // Lines logged while the window is hidden are dropped, not kept for when it is shown again.
    if (! isWindowVisible())
        return;

    if (message.level == TreskLog::Lua || message.level == TreskLog::MidiIn || message.level == TreskLog::MidiOut)
        return;

    pendingLines->add (TreskLog::formatMessage (message, true));
}

void TreskLogViewer::flush()
{
    pendingLines->flush();
}

void TreskLogViewer::resized()
{
    editor->setBounds (getLocalBounds());
}
