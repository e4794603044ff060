#!/usr/bin/env bash
# Times how long the program takes to open a big panel named on the command
# line: from the start until the window title shows the panel's name.
#
#   xvfb-run -a -s "-screen 0 1280x1024x24" tools/time_panel_open.sh <TreskX> [sliders] [starts]
#
# Writes a panel of <sliders> sliders (default 2000), each sending its own
# controller, starts the program <starts> times (default 3) with a fresh HOME
# each time, and prints every time and the median in milliseconds.
set -u

exe="$(readlink -f "${1:?the program to start}")"
count="${2:-2000}"
starts="${3:-3}"

[ -n "${DISPLAY:-}" ] || { echo "no display: run under xvfb-run" >&2; exit 2; }
command -v xdotool >/dev/null || { echo "xdotool is missing" >&2; exit 2; }

work="$(mktemp -d)"
pid=""
cleanup() { [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

panel="$work/Big.panel"
{
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<panel name="Big" panelMidiSnapshotAfterLoad="0">'
    for (( i = 0; i < count; i++ )); do
        x=$(( (i % 40) * 80 )); y=$(( (i / 40) * 100 ))
        echo "  <modulator name=\"s$i\" modulatorValue=\"$(( i % 128 ))\">"
        echo "    <midi midiMessageType=\"0\" midiMessageChannel=\"$(( 1 + i % 16 ))\" midiMessageTreskNumber=\"$(( i % 128 ))\"/>"
        echo "    <component uiType=\"uiSlider\" componentVisibleName=\"s$i\" componentRectangle=\"$x $y 72 96\"/>"
        echo "  </modulator>"
    done
    echo '</panel>'
} > "$panel"

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

times=()
for (( run = 1; run <= starts; run++ )); do
    home="$work/home$run"
    mkdir -p "$home/.config" "$home/tmp"

    start=$(now_ms)
    HOME="$home" XDG_CONFIG_HOME="$home/.config" TMPDIR="$home/tmp" "$exe" "$panel" > "$work/out$run.txt" 2>&1 &
    pid=$!

    found=""
    while kill -0 "$pid" 2>/dev/null; do
        if xdotool search --name '^TreskX - Big' >/dev/null 2>&1; then
            found=yes
            break
        fi
        sleep 0.01
        [ $(( $(now_ms) - start )) -lt 120000 ] || break
    done
    end=$(now_ms)

    [ -n "$found" ] || { echo "start $run: no window titled 'TreskX - Big' ($(cat "$work/out$run.txt"))" >&2; exit 1; }
    times+=( $(( end - start )) )
    echo "start $run: $(( end - start )) ms"

    kill -INT "$pid" 2>/dev/null
    for (( i = 0; i < 300 && $(kill -0 "$pid" 2>/dev/null && echo 1 || echo 0); i++ )); do sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=""
done

median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
echo "median of $starts starts, $count sliders: $median ms"
