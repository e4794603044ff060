#!/usr/bin/env bash
# A reopened panel shows its widgets as they were saved, end to end: an XY
# surface without destinations whose point is dragged with the real mouse, a
# progress bar at 60 % and one never set; Control+S saves, Control+Q quits,
# and the program started again on the file (with settings of its own)
# draws the three widgets pixel for pixel as before.
source "$(dirname "$0")/common.sh"
gui_check exe closer shots -- "$@"
command -v compare >/dev/null || fail "compare is missing"

panel="$TMPDIR/Shown.panel"
cat > "$panel" <<PANEL
<?xml version="1.0" encoding="UTF-8"?>
<panel name="Shown" panelUID="e2eShown01" panelVersionMajor="1" panelVersionMinor="0"
       panelMidiSnapshotAfterLoad="0">
  <uiPanelEditor uiPanelEditMode="0" uiPanelLegacyMode="0" uiPanelCanvasRectangle="0 0 480 300"
                 uiPanelSnapActive="0"/>
  <modulator name="Pad">
    <component uiType="uiXYSurface" componentRectangle="20 20 200 200" componentLabelVisible="0"/>
  </modulator>
  <modulator name="Busy" modulatorValue="0.6">
    <component uiType="uiProgressBar" componentRectangle="260 20 180 32" componentLabelVisible="0"/>
  </modulator>
  <modulator name="Idle">
    <component uiType="uiProgressBar" componentRectangle="260 80 180 32" componentLabelVisible="0"/>
  </modulator>
</panel>
PANEL

# shot <name>: the canvas area holding the three widgets.
shot() {
    find_canvas
    import -window root "$work/root.png" || return 1
    convert "$work/root.png" -crop "440x220+$(( canvasX + 10 ))+$(( canvasY + 10 ))" +repage "$work/$1.png"
}

# steady <name>: two shots in a row are the same (the bars move to their
# values on a timer of their own).
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = "0" ]; }
steady() {
    shot "$1.a" && shot "$1" && same "$work/$1.a.png" "$work/$1.png"
}

open_window '^TreskX - Shown$' "$panel"
focus "$id" || fail "the main window does not take the focus"
wait_for 20 steady loaded || fail "the panel does not come to rest"

# The point (16 × 16, its centre in the middle of the surface) dragged from
# the centre towards the lower left.
find_canvas
px=$(( canvasX + 20 + 100 )); py=$(( canvasY + 20 + 100 ))
for attempt in 1 2 3; do
    xdotool mousemove --sync "$px" "$py"
    xdotool mousedown 1
    for d in 10 20 30 40 50; do
        xdotool mousemove --sync $(( px - d )) $(( py + d ))
    done
    xdotool mouseup 1
    wait_for 20 steady moved || fail "the panel does not come to rest"
    ! same "$work/loaded.png" "$work/moved.png" && break
done
! same "$work/loaded.png" "$work/moved.png" || fail "dragging did not move the point"
cp "$work/moved.png" "$shots/reopen-as-saved-before.png"

# Saved, then quit with the keys.
xdotool key --clearmodifiers ctrl+s
wait_for 10 grep -q 'uiXYSurfacePointPosition' "$panel" || fail "the saved file keeps no point position"
xdotool key --clearmodifiers ctrl+q
wait_for 30 bash -c "! kill -0 $pid" || fail "the program did not quit"

# Started again on the file, with fresh settings (so the open panels of the
# first run do not come back beside it).
export HOME="$work/second" XDG_CONFIG_HOME="$work/second/.config"
mkdir -p "$HOME"
open_window '^TreskX - Shown$' "$panel"
focus "$id" || fail "the main window does not take the focus"
wait_for 20 steady reopened || fail "the reopened panel does not come to rest"
cp "$work/reopened.png" "$shots/reopen-as-saved-after.png"

# The same but for the edge shading of a rounded corner drawn in pieces (a
# few levels of grey): a point or a bar elsewhere differs in hundreds of
# pixels by far more.
differing="$(compare -metric AE -fuzz 5% "$work/moved.png" "$work/reopened.png" "$work/difference.png" 2>&1)"
[ "$differing" = "0" ] || { cp "$work/difference.png" "$shots/reopen-as-saved-difference.png"; \
    fail "the reopened widgets differ from the saved ones in $differing pixels"; }

quit_on_sigint "$pid"
echo "PASS"
