#!/usr/bin/env bash
# A panel file with three sliders and no editor settings, named on the command
# line, opens with its sliders drawn where their rectangles say.
source "$(dirname "$0")/common.sh"
command -v convert >/dev/null || fail "convert is missing"
gui_check exe closer shots -- "$@"

# The thumbs are pure green, so the probe can tell a slider from the canvas.
panel="$TMPDIR/Bare.panel"
cat > "$panel" <<'PANEL'
<?xml version="1.0" encoding="UTF-8"?>
<panel name="Bare">
  <modulator name="One">
    <component uiType="uiSlider" componentRectangle="40 40 160 40" uiSliderStyle="LinearHorizontal"
               uiSliderThumbColour="ff00ff00" componentLabelVisible="0" uiSliderValuePosition="0"/>
  </modulator>
  <modulator name="Two">
    <component uiType="uiSlider" componentRectangle="40 120 160 40" uiSliderStyle="LinearHorizontal"
               uiSliderThumbColour="ff00ff00" componentLabelVisible="0" uiSliderValuePosition="0"/>
  </modulator>
  <modulator name="Three">
    <component uiType="uiSlider" componentRectangle="240 40 40 160" uiSliderStyle="LinearVertical"
               uiSliderThumbColour="ff00ff00" componentLabelVisible="0" uiSliderValuePosition="0"/>
  </modulator>
</panel>
PANEL

open_window '^TreskX - Bare' "$panel"

# The canvas lies below the menu bar and the tab bar (24 pixels each).
find_canvas
shot="$shots/open-without-editor.png"

# The share of thumb-green pixels in a rectangle of the canvas (x y w h).
green() {
    convert "$shot" -crop "$3x$4+$(( X + $1 ))+$(( Y + menuBar + tabBar + $2 ))" +repage \
        -fx 'g - r > 0.4 && g - b > 0.4' -format '%[fx:mean]' info:
}
drawn() { import -window root "$shot" && awk "BEGIN { exit !($(green 40 40 160 40) > 0) }"; }

wait_for 20 drawn || fail "no slider drawn at 40 40 160 40"
for rect in "40 120 160 40" "240 40 40 160"; do
    awk "BEGIN { exit !($(green $rect) > 0) }" || fail "no slider drawn at $rect"
done
awk "BEGIN { exit !($(green 320 40 100 100) == 0) }" || fail "green where no slider is"

quit_on_sigint "$pid"
echo "PASS"
