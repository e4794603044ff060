#pragma once

#include <juce_core/juce_core.h>

class TreskMidiMessageOwner;

/** Turns SysEx formulas into message parts and back; the formula work comes
    with the SysEx formula support. */
class TreskSysexProcessor
{
public:
    virtual ~TreskSysexProcessor() = default;
};

/** The SysEx processor of one owner (a panel). */
class TreskSysexProcessorOwned : public TreskSysexProcessor
{
public:
    explicit TreskSysexProcessorOwned (TreskMidiMessageOwner& o) : owner (o) {}

    TreskMidiMessageOwner& getOwner() { return owner; }

private:
    TreskMidiMessageOwner& owner;
};
