#!/usr/bin/env bash
# The main window's keys end to end: Control+E enters edit mode, a dragged
# slider marks the panel changed, Control+S saves it, Control+M opens the MIDI
# monitor and Control+Q quits without a question.
source "$(dirname "$0")/common.sh"
gui_check exe closer shots -- "$@"

panel="$TMPDIR/Sliders.panel"
write_sliders_panel "$panel" e2eSliders02 0

open_window '^TreskX - Sliders$' "$panel"

# press_until <window> <keys> <condition...>: presses the keys in the focused
# window until the condition holds (a press may come before the window is
# ready); only for keys whose command may run twice.
press_until() {
    local window="$1" keys="$2" attempt; shift 2
    for attempt in 1 2 3; do
        focus "$window" || return 1
        xdotool key --clearmodifiers "$keys"
        wait_for 5 "$@" && return 0
    done
    return 1
}

focus "$id" || fail "the main window does not take the focus"
xdotool key --clearmodifiers ctrl+e

# The first slider (40 40 200 30 on the canvas, which lies below the menu bar
# and the tab bar, 24 pixels each), dragged 40 pixels to the right. The
# window may still be laid out when the first drag comes: drag until the
# title shows the change.
drag() {
    find_canvas
    local x=$(( canvasX + 40 + 10 )) y=$(( canvasY + 40 + 15 ))
    xdotool mousemove --sync "$x" "$y"
    xdotool mousedown 1
    for dx in 10 20 30 40; do
        xdotool mousemove --sync $(( x + dx )) "$y"
    done
    xdotool mouseup 1
}
moved=0
for attempt in 1 2 3; do
    drag
    if wait_for 5 title_is "TreskX - Sliders*"; then moved=1; break; fi
done
import -window root "$shots/menu-keys-moved.png"
[ "$moved" = 1 ] || fail "the title did not become 'TreskX - Sliders*' ($(xdotool getwindowname "$id"))"

# Control+S saves: the mark goes and the file holds the new place.
press_until "$id" ctrl+s title_is "TreskX - Sliders" \
    || fail "the title kept its mark after Control+S ($(xdotool getwindowname "$id"))"
grep -q 'componentRectangle="80 40 200 30"' "$panel" \
    || fail "the saved file lacks the moved rectangle: $(grep -o 'componentRectangle="[^"]*"' "$panel" | tr '\n' ' ')"

# Control+M opens the MIDI monitor.
monitor_shown() { xdotool search --onlyvisible --name '^TreskX/MIDI Monitor$' | grep -q .; }
press_until "$id" ctrl+m monitor_shown || fail "Control+M showed no window 'TreskX/MIDI Monitor'"
import -window root "$shots/menu-keys-monitor.png"

# Control+Q in the main window ends the program at once, with exit code 0.
ended() { ! kill -0 "$pid" 2>/dev/null; }
press_until "$id" ctrl+q ended || wait_for 20 ended || fail "Control+Q did not end the program"
wait "$pid"; code=$?
[ "$code" = "0" ] || fail "exit code $code after Control+Q"
echo "PASS"
