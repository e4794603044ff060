#!/usr/bin/env bash
# Under a window manager, a click on a menu bar title after the window has
# painted nothing for a while opens its menu, and the menu stays: the
# framework drops an idle window's painted image, and the paint that made a
# new one rewrote the window's size hints, which the manager answered with a
# configure event that closed the menu again. On a display of the check's
# own, with openbox.
source "$(dirname "$0")/common.sh"
exe="$(readlink -f "$1")"; shots="${2:-$work/shots}"
mkdir -p "$shots"
for tool in xdotool xprop xwininfo openbox Xvfb; do
    command -v "$tool" >/dev/null || fail "$tool is missing"
done

own_display

start_window_manager

"$exe" > "$work/out.txt" 2>&1 &
pid=$!; pids+=("$pid")
id="$(find_window '^TreskX$')" || fail "no main window ($(cat "$work/out.txt"))"
wait_for 30 xdotool getwindowgeometry "$id" || fail "the main window has no geometry"
focus "$id" || fail "the main window does not take the focus"

for round in 1 2 3; do
    # The pause is the case itself: the framework drops the image of a
    # window that has painted nothing for three seconds.
    sleep 4
    xdotool mousemove --window "$id" 24 11 click 1
    wait_for 10 popup_shows || fail "round $round: a click on 'File' showed no menu"
    # A menu closed by the manager's answer goes within tens of milliseconds.
    sleep 1
    import -window root "$shots/menus-after-idle-$round.png"
    popup_shows || fail "round $round: the 'File' menu closed by itself"
    xdotool key Escape
    wait_for 10 popup_gone || fail "round $round: Escape left the menu open"
done

kill -INT "$pid"
wait_for 60 bash -c "! kill -0 $pid" || fail "the program did not quit on SIGINT"
echo "PASS"
