#!/usr/bin/env bash
# Reads the built LV2 bundle with the LV2 library's own tools: the URI it
# lists, the name and the MIDI ports it shows.
# Usage: lv2_metadata.sh <folder holding TreskX.lv2> <uri>
set -uo pipefail
folder="$1"
uri="$2"

if ! command -v lv2ls >/dev/null || ! command -v lv2info >/dev/null; then
    echo "SKIP: lv2ls and lv2info are not installed (tools/setup.sh installs lilv-utils)"
    exit 77
fi

fail=0
check() {   # check <what> <command...>
    local what="$1"; shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; fail=1; fi
}

export LV2_PATH="$folder"
listed="$(lv2ls)"
check "lv2ls lists exactly the URI (got: $listed)" test "$listed" = "$uri"

info="$(lv2info "$uri")"
check "lv2info names it TreskX" grep -Eq '^[[:space:]]*Name:[[:space:]]+TreskX$' <<<"$info"

# One port block per "Port N:" paragraph: an atom input and an atom output.
ports="$(awk '/^\tPort [0-9]+:/{if (p) print p; p=""} /Type:|http/{p=p" "$NF} END{print p}' <<<"$info")"
check "an atom input port" grep -q 'atom#AtomPort.*InputPort\|InputPort.*atom#AtomPort' <<<"$ports"
check "an atom output port" grep -q 'atom#AtomPort.*OutputPort\|OutputPort.*atom#AtomPort' <<<"$ports"

# lv2info does not print what an atom port supports: read the description.
ttl="$folder/TreskX.lv2/dsp.ttl"
atomPorts="$(awk '/a lv2:(Input|Output)Port , atom:AtomPort/{on=1; block=$0; next} on{block=block" "$0} on && /\]/{print block; on=0}' "$ttl")"
check "the atom input supports MIDI events" grep -q 'InputPort , atom:AtomPort.*midi:MidiEvent' <<<"$atomPorts"
check "the atom output supports MIDI events" grep -q 'OutputPort , atom:AtomPort.*midi:MidiEvent' <<<"$atomPorts"

exit $fail
