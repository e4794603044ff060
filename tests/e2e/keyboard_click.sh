#!/usr/bin/env bash
# A played keyboard end to end: a click on the key of note 60 sends its note
# on through the loopback MIDI port, and the release its note off.
source "$(dirname "$0")/common.sh"
gui_check exe closer shots -- "$@"

panel="$TMPDIR/Keys.panel"
cat > "$panel" <<'PANEL'
<?xml version="1.0" encoding="UTF-8"?>
<panel name="Keys" panelUID="e2eKeys01" panelVersionMajor="1" panelVersionMinor="0"
       panelMidiOutputDevice="Loop A" panelMidiSnapshotAfterLoad="0">
  <uiPanelEditor uiPanelEditMode="0" uiPanelLegacyMode="0" uiPanelCanvasRectangle="0 0 600 200"/>
  <modulator name="Keys" modulatorMin="0" modulatorMax="127">
    <component uiType="uiMidiKeyboard" componentRectangle="40 40 480 80" componentLabelVisible="0"
               uiMidiKeyboardLowestVisibleKey="48"/>
    <midi midiMessageType="0" midiMessageTreskNumber="7" midiMessageChannel="1"/>
  </modulator>
</panel>
PANEL

use_loopback_midi
open_window '^TreskX - Keys$' "$panel"

# The panel sends its values once as it loads; only what follows the click counts.
mark_midi

# The keyboard (40 40 480 80) lies on the canvas below the menu bar and the
# tab bar (24 pixels each). Its lowest key shown is note 48 at its left edge,
# white keys 16 pixels wide: note 60 is the white key from 112 to 128. Low
# on the key, below the black keys.
find_canvas
x=$(( X + 40 + 120 )); y=$(( Y + menuBar + tabBar + 40 + 70 ))

xdotool mousemove --sync "$x" "$y"
xdotool mousedown 1

note_on() { after | grep -q ' 90 3c '; }
wait_for 20 note_on || { after; fail "no note on for note 60"; }

xdotool mouseup 1
note_off() { after | grep -q ' 80 3c 00$'; }
wait_for 20 note_off || { import -window root "$shots/keyboard-no-note-off.png"; after; fail "no note off 80 3c 00 for note 60"; }
import -window root "$shots/keyboard-click.png"

[ "$(after | grep -c ' 90 3c ')" = "1" ] || { after; fail "not exactly one note on"; }
! after | grep -v ' 3c ' | grep -q ' [89]0 ' || { after; fail "a note other than 60 was played"; }

quit_on_sigint "$pid"
echo "PASS"
