#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TreskEditor;
class TreskManager;
class TreskProcessor;
class TreskProcessorEditorForLive;

/** The floating top-level window that holds the main editor for old Live
    hosts; the host's own window only gets a thin strip that it follows. */
class TreskEditorWrapper : public juce::DocumentWindow
{
public:
    TreskEditorWrapper (TreskProcessorEditorForLive& liveEditor, TreskProcessor& processor, TreskManager& owner);
    ~TreskEditorWrapper() override;

    /** The window's own layout, then the strip takes its width at height 16. */
    void resized() override;

    TreskEditor* getEditor() const;

private:
    TreskProcessorEditorForLive& liveEditor;

    JUCE_DECLARE_NON_COPYABLE (TreskEditorWrapper)
};
