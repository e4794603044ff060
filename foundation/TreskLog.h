#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>
#include <vector>

/** One logged text with its level and time (milliseconds since 1970). */
struct TreskLogMessage
{
    juce::String message;
    int level = 0;
    juce::int64 time = 0;
};

/** The program's one log. Any thread may log; listeners get the messages in
    order on the message thread, ERROR messages are also shown in a "WARNING"
    box, and the log can mirror everything into a debug file on the desktop. */
class TreskLog : private juce::AsyncUpdater,
                 public juce::Logger,
                 public juce::DeletedAtShutdown
{
public:
    enum Level
    {
        Info = 0, Warn, Error, Debug, Lua, MidiIn, MidiOut, LuaError, LuaRuntimeError, Transaction,
        NumLevels
    };

    /** Bits of the option word. */
    enum Options
    {
        dumpTypeName     = 0x002,
        dumpChannel      = 0x004,
        dumpNumber       = 0x008,
        dumpValue        = 0x010,
        dumpRawBytes     = 0x020,
        dumpTime         = 0x040,
        dumpRawDecimal   = 0x080,
        logMidiInput     = 0x100,
        logMidiOutputBit = 0x200,
        logDeviceName    = 0x400,
        dumpSize         = 0x1000
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void messageLogged (const TreskLogMessage& message) = 0;
    };

    explicit TreskLog (bool logToFile = false);
    ~TreskLog() override;

    /** The one log, or null before it exists and after it is gone. */
    static TreskLog* getInstance() noexcept { return instance.load(); }

    /** Logs through the one log when it exists. */
    static void log (const juce::String& text, int level = Info);

    void logMessage (const juce::String& text, int level);
    void logMessage (const juce::String& text) override;   // framework logger: level INFO

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void setLogToFile (bool shouldLogToFile);
    bool isLoggingToFile() const noexcept { return logToFile; }
    static juce::String getDebugFileName() { return "TreskX_DBG.log"; }

    void setOptions (int newOptions) noexcept { options.store (newOptions); }
    int getOptions() const noexcept { return options.load(); }

    static juce::String formatMessage (const TreskLogMessage& message, bool withLevelTag = true);
    static juce::String levelToString (int level);
    static int levelFromString (const juce::String& text);
    static juce::Colour getColourForLevel (int level);

    juce::String formatMidiMessage (const juce::MidiMessage& message, double time) const;
    void logMidiMessage (const juce::String& deviceName, const juce::MidiMessage& message, double time, int level);
    void logMidiOutput (const juce::String& deviceName, const juce::MidiMessage& message);

private:
    void handleAsyncUpdate() override;
    juce::String devicePrefix (const juce::String& deviceName) const;

    static std::atomic<TreskLog*> instance;

    bool logToFile = false;
    juce::CriticalSection fileLock;
    std::unique_ptr<juce::FileLogger> fileLogger;

    juce::Array<Listener*> listeners;

    struct Pending
    {
        TreskLogMessage message;
        juce::uint64 sequence = 0;
    };

    juce::CriticalSection pendingLock;
    std::vector<Pending> pending;
    juce::uint64 nextSequence = 0;   // guarded by pendingLock

    // Message-thread state of the delivery.
    bool delivering = false;
    juce::uint64 quietFrom = 0, quietUntil = 0;   // errors logged while a box was open get none

    std::atomic<int> options { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TreskLog)
};
