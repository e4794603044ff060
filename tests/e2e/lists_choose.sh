#!/usr/bin/env bash
# A combo box and a list box played end to end: "Noise" chosen in the combo's
# real popup sends CC 24 64, then a click on the list's row "Square" sends
# CC 23 32, through the loopback MIDI port and nothing else.
source "$(dirname "$0")/common.sh"
gui_check exe closer shots fixture -- "$@"

panel="$TMPDIR/Lists.panel"
cp "$fixture" "$panel"

use_loopback_midi
open_window '^TreskX - Lists$' "$panel"

# The panel sends its values once as it loads; only what follows counts.
mark_midi

# The canvas lies below the menu bar and the tab bar (24 pixels each); the
# combo is at (40, 40, 160, 30), the list at (40, 100, 160, 80) with rows of 16.
find_canvas
import -window root "$shots/lists-loaded.png"

# Under load a click can come before the window takes it: the press on the
# combo is tried again until its popup shows.
open_popup $(( canvasX + 40 + 60 )) $(( canvasY + 40 + 15 )) || fail "the combo's popup did not open"
import -window root "$shots/lists-popup-open.png"

# Three items of equal height inside a frame of 2 pixels; "Noise" is the third.
read -r px py pw ph <<< "$(popup_geometry)"
item=$(( (ph - 4) / 3 ))
choose_in_popup $(( px + 40 )) $(( py + 2 + 2 * item + item / 2 )) || fail "the popup did not take the click on Noise"
has_noise() { after | grep -q ' b0 18 40$'; }
wait_for 20 has_noise || { after; fail "choosing Noise did not send CC 24 64"; }
popup_shows && fail "the popup stayed open"
import -window root "$shots/lists-combo-chosen.png"
[ "$(after | grep -c .)" = "1" ] || { after; fail "the choice sent more than B0 18 40"; }

# The list's row "Square" (row 1).
xdotool mousemove --sync $(( canvasX + 40 + 20 )) $(( canvasY + 100 + 16 + 8 )) click 1
has_square() { after | grep -q ' b0 17 20$'; }
wait_for 20 has_square || { after; fail "the click on Square did not send CC 23 32"; }
import -window root "$shots/lists-row-chosen.png"

[ "$(after | sed 's/^[^ ]* //' | tr '\n' ',')" = "b0 18 40,b0 17 20," ] || { after; fail "the log is not B0 18 40 then B0 17 20"; }

quit_on_sigint "$pid"
echo "PASS"
