#pragma once

#include <juce_events/juce_events.h>
#include <juce_data_structures/juce_data_structures.h>

/** Holds the one keep-methods-opened option of the program (true at first):
    whether the search in all methods leaves open the methods it opened that
    had a match. Deleted when the framework shuts down. Message thread only. */
class TreskKeepMethodsOpened : private juce::DeletedAtShutdown
{
public:
    ~TreskKeepMethodsOpened() override;

    /** The shared value, made on first use. */
    static juce::Value& getValue();

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (TreskKeepMethodsOpened)

private:
    TreskKeepMethodsOpened() = default;

    juce::Value value { juce::var (true) };

    JUCE_DECLARE_NON_COPYABLE (TreskKeepMethodsOpened)
};
