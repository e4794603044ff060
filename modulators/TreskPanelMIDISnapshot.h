#pragma once

#include <juce_core/juce_core.h>

#include "lua/TreskLuaMethod.h"

class TreskPanel;

/** Sends the current MIDI messages of a panel's modulators one after
    another. Holds the snapshot delay and the two framing script methods;
    the sending comes with the snapshot support. */
class TreskPanelMIDISnapshot
{
public:
    explicit TreskPanelMIDISnapshot (TreskPanel& owner);

    void setDelay (int milliseconds) noexcept { delay = milliseconds; }
    int getDelay() const noexcept { return delay; }

    juce::WeakReference<TreskLuaMethod> snapshotPreMethod, snapshotPostMethod;

private:
    TreskPanel& owner;
    int delay = 0;

    JUCE_DECLARE_NON_COPYABLE (TreskPanelMIDISnapshot)
};
