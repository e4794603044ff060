#!/usr/bin/env bash
# A hyperlink and a label end to end: two clicks on the hyperlink send its two
# entries through the loopback MIDI port, its address opens nothing, and a
# label edited by a double click, typed into and ended with Return sends
# nothing and is saved with its new text.
source "$(dirname "$0")/common.sh"
gui_check exe closer shots fixture -- "$@"

panel="$TMPDIR/Labels.panel"
cp "$fixture" "$panel"

use_loopback_midi
open_window '^TreskX - Labels$' "$panel"

mark_midi
sent() { after | grep -c ' b0 '; }

# The canvas lies below the menu bar and the tab bar (24 pixels each); the
# hyperlink is at (40, 40, 128 x 48) on it, the label at (40, 120, 200 x 40).
find_canvas

# The window may still be laid out when the first click comes: click until
# the first entry is sent.
linkX=$(( canvasX + 40 + 64 )); linkY=$(( canvasY + 40 + 24 ))
sent_at_least() { [ "$(sent)" -ge "$1" ]; }
for attempt in 1 2 3; do
    xdotool mousemove --sync "$linkX" "$linkY" click 1
    wait_for 20 sent_at_least 1 && break
done
sent_at_least 1 || { after; fail "the first click sent nothing"; }

xdotool mousemove --sync "$linkX" "$(( linkY + 2 ))" click 1
wait_for 10 sent_at_least 2 || { after; fail "the second click sent nothing"; }
import -window root "$shots/labels-clicked.png"

# The label: a double click opens its editor; the text typed replaces its own.
labelX=$(( canvasX + 40 + 100 )); labelY=$(( canvasY + 120 + 20 ))
focus "$id" || fail "the main window does not take the focus"
xdotool mousemove --sync "$labelX" "$labelY" click --repeat 2 --delay 80 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 40 "Hello"
xdotool key --clearmodifiers Return
import -window root "$shots/labels-edited.png"

# Control+S saves the panel; the label's text is in the file.
saved() { grep -q 'uiLabelText="Hello"' "$panel"; }
for attempt in 1 2 3; do
    focus "$id" || fail "the main window does not take the focus"
    xdotool key --clearmodifiers ctrl+s
    wait_for 5 saved && break
done
saved || fail "the saved panel lacks the label's new text: $(grep -o 'uiLabelText="[^"]*"' "$panel")"

# Exactly the two entries, in order, and nothing from the label.
lines="$(after | grep -v '^$')"
[ "$(echo "$lines" | wc -l)" = 2 ] || { echo "$lines"; fail "the log holds other than two messages"; }
echo "$lines" | sed -n 1p | grep -q ' b0 19 7f$' || { echo "$lines"; fail "the first message is not b0 19 7f"; }
echo "$lines" | sed -n 2p | grep -q ' b0 19 00$' || { echo "$lines"; fail "the second message is not b0 19 00"; }

quit_on_sigint "$pid"
echo "PASS"
