#!/usr/bin/env bash
# Sliders held by containers, end to end: a slider in a group on the first
# tab and one on the second tab each send their controller, up to 127,
# through the loopback MIDI port when dragged past their right end; the
# second one only once its tab was clicked.
source "$(dirname "$0")/common.sh"
gui_check exe closer shots fixture -- "$@"

panel="$TMPDIR/Containers.panel"
cp "$fixture" "$panel"

use_loopback_midi
open_window '^TreskX - Containers$' "$panel"

mark_midi

# The canvas lies below the menu bar and the tab bar (24 pixels each). The
# tabs widget is at (20, 20), its pages at (1, 24) inside it; the group at
# (10, 10) on the first page, its slider at (20, 30) inside the group; the
# second page's slider at (30, 40).
find_canvas

import -window root "$shots/containers-loaded.png"

drag_right $(( canvasX + 20 + 1 + 10 + 20 + 4 )) $(( canvasY + 20 + 24 + 10 + 30 + 15 ))
cc7_ends_max() { after | grep ' b0 07 ' | tail -n 1 | grep -q ' b0 07 7f$'; }
wait_for 20 cc7_ends_max || { after; fail "the group's slider did not end on CC 7 127"; }
import -window root "$shots/containers-group-slider.png"
! after | grep -q ' b0 0a ' || { after; fail "CC 10 was sent before its tab was clicked"; }

# The "Tab 1" header: the second button of the bar (the first is about 50
# pixels wide). Under load a click can come before the window takes it: the
# click and the drag are tried again until the log ends with CC 10 at 127.
click_tab1() { xdotool mousemove --sync $(( canvasX + 20 + 75 )) $(( canvasY + 20 + 12 )) click 1; }
last_is_cc10_max() { after | tail -n 1 | grep -q ' b0 0a 7f$'; }
done_ok=0
for attempt in 1 2 3; do
    click_tab1
    [ "$attempt" = 1 ] && import -window root "$shots/containers-tab1.png"
    drag_right $(( canvasX + 20 + 1 + 30 + 4 )) $(( canvasY + 20 + 24 + 40 + 15 ))
    if wait_for 10 last_is_cc10_max; then done_ok=1; break; fi
done
[ "$done_ok" = 1 ] || { after; fail "the log does not end with CC 10 127"; }
import -window root "$shots/containers-tab-slider.png"

quit_on_sigint "$pid"
echo "PASS"
