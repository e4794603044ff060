#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <luabind/scope.hpp>

struct lua_State;

/** The script classes "int64", "AudioFormatReader", "AudioFormatWriter" and
    "AudioFormat". Every reader reaches scripts as a handle that sees it go
    (TreskHeldReaders): its owner deleted it, or gave it to an object that
    took it over. */
struct LAudioFormatReader
{
    /** Pushes a handle to a reader that a TreskHeldReaders holds; nil for null. */
    static void push (lua_State* L, juce::AudioFormatReader* reader);

    /** The four registrations, in their order, for one module call. */
    static luabind::scope classes();
};
