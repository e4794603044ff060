#pragma once

#include <juce_gui_extra/juce_gui_extra.h>
#include <atomic>

#include "lua/TreskLuaCodeSource.h"

class TreskLuaMethod;

/** The code editor of one method: holds the document whose text the method
    saves. Stand-in until the script editor exists; it registers itself with
    its method and counts the refreshes asked of its tab. */
class TreskLuaMethodCodeEditor : public TreskLuaCodeSource
{
public:
    explicit TreskLuaMethodCodeEditor (TreskLuaMethod& method);
    ~TreskLuaMethodCodeEditor() override;

    juce::CodeDocument& getDocument() override { return document; }
    TreskLuaMethod* getMethod() const;

    /** Asks for the tab's title to be refreshed (the method was renamed). */
    void triggerRefresh() override { ++refreshRequests; }
    int getNumRefreshRequests() const noexcept { return refreshRequests.load(); }

    // What the program's commands reach. Stand-ins until the code editor
    // component exists.

    /** Stores the document as the method's code and compiles it. */
    void saveAndCompileDocument();
    void toggleSingleLineComment() {}
    void toggleMultiLineComment() {}
    void duplicateLine() {}

    /** Shows the go-to-line panel, focused. */
    void showGoToPanel() {}

    /** Shows the find panel, with the replace row when asked. */
    void showFindPanel (bool withReplace) { juce::ignoreUnused (withReplace); }

private:
    juce::CodeDocument document;
    juce::WeakReference<TreskLuaMethod> method;
    std::atomic<int> refreshRequests { 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (TreskLuaMethodCodeEditor)
    JUCE_DECLARE_NON_COPYABLE (TreskLuaMethodCodeEditor)
};
