#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include "foundation/TreskChildWindowContent.h"
#include "foundation/TreskLog.h"
#include "app/TreskLogViewerTokeniser.h"

class TreskBatchedLines;
class TreskManager;

/** The log viewer window's content: the log's lines, each coloured by its
    level, appended at the caret while the window is visible. */
class TreskLogViewer : public TreskChildWindowContent,
                       public TreskLog::Listener
{
public:
    enum { clearWindowItemId = 2 };

    explicit TreskLogViewer (TreskManager& owner);
    ~TreskLogViewer() override;

    juce::uint8 getType() override { return 2; }
    juce::String getContentName() override { return "Log viewer"; }

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

    /** Takes the line now; it reaches the editor with the others of the same
        delivery, at once, at the caret. */
    void messageLogged (const TreskLogMessage& message) override;

    /** Puts the lines taken so far into the editor now. */
    void flush();

    /** Empties the window. */
    void clear();

    void resized() override;
    void paint (juce::Graphics&) override {}

    juce::CodeDocument& getDocument() noexcept { return document; }
    juce::CodeEditorComponent& getEditor() noexcept { return *editor; }

private:
    bool isWindowVisible() const;

    TreskManager& owner;
    TreskLog* log = nullptr;
    juce::CodeDocument document;
    TreskLogViewerTokeniser tokeniser;
    std::unique_ptr<juce::CodeEditorComponent> editor;
    std::unique_ptr<TreskBatchedLines> pendingLines;   // taken, not yet in the editor

    JUCE_DECLARE_NON_COPYABLE (TreskLogViewer)
};
