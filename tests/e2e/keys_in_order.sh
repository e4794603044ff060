#!/usr/bin/env bash
# Keys pressed in quick succession act in order, end to end: in edit mode a
# slider is copied and pasted and the panel saved with the three keys sent
# at once; the file then holds the pasted slider and the title has no mark.
# The editing keys in the sidebar's search field stay with the field.
source "$(dirname "$0")/common.sh"
gui_check exe closer shots -- "$@"
command -v python3 >/dev/null || fail "python3 is missing"

panel="$TMPDIR/Sliders.panel"
write_sliders_panel "$panel" e2eSliders07 1

open_window '^TreskX - Sliders$' "$panel"

# sliders_saved <n>: the file holds n modulators.
sliders_saved() {
    [ "$(python3 -c 'import sys, xml.etree.ElementTree as ET; print(len(ET.parse(sys.argv[1]).getroot().findall("modulator")))' "$panel" 2>/dev/null)" = "$1" ]
}

# First the window is made ready, one key at a time: the first slider is
# clicked, copied and pasted until the title shows the change (a press lost
# while the window was still being laid out is tried again), then saved.
pasted=0
for attempt in 1 2 3; do
    focus "$id" || fail "the main window does not take the focus"
    at 50 55
    xdotool click 1
    xdotool key --clearmodifiers ctrl+c
    xdotool key --clearmodifiers ctrl+v
    if wait_for 20 title_is "TreskX - Sliders*"; then pasted=1; break; fi
done
[ "$pasted" = 1 ] || fail "the title did not become 'TreskX - Sliders*' ($(xdotool getwindowname "$id"))"
focus "$id" || fail "the main window does not take the focus"
xdotool key --clearmodifiers ctrl+s
wait_for 20 sliders_saved 3 || fail "Control+S alone did not save the pasted slider: $(cat "$panel")"
wait_for 20 title_is "TreskX - Sliders" || fail "the title kept its mark after Control+S ($(xdotool getwindowname "$id"))"

# The pasted slider is the selection now: copy, paste and save in one go.
focus "$id" || fail "the main window does not take the focus"
xdotool key --clearmodifiers ctrl+c ctrl+v ctrl+s
if ! wait_for 20 sliders_saved 4; then
    import -window root "$shots/keys-in-order.png"
    fail "the save did not hold the paste that came before it: $(grep -c '<modulator' "$panel") modulators saved, title '$(xdotool getwindowname "$id")'"
fi
wait_for 20 title_is "TreskX - Sliders" \
    || fail "the title kept its mark after the save ($(xdotool getwindowname "$id"))"

# What the canvas shows is what was saved: a further save writes no other
# panel.
xdotool key --clearmodifiers ctrl+s
wait_for 5 title_is "TreskX - Sliders" || fail "the title changed after a second save"
sliders_saved 4 || fail "a second save wrote another number of sliders: $(grep -c '<modulator' "$panel")"

# A focused text field keeps its editing keys: Control+A and Control+Z in
# the sidebar's search field open no About box and undo nothing of the
# panel; the Control+M behind them shows the MIDI monitor, so the keys
# before it were handled.
eval "$(xdotool getwindowgeometry --shell "$id")"
xdotool mousemove --sync $(( X + WIDTH - 150 )) $(( Y + 24 + 24 + 16 )) click 1
xdotool type abc
xdotool key --clearmodifiers ctrl+a ctrl+z ctrl+m
monitor_shown() { xdotool search --onlyvisible --name '^TreskX/MIDI Monitor$' | grep -q .; }
wait_for 20 monitor_shown || fail "Control+M showed no window 'TreskX/MIDI Monitor'"
import -window root "$shots/keys-in-order-field.png"
xdotool search --name '^TreskX/About$' | grep -q . && fail "Control+A in the search field opened the About box"
title_is "TreskX - Sliders" || fail "the keys in the search field changed the panel ($(xdotool getwindowname "$id"))"

quit_on_sigint "$pid"
echo "PASS"
