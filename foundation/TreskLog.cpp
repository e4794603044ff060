/*
 * Writes log messages to an optional file at once, on the calling thread, and queues them for the
 * message thread, where handleAsyncUpdate shows a box for errors and tells the listeners. fileLock
 * guards the file logger; pendingLock guards the queue and its sequence numbers. The static log
 * reaches the object through instance, which is set only while the object lives, and otherwise
 * drops the text. The MIDI methods test option bits before they format and log.
 */
#include "foundation/TreskLog.h"

#include "foundation/TreskDialogs.h"
#include "foundation/TreskHostEnvironment.h"
#include "foundation/TreskMidiDump.h"

std::atomic<TreskLog*> TreskLog::instance { nullptr };

namespace
{
    struct LevelInfo
    {
        const char* tag;
        const char* name;
        juce::uint32 colour;
    };

    // The level number is the index into this table, so the rows must keep the order of the level
    // constants.
    const LevelInfo levels[] =
    {
        { "[INFO    ]", "INFO",     0xff000000 },
        { "[WARN    ]", "WARN",     0xffb6b600 },
        { "[ERROR   ]", "ERROR",    0xffb60000 },
        { "[DEBUG   ]", "DEBUG",    0xff555555 },
        { "[LUA     ]", "LUA",      0xff0000b6 },
        { "[MIDI IN ]", "MIDI IN",  0xff4682b4 },
        { "[MIDI OUT]", "MIDI OUT", 0xff8fbc8f },
        { "[LUA ERR ]", "LUA ERR",  0xffb60000 },
        { "[LUA RERR]", "LUA RERR", 0xffb60000 },
        { "[TRANS   ]", "TRANS",    0xff8b008b },
    };

    bool isKnownLevel (int level) { return level >= 0 && level < TreskLog::NumLevels; }
}

TreskLog::TreskLog (bool shouldLogToFile)
{
    instance.store (this);
    setLogToFile (shouldLogToFile);
}

TreskLog::~TreskLog()
{
    // Cleared first, so that later calls of the static log find no object. Messages still queued
    // are then dropped with the cancelled update.
    instance.store (nullptr);
    cancelPendingUpdate();

    const juce::ScopedLock sl (fileLock);
    auto* current = juce::Logger::getCurrentLogger();
    // The framework does not own its current logger, so ours is taken out before it is destroyed;
    // a logger set by someone else stays.
    if (current == this || (fileLogger != nullptr && current == fileLogger.get()))
        juce::Logger::setCurrentLogger (nullptr);

    fileLogger.reset();
}

void TreskLog::log (const juce::String& text, int level)
{
    if (auto* l = getInstance())
        l->logMessage (text, level);
}

void TreskLog::logMessage (const juce::String& text)
{
    logMessage (text, Info);
}

void TreskLog::logMessage (const juce::String& text, int level)
{
    juce::Logger::outputDebugString (text);

    TreskLogMessage record;
    record.message = text.trim();
    record.level = level;
    record.time = juce::Time::currentTimeMillis();

    {
        const juce::ScopedLock sl (fileLock);
        if (fileLogger != nullptr)
        {
            fileLogger->logMessage ("[RAW FILE LOG TEST] " + text);
            fileLogger->logMessage (formatMessage (record, true).trim());
        }
    }

    {
        const juce::ScopedLock sl (pendingLock);
        // Numbering under the same lock as the append keeps the queue in sequence order. The
        // record is moved away here, so the file lines above must be written first.
        pending.push_back ({ std::move (record), nextSequence++ });
    }

    triggerAsyncUpdate();
}

void TreskLog::handleAsyncUpdate()
{
    // A delivery started inside another one (a modal loop of the WARNING box
    // or of a listener) leaves the work to the running one, which drains the
    // list before it returns: nothing is delivered twice or out of order.
    if (delivering)
        return;

    const juce::ScopedValueSetter<bool> inDelivery (delivering, true);

    for (;;)
    {
        std::vector<Pending> batch;
        {
            const juce::ScopedLock sl (pendingLock);
            // Swapping the queue out keeps the lock short: the box and the listeners run without
            // it and may log themselves. What they add is picked up by the next round of the loop.
            batch.swap (pending);
        }

        if (batch.empty())
            break;

        for (auto& item : batch)
        {
            // If error 5 opens a box and the next free number is 9 when it closes, the quiet range
            // is 6 up to but not including 9. Errors 6 to 8 then reach only the listeners, and
            // error 9 gets a box again.
            const bool quiet = item.sequence >= quietFrom && item.sequence < quietUntil;

            if (item.message.level == Error && ! quiet)
            {
                // Errors logged after this one and before its box closes (a
                // burst already waiting, or new ones) get no box of their own.
                {
                    const juce::ScopedLock sl (pendingLock);
                    quietFrom = item.sequence + 1;
                    quietUntil = std::numeric_limits<juce::uint64>::max();
                }

                TreskDialogs::get().showModalBox (juce::MessageBoxIconType::WarningIcon, "WARNING",
                                                  formatMessage (item.message, true), { "OK" });

                const juce::ScopedLock sl (pendingLock);
                quietUntil = nextSequence;
            }

            // The count is read again after each call, so a listener may remove itself.
            for (int i = listeners.size(); --i >= 0;)
            {
                // A callback may remove several listeners: if three shrink to one during i = 2, i
                // = 1 is past the end and skipped, and i = 0 is still served.
                if (i >= listeners.size())
                    continue;

                listeners.getUnchecked (i)->messageLogged (item.message);
            }
        }
    }
}

void TreskLog::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void TreskLog::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void TreskLog::setLogToFile (bool shouldLogToFile)
{
    logToFile = shouldLogToFile;

    if (shouldLogToFile)
    {
        const auto file = TreskHostEnvironment::get().getDesktopFolder().getChildFile (getDebugFileName());
        // Goes to the logger in use so far, as the new one is not yet installed.
        juce::Logger::writeToLog ("TreskLog::setLogToFile: " + file.getFullPathName());

        auto newLogger = std::make_unique<juce::FileLogger> (file, "Tresk debug log", 128 * 1024);

        const juce::ScopedLock sl (fileLock);
        // Installed before the assignment below destroys the former file logger, so the framework
        // is not left pointing at a deleted one.
        juce::Logger::setCurrentLogger (newLogger.get());
        fileLogger = std::move (newLogger);
    }
    else
    {
        // From here on, text given to Logger::writeToLog arrives in logMessage as Info.
        juce::Logger::setCurrentLogger (this);

        const juce::ScopedLock sl (fileLock);
        fileLogger.reset();
    }
}

juce::String TreskLog::formatMessage (const TreskLogMessage& message, bool withLevelTag)
{
    const juce::Time time (message.time);
    juce::String line;

    if (withLevelTag)
        line << levelToString (message.level);

    // Milliseconds are padded to six digits: a WARN at 14:03:09 and 7 ms starts "[WARN
    // ][14:03:09:000007]: ".
    line << time.formatted ("[%H:%M:%S:")
         << juce::String::formatted ("%06d]", time.getMilliseconds())
         << ": ";

    auto text = message.message;
    if (text.endsWithChar ('\n'))
        text = text.dropLastCharacters (1);

    return line + text;
}

juce::String TreskLog::levelToString (int level)
{
    return levels[isKnownLevel (level) ? level : Info].tag;
}

// Matches the name and not the tag, heeding case: "MIDI IN" gives 5, while "[MIDI IN ]" gives
// NumLevels, the answer for no match.
int TreskLog::levelFromString (const juce::String& text)
{
    const auto trimmed = text.trim();

    for (int i = 0; i < NumLevels; ++i)
        if (trimmed == levels[i].name)
            return i;

    return NumLevels;
}

juce::Colour TreskLog::getColourForLevel (int level)
{
    return juce::Colour (levels[isKnownLevel (level) ? level : Info].colour);
}

juce::String TreskLog::formatMidiMessage (const juce::MidiMessage& message, double time) const
{
    // Loaded once, so that one line is formatted from one state of the options.
    const int o = options.load();
    return dumpMidiMessage (message, time, (o & dumpTypeName) != 0, (o & dumpChannel) != 0, (o & dumpNumber) != 0,
                            (o & dumpValue) != 0, (o & dumpTime) != 0, (o & dumpRawBytes) != 0,
                            (o & dumpRawDecimal) != 0, (o & dumpSize) != 0);
}

juce::String TreskLog::devicePrefix (const juce::String& deviceName) const
{
    if ((options.load() & logDeviceName) != 0)
        return " Dev:[" + deviceName + "]";

    return {};
}

void TreskLog::logMidiMessage (const juce::String& deviceName, const juce::MidiMessage& message, double time, int level)
{
    const int opts = options.load();

    // Any level but MidiIn and MidiOut logs nothing here.
    if ((level == MidiIn && (opts & logMidiInput) != 0) || (level == MidiOut && (opts & logMidiOutputBit) != 0))
        logMessage (devicePrefix (deviceName) + formatMidiMessage (message, time), level);
}

void TreskLog::logMidiOutput (const juce::String& deviceName, const juce::MidiMessage& message)
{
    if ((options.load() & logMidiOutputBit) != 0)
        logMessage (devicePrefix (deviceName) + formatMidiMessage (message, message.getTimeStamp()), MidiOut);
}
