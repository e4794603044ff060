#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <vector>
#include <functional>
#include <memory>

#include "foundation/TreskLockFreeQueue.h"
#include "panel/TreskPanelProcessorHost.h"

class TreskManager;
class TreskLog;
class TreskMidiPortBackend;
class TreskModulator;

/** The program's object in the framework's plug-in model. It builds the
    overrides, the log and the manager, saves and restores the state block,
    makes the editor, answers the host's parameter calls and carries MIDI
    between the host and the panels block by block. */
class TreskProcessor : public juce::AudioProcessor,
                       public juce::ChangeBroadcaster,
                       public TreskPanelProcessorHost,
                       private juce::AsyncUpdater,
                       private juce::Timer
{
public:
    /** Everything the program needs: overrides, log, manager, start-up. */
    TreskProcessor();

    /** The same with the manager's MIDI ports taken from that backend, and
        a step that prepares the new manager before its start-up. */
    explicit TreskProcessor (std::unique_ptr<TreskMidiPortBackend> midiBackend,
                             std::function<void (TreskManager&)> beforeStartUp = {});

    /** A processor that builds no manager: it only collects host-bound MIDI
        and lists panel processors (panels tested with a manager of their own). */
    struct WithoutManager {};
    explicit TreskProcessor (WithoutManager);

    ~TreskProcessor() override;

    TreskManager* getManager() const noexcept { return manager.get(); }
    const juce::ValueTree& getOverrides() const noexcept { return overrides; }
    juce::File getModuleFile() const { return moduleFile; }
    juce::File getOverridesFile() const { return overridesFile; }

    /** The module's file with the extension "overrides". */
    static juce::File getOverridesFileFor (const juce::File& module);

    /** The overrides tree a file gives: its root element when the file exists
        and parses, otherwise the two defaults. */
    static juce::ValueTree readOverrides (const juce::File& file);

    /** The least host parameter count an overrides value gives in the
        multi-instance modes: a number within 0..maxLeastParameterCount, the
        nearest end for one beyond, 0 for NaN or no number at all. */
    static int leastParameterCount (const juce::var& value);

    static constexpr int maxLeastParameterCount = 999999;

    //==========================================================================
    /** The XML of a state block, or null when a check fails. */
    static std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes);

    /** Restores the manager from a state (nothing while Ctrl+R is held). */
    void setStateFromXml (const juce::XmlElement* xml);

    /** Whether Control and R are held right now; tests replace it. */
    static std::function<bool()>& resetKeysHeld();

    /** True only inside old Live hosts on Windows for a ".dll" module. */
    bool needsFloatingEditor() const;

    //==========================================================================
    /** Adds a weak reference to a panel processor, once. */
    void addPanelProcessor (TreskPanelProcessor* processor) override;

    /** Removes every reference to it. */
    void removePanelProcessor (TreskPanelProcessor* processor) override;

    int getNumPanelProcessors() const;

    /** The most messages the host-output queue holds, and the bytes it keeps
        room for; beyond them the oldest go (and a message larger than the
        room). The room is taken at construction, so that queuing allocates
        nothing on any thread, the audio thread's host-to-device thru
        included. */
    static constexpr int maxHostOutputEvents = 4096;
    static constexpr int maxHostOutputBytes = 65536;

    /** The messages dropped from the host-output queue so far. */
    int getNumDroppedForHost() const noexcept { return droppedForHost.load(); }

    /** The most host parameter changes waiting for the message thread;
        beyond them a change is dropped (and counted). */
    static constexpr int maxQueuedParameterChanges = 4096;

    /** The most waiting host parameter changes one turn of the message loop
        applies; the rest wait for a later turn, after the loop has seen to
        its other work (input, paint, a quit). */
    static constexpr int maxParameterChangesPerTurn = 64;

    int getNumDroppedParameterChanges() const noexcept { return droppedParameterChanges.load(); }

    /** Queues MIDI for the host; an event at position 0 is stamped 1. */
    void addMidiToOutputQueue (const juce::MidiBuffer& buffer) override;
    void addMidiToOutputQueue (const juce::MidiMessage& message) override;

    /** Tells the host's listeners; the value never comes back to setParameter. */
    void notifyHostOfParameter (int index, float normalisedValue) override;

    /** Takes out what was queued for the host, at the stamped positions. */
    juce::MidiBuffer takeOutputQueue();

    int getNumQueuedForHost() const;

    /** For a block with at least one event: empties the shared output buffer
        and hands the block to every registered panel processor in list order. */
    void processPanelMidi (const juce::MidiBuffer& hostMidi,
                           const juce::AudioPlayHead::PositionInfo& position = {});

    /** What the panels added for the host in the last block. */
    const juce::MidiBuffer& getSharedOutput() const noexcept { return sharedOutput; }

    /** How many blocks have reached the panel processors. */
    int getNumPanelPasses() const noexcept { return panelPasses.load(); }

    //==========================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    juce::int32 getAAXPluginIDForMainBusConfig (const juce::AudioChannelSet& mainInputLayout,
                                                const juce::AudioChannelSet& mainOutputLayout,
                                                bool idForAudioSuite) const override;

    double getTailLengthSeconds() const override { return 0.0; }
    // The blocks carry MIDI both ways: hosts give the plug-in MIDI ports.
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default TRESK program"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    int getNumParameters() override;
    float getParameter (int index) override;
    void setParameter (int index, float newValue) override;
    const juce::String getParameterName (int index) override;
    juce::String getParameterID (int index) override;
    const juce::String getParameterText (int index) override;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

private:
    void buildProgram (std::unique_ptr<TreskMidiPortBackend> midiBackend,
                       const std::function<void (TreskManager&)>& beforeStartUp);
    TreskModulator* mappedModulator (int index) const;

    /** A host value for the modulator at the index, on the message thread:
        held while its panel's script waits in the debugger. The arrival
        stamp keeps it from replacing a value set after it came. */
    void applyHostParameter (int index, float normalisedValue, juce::uint64 arrival);

    /** Asks the message thread to apply the waiting host changes. */
    void scheduleParameterChanges();

    /** Applies up to maxParameterChangesPerTurn of the host changes that
        other threads queued, in order; more left wait for the timer.
        Message thread. */
    void applyWaitingParameterChanges();

    void handleAsyncUpdate() override;
    void timerCallback() override;

    /** Queues one event under the queue lock; false when it was dropped. */
    bool queueForHostLocked (const juce::uint8* data, int numBytes, int stamp);
    void dropOldestForHostLocked (int count);

    /** The panel processors as blocks read them: a list that is never
        changed once published. A change publishes a new list, then waits
        until no block is inside the old one before freeing it. */
    struct PanelProcessorList
    {
        juce::Array<TreskPanelProcessor*> processors;
    };

    void publishPanelProcessors (std::unique_ptr<PanelProcessorList> next);

    juce::PluginHostType hostType;
    juce::MidiBuffer sharedOutput;
    TreskLog* log = nullptr;
    std::unique_ptr<TreskManager> manager;
    std::atomic<TreskManager*> liveManager { nullptr };   // the manager for other threads, cleared before it goes
    int leastParameters = 0;                              // from the overrides, read once
    juce::File moduleFile, overridesFile;
    juce::ValueTree overrides;

    mutable juce::CriticalSection panelProcessorLock;                       // the writers of the list
    std::unique_ptr<PanelProcessorList> panelProcessors;                     // under panelProcessorLock
    std::vector<std::unique_ptr<PanelProcessorList>> retiredPanelLists;     // under panelProcessorLock
    std::atomic<PanelProcessorList*> publishedPanelProcessors { nullptr };
    std::atomic<int> blocksInPanelProcessors { 0 };
    std::atomic<int> panelPasses { 0 };

    // The host-output queue: events in arrival order, numbered from
    // firstArrival; the stamp of arrival n at n % maxHostOutputEvents.
    mutable juce::CriticalSection queueLock;
    juce::MidiBuffer hostQueue;                      // under queueLock
    std::vector<int> hostStamps;                     // under queueLock
    int firstArrival = 0, nextArrival = 0;           // under queueLock
    std::atomic<int> droppedForHost { 0 };
    int reportedDrops = 0;                           // message thread

    struct HostParameterChange
    {
        int index;
        float value;
        juce::uint64 arrival;
    };

    TreskLockFreeQueue<HostParameterChange> hostParameters { (size_t) maxQueuedParameterChanges };
    std::atomic<bool> parameterChangesScheduled { false };   // a turn is asked for, or the changes wait for the timer
    std::atomic<int> droppedParameterChanges { 0 };

    JUCE_DECLARE_NON_COPYABLE (TreskProcessor)
};
