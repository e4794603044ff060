#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "properties/TreskPropertyChild.h"

/** Shows a count of milliseconds since 1970 as a local date and time;
    read-only. */
class TreskTimestampProperty : public juce::Component,
                               public TreskPropertyChild
{
public:
    explicit TreskTimestampProperty (const juce::Value& value);

    void resized() override;
    void refresh() override;

    juce::Label& getLabel() noexcept { return *label; }

    /** The local "%Y-%m-%d %H:%M:%S" text of a count of milliseconds. */
    static juce::String formatMilliseconds (juce::int64 milliseconds);

private:
    std::unique_ptr<juce::Label> label;
    juce::Value value;

    JUCE_DECLARE_NON_COPYABLE (TreskTimestampProperty)
};
