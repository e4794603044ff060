#!/usr/bin/env bash
# The real program's main window: first size, position, size and open panel
# kept across two starts, and a panel file named on the command line.
source "$(dirname "$0")/common.sh"
gui_check exe closer reader shots -- "$@"

# start <name> [args...]: the program in a fresh session of the current HOME.
start() {
    local name="$1"; shift
    "$exe" "$@" > "$work/$name.txt" 2>&1 &
    pid=$!; pids+=("$pid")
}

# stop: SIGINT, as Ctrl+C in a terminal; the program must quit cleanly.
stop() {
    kill -INT "$pid"
    wait_for 30 bash -c "! kill -0 $pid" || fail "the program did not quit on SIGINT"
    wait "$pid"; local code=$?
    [ "$code" = "0" ] || fail "exit code $code after SIGINT"
}

geometry() { xdotool getwindowgeometry --shell "$1"; }

fresh_home() {
    export HOME="$work/$1" XDG_CONFIG_HOME="$work/$1/.config" TMPDIR="$work/$1/tmp"
    mkdir -p "$HOME" "$TMPDIR"
}

make_panel() {
    cat > "$1" <<'PANEL'
<?xml version="1.0" encoding="UTF-8"?>
<panel name="Drums" panelUID="e2eDrums01" panelVersionMajor="1" panelVersionMinor="0"/>
PANEL
}

settings_file() { echo "$XDG_CONFIG_HOME/TreskX/TreskX.settings"; }

# 1. First start: "TreskX", 800 by 600.
fresh_home first
start first
id="$(find_window '^TreskX$')"
[ -n "$id" ] || fail "first start: no window titled TreskX"
eval "$(geometry "$id")"
[ "$WIDTH" = "800" ] && [ "$HEIGHT" = "600" ] || fail "first start: ${WIDTH}x${HEIGHT}, not 800x600"
import -window root "$shots/1-first-start.png"
stop

# 2. Two starts: the window and the panel come back.
fresh_home twice
make_panel "$TMPDIR/Drums.panel"
start twice-1 "$TMPDIR/Drums.panel"
id="$(find_window '^TreskX - Drums$')"
[ -n "$id" ] || fail "no window titled 'TreskX - Drums' for an absolute panel path"
# A loaded machine can still be laying the new window out when the first
# move arrives, and without a window manager the program now and then misses
# the resize that follows a move at once. So the move and the size are asked
# again until the window has them and the program has kept them (its
# settings are saved shortly after a change).
at_new_bounds() {
    local g; g="$(xdotool getwindowgeometry --shell "$id")"
    grep -qx 'X=40' <<<"$g" && grep -qx 'Y=30' <<<"$g" \
        && grep -qx 'WIDTH=900' <<<"$g" && grep -qx 'HEIGHT=700' <<<"$g"
}
kept_new_bounds() {
    "$reader" "$(settings_file)" TRESK_WINDOW_STATE | grep -qx 'TRESK_WINDOW_STATE=40 30 900 700'
}
move_and_size() {
    local attempt
    for attempt in 1 2 3 4 5; do
        xdotool windowmove "$id" 40 30; xdotool windowsize "$id" 901 701; xdotool windowsize "$id" 900 700
        wait_for 5 at_new_bounds && wait_for 5 kept_new_bounds && return 0
    done
    return 1
}
move_and_size || fail "the window did not move to 40, 30 and take 900x700, or the program did not keep it"
import -window root "$shots/2-moved-and-sized.png"
stop
"$reader" "$(settings_file)" TRESK_WINDOW_STATE TRESK_FILTER_STATE > "$work/keys.txt" \
    || { cat "$work/keys.txt"; fail "the settings file lacks a key"; }
grep -q 'Drums' "$work/keys.txt" || fail "TRESK_FILTER_STATE does not hold the panel"

start twice-2
id="$(find_window '^TreskX - Drums$')"
[ -n "$id" ] || fail "second start: the panel did not come back ($(xdotool search --name TreskX getwindowname 2>/dev/null))"
# The X server may report the window before its kept bounds are applied.
kept_bounds() {
    eval "$(geometry "$id")"
    [ "$X" = "40" ] && [ "$Y" = "30" ] && [ "$WIDTH" = "900" ] && [ "$HEIGHT" = "700" ]
}
wait_for 20 kept_bounds || { eval "$(geometry "$id")"; fail "second start: ${WIDTH}x${HEIGHT} at $X, $Y, not 900x700 at 40, 30"; }
import -window root "$shots/3-second-start.png"
stop

# 3. Command line: an absolute path opens the panel, and so does one relative
# to the current folder; a name that is no file is reported.
fresh_home absolute
make_panel "$TMPDIR/Drums.panel"
start absolute "$TMPDIR/Drums.panel"
[ -n "$(find_window '^TreskX - Drums$')" ] || fail "command line: the absolute path opened no panel"
import -window root "$shots/4-command-line-absolute.png"
stop

fresh_home relative
make_panel "$TMPDIR/Drums.panel"
(cd "$TMPDIR" && exec "$exe" Drums.panel > "$work/relative.txt" 2>&1) &
pid=$!; pids+=("$pid")
[ -n "$(find_window '^TreskX - Drums$')" ] || fail "command line: the relative path opened no panel"
import -window root "$shots/5-command-line-relative.png"
stop
# The panel is part of the saved state.
"$reader" "$(settings_file)" TRESK_FILTER_STATE > "$work/relative-keys.txt"
grep -q 'Drums' "$work/relative-keys.txt" || fail "the panel opened by a relative path is not in the saved state"

fresh_home missing
(cd "$TMPDIR" && exec "$exe" Nothing.panel > "$work/missing.txt" 2>&1) &
pid=$!; pids+=("$pid")
[ -n "$(find_window '^TreskX$')" ] || fail "command line: no window titled TreskX for a name that is no file"
alert="$(find_window '^WARNING$' 20)"
[ -n "$alert" ] || fail "command line: a name that is no file gives no error ($(cat "$work/missing.txt"))"
import -window root "$shots/6-command-line-missing.png"
grep -q "can't open $TMPDIR/Nothing.panel" "$work/missing.txt" \
    || fail "the error does not name the file: $(cat "$work/missing.txt")"
gone() { ! window_exists '^WARNING$'; }
for attempt in 1 2 3; do
    focus "$alert" && xdotool key Return
    wait_for 5 gone && break
done
gone || fail "the error box does not close"
stop
[ -z "$(xdotool search --name '^TreskX - ' 2>/dev/null)" ] || fail "a window titled after a panel is left"

echo "PASS"
