#!/usr/bin/env bash
# Two copies of the program running on the same settings: each keeps its own
# panels, whichever quits last. The first copy holds the panel named on its
# command line, a second one started beside it makes a new panel with
# Control+N; Control+Q in the second, then in the first, and the next start
# brings both back. Then the other order (the first copy quits first), and a
# second copy killed with SIGKILL after it kept its state (Control+Alt+S):
# the next start brings every panel back, and the file holds no key of an
# ended copy. Its screenshots go to e2e-screens/.
source "$(dirname "$0")/common.sh"
gui_check exe closer reader shots -- "$@"

settings="$XDG_CONFIG_HOME/TreskX/TreskX.settings"
panel="$TMPDIR/Drums.panel"
cat > "$panel" <<'PANEL'
<?xml version="1.0" encoding="UTF-8"?>
<panel name="Drums" panelUID="e2eDrums02" panelVersionMajor="1" panelVersionMinor="0"
       panelMidiSnapshotAfterLoad="0"/>
PANEL

# start <name> <title regex> [args...]: a copy of the program; pid and id are
# its process and its main window.
start() {
    local name="$1" title="$2" attempt
    shift 2
    "$exe" "$@" > "$work/$name.txt" 2>&1 &
    pid=$!; pids+=("$pid")
    id=""
    for attempt in $(seq 300); do
        id="$(xdotool search --all --pid "$pid" --name "$title" 2>/dev/null | head -n 1)"
        [ -n "$id" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.2
    done
    [ -n "$id" ] || fail "$name: no window titled '$title' ($(cat "$work/$name.txt"))"
    focus "$id" || fail "$name: the window does not take the focus"
}

# keys <window> <keys...>: the keys go to that window once it has the focus.
keys() {
    local window="$1"; shift
    focus "$window" || fail "the window $window does not take the focus"
    xdotool key --clearmodifiers "$@"
}

# quit <pid> <window>: Control+Q, and the copy ends with exit code 0.
quit() {
    keys "$2" ctrl+q
    wait_for 60 bash -c "! kill -0 $1" || fail "Control+Q did not end the copy $1"
    wait "$1"; local code=$?
    [ "$code" = 0 ] || fail "exit code $code after Control+Q"
}

# all_keys: each session key the settings file holds, as key=value.
all_keys() {
    "$reader" "$settings" TRESK_FILTER_STATE $(seq -f 'TRESK_FILTER_STATE_%g' 31) | grep -v ' missing$'
}
# panels_in <key>: how many panels the settings file keeps under the key;
# beside: how many under the keys of copies started beside the first.
panels_in() { all_keys | grep "^$1=" | grep -o '<panel ' | wc -l; }
beside() { all_keys | grep '^TRESK_FILTER_STATE_[0-9]*=' | grep -o '<panel ' | wc -l; }
# kept: each session key with the names of the panels under it.
kept() {
    local line
    all_keys | while IFS= read -r line; do
        echo "${line%%=*}: $(grep -o '<panel name="[^"]*"' <<<"$line" | sed 's/<panel name=//' | tr '\n' ' ')"
    done
}

# new_panel <window>: Control+N, until the title names the new panel.
new_panel() {
    keys "$1" ctrl+n
    wait_for 20 bash -c "[ \"\$(xdotool getwindowname $1)\" = 'TreskX - Tresk Panel' ]" \
        || fail "Control+N made no panel ($(xdotool getwindowname "$1"))"
}

# 1. The second copy quits first.
start first '^TreskX - Drums$' "$panel"
first=$pid first_id=$id
start second '^TreskX$'
second=$pid second_id=$id
new_panel "$second_id"
import -window root "$shots/two-copies-side-by-side.png"
quit "$second" "$second_id"
quit "$first" "$first_id"
[ "$(panels_in TRESK_FILTER_STATE)" = 1 ] || fail "the first copy did not keep its panel: $(kept)"
[ "$(beside)" = 1 ] || fail "the second copy's panel was dropped: $(kept)"

# 2. Both come back in the next start; now the first copy quits first.
start third '^TreskX - '
third=$pid third_id=$id
start fourth '^TreskX$'
fourth=$pid fourth_id=$id
new_panel "$fourth_id"
quit "$third" "$third_id"
quit "$fourth" "$fourth_id"
[ "$(panels_in TRESK_FILTER_STATE)" = 2 ] || fail "the next start did not bring both panels back: $(kept)"
[ "$(beside)" = 1 ] || fail "the copy that quit last dropped its panel: $(kept)"

# 3. A second copy killed after it kept its state: its panel is not lost.
start fifth '^TreskX - '
fifth=$pid fifth_id=$id
start sixth '^TreskX$'
sixth=$pid sixth_id=$id
new_panel "$sixth_id"
keys "$sixth_id" ctrl+alt+s
two_beside() { [ "$(beside)" = 2 ]; }
wait_for 20 two_beside || fail "Control+Alt+S kept nothing: $(kept)"
kill -KILL "$sixth"
wait "$sixth" 2>/dev/null
quit "$fifth" "$fifth_id"
[ "$(panels_in TRESK_FILTER_STATE)" = 3 ] || fail "the first copy did not keep the three panels: $(kept)"
[ "$(beside)" = 1 ] || fail "the killed copy's panel was dropped: $(kept)"

start seventh '^TreskX - '
import -window root "$shots/two-copies-every-panel-back.png"
quit "$pid" "$id"
[ "$(panels_in TRESK_FILTER_STATE)" = 4 ] || fail "not every panel came back: $(kept)"
[ "$(all_keys | wc -l)" = 1 ] || fail "the key of an ended copy is left: $(kept)"

echo "PASS"
