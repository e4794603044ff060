#!/usr/bin/env bash
# The modulator list end to end: opened from the main "Panel" menu, sorted by
# a click on its "name" header, exported as CSV from its own "File" menu and
# closed again through "Close". The exported file lists the rows in the
# sorted order; with no program to open it, an alert says where it is.
source "$(dirname "$0")/common.sh"
gui_check exe closer shots -- "$@"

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

# The desktop's opener finds no program for the exported file, as on a
# machine without one: the program says where the file is.
mkdir -p "$work/bin"
printf '#!/bin/sh\necho "xdg-open: no method available for opening $1" >&2\nexit 3\n' > "$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

open_window '^TreskX - Drums' "$panel"
export_file="$TMPDIR/e2eDrums.modlist.txt"

# click <window> <x> <y>: a click at a place of the window.
click() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove --sync $(( X + $2 )) $(( Y + $3 )) click 1
}

# The "Panel" menu of the main window, then its "Modulator list" item.
focus "$id" || fail "the main window does not take the focus"
menu_item "$id" 190 225 113 || fail "the Panel menu did not take the click on 'Modulator list'"
list="$(find_window '^Drums/Panel modulator list$' 20)" || fail "no window titled Drums/Panel modulator list"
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

# The "name" header sorts (the list's events come in order, so the export
# that follows finds the rows sorted), then "File" > "Export as CSV".
focus "$list" || fail "the modulator list does not take the focus"
click "$list" 30 34
menu_item "$list" 22 67 114 || fail "the File menu did not take the click on 'Export as CSV'"
wait_for 20 sorted_export || fail "the export does not list the sorted rows: $(cat "$export_file" 2>/dev/null)"
alert="$(find_window '^Export list$' 20)" || fail "no alert tells where the export is"
import -window root "$shots/modulator-list-exported.png"
alert_gone() { ! window_exists '^Export list$'; }
for attempt in 1 2 3; do
    focus "$alert" || fail "the alert does not take the focus"
    xdotool key Return
    wait_for 5 alert_gone && break
done
alert_gone || fail "Return did not close the alert"

# "Close" of its "File" menu takes the window away.
menu_item "$list" 22 39 37 || fail "the File menu did not take the click on 'Close'"
wait_for 20 bash -c "! xdotool search --name '^Drums/Panel modulator list$'" || fail "Close left the modulator list open"

quit_on_sigint "$pid"
echo "PASS"
