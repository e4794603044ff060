#pragma once

#include <juce_events/juce_events.h>
#include <atomic>
#include <memory>
#include <vector>

#include "foundation/TreskScriptLock.h"
#include "modulators/TreskMidiMessage.h"
#include "modulators/TreskMidiMessageOwner.h"
#include "panel/TreskValueMap.h"

class TreskModulator;
class TreskLuaMethod;
class TreskPanel;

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

/** The value engine of one modulator: value and source, range, value map,
    forward and reverse expressions, script methods and the two MIDI messages,
    all under one read-write lock. A value from a widget, script, program,
    link, MIDI or the host is turned into MIDI (or back), stored, and
    published on the message thread by an asynchronous update.

    Locks: when a script method may run on a road, the panel's script-method
    lock is taken before this lock. Other modulators read this one's value
    from a snapshot, never under its lock. */
class TreskModulatorProcessor : public juce::AsyncUpdater,
                                public juce::Expression::Scope,
                                public TreskMidiMessageOwner
{
public:
    explicit TreskModulatorProcessor (TreskModulator& owner);
    ~TreskModulatorProcessor() override;

    //==========================================================================
    /** Stores the value unless it equals the current one, sends it as MIDI
        (unless mute) and tells the host. With force an equal value is sent
        and published again, keeping the stored source. */
    void setValueGeneric (const TreskModulatorValue& newValue, bool force = false, bool mute = false);

    /** Merges received bytes into the main (or, for the controller input, the
        controller) message and stores the value they carry. */
    void setValueFromMIDI (const TreskMidiMessage& received, int sourceDeviceType);

    /** A normalised host value mapped onto the range, rounded, stored and sent. */
    void setValueFromHost (float normalised);

    /** The same for a host change that arrived with that stamp
        (takeArrivalStamp): nothing when a value from anywhere else was
        stored after it arrived, so a late host change never replaces a
        newer value. */
    void setValueFromHost (float normalised, juce::uint64 arrival);

    /** A number larger than every one taken before, from one counter for the
        whole program: the order in which host changes and other values
        arrive. Any thread. */
    static juce::uint64 takeArrivalStamp() noexcept;

    /** Writes the MIDI value of the current value into the main message and
        sends it, unless the modulator restores or is muted. */
    void sendMidiMessage();

    /** The MIDI value for a value: value map, forward expression, forward script. */
    int getValueForMidiMessage (int value);

    /** Tells the host the normalised current value when the modulator is exported. */
    void setParameterNotifyingHost();

    /** Starts loading what setValueFromMIDI reads and writes, its lock
        included, into the cache, without waiting for it or changing it. */
    void prefetchForMidi() const noexcept;

    /** A value toward zero, clamped to the int range; NaN gives 0. Values
        come from scripts, hosts and files: no plain cast may see them. */
    static int truncate (double value) noexcept;

    //==========================================================================
    void setLinkedToGlobal (bool linked, int index);
    bool isLinkedToGlobal() const;
    int getGlobalIndex() const;

    void setMaximum (double max);
    void setMinimum (double min);
    void setMuted (bool muted);
    bool isMuted() const;

    void setForwardExpression (const juce::String& text);

    /** Limits on expression texts: the framework's parser recurses once per
        bracket and per sign, and reads numbers into a signed integer. */
    static constexpr int maxExpressionLength = 16384;
    static constexpr int maxExpressionDepth = 256;
    static constexpr int maxNumberDigits = 64;

    /** Why the text cannot be taken as an expression (too long, nested too
        deep, a number with too many digits); empty when it can. */
    static juce::String checkExpressionLimits (const juce::String& text);
    void setReverseExpression (const juce::String& text);

    /** Rebuilds the value map from its text; the range becomes its positions. */
    TreskValueMap& setValueMap (const juce::String& text);
    void setValueMapCopy (const TreskValueMap& other);
    bool isValueMapInUse() const;

    /** Under the lock: the number of the map entry at the current position. */
    double getValueMapped() const;

    /** The map; hold the lock while using it off the message thread. */
    TreskValueMap& getValueMap() noexcept { return valueMap; }

    TreskModulatorValue getCurrent() const;
    double getValue() const;
    double getMaximum() const;
    double getMinimum() const;

    /** The value as last stored, readable from any thread without the lock. */
    double getValueSnapshot() const noexcept { return valueSnapshot.load (std::memory_order_relaxed); }

    /** The range as last set, the same way. */
    double getMinimumSnapshot() const noexcept { return minimumSnapshot.load (std::memory_order_relaxed); }
    double getMaximumSnapshot() const noexcept { return maximumSnapshot.load (std::memory_order_relaxed); }

    /** Mirrors of the modulator's vstIndex, modulatorCustomIndex and export
        flag, kept by its property handler for other threads. */
    void setVstIndexMirror (int index) noexcept { vstIndexMirror.store (index); }
    void setCustomIndexMirror (int index) noexcept { customIndexMirror.store (index); }
    void setExportedMirror (bool exported) noexcept { exportedMirror.store (exported); }
    int getVstIndexMirror() const noexcept { return vstIndexMirror.load(); }

    /** Whether the host reaches this modulator under its number: kept by the
        host-parameter map, which finds the earliest of the modulators that
        share a number. Only that one tells the host its value. */
    void setHostParameterMirror (bool reached) noexcept { hostParameterMirror.store (reached); }
    bool isHostParameter() const noexcept { return hostParameterMirror.load(); }
    int getCustomIndexMirror() const noexcept { return customIndexMirror.load(); }

    /** The three script methods; a name no method has clears the reference. */
    enum MethodSlot { valueChangeMethod, forwardMethod, reverseMethod };
    void setMethod (MethodSlot slot, const juce::String& name);

    /** setMethod in two steps: the panel's method of that name (null when
        there is none), then attaching it (null detaches). */
    TreskLuaMethod* findMethod (const juce::String& name) const;
    void attachMethod (MethodSlot slot, TreskLuaMethod* method);
    TreskLuaMethod* getMethod (MethodSlot slot) const;

    TreskOwnedMidiMessage& getMainMessage() { return mainMessage; }
    TreskOwnedMidiMessage& getControllerMessage() { return controllerMessage; }

    juce::ReadWriteLock& getLock() noexcept { return lock; }

    void handleAsyncUpdate() override;

    /** Publishes at once, on the message thread, when an update is on its
        way, also one that waits in the panel's queue of values from MIDI. */
    void handleUpdateNowIfNeeded();

    /** Whether an update is on its way, by either road. */
    bool isUpdatePending() const noexcept { return publishPending.load() || juce::AsyncUpdater::isUpdatePending(); }

    /** While one is open on a thread, the updates that values of the panel's
        modulators set there trigger wait in the panel's queue, as values
        from MIDI do, instead of posting a message each; the panel's update
        or handleUpdateNowIfNeeded publishes them. */
    class PanelQueueScope
    {
    public:
        explicit PanelQueueScope (TreskPanel& panel);
        ~PanelQueueScope();

    private:
        TreskPanel* const outer;

        JUCE_DECLARE_NON_COPYABLE (PanelQueueScope)
    };

    /** Values stored from received MIDI on one thread, for one panel, handed
        to the panel's queue together: one hand-off for a whole buffer of
        received messages instead of one for each value. While a Gathering
        scope of a batch is open on a thread, the values of that panel's
        modulators stored there wait in the batch until it hands them over,
        in the order stored; the scope's end hands over what is left. */
    class PublishBatch
    {
    public:
        explicit PublishBatch (TreskPanel& panel);
        ~PublishBatch();

        /** Hands the waiting values to the panel's queue. */
        void handOver();

        /** handOver of the batch gathering on this thread, if any: whatever
            the panel is told next comes after these values. */
        static void handOverGathering();

        class Gathering
        {
        public:
            explicit Gathering (PublishBatch& batch);
            ~Gathering();

        private:
            PublishBatch& batch;
            PublishBatch* const outer;

            JUCE_DECLARE_NON_COPYABLE (Gathering)
        };

    private:
        friend class TreskModulatorProcessor;

        /** Takes a processor that goes away out of this thread's batch;
            true when it was there. */
        static bool forget (TreskModulatorProcessor& processor);

        TreskPanel& panel;
        std::vector<TreskModulatorProcessor*> waiting;

        JUCE_DECLARE_NON_COPYABLE (PublishBatch)
    };

   #if TRESK_TEST_HOOKS
    /** Told of every value that a received message stored, on the input
        thread, under the write lock; one observer for the whole process. */
    struct MidiValueObserver
    {
        virtual ~MidiValueObserver() = default;
        virtual void midiValueStored (TreskModulatorProcessor& processor, double value) = 0;
    };

    /** Null removes it; the caller keeps it alive until then. */
    static void setMidiValueObserver (MidiValueObserver* observer) noexcept;
   #endif

    //==========================================================================
    juce::String getScopeUID() const override { return "mProcessor"; }
    juce::Expression getSymbolValue (const juce::String& symbol) const override;
    double evaluateFunction (const juce::String& functionName, const double* parameters, int numParameters) const override;
    void visitRelativeScope (const juce::String& scopeName, Visitor& visitor) const override;

    int getOwnedMidiMessageChannel() override;
    TreskSysexProcessor* getSysexProcessor() override;
    juce::Array<int, juce::CriticalSection>& getGlobalVariables() override;
    juce::ReadWriteLock* getMessageLock() override { return &lock; }

private:
    template <typename Body>
    void writeWithScripts (MethodSlot slot, Body&& body);

    TreskScriptLock* getScriptLock() const;
    int valueForMidi (int value);
    int midiToValue (TreskMidiMessage& message);
    double evaluate (const juce::Expression& expression, bool valid, double fallback, const char* logPrefix) const;
    void sendLocked();
    void storeLocked (const TreskModulatorValue& value);
    void notifyHost (double value, double min, double max);
    void callValueChangeMethod (const TreskModulatorValue& published);
    /** Triggers the asynchronous update unless one is on its way already. */
    void publishLater();

    /** The same for a value from received MIDI: it waits in the panel's
        queue, which one message of the panel publishes. */
    void publishWithPanel();

    TreskModulator& owner;
    TreskPanel& ownerPanel;

    // What a received message reads and writes lies together, in front of
    // the lock, so that a value from MIDI touches few cache lines.
    // methodAttached: set with the slot under the write lock; stays set when
    // the method is deleted, so that slot is then still read under the
    // script-method lock.
    std::atomic<bool> methodAttached[3] {};
    bool forwardValid = false;
    bool reverseValid = false;
    bool valueMapInUse = false;
    bool linkedToGlobal = false;
    bool muted = false;
    TreskModulatorValue current;
    std::atomic<double> valueSnapshot { -1.0 };
    std::atomic<double> minimumSnapshot { 0.0 }, maximumSnapshot { 127.0 };
    double maximum = 127.0;
    double minimum = 0.0;
    juce::WeakReference<TreskLuaMethod> methods[3];
    std::atomic<int> vstIndexMirror { -1 };
    std::atomic<int> customIndexMirror { 0 };
    std::atomic<bool> exportedMirror { false };
    std::atomic<bool> hostParameterMirror { false };
    std::atomic<bool> publishPending { false };   // an asynchronous update is on its way
    std::atomic<bool> publishQueued { false };    // ... in the panel's queue or a batch for it

    juce::ReadWriteLock lock;
    juce::Expression forwardExpression, reverseExpression;
    int globalIndex = -1;
    juce::uint64 ownValueArrival = 0;   // the stamp of the last value stored that was not a host's
    bool reverseCounted = false;   // told the panel of a reverse method
    TreskValueMap valueMap;
    // Last: they are made from the fields above, and keep out of the way of
    // the ones a received value touches.
    TreskOwnedMidiMessage mainMessage, controllerMessage;

    JUCE_DECLARE_NON_COPYABLE (TreskModulatorProcessor)
};
