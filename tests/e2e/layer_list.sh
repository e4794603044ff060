#!/usr/bin/env bash
# The layer list end to end: opened from the main window's Panel menu, a
# layer added from its Edit menu, the sliders' layer dragged by its handle
# onto the top row and hidden with its eye. The saved file holds both layers
# in that order, the sliders' one hidden. Screenshots go to e2e-screens/.
source "$(dirname "$0")/common.sh"
gui_check exe closer shots -- "$@"
command -v python3 >/dev/null || fail "python3 is missing"

panel="$TMPDIR/Sliders.panel"
write_sliders_panel "$panel" e2eLayers01 1
open_window '^TreskX - Sliders$' "$panel"
main=$id

# click <window> <x> <y>: a click at a point of the window.
click() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove --sync $(( X + $2 )) $(( Y + $3 )) click 1
}

# The Panel menu is the fourth of the menu bar; "Layer editor" its fifth item,
# below two separators.
focus "$main" || fail "the main window does not take the focus"
menu_item "$main" 190 220 145 || fail "the Panel menu did not take the click on 'Layer editor'"
list="$(find_window '^Sliders/Panel layers$' 20)" || fail "the layer list did not open"
import -window root "$shots/layer-list-open.png"

# In the list's window (800 wide): the menu bar (24), the header (30), then
# rows of 40; the handle in the second column of 7 %, the eye in the third.
row_y() { echo $(( 24 + 30 + 40 * $1 + 20 )); }
handleX=84; eyeX=140

# pixel <window image> <x> <y>: the colour there as hexadecimal RGB.
pixel() { convert "$1" -crop "1x1+$2+$3" +repage -format '%[hex:p]' info: | cut -c1-6 | tr 'A-F' 'a-f'; }

# rows_shown <n>: the list shows n rows (a pixel probe: each row ends in a
# line of the list's text colour, black here; below the last there is none).
rows_shown() {
    import -window "$list" "$work/list.png" || return 1
    local r
    for r in $(seq 0 $(( $1 - 1 ))); do
        [ "$(pixel "$work/list.png" 400 $(( 24 + 30 + 40 * r + 39 )))" = "000000" ] || return 1
    done
    [ "$(pixel "$work/list.png" 400 $(( 24 + 30 + 40 * $1 + 39 )))" != "000000" ]
}

focus "$list" || fail "the layer list does not take the focus"
menu_item "$list" 75 100 36 || fail "the Edit menu did not take the click on 'Add layer'"
wait_for 20 rows_shown 2 || fail "Add layer did not add a row"
wait_for 5 title_is "TreskX - Sliders*" || fail "adding a layer left the panel unchanged"

# The drop marker: a blue line 3 pixels high from just above the row the
# drag is over (row 0: y 53 of the window), its top line clear of the row
# image the pointer carries.
marker_shown() {
    import -window "$list" "$work/list.png" || return 1
    [ "$(pixel "$work/list.png" 700 53)" = "0000ff" ]
}
marker_gone() { ! marker_shown; }

# The bottom row, the sliders' layer, dragged by its handle onto the top row.
eval "$(xdotool getwindowgeometry --shell "$list")"
xdotool mousemove --sync $(( X + handleX )) $(( Y + $(row_y 1) ))
xdotool mousedown 1
for dy in 3 8 15 25 35 40; do
    xdotool mousemove --sync $(( X + handleX )) $(( Y + $(row_y 1) - dy ))
done
wait_for 20 marker_shown || { xdotool mouseup 1; fail "the drag shows no drop marker over the top row"; }
import -window root "$shots/layer-list-dragging.png"
xdotool mouseup 1
# The drop moves the layer before the marker goes.
wait_for 20 marker_gone || fail "the drop marker stayed after the release"

# Its eye hides it (the list's events come in order: the click finds the
# moved layer on the top row); the file is saved from the main window.
click "$list" "$eyeX" "$(row_y 0)"

saved_as_expected() {
    python3 - "$panel" <<'PY'
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
layers = root.find("uiPanelEditor").findall("uiPanelCanvasLayer")
assert len(layers) == 2, "%d layers" % len(layers)
uids = {m.find("component").get("componentLayerUid") for m in root.findall("modulator")}
assert len(uids) == 1, uids
sliders = [l for l in layers if l.get("uiPanelCanvasLayerUid") in uids][0]
other = [l for l in layers if l is not sliders][0]
assert sliders.get("uiPanelCanvasLayerIndex") == "1", "the sliders' layer is at %s" % sliders.get("uiPanelCanvasLayerIndex")
assert other.get("uiPanelCanvasLayerIndex") == "0"
assert sliders.get("uiPanelCanvasLayerVisibility") in ("0", "false"), sliders.attrib
assert other.get("uiPanelCanvasLayerVisibility") in ("1", "true"), other.attrib
PY
}

# Control+S until the title loses its mark.
id=$main
saved=0
for attempt in 1 2 3; do
    focus "$main" || fail "the main window does not take the focus"
    xdotool key --clearmodifiers ctrl+s
    if wait_for 5 title_is "TreskX - Sliders"; then saved=1; break; fi
done
import -window root "$shots/layer-list-hidden.png"
[ "$saved" = 1 ] || fail "the title kept its mark after Control+S ($(xdotool getwindowname "$main"))"
saved_as_expected || fail "the saved layers are not as expected: $(grep -o '<uiPanelCanvasLayer [^>]*>' "$panel")"

quit_on_sigint "$pid"
echo "PASS"
