#!/usr/bin/env bash
# The LV2 bundle in a real host: the distribution's jalv against a JACK
# server of its own on the dummy driver. jalv restores a saved state of its
# own form holding a panel (jalv -l); MIDI from a JACK sequencer moves the
# panel's modulator, and the panel's bytes leave on the plug-in's output port
# (read back with jack_midi_dump). Then jalv.gtk3 shows the plug-in's editor
# with the panel in its window.
#
# The sanitized bundle runs in the unsanitized console host with the
# sanitizer runtimes preloaded. The GTK host hangs at start-up with the
# address sanitizer's runtime preloaded (in gettext, before any plug-in is
# loaded), so the editor is looked at with the bundle of a plain build.
#
# Usage: jalv_end_to_end.sh <sanitized LV2 folder> <plain LV2 folder> <uri> <panel file>
# Every wait is for the condition it needs, with a time-out.
set -uo pipefail
sanitized="$(realpath "$1")"
plain="$(realpath "$2")"
uri="$3"
panelFile="$(realpath "$4")"

skip() { echo "SKIP: $*"; exit 77; }
for tool in jalv jalv.gtk3 jackd jack_wait jack_connect jack_lsp jack_midiseq jack_midi_dump python3 import convert; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (tools/setup.sh installs it)"
done
[ -n "${DISPLAY:-}" ] || skip "needs an X display (the gui run has one)"
[ -f "$plain/TreskX.lv2/libTreskX.so" ] || skip "no plain build of the bundle in $plain (tools/test.sh makes it)"

work="$(mktemp -d)"
pids=()
stop() {   # stop <pid>: asked first, then made to
    kill "$1" 2>/dev/null || return 0
    local end=$((SECONDS + 10))
    while kill -0 "$1" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do sleep 0.1; done
    kill -KILL "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}
cleanup() {
    exec 7>&- 2>/dev/null
    for pid in "${pids[@]}"; do stop "$pid"; done
    rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" TMPDIR="$work/tmp"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$TMPDIR"
export JACK_DEFAULT_SERVER="tresk-e2e-$$"
export JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1

fail=0
finish() {   # the result, with what the hosts said when something failed
    echo "took $((SECONDS - started)) s"
    if [ "$fail" != 0 ]; then
        echo "--- ports"; jack_lsp 2>&1 | head -n 20
        echo "--- MIDI seen"; sort "$work/dump.log" 2>/dev/null | uniq -c | head -n 20
        for log in console gtk jackd; do
            [ -f "$work/$log.log" ] && { echo "--- $log"; grep -v '^ALSA\|^ Dev:' "$work/$log.log" | tail -n 30; }
        done
    fi
    exit "$fail"
}
started=$SECONDS

check() {   # check <what> <command...>
    local what="$1"; shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; fail=1; return 1; fi
}

# waitFor <seconds> <command...>: true once the command succeeds.
waitFor() {
    local end=$((SECONDS + $1)); shift
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.1
    done
}

start() {   # start <log> <command...>: in the background, kept for the clean-up
    local log="$1"; shift
    "$@" <&0 >"$log" 2>&1 &   # the input given to start, not the empty file
    pids+=("$!")
}

#------------------------------------------------------------------------------
# The program's state block in the framework's own base64 text.
b64="$work/juceb64.py"
cat >"$b64" <<'EOF'
import struct, sys
T = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"

def encode(data):
    n = len(data) * 8 // 6 + 1
    v = int.from_bytes(data, "little")
    return "%d." % len(data) + "".join(T[(v >> (6 * i)) & 63] for i in range(n))

# The block of a manager holding the panel of the file.
panel = open(sys.argv[1], encoding="utf-8").read()
xml = ("<manager>" + panel[panel.index("<panel"):].strip() + "</manager>").encode("utf-8")
print(encode(struct.pack("<II", 0x1040, len(xml)) + xml + b"\0\0"))
EOF

writeState() {   # writeState <folder>: a saved state of jalv's form holding the panel
    mkdir -p "$1"
    cat >"$1/state.ttl" <<EOF
@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix state: <http://lv2plug.in/ns/ext/state#> .

<>
	a pset:Preset ;
	lv2:appliesTo <$uri> ;
	state:state [
		<$uri:StateString> "$(python3 "$b64" "$panelFile")"
	] .
EOF
}

#------------------------------------------------------------------------------
start "$work/jackd.log" jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256
serverUp() { jack_lsp >/dev/null 2>&1; }
check "the JACK server runs on the dummy driver" waitFor 30 serverUp || finish

start "$work/dump.log" jack_midi_dump dump
start "$work/seq.log" jack_midiseq seq 12000 0 60 4000
check "the sequencer and the MIDI monitor are up" \
    waitFor 20 bash -c 'jack_lsp | grep -qx seq:out && jack_lsp | grep -qx dump:input'

dumped() { grep -q "$1" "$work/dump.log"; }
portUp() { jack_lsp | grep -qx "$1"; }

# connect <client> [notes]: the plug-in into the monitor, and with "notes"
# the sequencer into the plug-in.
connect() {
    waitFor 60 portUp "$1:in" && waitFor 60 portUp "$1:out" && jack_connect "$1:out" dump:input \
        && { [ "${2:-}" != notes ] || jack_connect seq:out "$1:in"; }
}

preload="$(gcc -print-file-name=libasan.so):$(gcc -print-file-name=libubsan.so)"
sanitizerOptions=(ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)

# 1. The sanitized bundle in the console host, restored from a state of jalv's
#    form that holds the panel: the panel's load script reports the restored
#    value of its modulator "Key" (B0 11 and the value, five times a second);
#    a note moves the modulator, whose script sends B0 10 and the value.
writeState "$work/first"
# The console host reads commands until its input closes: a pipe kept open
# here (read-write, so that opening it does not wait for the other end).
mkfifo "$work/console-in"
exec 7<>"$work/console-in"
start "$work/console.log" env "${sanitizerOptions[@]}" LD_PRELOAD="$preload" LV2_PATH="$sanitized" \
    jalv -n tresk -l "$work/first" "$uri" <"$work/console-in"
console=${pids[-1]}
check "the console host loads the sanitized bundle with its MIDI ports" connect tresk || finish
check "the restored panel has its saved value (B0 11 05 on the plug-in's output)" waitFor 60 dumped "b0 11 05"
jack_connect seq:out tresk:in
check "a note from the sequencer moves the panel's modulator (B0 10 40 on the plug-in's output)" \
    waitFor 60 dumped "b0 10 40"
check "the panel's load script reports the new value (B0 11 40)" waitFor 60 dumped "b0 11 40"
exec 7>&-
stop "$console"
check "the console host ran the bundle without a sanitizer report" \
    bash -c "! grep -q 'ERROR: AddressSanitizer\\|runtime error' '$work/console.log'"

# 2. The GTK host shows the plug-in's X11 editor in its window: the panel's
#    slider, in a colour nothing else uses, shows in a screenshot.
start "$work/gtk.log" env LV2_PATH="$plain" jalv.gtk3 -n treskgtk -l "$work/first" "$uri"
gtk=${pids[-1]}
markerPixels() {
    import -window root "$work/shot.png" 2>/dev/null || return 1
    local n
    n="$(convert "$work/shot.png" -fill black +opaque "#ff00ff" -fill white -opaque "#ff00ff" \
            -colorspace gray -format "%[fx:round(mean*w*h)]" info: 2>/dev/null)"
    [ "${n:-0}" -ge 20 ]
}
check "the GTK host shows the editor with the panel in its window" waitFor 60 markerPixels
stop "$gtk"

finish
