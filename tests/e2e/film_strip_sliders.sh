#!/usr/bin/env bash
# Sliders over value lists and film strips, end to end: a panel whose
# resource "strip" holds 128 stacked frames of 32 by 32, frame i solid
# (i, 255 - i, 0). Dragging the fixed slider to its end sends its second
# entry's number (CC 7 20); dragging the image slider up sends its value on
# CC 8 and shows the frame of that value; dragging the fixed image slider up
# sends its last entry's number (CC 9 3) and shows the last frame.
source "$(dirname "$0")/common.sh"
gui_check exe closer shots -- "$@"
command -v convert >/dev/null || fail "ImageMagick's convert is missing"

# A panel's resources are looked for in the folder named after its file.
panel="$TMPDIR/Strips.panel"
folder="$TMPDIR/Strips"
mkdir -p "$folder/resources"

draw=()
for i in $(seq 0 127); do
    draw+=(-fill "rgb($i,$(( 255 - i )),0)" -draw "rectangle 0,$(( i * 32 )) 31,$(( i * 32 + 31 ))")
done
convert -size 32x4096 xc:black "${draw[@]}" "PNG24:$folder/resources/strip.png" || fail "cannot draw the strip"

cat > "$panel" <<'PANEL'
<?xml version="1.0" encoding="UTF-8"?>
<panel name="Strips" panelUID="e2eFilmStrips01" panelVersionMajor="1" panelVersionMinor="0"
       panelMidiOutputDevice="Loop A" panelMidiSnapshotAfterLoad="0">
  <uiPanelEditor uiPanelEditMode="0" uiPanelLegacyMode="0" uiPanelCanvasRectangle="0 0 440 160"/>
  <panelResources>
    <resource resourceName="strip" resourceFile="strip.png" resourceSourceFile="strip.png"/>
  </panelResources>
  <modulator name="Mode" modulatorValue="0">
    <component uiType="uiFixedSlider" componentRectangle="20 40 200 30" uiSliderStyle="LinearHorizontal"
               uiFixedSliderContent="Low=10&#10;High=20" componentLabelVisible="0" uiSliderValuePosition="0"/>
    <midi midiMessageType="0" midiMessageTreskNumber="7" midiMessageChannel="1"/>
  </modulator>
  <modulator name="Knob" modulatorValue="0">
    <component uiType="uiImageSlider" componentRectangle="260 20 64 90" uiImageSliderResource="strip"/>
    <midi midiMessageType="0" midiMessageTreskNumber="8" midiMessageChannel="1"/>
  </modulator>
  <modulator name="Wave" modulatorValue="0">
    <component uiType="uiFixedImageSlider" componentRectangle="340 20 64 90" uiImageSliderResource="strip"
               uiFixedSliderContent="Sine&#10;Saw&#10;Square&#10;Noise"/>
    <midi midiMessageType="0" midiMessageTreskNumber="9" midiMessageChannel="1"/>
  </modulator>
</panel>
PANEL

use_loopback_midi
open_window '^TreskX - Strips$' "$panel"

mark_midi
last_of() { after | grep " b0 $1 " | tail -n 1 | awk '{ print $NF }'; }

# The canvas lies below the menu bar and the tab bar (24 pixels each). The
# image sliders draw their frame in the 64 by 64 square below their 14 pixel
# name label.
find_canvas

# frame_at <x> <y>: the frame the screen shows there (its red), or -1.
frame_at() {
    local rgb r g b
    rgb=$(convert "$shot" -crop "1x1+$1+$2" -depth 8 txt:- | tail -n 1 | sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p')
    read -r r g b <<< "$rgb"
    if [ -n "$r" ] && [ $(( r + g )) -ge 253 ] && [ $(( r + g )) -le 257 ] && [ "$b" -le 2 ]; then echo "$r"; else echo -1; fi
}

# drag <x> <y> <dx> <dy>: presses there and drags by (dx, dy) in six steps.
drag() {
    xdotool mousemove --sync "$1" "$2"
    xdotool mousedown 1
    for step in 1 2 3 4 5 6; do
        xdotool mousemove --sync $(( $1 + $3 * step / 6 )) $(( $2 + $4 * step / 6 ))
    done
    xdotool mouseup 1
}

knobX=$(( canvasX + 260 + 32 )); knobY=$(( canvasY + 20 + 14 + 32 ))
waveX=$(( canvasX + 340 + 32 )); waveY=$(( canvasY + 20 + 14 + 32 ))

# The window shows before its canvas is first painted: the first frames are
# waited for.
shot="$shots/film-strips-loaded.png"
first_frames() { import -window root "$shot" && [ "$(frame_at "$knobX" "$knobY")" = 0 ] && [ "$(frame_at "$waveX" "$waveY")" = 0 ]; }
wait_for 20 first_frames
[ "$(frame_at "$knobX" "$knobY")" = 0 ] || fail "the image slider does not show frame 0 at 0"
[ "$(frame_at "$waveX" "$waveY")" = 0 ] || fail "the fixed image slider does not show frame 0 at its first entry"

# The fixed slider to its right end: its second entry, number 20.
drag $(( canvasX + 20 + 4 )) $(( canvasY + 40 + 15 )) 260 0
cc7_is_20() { [ "$(last_of 07)" = 14 ]; }
wait_for 20 cc7_is_20 || { after; fail "the fixed slider did not send CC 7 20"; }

# The image slider up by 100 pixels: part of its range.
drag "$knobX" "$knobY" 0 -100
cc8_sent() { [ -n "$(last_of 08)" ]; }
wait_for 20 cc8_sent || { after; fail "the image slider sent no CC 8"; }

# The fixed image slider up past its range: the last entry, number 3.
drag "$waveX" "$waveY" 0 -300
cc9_is_3() { [ "$(last_of 09)" = 03 ]; }
wait_for 20 cc9_is_3 || { after; fail "the fixed image slider did not send CC 9 3"; }

knobValue=$(( 16#$(last_of 08) ))
[ "$knobValue" -gt 0 ] && [ "$knobValue" -lt 127 ] || { after; fail "CC 8 ended on $knobValue, not inside the range"; }

# The frames follow: the value's frame on the image slider, the last one on
# the fixed image slider. The screen may lag a paint behind the log.
shot="$shots/film-strips-moved.png"
frames_follow() {
    import -window root "$shot"
    [ "$(frame_at "$knobX" "$knobY")" = "$knobValue" ] && [ "$(frame_at "$waveX" "$waveY")" = 127 ]
}
wait_for 20 frames_follow || fail "the screen shows frames $(frame_at "$knobX" "$knobY") and $(frame_at "$waveX" "$waveY"), not $knobValue and 127"

quit_on_sigint "$pid"
echo "PASS"
