#!/usr/bin/env bash
# A played panel end to end: dragging the first of two sliders past its right
# end sends its controller, up to 127, through the loopback MIDI port, and
# nothing of the second slider's.
source "$(dirname "$0")/common.sh"
gui_check exe closer shots -- "$@"

panel="$TMPDIR/Sliders.panel"
write_sliders_panel "$panel" e2eSliders01 0 "Loop A"

use_loopback_midi
open_window '^TreskX - Sliders$' "$panel"

# The panel sends its values once as it loads, before it is shown; only what
# follows the press counts.
mark_midi

# The first slider: its componentRectangle (40 40 200 30) on the canvas, which
# lies below the menu bar and the tab bar (24 pixels each by default).
find_canvas
drag_right $(( canvasX + 40 + 4 )) $(( canvasY + 40 + 15 ))

# The release at the far end sends 127; wait for it.
last_is_max() { after | grep ' b0 07 ' | tail -n 1 | grep -q ' b0 07 7f$'; }
wait_for 20 last_is_max || { after; fail "the last CC 7 is not 127"; }
import -window root "$shots/slider-drag.png"

[ "$(after | grep -c ' b0 07 ')" -ge 2 ] || { after; fail "the drag sent fewer than two CC 7 values"; }
! after | grep -q ' b0 0a ' || { after; fail "the second slider sent CC 10"; }

quit_on_sigint "$pid"
echo "PASS"
