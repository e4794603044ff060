#!/usr/bin/env bash
# An exported copy of the real program end to end: the panel "Sliders" with a
# PNG resource is written as a restricted copy, which starts straight into its
# panel with its own settings and the resource imported once; a copy cut
# inside its resource block says so and starts plain.
source "$(dirname "$0")/common.sh"
gui_check exe closer exporter shots -- "$@"

# The export runs in a home of its own, so the copy's start finds nothing of it.
panel="$work/Sliders.panel"
write_sliders_panel "$panel" e2eSliders01 1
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

# 1. First start: the panel's own window, its settings, the resource imported.
exe="$app"
open_window '^Sliders$'
wait_for 20 test -f "$settings" || fail "no $settings"
[ -f "$marker" ] || fail "no resource marker"
cmp -s "$resource" "$work/knob.png" || fail "the resource was not imported into $resource"
import -window root "$shots/export-instance.png"

! xdotool search --name '^TreskX' >/dev/null 2>&1 || fail "a window titled TreskX is open"
close_window

# 2. Second start: the marker keeps the resources from being imported again.
rm -f "$resource"
open_window '^Sliders$'
[ ! -e "$resource" ] || fail "the second start imported the resources again"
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
