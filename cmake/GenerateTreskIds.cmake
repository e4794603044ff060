# Writes TreskIds.h and TreskIds.cpp from the identifier list.
# Usage: cmake -DLIST=<file> -DOUT_DIR=<dir> -P GenerateTreskIds.cmake
file(STRINGS "${LIST}" lines)
set(decls "")
set(defs "")
set(table "")
set(count 0)
foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "")
        continue()
    endif()
    if(line MATCHES "^#")
        if(line MATCHES "^# [0-9]+\\. ")
            string(APPEND decls "\n    // ${line}\n")
        endif()
        continue()
    endif()
    if(NOT line MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
        message(FATAL_ERROR "Bad identifier name: '${line}'")
    endif()
    string(APPEND decls "    extern const juce::Identifier ${line};\n")
    string(APPEND defs "const juce::Identifier ${line} (\"${line}\");\n")
    string(APPEND table "        &${line},\n")
    math(EXPR count "${count} + 1")
endforeach()

set(header "// Generated from TreskIds.list; do not edit.
#pragma once

#include <juce_core/juce_core.h>

namespace TreskIds
{
${decls}
    /** Number of identifiers in the table. */
    constexpr int count = ${count};

    /** Every identifier, in declaration order. */
    const juce::Identifier* const* getAll();
}
")

set(source "// Generated from TreskIds.list; do not edit.
#include \"foundation/TreskIds.h\"

namespace TreskIds
{
${defs}
const juce::Identifier* const* getAll()
{
    static const juce::Identifier* const all[] =
    {
${table}    };
    static_assert (sizeof (all) / sizeof (all[0]) == count, \"identifier count\");
    return all;
}
}
")

file(MAKE_DIRECTORY "${OUT_DIR}/foundation")
# Only touch the outputs when they change, so a rerun rebuilds nothing.
foreach(pair "TreskIds.h;header" "TreskIds.cpp;source")
    list(GET pair 0 name)
    list(GET pair 1 var)
    set(path "${OUT_DIR}/foundation/${name}")
    set(old "")
    if(EXISTS "${path}")
        file(READ "${path}" old)
    endif()
    if(NOT old STREQUAL "${${var}}")
        file(WRITE "${path}" "${${var}}")
    endif()
endforeach()
