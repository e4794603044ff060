#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

struct lua_State;
class TreskScriptWatch;

/** The audio readers that one owner keeps for scripts (a format manager, a
    panel resource, a Lua state): each reader is watched on its own, so that
    the handles scripts hold to it see it go, whether its owner deletes it or
    gives it up to an object that takes readers over (a waveform's
    thumbnail). Giving one up leaves a null entry.

    Every reader is held by at most one owner; the functions without an owner
    find it. Safe to call from any thread. */
class TreskHeldReaders
{
public:
    TreskHeldReaders();

    /** Deletes the readers still held, the last one first; handles to them
        report them deleted from then on. */
    ~TreskHeldReaders();

    /** Keeps the reader (a null one as a null entry) and gives it back. */
    juce::AudioFormatReader* add (std::unique_ptr<juce::AudioFormatReader> reader);

    /** Whether this owner still holds the reader (never for null). */
    bool holds (const juce::AudioFormatReader* reader) const;

    /** What a script's handle to a reader watches: gone once its owner gives
        it up or deletes it. For a reader nobody holds, a watch that already
        reports it deleted. */
    static TreskScriptWatch watchOf (const juce::AudioFormatReader* reader);

    /** Takes the reader from whichever owner holds it, for an object that
        takes it over; null when nobody holds it. */
    static std::unique_ptr<juce::AudioFormatReader> takeOver (const juce::AudioFormatReader* reader);

    /** The readers that the state keeps until it closes: those the formats'
        own createReaderFor makes, which no script deletes. */
    static TreskHeldReaders& ofState (lua_State* L);

private:
    struct Entry;
    std::vector<std::unique_ptr<Entry>> entries;

    JUCE_DECLARE_NON_COPYABLE (TreskHeldReaders)
};
