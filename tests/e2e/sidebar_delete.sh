#!/usr/bin/env bash
# An edit in the property sidebar, then the Delete key, end to end: a panel
# opened in edit mode; the second slider's value suffix is typed into its row
# and the edit ended by a click on the first slider, which Delete then
# removes. The saved files hold the suffix, then the second slider alone.
source "$(dirname "$0")/common.sh"
gui_check exe closer shots -- "$@"
command -v python3 >/dev/null || fail "python3 is missing"

panel="$TMPDIR/Sliders.panel"
write_sliders_panel "$panel" e2eSliders05 1

open_window '^TreskX - Sliders$' "$panel"

# Places in the window of 800 x 600: below the menu bar and the tab bar (24
# pixels each) the canvas, with "Volume" at 40 40 200 30 and "Pan" at
# 40 100 200 30; at the right the sidebar with its filter box on top and,
# once filtered, the one row under its section title.
at() {
    eval "$(xdotool getwindowgeometry --shell "$id")"
    xdotool mousemove --sync $(( X + $1 )) $(( Y + $2 ))
}
volume() { at 100 103; }
pan() { at 100 163; }
filterBox() { at 695 63; }
firstRow() { at 726 120; }

# pan_has_suffix: the saved file holds Pan with the suffix "Hz".
pan_has_suffix() {
    python3 - "$panel" <<'PY'
import sys, xml.etree.ElementTree as ET
mods = {m.get("name"): m for m in ET.parse(sys.argv[1]).getroot().findall("modulator")}
assert mods["Pan"].find("component").get("uiSliderValueSuffix") == "Hz"
PY
}

# save: Control+S until the title loses its mark.
save() {
    local attempt
    for attempt in 1 2 3; do
        focus "$id" || return 1
        xdotool key --clearmodifiers ctrl+s
        wait_for 5 title_is "TreskX - Sliders" && return 0
    done
    return 1
}

# Pan's suffix typed and the edit ended by a click on Volume, then saved. A
# click lost while the window was still being laid out is simply tried again.
# The sidebar's rows are built again after a selection or a filter, after
# the event that asked for it: each step waits until the rows below the
# filter box show something else than before it.
sidebar_picture() {
    import -window "$id" -crop 200x460+590+100 +repage "$1" 2>/dev/null
}
sidebar_changed() { sidebar_picture "$work/sidebar-now.png" && ! cmp -s "$work/sidebar-now.png" "$work/sidebar-before.png"; }

edited=0
for attempt in 1 2 3; do
    focus "$id" || fail "the main window does not take the focus"
    sidebar_picture "$work/sidebar-before.png"
    pan; xdotool click 1
    wait_for 10 sidebar_changed || continue
    filterBox; xdotool click 1
    xdotool key --clearmodifiers ctrl+a
    sidebar_picture "$work/sidebar-before.png"
    xdotool type --delay 20 suffix
    xdotool key Return
    wait_for 10 sidebar_changed || continue
    firstRow; xdotool click 1
    xdotool type --delay 20 Hz
    volume; xdotool click 1
    wait_for 5 title_is "TreskX - Sliders*" || continue
    save || fail "the title kept its mark after Control+S ($(xdotool getwindowname "$id"))"
    if pan_has_suffix; then edited=1; break; fi
done
import -window root "$shots/sidebar-delete-edited.png"
[ "$edited" = 1 ] || fail "the suffix typed into the sidebar was not saved: $(grep -o 'uiSliderValueSuffix="[^"]*"' "$panel" | tr '\n' ' ')"

# Volume, clicked last, goes with the Delete key: the panel is changed again.
focus "$id" || fail "the main window does not take the focus"
xdotool key Delete
wait_for 5 title_is "TreskX - Sliders*" || fail "Delete after the sidebar edit changed nothing"
save || fail "the title kept its mark after Control+S ($(xdotool getwindowname "$id"))"
import -window root "$shots/sidebar-delete-saved.png"

python3 - "$panel" <<'PY' || fail "the saved panel is not as expected: $(cat "$panel")"
import sys, xml.etree.ElementTree as ET
mods = ET.parse(sys.argv[1]).getroot().findall("modulator")
names = [m.get("name") for m in mods]
assert names == ["Pan"], "Delete left %s" % names
suffix = mods[0].find("component").get("uiSliderValueSuffix")
assert suffix == "Hz", "the suffix is %r" % suffix
PY

quit_on_sigint "$pid"
echo "PASS"
