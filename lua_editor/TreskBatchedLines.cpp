#include "lua_editor/TreskBatchedLines.h"

#include "foundation/TreskText.h"

TreskBatchedLines::TreskBatchedLines (juce::CodeEditorComponent& e, int o) : editor (e), options (o)
{
}

TreskBatchedLines::~TreskBatchedLines()
{
    cancelPendingUpdate();
}

void TreskBatchedLines::add (const juce::String& line)
{
    pending << line << "\n";
    triggerAsyncUpdate();
}

void TreskBatchedLines::flush()
{
    cancelPendingUpdate();

    if (pending.isEmpty())
        return;

    const auto text = (options & cutsLongLines) != 0 ? TreskText::withLinesCut (pending) : pending;
    pending.clear();
    editor.insertTextAtCaret (text);

    if ((options & forgetsUndo) != 0)
        editor.getDocument().clearUndoHistory();
}

void TreskBatchedLines::discard()
{
    cancelPendingUpdate();
    pending.clear();
}

void TreskBatchedLines::handleAsyncUpdate()
{
    flush();
}
