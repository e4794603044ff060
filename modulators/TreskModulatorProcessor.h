#pragma once

#include <juce_events/juce_events.h>
#include <memory>

#include "modulators/TreskMidiMessage.h"
#include "modulators/TreskMidiMessageOwner.h"

class TreskModulator;
class TreskLuaMethod;

/** Where a modulator value change came from. */
enum TreskModulatorValueChangeSource
{
    initialValue = 0,
    changedByHost,
    changedByMidiIn,
    changedByMidiController,
    changedByGUI,
    changedByLua,
    changedByProgram,
    changedByLink,
    changeByUnknown
};

/** A modulator value with the source of its change. */
struct TreskModulatorValue
{
    double value = -1.0;
    int source = initialValue;
};

/** The value, range, flags and MIDI messages of one modulator, under one
    read-write lock. Values are stored and published in the modulator's
    modulatorValue by an asynchronous update; turning them into MIDI, the
    value map and the script methods are still to come. */
class TreskModulatorProcessor : public juce::AsyncUpdater,
                                public TreskMidiMessageOwner
{
public:
    explicit TreskModulatorProcessor (TreskModulator& owner);
    ~TreskModulatorProcessor() override;

    /** Stores the value unless it equals the current one (force publishes it
        again) and publishes it on the message thread. */
    void setValueGeneric (const TreskModulatorValue& newValue, bool force = false, bool mute = false);

    /** The MIDI value for a value; the identity until expressions come. */
    int getValueForMidiMessage (int value) const { return value; }

    void setLinkedToGlobal (bool linked, int index);
    bool isLinkedToGlobal() const;
    int getGlobalIndex() const;

    void setMaximum (double max);
    void setMinimum (double min);
    void setMuted (bool muted);
    bool isMuted() const;

    void setForwardExpression (const juce::String& text);
    void setReverseExpression (const juce::String& text);

    TreskModulatorValue getCurrent() const;
    double getValue() const;
    double getMaximum() const;
    double getMinimum() const;

    /** The three script methods; a name no method has clears the reference. */
    enum MethodSlot { valueChangeMethod, forwardMethod, reverseMethod };
    void setMethod (MethodSlot slot, const juce::String& name);
    TreskLuaMethod* getMethod (MethodSlot slot) const;

    TreskOwnedMidiMessage& getMainMessage() { return *mainMessage; }
    TreskOwnedMidiMessage& getControllerMessage() { return *controllerMessage; }

    juce::ReadWriteLock& getLock() noexcept { return lock; }

    void handleAsyncUpdate() override;

    int getOwnedMidiMessageChannel() override;
    TreskSysexProcessor* getSysexProcessor() override;
    juce::Array<int, juce::CriticalSection>& getGlobalVariables() override;

private:
    TreskModulator& owner;
    juce::ReadWriteLock lock;
    bool forwardValid = false;
    bool reverseValid = false;
    bool valueMapInUse = false;
    bool linkedToGlobal = false;
    bool muted = false;
    juce::Expression forwardExpression, reverseExpression;
    std::unique_ptr<TreskOwnedMidiMessage> mainMessage, controllerMessage;
    TreskModulatorValue current;
    int globalIndex = -1;
    double maximum = 127.0;
    double minimum = 0.0;
    juce::WeakReference<TreskLuaMethod> methods[3];

    JUCE_DECLARE_NON_COPYABLE (TreskModulatorProcessor)
};
