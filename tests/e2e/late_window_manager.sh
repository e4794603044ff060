#!/usr/bin/env bash
# The open panels outlive a window manager started late, an ending signal
# and a lost display, end to end, on a display of the check's own (no other
# client has made the window-manager atoms there): a new unsaved panel, the
# MIDI settings open, a window manager started while the program runs, the
# settings window closed by the manager; the program goes on and SIGTERM
# ends it with its panels kept. The next start shows the panel again; its
# connection is then killed as a window manager kills a client, and the
# start after that still shows it.
source "$(dirname "$0")/common.sh"
exe="$(readlink -f "$1")"; closer="$(readlink -f "$2")"; shots="${3:-$work/shots}"
mkdir -p "$shots"
for tool in xdotool xprop openbox Xvfb; do
    command -v "$tool" >/dev/null || fail "$tool is missing"
done

# A server of the check's own, which no client has used yet.
own_display

# start: the program with no panel named; pid, and id of its main window.
start() {
    "$exe" > "$work/out.txt" 2>&1 &
    pid=$!; pids+=("$pid")
    id="$(find_window "$1")" || fail "no window titled '$1' ($(cat "$work/out.txt"))"
}
ended() { ! kill -0 "$pid" 2>/dev/null; }

start '^TreskX$'
focus "$id" || fail "the main window does not take the focus"
for attempt in 1 2 3; do
    xdotool key --clearmodifiers ctrl+n
    wait_for 20 title_is "TreskX - Tresk Panel" && break
done
title_is "TreskX - Tresk Panel" || fail "Control+N showed no new panel ($(xdotool getwindowname "$id"))"

# The windows offer the window manager's close protocol although no window
# manager ran when the program started.
xprop -id "$id" WM_PROTOCOLS | grep -q WM_DELETE_WINDOW \
    || fail "the main window does not take WM_DELETE_WINDOW: $(xprop -id "$id" WM_PROTOCOLS)"

# "MIDI > Settings": four menus right of "File", its first item.
menu_by_keys "$id" 4 1 || fail "the keys did not walk the menu bar to 'MIDI'"
settings="$(find_window '^Tresk Panel/Unknown$' 20)" || fail "'MIDI > Settings' showed no window"

start_window_manager
import -window root "$shots/late-window-manager.png"

# The window manager's close of the settings window closes that window only.
settings_gone() { ! xdotool search --onlyvisible --name '^Tresk Panel/Unknown$' | grep -q .; }
"$closer" --by-wm "$settings"
wait_for 20 settings_gone || fail "the window manager's close left the settings window"
ended && fail "the program ended when the window manager closed its settings window ($(cat "$work/out.txt"))"
window_exists '^TreskX - Tresk Panel$' || fail "the main window went with the settings window"

# SIGTERM ends the run as a quit does.
kill -TERM "$pid"
wait_for 60 ended || fail "the program did not end on SIGTERM"
wait "$pid"; code=$?
[ "$code" = "0" ] || fail "exit code $code after SIGTERM"

# The unsaved panel comes back; then the connection is killed.
start '^TreskX - Tresk Panel'
import -window root "$shots/late-window-manager-again.png"
xdotool windowkill "$id"
wait_for 60 ended || fail "the program did not end when its display connection was killed"
wait "$pid"; code=$?
[ "$code" = "1" ] || fail "exit code $code after the display connection was killed"
grep -q "connection to the display was lost" "$work/out.txt" || fail "nothing says why the program ended: $(cat "$work/out.txt")"

start '^TreskX - Tresk Panel'
kill -INT "$pid"
wait_for 60 ended || fail "the program did not quit on SIGINT"
echo "PASS"
