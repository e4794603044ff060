#!/usr/bin/env bash
# A played panel of buttons end to end: two clicks on a toggle send its on
# and off values, three clicks on a text button step through its list, each
# through the loopback MIDI port, in that order and nothing else.
source "$(dirname "$0")/common.sh"
gui_check exe closer shots fixture -- "$@"

panel="$TMPDIR/Buttons.panel"
cp "$fixture" "$panel"

use_loopback_midi
open_window '^TreskX - Buttons$' "$panel"

mark_midi
sent() { after | grep -o ' b0 1[45] [0-9a-f][0-9a-f]$' | sed 's/^ //'; }
count_is() { [ "$(sent | wc -l)" -eq "$1" ]; }

# The canvas lies below the menu bar and the tab bar (24 pixels each); the
# toggle is at (40, 40, 88 x 48), the text button at (40, 120, 88 x 32).
find_canvas
toggleX=$(( canvasX + 40 + 44 )); toggleY=$(( canvasY + 40 + 24 ))
buttonX=$(( canvasX + 40 + 44 )); buttonY=$(( canvasY + 120 + 16 ))

import -window root "$shots/buttons-loaded.png"

# click <x> <y> <events after it>: a click, then waits for its event. Under
# load the first click can come before the window takes it; only a click
# that sent nothing is tried again.
click() {
    local attempt
    for attempt in 1 2 3; do
        xdotool mousemove --sync "$1" "$2" click 1
        wait_for 10 count_is "$3" && return 0
        count_is $(( $3 - 1 )) || break
    done
    sent; fail "no event after a click at $1 $2 (expected $3 events)"
}

click "$toggleX" "$toggleY" 1
click "$toggleX" "$toggleY" 2
click "$buttonX" "$buttonY" 3
click "$buttonX" "$buttonY" 4
import -window root "$shots/buttons-clicked.png"
click "$buttonX" "$buttonY" 5

expected="$(printf 'b0 14 7f\nb0 14 00\nb0 15 40\nb0 15 7f\nb0 15 00')"
[ "$(sent)" = "$expected" ] || { echo "sent:"; sent; fail "the buttons did not send the expected controllers in order"; }

quit_on_sigint "$pid"
echo "PASS"
