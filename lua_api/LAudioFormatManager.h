#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include "lua_api/TreskScriptTarget.h"

struct lua_State;

/** The framework's audio format manager as scripts see it ("AudioFormatManager",
    over "JAudioFormatManager"); its script members come with the audio
    bindings. */
class LAudioFormatManager : public juce::AudioFormatManager,
                            public TreskScriptTarget
{
public:
    /** Registers "JAudioFormatManager" and "AudioFormatManager". */
    static void wrapForLua (lua_State* L);
};
