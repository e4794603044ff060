#!/usr/bin/env bash
# The modulator list end to end: opened from the main "Panel" menu, sorted by
# a click on its "name" header, exported as CSV from its own "File" menu and
# closed again through "Close". The exported file lists the rows in the
# sorted order.
exe="$(readlink -f "$1")"; closer="$2"; shots="$3"
source "$(dirname "$0")/common.sh"

prepare_gui_check "$closer" "$shots"

panel="$TMPDIR/Drums.panel"
cat > "$panel" <<'PANEL'
<?xml version="1.0" encoding="UTF-8"?>
<panel name="Drums" panelUID="e2eDrums" panelVersionMajor="1" panelVersionMinor="0" panelMidiSnapshotAfterLoad="0">
  <uiPanelEditor uiPanelEditMode="1" uiPanelLegacyMode="0" uiPanelCanvasRectangle="0 0 400 300" uiPanelSnapActive="0"/>
  <modulator name="osc2" modulatorMin="0" modulatorMax="127">
    <component uiType="uiSlider" componentRectangle="40 40 200 30" uiSliderStyle="LinearHorizontal"/>
    <midi midiMessageType="0" midiMessageTreskNumber="7"/>
  </modulator>
  <modulator name="osc10" modulatorMin="0" modulatorMax="127">
    <component uiType="uiSlider" componentRectangle="40 100 200 30" uiSliderStyle="LinearHorizontal"/>
    <midi midiMessageType="0" midiMessageTreskNumber="74"/>
  </modulator>
  <modulator name="Cutoff" modulatorMin="0" modulatorMax="127">
    <component uiType="uiSlider" componentRectangle="40 160 200 30" uiSliderStyle="LinearHorizontal"/>
    <midi midiMessageType="0" midiMessageTreskNumber="10"/>
  </modulator>
  <modulator name="Logo" modulatorIsStatic="1">
    <component uiType="uiImage" componentRectangle="260 40 100 100"/>
  </modulator>
</panel>
PANEL

open_window '^TreskX - Drums' "$panel"
export_file="$TMPDIR/e2eDrums.modlist.txt"

# click <window> <x> <y>: a click at a place of the window.
click() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove --sync $(( X + $2 )) $(( Y + $3 )) click 1
}

# The "Panel" menu of the main window, then its "Modulator list" item.
list=""
for attempt in 1 2 3; do
    focus "$id" || fail "the main window does not take the focus"
    click "$id" 190 12
    sleep 0.5
    click "$id" 225 113
    list="$(find_window '^Drums/Panel modulator list$' 5)" && break
done
[ -n "$list" ] || fail "no window titled Drums/Panel modulator list"
import -window root "$shots/modulator-list-open.png"

# Places in the list window: its menu bar (24 high), then the header (20).
sorted_export() {
    [ -f "$export_file" ] && python3 - "$export_file" <<'PY'
import sys
lines = open(sys.argv[1], newline="").read().split("\r\n")
names = [l.split(",")[0].strip('"') for l in lines[1:] if l]
assert names == ["Cutoff", "Logo", "osc2", "osc10"], names
PY
}

exported=0
for attempt in 1 2 3; do
    click "$list" 30 34            # the "name" header
    sleep 0.5
    click "$list" 22 12            # "File"
    sleep 0.5
    click "$list" 67 114           # "Export as CSV"
    if wait_for 5 sorted_export; then exported=1; break; fi
done
import -window root "$shots/modulator-list-sorted.png"
[ "$exported" = 1 ] || fail "the export does not list the sorted rows: $(cat "$export_file" 2>/dev/null)"

# "Close" of its "File" menu takes the window away.
closed=0
for attempt in 1 2 3; do
    click "$list" 22 12
    sleep 0.5
    click "$list" 39 37
    if wait_for 5 bash -c "! xdotool search --name '^Drums/Panel modulator list$'"; then closed=1; break; fi
done
[ "$closed" = 1 ] || fail "Close left the modulator list open"

quit_on_sigint "$pid"
echo "PASS"
