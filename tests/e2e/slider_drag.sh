#!/usr/bin/env bash
# A played panel end to end: dragging the first of two sliders past its right
# end sends its controller, up to 127, through the loopback MIDI port, and
# nothing of the second slider's.
exe="$(readlink -f "$1")"; closer="$2"; shots="$3"
source "$(dirname "$0")/common.sh"

prepare_gui_check "$closer" "$shots"

panel="$TMPDIR/Sliders.panel"
cat > "$panel" <<'PANEL'
<?xml version="1.0" encoding="UTF-8"?>
<panel name="Sliders" panelUID="e2eSliders01" panelVersionMajor="1" panelVersionMinor="0"
       panelMidiOutputDevice="Loop A" panelMidiSnapshotAfterLoad="0">
  <uiPanelEditor uiPanelEditMode="0" uiPanelLegacyMode="0" uiPanelCanvasRectangle="0 0 400 200"/>
  <modulator name="Volume" modulatorMin="0" modulatorMax="127">
    <component uiType="uiSlider" componentRectangle="40 40 200 30" uiSliderStyle="LinearHorizontal"
               uiSliderMin="0" uiSliderMax="127" componentLabelVisible="0" uiSliderValuePosition="0"/>
    <midi midiMessageType="0" midiMessageTreskNumber="7" midiMessageChannel="1"/>
  </modulator>
  <modulator name="Pan" modulatorMin="0" modulatorMax="127">
    <component uiType="uiSlider" componentRectangle="40 100 200 30" uiSliderStyle="LinearHorizontal"
               uiSliderMin="0" uiSliderMax="127" componentLabelVisible="0" uiSliderValuePosition="0"/>
    <midi midiMessageType="0" midiMessageTreskNumber="10" midiMessageChannel="1"/>
  </modulator>
</panel>
PANEL

log="$work/midi.log"
export TRESK_MIDI_BACKEND=loopback TRESK_MIDI_LOOPBACK_PORTS="Loop A" TRESK_MIDI_LOOPBACK_LOG="$log"
open_window '^TreskX - Sliders$' "$panel"

# The panel sends its values once as it loads, before it is shown; only what
# follows the press counts.
touch "$log"
before=$(stat -c %s "$log")

# The first slider: its componentRectangle (40 40 200 30) on the canvas, which
# lies below the menu bar and the tab bar (24 pixels each by default).
menuBar=24; tabBar=24
eval "$(xdotool getwindowgeometry --shell "$id")"
x=$(( X + 40 + 4 )); y=$(( Y + menuBar + tabBar + 40 + 15 ))

xdotool mousemove --sync "$x" "$y"
xdotool mousedown 1
for dx in 20 60 100 150 200 260; do
    xdotool mousemove --sync $(( x + dx )) "$y"
done
xdotool mouseup 1

# The release at the far end sends 127; wait for it.
after() { tail -c +$(( before + 1 )) "$log" | tr 'A-F' 'a-f'; }
last_is_max() { after | grep ' b0 07 ' | tail -n 1 | grep -q ' b0 07 7f$'; }
wait_for 20 last_is_max || { after; fail "the last CC 7 is not 127"; }
import -window root "$shots/slider-drag.png"

[ "$(after | grep -c ' b0 07 ')" -ge 2 ] || { after; fail "the drag sent fewer than two CC 7 values"; }
! after | grep -q ' b0 0a ' || { after; fail "the second slider sent CC 10"; }

quit_on_sigint "$pid"
echo "PASS"
