#!/usr/bin/env bash
# The MIDI settings and the monitor end to end: "MIDI > Settings" chosen with
# the keyboard in the menu bar opens the panel's settings window, the output
# chooser picks "Loop A", a slider drag then sends on that port, and the MIDI
# monitor opened with Control+M shows the next drag in its upper view.
source "$(dirname "$0")/common.sh"
gui_check exe closer shots -- "$@"

panel="$TMPDIR/Sliders.panel"
write_sliders_panel "$panel" e2eSliders03 0 "-- None"

use_loopback_midi
open_window '^TreskX - Sliders$' "$panel"
mark_midi
find_canvas

# "File", then four menus to the right: "MIDI"; its first item is "Settings".
settings_shown() { xdotool search --onlyvisible --name '^Sliders/Unknown$' | grep -q .; }
focus "$id" || fail "the main window does not take the focus"
menu_by_keys "$id" 4 1 || fail "the keys did not walk the menu bar to 'MIDI'"
settings="$(find_window '^Sliders/Unknown$' 20)" || fail "'MIDI > Settings' showed no window 'Sliders/Unknown'"
wait_for 10 settings_shown || fail "the window 'Sliders/Unknown' does not show"
focus "$settings" || fail "the settings window does not take the focus"

# window_changed <window> <picture>: the window no longer looks as in the picture.
window_changed() {
    import -window "$1" "$work/now.png" 2>/dev/null || return 1
    ! cmp -s "$work/now.png" "$2"
}

# The output chooser: (0.0803 W, 0.3689 H) of the Devices page, below the
# tab bar of 30 pixels at the top of the window.
eval "$(xdotool getwindowgeometry --shell "$settings")"
pageHeight=$(( HEIGHT - 30 ))
open_popup $(( X + WIDTH * 803 / 10000 + 20 )) $(( Y + 30 + pageHeight * 3689 / 10000 + pageHeight * 597 / 20000 )) \
    || fail "the output chooser did not open"
import -window root "$shots/midi-settings-chooser.png"
# "-- None" first, then "Loop A".
import -window "$settings" "$work/before.png"
xdotool key Down Down Return
wait_for 10 popup_gone || fail "the output chooser stayed open"
wait_for 10 window_changed "$settings" "$work/before.png" || fail "the settings window shows no choice"
import -window root "$shots/midi-settings-chosen.png"

# The "Routing" tab, for the screenshot.
import -window "$settings" "$work/before.png"
xdotool mousemove --sync $(( X + 90 )) $(( Y + 15 )) click 1
wait_for 10 window_changed "$settings" "$work/before.png" || fail "the Routing tab did not show"
import -window root "$shots/midi-settings-routing.png"

# Closing the window keeps what was chosen.
"$closer" "$settings" || fail "could not ask the settings window to close"
wait_for 10 bash -c "! xdotool search --onlyvisible --name '^Sliders/Unknown\$' | grep -q ." \
    || fail "the settings window did not close"

drag() {
    find_canvas
    drag_right $(( canvasX + 40 + 4 )) $(( canvasY + 40 + 15 ))
}

sent() { tr 'A-F' 'a-f' < "$log" | grep -c ' b0 07 '; }
focus "$id" || fail "the main window does not take the focus"
drag
wait_for 20 bash -c "[ \"\$(tr 'A-F' 'a-f' < '$log' | grep -c ' b0 07 ')\" -ge 1 ]" \
    || { import -window root "$shots/midi-settings-nothing-sent.png"; fail "the drag sent no CC 7 on 'Loop A'"; }

# Control+M: the monitor, whose upper view shows the sent MIDI.
monitor_shown() { xdotool search --onlyvisible --name '^TreskX/MIDI Monitor$' | grep -q .; }
for attempt in 1 2 3; do
    focus "$id" || fail "the main window does not take the focus"
    xdotool key --clearmodifiers ctrl+m
    wait_for 5 monitor_shown && break
done
monitor="$(find_window '^TreskX/MIDI Monitor$' 5)" || fail "Control+M showed no window 'TreskX/MIDI Monitor'"

# Moved below the slider, which it covers where it opens.
eval "$(xdotool getwindowgeometry --shell "$id")"
xdotool windowmove --sync "$monitor" "$X" $(( Y + menuBar + tabBar + 120 ))

# Dark pixels (text) in the upper view: its red background has none.
upper_text() {
    eval "$(xdotool getwindowgeometry --shell "$monitor")"
    import -window root -crop "$(( WIDTH - 40 ))x$(( (HEIGHT - menuBar) / 2 - 20 ))+$(( X + 20 ))+$(( Y + menuBar + 10 ))" \
        "$work/upper.png"
    convert "$work/upper.png" -colorspace Gray -threshold 50% -format '%[fx:int(w*h*(1-mean))]' info:
}
# The middle of the upper view in its red, once the moved window has painted.
upper_painted() {
    eval "$(xdotool getwindowgeometry --shell "$monitor")"
    local rgb
    rgb="$(import -window root -crop "1x1+$(( X + WIDTH / 2 ))+$(( Y + menuBar + (HEIGHT - menuBar) / 4 ))" txt:- \
        | sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' | head -n 1)"
    read -r r g b <<< "$rgb"
    [ -n "$r" ] && [ "$r" -gt 200 ] && [ $(( r - g )) -gt 40 ]
}
wait_for 20 upper_painted || fail "the monitor's upper view does not show its red"
import -window root "$shots/midi-settings-monitor-empty.png"
[ "$(upper_text)" -eq 0 ] || fail "the monitor's upper view shows text before the second drag"

focus "$id" || fail "the main window does not take the focus"
before=$(sent)
drag
wait_for 20 bash -c "[ \"\$(tr 'A-F' 'a-f' < '$log' | grep -c ' b0 07 ')\" -gt $before ]" || fail "the second drag sent nothing"
has_text() { [ "$(upper_text)" -gt 0 ]; }
wait_for 10 has_text || { import -window root "$shots/midi-settings-monitor.png"; fail "the monitor's upper view stayed empty"; }
import -window root "$shots/midi-settings-monitor.png"

quit_on_sigint "$pid"
echo "PASS"
