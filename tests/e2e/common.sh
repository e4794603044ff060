# Shared helpers of the end-to-end checks: a fresh HOME, the start of a
# check, the program's window, the loopback MIDI log, and waiting on a
# condition with a time-out instead of fixed sleeps.
set -u

if [ -z "${DISPLAY:-}" ]; then
    # ctest reports this code as a skip (SKIP_RETURN_CODE), never as a pass.
    echo "SKIP: no display (run under xvfb-run)"
    exit 77
fi

work="$(mktemp -d)"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" TMPDIR="$work/tmp"
mkdir -p "$HOME" "$TMPDIR"

# A copy started with the relaunch marker installs no crash handler of its
# own: a crash goes to the sanitizer, whose report lands in the program's
# output, and starts no crash-report copy that would stay on the display.
export TRESK_CRASH_RELAUNCHED=1

pids=()
cleanup() {
    for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

# wait_for <seconds> <command...>: true as soon as the command succeeds.
wait_for() {
    local limit=$(( $1 * 10 )); shift
    local i=0
    while [ $i -lt $limit ]; do
        if "$@" >/dev/null 2>&1; then return 0; fi
        sleep 0.1
        i=$(( i + 1 ))
    done
    return 1
}

# xdotool's "mousemove --sync" waits until the pointer has moved; when it is
# already at that place, it waits for seconds before it goes on. There the
# move is made without the wait.
xdotool() {
    if [ "${1:-}" = mousemove ] && [ "${2:-}" = --sync ] && [ $# -ge 4 ]; then
        local here
        here="$(command xdotool getmouselocation 2>/dev/null)"
        if [[ "$here" == "x:$3 y:$4 "* ]]; then
            shift 2
            command xdotool mousemove "$@"
            return
        fi
    fi
    command xdotool "$@"
}

# xml_attribute <text>: the text as an XML attribute value.
source "$(dirname "${BASH_SOURCE[0]}")/xml_text.sh"

# memory_mb <VmRSS|VmHWM> <pid>: the process's resident memory, or its peak,
# in MB.
memory_mb() { awk -v key="$1:" '$1 == key { print int ($2 / 1024) }' "/proc/$2/status" 2>/dev/null; }

# lives_within <name> <VmRSS|VmHWM> <MB>: the program still runs, its window
# stands and its memory is below the limit; then it quits on SIGINT.
lives_within() {
    kill -0 "$pid" 2>/dev/null || fail "$1: the program ended ($(program_report))"
    window_exists "^TreskX - $1" || fail "$1: the window is gone"
    local mb
    mb="$(memory_mb "$2" "$pid")"
    [ -n "$mb" ] && [ "$mb" -lt "$3" ] || fail "$1: $mb MB ($2)"
    echo "$1: $mb MB ($2)"
    quit_on_sigint "$pid"
}

window_exists() { xdotool search --name "$1" >/dev/null 2>&1; }

fail() { echo "FAIL: $*"; exit 1; }

# hold_display <closer>: keeps a connection to the display open for the whole
# check (the closer helper's --hold mode).
hold_display() {
    local attempt holder
    for attempt in 1 2 3 4 5 6; do
        "$1" --hold > "$work/hold.txt" 2> "$work/hold-errors.txt" &
        holder=$!
        pids+=("$holder")
        # A holder that could not connect ends at once: it is started again.
        wait_for 10 bash -c "grep -q ready '$work/hold.txt' || ! kill -0 $holder" && grep -q ready "$work/hold.txt" && return 0
        kill -9 "$holder" 2>/dev/null
    done
    fail "cannot reach the display ($(cat "$work/hold-errors.txt" 2>/dev/null))"
}

# program_report: a sanitizer's report in the output of the program that
# open_window started, else the output's last lines.
program_report() {
    local out="$work/out.txt"
    [ -f "$out" ] || return 0
    if grep -q 'Sanitizer\|runtime error' "$out"; then
        sed -n '/Sanitizer\|runtime error/,$p' "$out" | head -n 80
    else
        tail -n 20 "$out"
    fi
}

# quit_on_sigint <pid>: the program quits on SIGINT with exit code 0.
quit_on_sigint() {
    kill -INT "$1"
    wait_for 30 bash -c "! kill -0 $1" || fail "the program did not quit on SIGINT"
    wait "$1"; local code=$?
    [ "$code" = "0" ] || fail "exit code $code after SIGINT
$(program_report)"
}

# find_window <title regex> [seconds]: the id of the first window with that
# title, waiting for it. A window that goes away while xdotool walks the tree
# fails one search, so each search is tried again until the time is up.
find_window() {
    local deadline=$((SECONDS + ${2:-30})) id
    while [ "$SECONDS" -lt "$deadline" ]; do
        id="$(xdotool search --name "$1" 2>/dev/null | head -n 1)"
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.2
    done
    return 1
}

# prepare_gui_check <closer> <screenshot folder>: what a check that drives
# windows with xdotool needs before it starts the program.
prepare_gui_check() {
    mkdir -p "$2"
    command -v xdotool >/dev/null || fail "xdotool is missing"
    hold_display "$1"
}

# open_window <title regex> <program arguments...>: starts $exe (with the
# environment the caller exports) and sets pid and id to its process and the
# window with that title; fails with the program's output when none shows.
open_window() {
    local title="$1"; shift
    "$exe" "$@" > "$work/out.txt" 2>&1 &
    pid=$!; pids+=("$pid")
    # window_wait: how long the window may take to show, in seconds (30
    # unless a check sets it).
    id="$(find_window "$title" "${window_wait:-30}")"
    [ -n "$id" ] || fail "no window titled '$title' ($(cat "$work/out.txt"))"
    # The first press then reaches a window that already has the focus: a
    # press that also raises and focuses the window can lose its release.
    focus "$id" || fail "the window titled '$title' does not take the focus"
}

# write_sliders_panel <file> <panel uid> <edit mode 0|1> [<output device>]:
# the panel "Sliders" with two horizontal sliders, "Volume" (40 40 200 30)
# and "Pan" (40 100 200 30), on a 400 x 200 canvas. Without MIDI, or with an
# output device: then they send CC 7 and CC 10 on channel 1 there.
write_sliders_panel() {
    local device="" volume="" pan=""
    if [ $# -ge 4 ]; then
        device=" panelMidiOutputDevice=\"$4\""
        volume='<midi midiMessageType="0" midiMessageTreskNumber="7" midiMessageChannel="1"/>'
        pan='<midi midiMessageType="0" midiMessageTreskNumber="10" midiMessageChannel="1"/>'
    fi
    cat > "$1" <<PANEL
<?xml version="1.0" encoding="UTF-8"?>
<panel name="Sliders" panelUID="$2" panelVersionMajor="1" panelVersionMinor="0"
       panelMidiSnapshotAfterLoad="0"$device>
  <uiPanelEditor uiPanelEditMode="$3" uiPanelLegacyMode="0" uiPanelCanvasRectangle="0 0 400 200"
                 uiPanelSnapActive="0"/>
  <modulator name="Volume" modulatorMin="0" modulatorMax="127">
    <component uiType="uiSlider" componentRectangle="40 40 200 30" uiSliderStyle="LinearHorizontal"
               uiSliderMin="0" uiSliderMax="127" componentLabelVisible="0" uiSliderValuePosition="0"/>
    $volume
  </modulator>
  <modulator name="Pan" modulatorMin="0" modulatorMax="127">
    <component uiType="uiSlider" componentRectangle="40 100 200 30" uiSliderStyle="LinearHorizontal"
               uiSliderMin="0" uiSliderMax="127" componentLabelVisible="0" uiSliderValuePosition="0"/>
    $pan
  </modulator>
</panel>
PANEL
}

# gui_check <names...> -- "$@": names the check's arguments in order (exe,
# the program, is made absolute; closer, the display holder; shots, the
# screenshot folder, one of the check's own when not named), then makes the
# folder and holds the display.
gui_check() {
    local names=() name
    while [ $# -gt 0 ] && [ "$1" != -- ]; do names+=("$1"); shift; done
    shift
    for name in "${names[@]}"; do
        printf -v "$name" '%s' "${1:-}"
        [ $# -gt 0 ] && shift
    done
    exe="$(readlink -f "$exe")"
    [ -n "${shots:-}" ] || shots="$work/shots"
    prepare_gui_check "$closer" "$shots"
}

# use_loopback_midi: the program started next plays through the loopback
# port "Loop A", which writes what it sends to $log.
use_loopback_midi() {
    log="$work/midi.log"
    export TRESK_MIDI_BACKEND=loopback TRESK_MIDI_LOOPBACK_PORTS="Loop A" TRESK_MIDI_LOOPBACK_LOG="$log"
}

# mark_midi: what the port sent so far is passed over by after. A panel
# sends its values once as it loads; only what follows the mark counts.
mark_midi() {
    touch "$log"
    before=$(stat -c %s "$log")
}
# after: the lines sent since the mark, in lower case.
after() { tail -c +$(( before + 1 )) "$log" | tr 'A-F' 'a-f'; }

# find_canvas: X Y WIDTH HEIGHT of the window $id, and canvasX canvasY where
# its canvas starts, below the menu bar and the tab bar (menuBar and tabBar,
# 24 pixels each by default).
find_canvas() {
    menuBar=24; tabBar=24
    eval "$(xdotool getwindowgeometry --shell "$id")"
    canvasX=$X; canvasY=$(( Y + menuBar + tabBar ))
}

# at <x> <y>: the pointer moves to that point of the canvas of the window
# $id, wherever the window is now.
at() {
    find_canvas
    xdotool mousemove --sync $(( canvasX + $1 )) $(( canvasY + $2 ))
}

# drag_right <x> <y>: presses at that screen point and drags 260 pixels to
# the right in steps, then releases.
drag_right() {
    local dx
    xdotool mousemove --sync "$1" "$2"
    xdotool mousedown 1
    for dx in 20 60 100 150 200 260; do
        xdotool mousemove --sync $(( $1 + dx )) "$2"
    done
    xdotool mouseup 1
}

# focus <window>: gives the window the keyboard focus and waits until it has it.
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
focus() {
    local i
    for i in 1 2 3 4 5 6 7 8 9 10; do
        xdotool windowfocus "$1" 2>/dev/null
        wait_for 2 has_focus "$1" && return 0
    done
    return 1
}

# popup_geometry: the first popup menu on the screen (a window of its own
# named "menu") as X Y W H; empty when none shows.
popup_geometry() {
    xwininfo -root -children | sed -n 's/.*"menu": .* \([0-9]*\)x\([0-9]*\)+\([0-9]*\)+\([0-9]*\) .*/\3 \4 \1 \2/p' | head -n 1
}
popup_shows() { [ -n "$(popup_geometry)" ]; }
popup_gone() { ! popup_shows; }

# open_popup <x> <y>: clicks that screen point (a menu bar's title, a combo
# box) until a popup menu shows: a click that came before the window took
# it is tried again.
open_popup() {
    local attempt
    popup_gone || return 1
    for attempt in 1 2 3; do
        xdotool mousemove --sync "$1" "$2" click 1
        wait_for 10 popup_shows && return 0
    done
    return 1
}

# choose_in_popup <x> <y>: clicks the popup's item at that screen point
# until the popup takes the click and closes. A popup takes no click in its
# first quarter second (the framework's guard against the release of the
# press that opened it) and stays open then. While it shows, a further click
# reaches the popup's own window, never what lies below it, and one that
# comes after the popup took a click is dropped with its window: clicking
# again while it shows is safe however slowly the program answers.
choose_in_popup() {
    local attempt
    popup_shows || return 1
    xdotool mousemove --sync "$1" "$2"
    for attempt in $(seq 20); do
        popup_shows || return 0
        xdotool click 1
        wait_for 2 popup_gone && return 0
    done
    return 1
}

# menu_item <window> <title x> <item x> <item y>: opens the menu of the
# window's menu bar whose title lies at that x and chooses the item at that
# place of the window.
menu_item() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    open_popup $(( X + $2 )) $(( Y + 12 )) || return 1
    choose_in_popup $(( X + $3 )) $(( Y + $4 ))
}

# popup_moves_from <X Y W H>: a popup shows elsewhere than that geometry.
popup_moves_from() { local now; now="$(popup_geometry)"; [ -n "$now" ] && [ "$now" != "$1" ]; }

# menu_keys <window> <rights> <keys...>: opens the first menu of the
# window's menu bar with a click, goes that many menus to the right with the
# Right key, then presses the keys (Down to walk the items, Right to open an
# item's sub-menu, Return to choose). While a menu is open the bar follows
# the pointer (over a title it opens that title's menu, also on the pointer
# events a closing popup gives), so the pointer waits at the empty end of
# the bar (with menu_rest=outside, just past the window's right edge, for a
# window whose titles fill its bar); each Right across the bar waits until
# the next menu shows. Keys go to the popup once it shows: it takes them as
# the modal component. A walk that loses a key closes the menus and starts
# again; nothing is chosen before the last key.
menu_keys() {
    local window="$1" rights="$2" attempt shown step walked rest
    shift 2
    for attempt in 1 2 3; do
        eval "$(xdotool getwindowgeometry --shell "$window")"
        rest=$(( X + WIDTH - 10 ))
        [ "${menu_rest:-}" = outside ] && rest=$(( X + WIDTH + 20 ))
        open_popup $(( X + 15 )) $(( Y + 12 )) || return 1
        xdotool mousemove --sync "$rest" $(( Y + 12 ))
        walked=1
        for step in $(seq "$rights"); do
            shown="$(popup_geometry)"
            xdotool key Right
            wait_for 10 popup_moves_from "$shown" || { walked=0; break; }
        done
        if [ "$walked" = 1 ]; then
            xdotool key "$@"
            return 0
        fi
        for step in 1 2 3; do
            popup_gone && break
            xdotool key Escape
            wait_for 5 popup_gone
        done
        popup_gone || return 1
    done
    return 1
}

# menu_by_keys <window> <rights> <downs>: as menu_keys, that many items down
# and Return.
menu_by_keys() {
    local keys=() step
    for step in $(seq "$3"); do keys+=(Down); done
    menu_keys "$1" "$2" "${keys[@]}" Return
}

# title_is <text>: the title of the window $id is exactly the text.
title_is() { [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ]; }

# own_display: a server of the check's own, which no client has used yet;
# DISPLAY names it from then on.
own_display() {
    exec 3> "$work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp > "$work/xvfb.txt" 2>&1 &
    pids+=("$!")
    exec 3>&-
    wait_for 20 grep -q '[0-9]' "$work/display" || fail "the check's own display did not start ($(cat "$work/xvfb.txt"))"
    export DISPLAY=":$(head -n 1 "$work/display")"
}

# start_window_manager: openbox on the display, waiting until it manages it.
managed() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
start_window_manager() {
    openbox > "$work/openbox.txt" 2>&1 &
    pids+=("$!")
    wait_for 30 managed || fail "the window manager did not start ($(cat "$work/openbox.txt"))"
}
