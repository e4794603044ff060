#include "app/TreskProcessor.h"

#include "foundation/TreskDialogs.h"
#include "app/TreskEditor.h"
#include "foundation/TreskHostEnvironment.h"
#include "foundation/TreskLog.h"
#include "foundation/TreskNumbers.h"
#include "app/TreskProcessorEditorForLive.h"
#include "app/TreskProgramShell.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskText.h"
#include "foundation/TreskUtilities.h"
#include "lua/TreskLuaManager.h"
#include "lua/TreskLuaMethodManager.h"
#include "manager/TreskManager.h"
#include "manager/TreskManagerEditor.h"
#include "midi_devices/TreskMidiPortBackend.h"
#include "modulators/TreskLabelFormat.h"
#include "modulators/TreskModulator.h"
#include "panel/TreskPanel.h"
#include "panel/TreskPanelProcessor.h"

#include <limits>
#include <thread>

namespace
{
    constexpr juce::uint32 stateMagic = 0x00001040;


    juce::ValueTree treeFromElement (const juce::XmlElement& element)
    {
        juce::ValueTree tree (element.getTagName());

        for (int i = 0; i < element.getNumAttributes(); ++i)
            tree.setProperty (element.getAttributeName (i), element.getAttributeValue (i), nullptr);

        return tree;
    }

    /** Tells the scripts of the manager's panels that wait in the debugger to
        leave it; true when one waited. */
    bool leaveDebuggerWaits (TreskManager* manager)
    {
        bool waited = false;

        for (int i = 0; manager != nullptr && i < manager->getNumPanels(); ++i)
        {
            if (auto* lua = manager->getPanel (i)->getLuaManager())
            {
                auto& methods = lua->getMethodManager();

                if (methods.isDebuggerPaused())
                {
                    methods.leaveDebuggerWaits();
                    waited = true;
                }
            }
        }

        return waited;
    }

    /** Plug-in hosts call from their own thread while the framework's message
        thread of the plug-in runs beside it; such calls hold the message
        manager's lock, so that they and the message thread take turns. On the
        message thread itself (the standalone program) it does nothing.

        A call that deletes or replaces panels (a restore, the unload) first
        makes every script that waits in the debugger leave it, and lets the
        message thread run until those scripts have returned: the lock is
        taken again until no wait is left. */
    class HostCallLock
    {
    public:
        HostCallLock() : HostCallLock (nullptr) {}

        explicit HostCallLock (TreskManager* endingPausesOf)
        {
            auto* mm = juce::MessageManager::getInstanceWithoutCreating();
            if (mm == nullptr || mm->isThisTheMessageThread())
                return;

            for (bool told = false;; told = true)
            {
                lock = std::make_unique<juce::MessageManagerLock>();

                if (! leaveDebuggerWaits (endingPausesOf))
                    return;

                if (! told)
                    TreskLog::log ("TreskProcessor: a host call ends the script debugger's wait first", TreskLog::Warn);

                lock.reset();
            }
        }

    private:
        std::unique_ptr<juce::MessageManagerLock> lock;
    };
}

//==============================================================================
TreskProcessor::TreskProcessor() : TreskProcessor (std::unique_ptr<TreskMidiPortBackend>())
{
}

TreskProcessor::TreskProcessor (std::unique_ptr<TreskMidiPortBackend> midiBackend,
                                std::function<void (TreskManager&)> beforeStartUp)
    : juce::AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo())
                                             .withOutput ("Output", juce::AudioChannelSet::stereo()))
{
    hostQueue.ensureSize (maxHostOutputBytes);
    hostStamps.resize ((size_t) maxHostOutputEvents);
    buildProgram (std::move (midiBackend), beforeStartUp);
}

TreskProcessor::TreskProcessor (WithoutManager)
    : juce::AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo())
                                             .withOutput ("Output", juce::AudioChannelSet::stereo())),
      overrides (TreskIds::treskOverrides)
{
    hostQueue.ensureSize (maxHostOutputBytes);
    hostStamps.resize ((size_t) maxHostOutputEvents);
}

TreskProcessor::~TreskProcessor()
{
    const HostCallLock hostCall (manager.get());
    stopTimer();
    cancelPendingUpdate();
    log = nullptr;

    {
        const juce::ScopedLock sl (queueLock);
        hostQueue.clear();
    }

    liveManager = nullptr;
    overrides = {};

    // Panels leave the processor's list while they go.
    manager.reset();
}

void TreskProcessor::buildProgram (std::unique_ptr<TreskMidiPortBackend> midiBackend,
                                   const std::function<void (TreskManager&)>& beforeStartUp)
{
    const HostCallLock hostCall;
    moduleFile = TreskHostEnvironment::get().getModuleFile();
    overridesFile = getOverridesFileFor (moduleFile);
    overrides = readOverrides (overridesFile);
    leastParameters = leastParameterCount (overrides.getProperty (TreskIds::treskMaxExportedVstParameters));

    const bool logToFile = (bool) overrides.getProperty (TreskIds::treskLogToFile);

    // One log per process: a second processor in the same host shares it.
    log = TreskLog::getInstance();
    if (log == nullptr)
        log = new TreskLog (logToFile);
    else if (logToFile)
        log->setLogToFile (true);

    if (midiBackend == nullptr)
        midiBackend = TreskMidiPortBackend::createDefault();

    manager = std::make_unique<TreskManager> (std::move (midiBackend), TreskProgramShell::create());
    manager->setProcessor (this);
    liveManager = manager.get();
    manager->setOverrides (overrides);

    if (beforeStartUp)
        beforeStartUp (*manager);

    if (manager->InitEmbeddedInstance().isNotEmpty())
        manager->setDefaults();

    manager->attachToTree();

    if (auto* editor = manager->getEditor())
        editor->updateLookAndFeel();

    if (TreskManager::isSingleMode (manager->getInstanceMode()))
        if (auto* panel = manager->getActivePanel())
            panel->initAfterLoad (false);
}

juce::File TreskProcessor::getOverridesFileFor (const juce::File& module)
{
    return module.withFileExtension ("overrides");
}

juce::ValueTree TreskProcessor::readOverrides (const juce::File& file)
{
    if (file.existsAsFile())
    {
        juce::MemoryBlock bytes;
        if (file.getSize() <= TreskXmlLimits::maxTextLength && file.loadFileAsData (bytes))
            if (auto xml = TreskXmlLimits::parse (TreskText::fromUtf8 (bytes.getData(), bytes.getSize())))
                return treeFromElement (*xml);
    }

    juce::ValueTree defaults (TreskIds::treskOverrides);
    defaults.setProperty (TreskIds::treskMaxExportedVstParameters, 64, nullptr);
    defaults.setProperty (TreskIds::treskShutdownDelay, 512, nullptr);
    return defaults;
}

//==============================================================================
void TreskProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const HostCallLock hostCall;

    if (manager == nullptr)
        return;

    auto xml = manager->saveState();
    if (xml == nullptr)
        return;

    const auto text = xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    const auto length = (juce::uint32) text.getNumBytesAsUTF8();

    juce::MemoryOutputStream out (destData, false);
    out.writeInt ((int) stateMagic);
    out.writeInt ((int) length);
    out.write (text.toRawUTF8(), length);
    out.writeByte (0);
    out.writeByte (0);
}

std::unique_ptr<juce::XmlElement> TreskProcessor::readStateXml (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    auto* bytes = static_cast<const juce::uint8*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != stateMagic)
        return {};

    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length == 0 || length >= 0x80000000u)
        return {};

    const auto present = (size_t) juce::jmin ((juce::int64) length, (juce::int64) sizeInBytes - 8);

    // The host's blob is outside input: no text is made of one the parser refuses.
    if (present > (size_t) TreskXmlLimits::maxTextLength)
        return {};

    return TreskXmlLimits::parse (TreskText::fromUtf8 (bytes + 8, present));
}

std::function<bool()>& TreskProcessor::resetKeysHeld()
{
    static std::function<bool()> test = []
    {
        return juce::ModifierKeys::getCurrentModifiersRealtime().isCtrlDown()
            && (juce::KeyPress::isKeyCurrentlyDown ('r') || juce::KeyPress::isKeyCurrentlyDown ('R'));
    };

    return test;
}

void TreskProcessor::setStateFromXml (const juce::XmlElement* xml)
{
    // The keyboard is read and a box shown only on the message thread; a
    // host's own thread restores without the check.
    if (juce::MessageManager::existsAndIsCurrentThread() && resetKeysHeld() && resetKeysHeld()())
    {
        TreskDialogs::get().showModalBox (juce::MessageBoxIconType::WarningIcon, "Tresk v5",
                                          "Ctrl+R key is pressed, resetting to defaults", { "OK" });
        return;
    }

    if (xml == nullptr || manager == nullptr)
        return;

    TreskLog::log ("--- TEST: Direct Log from setStateInformation ---", TreskLog::Debug);
    manager->restoreState (juce::ValueTree::fromXml (*xml));

    // The restored panels bring their own parameter names.
    updateHostDisplay (ChangeDetails().withParameterInfoChanged (true));
}

void TreskProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = readStateXml (data, sizeInBytes);
    if (xml == nullptr)
        return;

    const HostCallLock hostCall (manager.get());

    // A script in a modal box holds its lock until the message thread runs
    // again: restoring would wait for it for ever.
    for (int i = 0; manager != nullptr && i < manager->getNumPanels(); ++i)
    {
        if (auto* lua = manager->getPanel (i)->getLuaManager(); lua != nullptr && ! lua->getMethodManager().canCallNow())
        {
            TreskLog::log ("TreskProcessor::setStateInformation a script waits in a modal box, the host's state is "
                           "not restored",
                           TreskLog::Warn);
            return;
        }
    }

    setStateFromXml (xml.get());
}

//==============================================================================
const juce::String TreskProcessor::getName() const
{
    if (manager == nullptr || ! TreskManager::isSingleMode (manager->getInstanceMode()))
        return "TreskX";

    return manager->getInstanceTree().getProperty (TreskIds::name).toString();
}

bool TreskProcessor::needsFloatingEditor() const
{
    if (TreskHostEnvironment::get().isStandalone())
        return false;

   #if JUCE_WINDOWS
    const bool liveHost = hostType.type == juce::PluginHostType::AbletonLive6
                       || hostType.type == juce::PluginHostType::AbletonLive7
                       || hostType.type == juce::PluginHostType::AbletonLive8
                       || hostType.type == juce::PluginHostType::AbletonLiveGeneric;

    return liveHost && moduleFile.getFileExtension() == ".dll";
   #else
    return false;
   #endif
}

juce::AudioProcessorEditor* TreskProcessor::createEditor()
{
    const HostCallLock hostCall;

    if (manager == nullptr)
        return nullptr;

    if (needsFloatingEditor())
        return new TreskProcessorEditorForLive (*this, *manager);

    return new TreskEditor (*this, *manager);
}

void TreskProcessor::prepareToPlay (double, int)
{
    // So that ordinary blocks allocate nothing on the audio thread. Blocks
    // swap this buffer with the host's, so its storage may be the host's by
    // now: reserve at every preparation, not only the first.
    sharedOutput.ensureSize (12296);
}

bool TreskProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == out;
}

juce::int32 TreskProcessor::getAAXPluginIDForMainBusConfig (const juce::AudioChannelSet& in,
                                                            const juce::AudioChannelSet& out,
                                                            bool idForAudioSuite) const
{
    const juce::int32 base = idForAudioSuite ? 0x6a796161 : 0x6a636161;   // 'jyaa', 'jcaa'

    if (out != juce::AudioChannelSet::stereo())
        return base + 2;

    return base + (in == juce::AudioChannelSet::mono() ? 1 : 0);
}

//==============================================================================
TreskModulator* TreskProcessor::mappedModulator (int index) const
{
    return manager != nullptr ? manager->getVstIndexMap().getModulator (index) : nullptr;
}

int TreskProcessor::leastParameterCount (const juce::var& value)
{
    // The overrides file comes from outside: no number, NaN included, counts
    // as none, any other is held within the range before it becomes an int.
    const auto number = TreskNumbers::numberIn (value);
    if (! number.has_value() || std::isnan (*number))
        return 0;

    return (int) juce::jlimit (0.0, (double) maxLeastParameterCount, *number);
}

int TreskProcessor::getNumParameters()
{
    // Other threads ask too (the framework does when a script or MIDI thread
    // tells the host a value, also while the manager goes): only mirrors.
    auto* m = liveManager.load();
    if (m == nullptr)
        return 128;

    // The largest used number + 1, 0 when nothing is mapped.
    const int next = m->getVstIndexMap().getNextFreeIndexMirror();
    const int used = next > 0 ? next : 1;

    if (TreskManager::isSingleMode (m->getInstanceMode()))
        return used;

    return juce::jmax (leastParameters, used);
}

float TreskProcessor::getParameter (int index)
{
    auto* modulator = mappedModulator (index);
    if (modulator == nullptr)
        return 0.0f;

    // From the snapshots: the audio thread asks too, and a script running
    // on the value's road holds the modulator's lock.
    auto& processor = modulator->getProcessor();
    const double min = processor.getMinimumSnapshot(), max = processor.getMaximumSnapshot();
    if (! (min < max))
        return 0.0f;

    return (float) ((processor.getValueSnapshot() - min) / (max - min));
}

void TreskProcessor::setParameter (int index, float newValue)
{
    const auto arrival = TreskModulatorProcessor::takeArrivalStamp();

    // A value from the host may run the modulator's script, which waits for
    // the script lock: any other thread (the audio thread above all) only
    // posts it to the message thread. There it waits behind the changes
    // that came before it.
    if (! juce::MessageManager::existsAndIsCurrentThread() || parameterChangesScheduled.load())
    {
        if (! hostParameters.push ({ index, newValue, arrival }))
            ++droppedParameterChanges;

        scheduleParameterChanges();
        return;
    }

    applyHostParameter (index, newValue, arrival);
}

void TreskProcessor::scheduleParameterChanges()
{
    if (! parameterChangesScheduled.exchange (true))
        triggerAsyncUpdate();
}

void TreskProcessor::applyHostParameter (int index, float newValue, juce::uint64 arrival)
{
    auto* modulator = mappedModulator (index);
    if (modulator == nullptr)
        return;

    // A script waiting in the debugger gets the value once it goes on.
    if (auto* lua = modulator->getOwnerPanel().getLuaManager())
    {
        auto& methods = lua->getMethodManager();

        if (methods.isPausedHere())
        {
            methods.runWhenResumed ([weak = juce::WeakReference<TreskModulator> (modulator), newValue, arrival]
            {
                if (auto* m = weak.get())
                    m->getProcessor().setValueFromHost (newValue, arrival);
            });
            return;
        }
    }

    modulator->getProcessor().setValueFromHost (newValue, arrival);
}

void TreskProcessor::applyWaitingParameterChanges()
{
    HostParameterChange change;

    for (int applied = 0; applied < maxParameterChangesPerTurn; ++applied)
    {
        if (! hostParameters.pop (change))
        {
            // One pushed after the last pop and before this saw no need to ask.
            parameterChangesScheduled = false;

            if (hostParameters.hasPublished())
                scheduleParameterChanges();

            return;
        }

        applyHostParameter (change.index, change.value, change.arrival);
    }

    // More may wait. Not posted at once: the framework's loop delivers every
    // posted message before it looks at input and signals again, so a queue
    // that others keep filling would hold it here for good.
    if (! isTimerRunning())
        startTimer (1);
}

void TreskProcessor::timerCallback()
{
    stopTimer();
    applyWaitingParameterChanges();
}

void TreskProcessor::handleAsyncUpdate()
{
    if (! isTimerRunning())
        applyWaitingParameterChanges();

    const int drops = droppedForHost.load();
    if (drops != reportedDrops)
    {
        reportedDrops = drops;
        TreskLog::log ("TreskProcessor: the host output queue is full, the oldest messages are dropped ("
                           + juce::String (drops) + " so far)",
                       TreskLog::Warn);
    }
}

const juce::String TreskProcessor::getParameterName (int index)
{
    if (auto* modulator = mappedModulator (index))
        return formatModulatorText (modulator->getProperty (TreskIds::modulatorVstNameFormat).toString(), modulator);

    return "undefined_" + juce::String (index);
}

juce::String TreskProcessor::getParameterID (int index)
{
    if (auto* modulator = mappedModulator (index))
        return "TreskMod_" + juce::String ((int) modulator->getProperty (TreskIds::vstIndex));

    return "undefined_ID_" + juce::String (index);
}

const juce::String TreskProcessor::getParameterText (int index)
{
    if (auto* modulator = mappedModulator (index))
        return juce::String (modulator->getProcessor().getValueSnapshot());

    return "value_" + juce::String (index);
}

//==============================================================================
void TreskProcessor::addPanelProcessor (TreskPanelProcessor* processor)
{
    const juce::ScopedLock sl (panelProcessorLock);

    if (panelProcessors != nullptr && panelProcessors->processors.contains (processor))
        return;

    auto next = std::make_unique<PanelProcessorList>();
    if (panelProcessors != nullptr)
        next->processors = panelProcessors->processors;

    next->processors.add (processor);
    publishPanelProcessors (std::move (next));
}

void TreskProcessor::removePanelProcessor (TreskPanelProcessor* processor)
{
    const juce::ScopedLock sl (panelProcessorLock);

    if (panelProcessors == nullptr || ! panelProcessors->processors.contains (processor))
        return;

    auto next = std::make_unique<PanelProcessorList>();
    next->processors = panelProcessors->processors;
    next->processors.removeAllInstancesOf (processor);
    publishPanelProcessors (std::move (next));
}

namespace
{
    // Set while this thread's block is inside the panel processors.
    thread_local bool inPanelProcessors = false;
}

void TreskProcessor::publishPanelProcessors (std::unique_ptr<PanelProcessorList> next)
{
    auto previous = std::move (panelProcessors);
    panelProcessors = std::move (next);
    publishedPanelProcessors.store (panelProcessors.get());

    // A block that started from here on reads the new list; one inside may
    // still read the old one, and a removed processor is still called until
    // it has left. Blocks never wait, so neither does this for long.
    if (inPanelProcessors)
    {
        retiredPanelLists.push_back (std::move (previous));   // a processor of this very block
        return;
    }

    while (blocksInPanelProcessors.load() != 0)
        std::this_thread::yield();

    retiredPanelLists.clear();
}

int TreskProcessor::getNumPanelProcessors() const
{
    const juce::ScopedLock sl (panelProcessorLock);
    return panelProcessors != nullptr ? panelProcessors->processors.size() : 0;
}

bool TreskProcessor::queueForHostLocked (const juce::uint8* data, int numBytes, int stamp)
{
    // An event takes its bytes and a position and size header.
    constexpr int header = (int) (sizeof (juce::int32) + sizeof (juce::uint16));
    const int needed = numBytes + header;

    if (numBytes <= 0 || needed > maxHostOutputBytes)
    {
        ++droppedForHost;
        return false;
    }

    // Arrival numbers restart whenever the queue is empty.
    if (nextArrival == std::numeric_limits<int>::max())
        dropOldestForHostLocked (nextArrival - firstArrival);

    while (nextArrival - firstArrival >= maxHostOutputEvents
           || hostQueue.data.size() + needed > maxHostOutputBytes)
        dropOldestForHostLocked (1);

    // The buffer leaves out bytes that are no message.
    const int bytesBefore = hostQueue.data.size();
    hostQueue.addEvent (data, numBytes, nextArrival);
    if (hostQueue.data.size() == bytesBefore)
        return false;

    hostStamps[(size_t) (nextArrival % maxHostOutputEvents)] = stamp;
    ++nextArrival;
    return true;
}

void TreskProcessor::dropOldestForHostLocked (int count)
{
    count = juce::jlimit (0, nextArrival - firstArrival, count);
    hostQueue.clear (firstArrival, count);
    firstArrival += count;
    droppedForHost += count;

    if (firstArrival == nextArrival)
        firstArrival = nextArrival = 0;
}

void TreskProcessor::addMidiToOutputQueue (const juce::MidiBuffer& buffer)
{
    const int before = droppedForHost.load();
    {
        const juce::ScopedLock sl (queueLock);

        for (const auto metadata : buffer)
            queueForHostLocked (metadata.data, metadata.numBytes, juce::jmax (1, metadata.samplePosition));
    }

    // Reported from the message thread: this may be the audio thread.
    if (droppedForHost.load() != before)
        triggerAsyncUpdate();
}

void TreskProcessor::notifyHostOfParameter (int index, float normalisedValue)
{
    // The host's listeners only: the framework's own road would first hand the
    // value back to setParameter as if the host had set it.
    sendParamChangeMessageToListeners (index, normalisedValue);
}

void TreskProcessor::addMidiToOutputQueue (const juce::MidiMessage& message)
{
    // No buffer of its own: host-to-device thru queues from the audio thread.
    const int before = droppedForHost.load();
    {
        const juce::ScopedLock sl (queueLock);
        queueForHostLocked (message.getRawData(), message.getRawDataSize(), juce::jmax (1, (int) message.getTimeStamp()));
    }

    if (droppedForHost.load() != before)
        triggerAsyncUpdate();
}

juce::MidiBuffer TreskProcessor::takeOutputQueue()
{
    juce::MidiBuffer taken;
    const juce::ScopedLock sl (queueLock);

    for (const auto metadata : hostQueue)
        taken.addEvent (metadata.data, metadata.numBytes,
                        hostStamps[(size_t) (metadata.samplePosition % maxHostOutputEvents)]);

    hostQueue.clear();
    firstArrival = nextArrival = 0;
    return taken;
}

int TreskProcessor::getNumQueuedForHost() const
{
    const juce::ScopedLock sl (queueLock);
    return nextArrival - firstArrival;
}

void TreskProcessor::processPanelMidi (const juce::MidiBuffer& hostMidi,
                                       const juce::AudioPlayHead::PositionInfo& position)
{
    if (hostMidi.isEmpty())
        return;

    sharedOutput.clear();
    ++panelPasses;

    // No lock: the list read here is not freed until this block has left it.
    ++blocksInPanelProcessors;
    inPanelProcessors = true;

    if (auto* list = publishedPanelProcessors.load())
        for (auto* processor : list->processors)
            processor->processMidi (hostMidi, sharedOutput, position);

    inPanelProcessors = false;
    --blocksInPanelProcessors;
}

void TreskProcessor::processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    audio.clear();

    juce::AudioPlayHead::PositionInfo position;
    if (auto* playHead = getPlayHead())
        if (const auto info = playHead->getPosition())
            position = *info;

    // Host input reaches the host output only through the panels' thru options.
    if (! midi.isEmpty())
    {
        processPanelMidi (midi, position);
        midi.swapWith (sharedOutput);
        sharedOutput.clear();
    }

    // Everything queued since the previous block, at its start, in order.
    const juce::ScopedLock sl (queueLock);

    for (const auto metadata : hostQueue)
        midi.addEvent (metadata.data, metadata.numBytes, 0);

    hostQueue.clear();
    firstArrival = nextArrival = 0;
}
