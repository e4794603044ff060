/*
 * Provides MIDI ports that exist only in memory, recording what is sent and letting a caller play
 * input into them. Each open port handle shares a state object with the backend's maps, where
 * queries and injection find it by identifier. The backend's lock guards lists, maps, clock,
 * record and log, while each input has its own lock, held during its callback. The backend's lock
 * is never held while an input's lock is being taken, so a callback may call back into the
 * backend. Handles refer to the backend and must be destroyed before it.
 */
#include "midi_devices/LoopbackMidiPortBackend.h"

// Shared by the port handle, the backend's map and a delivery in progress. The delivery's own
// reference keeps the mutex alive when a callback destroys its port.
struct LoopbackMidiPortBackend::InputState
{
    juce::String identifier;
    juce::MidiInputCallback* callback = nullptr;

    // Held while the callback runs; stop and close take it, so neither returns
    // while a call is in flight. Re-entrant: a callback may close its own port.
    std::recursive_mutex callbackLock;
    // Both flags are guarded by callbackLock. Once open is false it stays so, because opening the
    // port again makes a new state.
    bool started = false;
    bool open = true;
};

// The two texts are set before the state is shared and do not change afterwards, so recordBlock
// reads them without the lock.
struct LoopbackMidiPortBackend::OutputState
{
    juce::String identifier, name;
    bool threadRunning = false;   // guarded by the backend's lock
};

class LoopbackMidiPortBackend::LoopbackInput : public TreskMidiPortBackend::InputPort
{
public:
    LoopbackInput (LoopbackMidiPortBackend& b, std::shared_ptr<InputState> s)
        : backend (b), state (std::move (s)) {}

    ~LoopbackInput() override
    {
        {
            // Waits for a callback running on another thread; no later one can begin, because
            // deliverToInput tests the flags under this lock. The inner block releases it before
            // the backend's lock is taken.
            const std::lock_guard<std::recursive_mutex> sl (state->callbackLock);
            state->started = false;
            state->open = false;
        }

        const std::lock_guard<std::mutex> sl (backend.lock);
        auto it = backend.openInputs.find (state->identifier);
        // Opening the same identifier again replaces the map entry. The older handle must then
        // leave the newer state in place.
        if (it != backend.openInputs.end() && it->second == state)
            backend.openInputs.erase (it);
    }

    void start() override
    {
        const std::lock_guard<std::recursive_mutex> sl (state->callbackLock);
        state->started = true;
    }

    void stop() override
    {
        // Once this lock is held no callback is running on another thread, and the next delivery
        // sees the flag and returns false.
        const std::lock_guard<std::recursive_mutex> sl (state->callbackLock);
        state->started = false;
    }

private:
    LoopbackMidiPortBackend& backend;
    std::shared_ptr<InputState> state;
};

class LoopbackMidiPortBackend::LoopbackOutput : public TreskMidiPortBackend::OutputPort
{
public:
    LoopbackOutput (LoopbackMidiPortBackend& b, std::shared_ptr<OutputState> s)
        : backend (b), state (std::move (s)) {}

    ~LoopbackOutput() override
    {
        const std::lock_guard<std::mutex> sl (backend.lock);
        auto it = backend.openOutputs.find (state->identifier);
        // As for inputs, a handle whose entry was replaced by a later open removes nothing.
        if (it != backend.openOutputs.end() && it->second == state)
            backend.openOutputs.erase (it);
    }

    void startBackgroundThread() override
    {
        const std::lock_guard<std::mutex> sl (backend.lock);
        // Only a flag that isOutputThreadRunning reports: no thread is started, and recordBlock
        // stores blocks whichever way it stands.
        state->threadRunning = true;
    }

    void stopBackgroundThread() override
    {
        const std::lock_guard<std::mutex> sl (backend.lock);
        state->threadRunning = false;
    }

    void sendBlockOfMessages (const juce::MidiBuffer& buffer, double startMs, double sampleRate) override
    {
        backend.recordBlock (*state, buffer, startMs, sampleRate);
    }

private:
    LoopbackMidiPortBackend& backend;
    std::shared_ptr<OutputState> state;
};

//==============================================================================
LoopbackMidiPortBackend::LoopbackMidiPortBackend (Clock clock) : clockMode (clock) {}

LoopbackMidiPortBackend::~LoopbackMidiPortBackend()
{
    // Ports must be closed before the backend goes.
    jassert (openInputs.empty() && openOutputs.empty());
}

void LoopbackMidiPortBackend::setInputPorts (const std::vector<Port>& ports)
{
    const std::lock_guard<std::mutex> sl (lock);
    // Ports already open are not affected, since their state is held apart from this list; later
    // listings and opens use the new one.
    inputs = ports;
}

void LoopbackMidiPortBackend::setOutputPorts (const std::vector<Port>& ports)
{
    const std::lock_guard<std::mutex> sl (lock);
    outputs = ports;
}

void LoopbackMidiPortBackend::setNow (double ms)
{
    const std::lock_guard<std::mutex> sl (lock);
    manualNow = ms;
}

void LoopbackMidiPortBackend::advance (double ms)
{
    const std::lock_guard<std::mutex> sl (lock);
    manualNow += ms;
}

double LoopbackMidiPortBackend::now()
{
    // The mode is const and needs no lock. With the system clock, setNow and advance still change
    // manualNow, but it is not read here.
    if (clockMode == Clock::system)
        return (double) juce::Time::getMillisecondCounter();

    const std::lock_guard<std::mutex> sl (lock);
    return manualNow;
}

void LoopbackMidiPortBackend::setSendLogFile (const juce::File& file)
{
    const std::lock_guard<std::mutex> sl (lock);
    sendLogFile = file;
}

std::vector<LoopbackMidiPortBackend::SentBlock> LoopbackMidiPortBackend::getSentBlocks() const
{
    const std::lock_guard<std::mutex> sl (lock);
    // The copy is made under the lock, so the caller can walk through it while other threads go on
    // sending.
    return sent;
}

void LoopbackMidiPortBackend::clearSentBlocks()
{
    const std::lock_guard<std::mutex> sl (lock);
    sent.clear();
}

int LoopbackMidiPortBackend::getOpenAttempts (const juce::String& identifier) const
{
    const std::lock_guard<std::mutex> sl (lock);
    // Inputs and outputs share this one count by identifier. A lookup with find adds no entry for
    // an identifier that was not asked for.
    auto it = openAttempts.find (identifier);
    return it != openAttempts.end() ? it->second : 0;
}

bool LoopbackMidiPortBackend::isInputOpen (const juce::String& identifier) const
{
    return findInput (identifier) != nullptr;
}

bool LoopbackMidiPortBackend::isOutputOpen (const juce::String& identifier) const
{
    const std::lock_guard<std::mutex> sl (lock);
    return openOutputs.count (identifier) != 0;
}

bool LoopbackMidiPortBackend::isOutputThreadRunning (const juce::String& identifier) const
{
    const std::lock_guard<std::mutex> sl (lock);
    auto it = openOutputs.find (identifier);
    return it != openOutputs.end() && it->second->threadRunning;
}

std::shared_ptr<LoopbackMidiPortBackend::InputState> LoopbackMidiPortBackend::findInput (const juce::String& identifier) const
{
    const std::lock_guard<std::mutex> sl (lock);
    auto it = openInputs.find (identifier);
    return it != openInputs.end() ? it->second : nullptr;
}

bool LoopbackMidiPortBackend::deliverToInput (const juce::String& identifier,
                                              const std::function<void (juce::MidiInputCallback&)>& deliver)
{
    // findInput has released the backend's lock when it returns, so the callback below may open or
    // close ports without blocking itself.
    auto state = findInput (identifier);
    if (state == nullptr)
        return false;

    const std::lock_guard<std::recursive_mutex> sl (state->callbackLock);
    // The port may have been stopped or closed between the lookup and this lock, so its state is
    // tested here and not in findInput.
    if (! (state->open && state->started))
        return false;

    // Never null, because openInput refuses a null callback.
    deliver (*state->callback);
    return true;
}

bool LoopbackMidiPortBackend::injectMessage (const juce::String& identifier, const juce::MidiMessage& message)
{
    return deliverToInput (identifier, [&] (juce::MidiInputCallback& c) { c.handleIncomingMidiMessage (nullptr, message); });
}

bool LoopbackMidiPortBackend::injectPartialSysex (const juce::String& identifier, const juce::uint8* data,
                                                  int numBytesSoFar, double timeStamp)
{
    return deliverToInput (identifier, [&] (juce::MidiInputCallback& c)
                           { c.handlePartialSysexMessage (nullptr, data, numBytesSoFar, timeStamp); });
}

juce::Array<TreskMidiPortBackend::PortInfo> LoopbackMidiPortBackend::listOf (const std::vector<Port>& ports, const char* prefix)
{
    juce::Array<PortInfo> result;
    // The number is the position among all the ports, not only those without an identifier: a port
    // named by "x" followed by one without gives "x" and, for inputs, "loopback-in-1". Reordering
    // the list therefore changes made identifiers.
    for (size_t i = 0; i < ports.size(); ++i)
        result.add ({ ports[i].name, ports[i].identifier.isNotEmpty() ? ports[i].identifier
                                                                      : juce::String (prefix) + juce::String ((int) i) });
    return result;
}

const LoopbackMidiPortBackend::Port* LoopbackMidiPortBackend::findPort (const std::vector<Port>& ports, const char* prefix,
                                                                        const juce::String& identifier) const
{
    // The list has the same order and length as ports, so an index found in it fits both. The
    // result points into the caller's vector and is good only until that changes, which is why the
    // callers hold the lock while using it.
    const auto list = listOf (ports, prefix);
    for (int i = 0; i < list.size(); ++i)
        if (list.getReference (i).identifier == identifier)
            return &ports[(size_t) i];

    return nullptr;
}

juce::Array<TreskMidiPortBackend::PortInfo> LoopbackMidiPortBackend::getInputPorts()
{
    const std::lock_guard<std::mutex> sl (lock);
    return listOf (inputs, "loopback-in-");
}

juce::Array<TreskMidiPortBackend::PortInfo> LoopbackMidiPortBackend::getOutputPorts()
{
    const std::lock_guard<std::mutex> sl (lock);
    return listOf (outputs, "loopback-out-");
}

std::unique_ptr<TreskMidiPortBackend::InputPort> LoopbackMidiPortBackend::openInput (const juce::String& identifier,
                                                                                      juce::MidiInputCallback* callback)
{
    const std::lock_guard<std::mutex> sl (lock);
    // Counted before the checks, so refused and unknown ports count as well.
    ++openAttempts[identifier];

    auto* port = findPort (inputs, "loopback-in-", identifier);
    if (port == nullptr || port->refusesToOpen || callback == nullptr)
        return nullptr;

    auto state = std::make_shared<InputState>();
    state->identifier = identifier;
    state->callback = callback;
    // An earlier handle for this identifier keeps its own state, but injected input reaches only
    // the new one from here on.
    openInputs[identifier] = state;
    return std::make_unique<LoopbackInput> (*this, state);
}

std::unique_ptr<TreskMidiPortBackend::OutputPort> LoopbackMidiPortBackend::openOutput (const juce::String& identifier)
{
    const std::lock_guard<std::mutex> sl (lock);
    ++openAttempts[identifier];

    auto* port = findPort (outputs, "loopback-out-", identifier);
    if (port == nullptr || port->refusesToOpen)
        return nullptr;

    auto state = std::make_shared<OutputState>();
    state->identifier = identifier;
    state->name = port->name;
    openOutputs[identifier] = state;
    return std::make_unique<LoopbackOutput> (*this, state);
}

void LoopbackMidiPortBackend::recordBlock (const OutputState& output, const juce::MidiBuffer& buffer,
                                           double startMs, double sampleRate)
{
    SentBlock block;
    block.identifier = output.identifier;
    block.portName = output.name;
    block.startMs = startMs;
    block.sampleRate = sampleRate;
    // Kept only as an address to compare: the events themselves are copied below, and nothing here
    // reads through the pointer later.
    block.storage = buffer.data.begin();

    juce::String lines;
    for (const auto metadata : buffer)
    {
        block.events.push_back ({ std::vector<juce::uint8> (metadata.data, metadata.data + metadata.numBytes),
                                  metadata.samplePosition });

        // A sample position becomes milliseconds after the block's start: with startMs 1000 and
        // 44100 Hz, position 441 gives 1000 + 441 * 1000 / 44100 = 1010. A note-on 90 3c 64 there
        // is logged as "1010.000 90 3c 64".
        const double at = startMs + metadata.samplePosition * 1000.0 / sampleRate;
        lines << juce::String (at, 3) << " " << juce::String::toHexString (metadata.data, metadata.numBytes) << "\n";
    }

    // Copying and formatting are done before the lock is taken. Log and record are then extended
    // under one lock, so blocks from several threads stay whole and have the same order in both.
    const std::lock_guard<std::mutex> sl (lock);
    if (sendLogFile != juce::File())
        sendLogFile.appendText (lines, false, false, "\n");

    sent.push_back (std::move (block));
}
