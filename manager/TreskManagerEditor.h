#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The main editor, as the manager uses it. It hands itself to the manager
    when it is made; the manager lets go of it when it is gone. */
class TreskManagerEditor
{
public:
    virtual ~TreskManagerEditor() = default;

    /** Takes the active panel's look and menu bar again. */
    virtual void updateLookAndFeel() = 0;

    /** Performs the command as invoked from that component. */
    virtual void invokeCommand (int commandId, juce::Component* originatingComponent) = 0;

    virtual void setEditorSize (int width, int height) = 0;

    /** Alerts in the editor's look: the system's own windows or the framework's. */
    virtual void setUsingNativeAlertWindows (bool useNative) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (TreskManagerEditor)
};
