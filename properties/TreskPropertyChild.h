#pragma once

#include <juce_events/juce_events.h>

/** The editor inside a property row: it shows the property again when asked.
    Every editor is a component as well. */
class TreskPropertyChild : public juce::ChangeBroadcaster
{
public:
    virtual ~TreskPropertyChild() = default;

    /** Shows the property's current value. */
    virtual void refresh() = 0;

    /** Writes what the user changed but has not handed over yet (a change
        still on its way to the property); nothing when there is none. The
        row calls it before it goes. */
    virtual void commitPendingEdit() {}
};
