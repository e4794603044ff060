#pragma once

#include <juce_core/juce_core.h>

class TreskSysexProcessor;

/** What an owned MIDI message asks of its owner. */
class TreskMidiMessageOwner
{
public:
    virtual ~TreskMidiMessageOwner() = default;

    /** The output channel for owned messages. Called from any thread. */
    virtual int getOwnedMidiMessageChannel() = 0;

    virtual TreskSysexProcessor* getSysexProcessor() = 0;

    /** The global variables: 32-bit integers with their own lock. */
    virtual juce::Array<int, juce::CriticalSection>& getGlobalVariables() = 0;

    /** The lock that guards the owner's messages; none by default. */
    virtual juce::ReadWriteLock* getMessageLock() { return nullptr; }
};
