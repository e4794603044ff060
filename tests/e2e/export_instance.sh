#!/usr/bin/env bash
# An exported copy of the real program end to end: the panel "Sliders" with a
# PNG resource and the output device "Loop A" is written as a restricted copy,
# which starts, from another folder, straight into its panel in a window that
# fits its canvas, with its own settings and the resource imported once. The
# copy leaves the panel's device choices out: its slider sends nothing until
# "Loop A" is chosen in the copy's MIDI menu, and then also at the next start.
# A copy cut inside its resource block says so and starts plain.
source "$(dirname "$0")/common.sh"
gui_check exe closer exporter shots -- "$@"
closer="$(readlink -f "$closer")" exporter="$(readlink -f "$exporter")" shots="$(readlink -f "$shots")"

# The export runs in a home of its own, so the copy's start finds nothing of it.
panel="$work/Sliders.panel"
write_sliders_panel "$panel" e2eSliders01 1 "Loop A"
convert -size 8x8 xc:red "png:$work/knob.png" || fail "cannot make the PNG"
app="$TMPDIR/SlidersApp"
mkdir -p "$work/exporter"
HOME="$work/exporter" XDG_CONFIG_HOME="$work/exporter/.config" TMPDIR="$work/exporter" \
    "$exporter" export "$exe" "$panel" "$work/knob.png" "$app" > "$work/export.txt" 2>&1 \
    || fail "the export failed: $(cat "$work/export.txt")"
[ -x "$app" ] || fail "the copy is not executable"
[ "$(stat -c %a "$app")" = "755" ] || fail "the copy's mode is $(stat -c %a "$app")"

settings="$XDG_CONFIG_HOME/Sliders/Sliders.settings"
marker="$XDG_CONFIG_HOME/Sliders/.delete_me_to_reload_resources"
resource="$XDG_CONFIG_HOME/TreskX/e2eSliders01/knob.png"

# close_window: the window manager's close button; the copy ends with 0.
close_window() {
    "$closer" "$id"
    wait_for 30 bash -c "! kill -0 $pid" || fail "the copy did not end after its window was closed"
    wait "$pid"; local code=$?
    [ "$code" = "0" ] || fail "exit code $code after closing"
}

# The copies play through the loopback port "Loop A" and start in a folder
# of their own.
use_loopback_midi
mkdir -p "$work/elsewhere"
cd "$work/elsewhere" || fail "no folder to start the copy in"

# drag_volume: the slider "Volume" (40 40 200 30) dragged to the right; the
# canvas starts below the menu bar (a restricted copy shows no tab bar).
drag_volume() {
    eval "$(xdotool getwindowgeometry --shell "$id")"
    drag_right $(( X + 40 + 4 )) $(( Y + 24 + 40 + 15 ))
}
sent_volume() { after | grep -q ' b0 07 '; }

# window_changed <window> <picture>: the window no longer looks as in the picture.
window_changed() {
    import -window "$1" "$work/now.png" 2>/dev/null || return 1
    ! cmp -s "$work/now.png" "$2"
}

# 1. First start: the panel's own window, its settings, the resource imported.
exe="$app"
open_window '^Sliders$'
wait_for 20 test -f "$settings" || fail "no $settings"
[ -f "$marker" ] || fail "no resource marker"
cmp -s "$resource" "$work/knob.png" || fail "the resource was not imported into $resource"
import -window root "$shots/export-instance.png"

! xdotool search --name '^TreskX' >/dev/null 2>&1 || fail "a window titled TreskX is open"

# The window fits the 400 x 200 canvas and the menu bar: no scroll bars, so
# the strips along the canvas's right and bottom edges hold one colour.
eval "$(xdotool getwindowgeometry --shell "$id")"
[ "${WIDTH}x${HEIGHT}" = "400x224" ] || fail "the window is ${WIDTH}x${HEIGHT} for a 400 x 200 canvas"
colours() { import -window root -crop "$1" txt:- | tail -n +2 | awk '{ print $3 }' | sort -u | wc -l; }
[ "$(colours "10x180+$(( X + 390 ))+$(( Y + 24 + 10 ))")" = 1 ] || fail "the canvas shows a vertical scroll bar"
[ "$(colours "380x10+$(( X + 10 ))+$(( Y + 24 + 190 ))")" = 1 ] || fail "the canvas shows a horizontal scroll bar"

# The panel's output device did not come along: a drag moves the slider and
# sends nothing.
mark_midi
import -window "$id" "$work/before.png"
focus "$id" || fail "the copy's window does not take the focus"
drag_volume
wait_for 20 window_changed "$id" "$work/before.png" || fail "the drag did not move the slider"
! sent_volume || fail "the copy sent on the device its panel named before one was chosen"

# MIDI (the fourth menu of a restricted copy) > Output > Device > "Loop A":
# six items down to the output's "Device", its sub-menu, its second item.
# The titles fill the narrow window's bar: the pointer waits beside it.
menu_rest=outside menu_keys "$id" 3 Down Down Down Down Down Down Right Down Return || fail "the keys did not reach MIDI > Output > Device"
wait_for 10 popup_gone || fail "the MIDI menu stayed open"
import -window root "$shots/export-instance-device.png"
focus "$id" || fail "the copy's window does not take the focus"
mark_midi
drag_volume
wait_for 20 sent_volume || fail "the drag sent no CC 7 on 'Loop A' after it was chosen: $(cat "$log" 2>/dev/null)"
close_window

# 2. Second start: the marker keeps the resources from being imported again,
# and the device chosen in the copy is still chosen.
rm -f "$resource"
open_window '^Sliders$'
[ ! -e "$resource" ] || fail "the second start imported the resources again"
mark_midi
drag_volume
wait_for 20 sent_volume || fail "the second start sent no CC 7 on 'Loop A'"
close_window

# 3. A copy cut inside block 1041: the damage is named, then a plain start.
cut="$TMPDIR/SlidersCut"
"$exporter" cut "$app" "$cut" || fail "cannot cut the copy"
exe="$cut"
export HOME="$work/cut" XDG_CONFIG_HOME="$work/cut/.config"
mkdir -p "$HOME"
open_window '^WARNING$'
import -window root "$shots/export-instance-damaged.png"
box="$id"
focus "$box" || fail "the warning box takes no focus"
xdotool key --window "$box" Return
wait_for 20 bash -c "! xdotool search --name '^WARNING$'" || fail "Return did not dismiss the warning"
id="$(find_window '^TreskX')" || fail "no plain TreskX window after the warning"
grep -q "Linux Native: the embedded data is damaged (no valid trailer)" "$work/out.txt" \
    || fail "the damage is not named: $(cat "$work/out.txt")"
quit_on_sigint "$pid"
echo "PASS"
