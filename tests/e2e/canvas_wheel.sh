#!/usr/bin/env bash
# The mouse wheel on the canvas end to end: in edit mode one click of the
# wheel, over the empty canvas and over a group, scrolls the view by one
# step, which moves a green slider thumb up by exactly that much. A click of
# the X wheel is a delta of 50/256, one step 14 x 16 pixels per unit of
# delta: 44 pixels.
source "$(dirname "$0")/common.sh"
command -v convert >/dev/null || fail "convert is missing"
gui_check exe closer shots -- "$@"

panel="$TMPDIR/Wheel.panel"
cat > "$panel" <<'PANEL'
<?xml version="1.0" encoding="UTF-8"?>
<panel name="Wheel" panelMidiSnapshotAfterLoad="0">
  <uiPanelEditor uiPanelEditMode="1" uiPanelLegacyMode="0" uiPanelCanvasRectangle="0 0 2000 1500"
                 uiPanelSnapActive="0"/>
  <modulator name="Mark">
    <component uiType="uiSlider" componentRectangle="40 300 160 40" uiSliderStyle="LinearHorizontal"
               uiSliderThumbColour="ff00ff00" componentLabelVisible="0" uiSliderValuePosition="0"/>
  </modulator>
  <modulator name="Box">
    <component uiType="uiGroup" componentRectangle="300 100 200 200" componentLabelVisible="0"/>
  </modulator>
</panel>
PANEL

open_window '^TreskX - Wheel' "$panel"

# The canvas lies below the menu bar and the tab bar (24 pixels each).
find_canvas
top=$(( Y + menuBar + tabBar ))
shot="$shots/canvas-wheel.png"

# The first row of thumb-green pixels in the canvas's strip x 40 .. 200,
# counted from the canvas's top; nothing when none shows.
thumb_row() {
    import -window root "$shot" || return 1
    convert "$shot" -crop "160x500+$(( X + 40 ))+$top" +repage \
        -fx 'g - r > 0.4 && g - b > 0.4 ? 1 : 0' -format '%@' info: \
        | sed -n 's/^[0-9]*x[0-9]*+[0-9]*+\([0-9]*\)$/\1/p'
}
shown() { [ -n "$(thumb_row)" ]; }
moved_from() { local now; now="$(thumb_row)"; [ -n "$now" ] && [ "$now" != "$1" ]; }

wait_for 20 shown || fail "no slider thumb drawn"

# wheel_over <x> <y>: one click of the wheel down at that canvas point; the
# thumb then lies one step higher, whatever it was over.
wheel_over() {
    local before; before="$(thumb_row)"
    focus "$id" || fail "the main window does not take the focus"
    xdotool mousemove --sync $(( X + $1 )) $(( top + $2 ))
    xdotool click 5
    # Every pass of one event up to the view ends before the next paint: the
    # first picture that differs shows the whole scroll.
    wait_for 20 moved_from "$before" || fail "one click of the wheel over $3 scrolled nothing"
    local after; after="$(thumb_row)"
    [ $(( before - after )) = 44 ] \
        || fail "one click of the wheel over $3 moved the view by $(( before - after )) pixels, not 44"
}

wheel_over 420 420 "the empty canvas"
cp "$shot" "$shots/canvas-wheel-empty.png"
# The group now lies 44 pixels higher: its middle at 400, 156.
wheel_over 400 156 "a group"

quit_on_sigint "$pid"
echo "PASS"
