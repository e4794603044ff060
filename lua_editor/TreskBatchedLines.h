#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/** Lines bound for a code editor, gathered and put in at its caret as one
    insert once the message loop runs, or at a flush. Each insert makes the
    editor measure every line again, so a burst of lines costs one insert
    and each line the same however long the text already is. Message thread
    only. */
class TreskBatchedLines : private juce::AsyncUpdater
{
public:
    enum Options
    {
        plain = 0,
        forgetsUndo = 1,     // the inserts are no edits: the undo history is cleared after each
        cutsLongLines = 2    // a line longer than the editor lays out is cut there (TreskText::maxLaidOutLine,
                             // a TreskBoundedCodeEditor's longestLine)
    };

    TreskBatchedLines (juce::CodeEditorComponent& editor, int options);
    ~TreskBatchedLines() override;

    /** Takes a line (without its end); it goes in with the others. */
    void add (const juce::String& line);

    /** Puts the lines taken so far in now. */
    void flush();

    /** Forgets the lines not yet put in. */
    void discard();

private:
    void handleAsyncUpdate() override;

    juce::CodeEditorComponent& editor;
    const int options;
    juce::StringArray pending;   // joined once at the flush: appending to one text copies it each time

    JUCE_DECLARE_NON_COPYABLE (TreskBatchedLines)
};
