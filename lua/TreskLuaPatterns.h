#pragma once

#include <cstddef>

struct lua_State;

/** The string library's pattern matching and string.rep, as Lua 5.1 has
    them, for the scripts' states.

    Lua's own are long loops in C, which the count hook of the script watch
    (TreskLuaRunWatch, TreskLuaScriptThreads) never reaches: one backtracking
    pattern (("a*"):rep (40) .. "b" against forty a's) runs for ages, holding
    its thread and the script lock, and a quit or the close of its engine
    cannot stop it. These give the same results, captures and error texts as
    5.1 for everything 5.1 finishes, and besides:
    - every checkpointSteps steps of matching they call
      TreskLuaScriptThreads::checkpoint, so that the watch stops a run of a
      program thread there and a script thread hands the lock over or ends;
    - the matcher, which recurses for each repeated item and each capture of
      the pattern, refuses to go deeper than maxDepth with the error
      "pattern too complex", where a huge pattern would overflow the stack of
      the thread (5.1 has no bound there);
    - a plain find, and a pattern without special characters, looks for its
      bytes in time linear in the subject (memmem);
    - string.rep gives an empty text at once where the result is empty, and
      refuses a result of more than TreskLuaLimits::maxBytes() with
      "string.rep: count out of range (<count>)".

    The functions are C-style over plain data: a checkpoint, an error or a
    replacement function's error leaves them with a long jump. */
class TreskLuaPatterns
{
public:
    /** Replaces find, match, gmatch, gsub, rep (and gfind, where it is the
        same function as gmatch, as in 5.1's compatibility build) in the
        state's string table, which is also the __index of the strings'
        metatable. Call once the standard libraries are open. */
    static void install (lua_State* L);

    /** Steps of matching (a try of the pattern at a place, an item it
        passes, a byte a repetition or %b runs over) between two
        checkpoints: about 20 microseconds of a backtracking match in an
        optimised build, so a script thread hands the lock over at most some
        fifty times a millisecond, and the checks cost nothing measurable
        (benchmarks/lua_patterns.cpp). A call on a short subject ends before
        its first checkpoint. */
    static constexpr int checkpointSteps = 4096;

    /** Nested tries of the matcher, the first one included: one more for
        each repeated item (*, +, -, ?) and each capture that the match
        stands in. A level takes about 60 bytes of stack in an optimised
        build and up to 125 in the sanitizer's (measured on x86-64), so the
        deepest match takes at most some 125 KB: a quarter of the smallest
        stack a script may run on (the framework's threads that scripts
        start get the system's default, 8 MB, or 2 MB without a stack
        limit; a plug-in host's own threads may have 512 KB). Patterns of
        5.1 with hundreds of such items work. */
    static constexpr int maxDepth = 1000;

    static constexpr const char* tooComplexText = "pattern too complex";

    /** The bytes string.rep copies between two checkpoints. */
    static constexpr size_t repChunkBytes = 4 * 1024 * 1024;
};
