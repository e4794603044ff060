/*
 * Collects lines in an array and writes them into an editor as one string, either from the async
 * callback or from a direct flush; the callback simply calls the flush.
 */
#include "lua_editor/TreskBatchedLines.h"

#include "foundation/TreskBoundedCodeEditor.h"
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
    pending.add (line);
    triggerAsyncUpdate();
}

void TreskBatchedLines::flush()
{
    cancelPendingUpdate();

    if (pending.isEmpty())
        return;

    // The empty last entry makes the join end in a newline: "a" and "b" give "a\nb\n", so the next
    // batch starts on a line of its own.
    pending.add ({});   // the end of the last line
    const auto joined = pending.joinIntoString ("\n");
    pending.clear();

    // A bounded editor's own longest line, at its font and scale.
    auto longest = TreskText::maxLaidOutLine;
    if (auto* bounded = dynamic_cast<TreskBoundedCodeEditor*> (&editor))
        longest = bounded->longestLine();

    const auto text = (options & cutsLongLines) != 0 ? TreskText::withLinesCut (joined, longest) : joined;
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
