#pragma once

struct lua_State;

/** The script classes "AiffAudioFormat", "WavAudioFormat",
    "OggVorbisAudioFormat" and "FlacAudioFormat". Their createReaderFor takes
    a stream that the script holds itself, and only when a reader is made:
    the reader owns it then, and the script's stream object goes with the
    reader. The state keeps such readers until one is handed to an object
    that takes readers over, or the state closes. */
struct LAudioFormats
{
    static void wrapForLua (lua_State* L);
};
