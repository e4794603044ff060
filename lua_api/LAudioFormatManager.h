#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include "lua_api/TreskHeldReaders.h"
#include "lua_api/TreskScriptTarget.h"

struct lua_State;

/** The framework's audio format manager as scripts see it ("AudioFormatManager",
    over "JAudioFormatManager"): it keeps every reader it makes for a script
    until it goes, each reader watched on its own (TreskHeldReaders). */
class LAudioFormatManager : public juce::AudioFormatManager,
                            public TreskScriptTarget
{
public:
    LAudioFormatManager() = default;

    /** Its handles see it go first; then its readers go, the last one
        first, before its formats. */
    ~LAudioFormatManager();

    /** A reader of the file from the registered formats, kept (a null one as
        a null entry); null when none reads it. */
    juce::AudioFormatReader* createReaderFor (const juce::File& file);

    /** Registers "int64", "AudioFormatReader", "AudioFormatWriter",
        "AudioFormat", "JAudioFormatManager", "AudioFormatManager" and
        "AudtioThumbnailCache" (so named). */
    static void wrapForLua (lua_State* L);

private:
    TreskHeldReaders readers;

    JUCE_DECLARE_NON_COPYABLE (LAudioFormatManager)
};
