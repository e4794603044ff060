#!/usr/bin/env bash
# A click in edit mode only edits, end to end: a panel opened in edit mode
# with a text button, a toggle, a slider, an XY surface driving a slider of
# its own and a file list box, each clicked once with the real mouse: each
# click selects its widget, nothing goes out through the loopback port and
# the file list's script hears nothing. Control+E then plays the panel: the
# same clicks operate every widget, and each sends its controller.
source "$(dirname "$0")/common.sh"
gui_check exe closer shots -- "$@"

root="$TMPDIR/files"
mkdir -p "$root"
echo a > "$root/alpha.txt"
echo b > "$root/beta.txt"

clicked="$TMPDIR/clicked.txt"
code="function onFile(mod, file)&#10;\
  local f = io.open('$clicked', 'w')&#10;\
  f:write(file:getFullPathName())&#10;\
  f:close()&#10;\
end&#10;"

panel="$TMPDIR/Edited.panel"
cat > "$panel" <<PANEL
<?xml version="1.0" encoding="UTF-8"?>
<panel name="Edited" panelUID="e2eEdited01" panelVersionMajor="1" panelVersionMinor="0"
       panelMidiOutputDevice="Loop A" panelMidiSnapshotAfterLoad="0">
  <uiPanelEditor uiPanelEditMode="1" uiPanelLegacyMode="0" uiPanelCanvasRectangle="0 0 640 300"
                 uiPanelSnapActive="0"/>
  <modulator name="Level" modulatorMin="0" modulatorMax="2">
    <component uiType="uiButton" componentRectangle="20 20 88 32" componentLabelVisible="0"
               uiButtonIsToggle="0" uiButtonContent="Off=0&#10;Half=64&#10;Full=127"/>
    <midi midiMessageType="0" midiMessageTreskNumber="21" midiMessageChannel="1"/>
  </modulator>
  <modulator name="Power">
    <component uiType="uiToggleButton" componentRectangle="20 80 88 32" componentLabelVisible="0"
               uiToggleButtonText="Power" uiButtonTrueValue="127" uiButtonFalseValue="0"/>
    <midi midiMessageType="0" midiMessageTreskNumber="22" midiMessageChannel="1"/>
  </modulator>
  <modulator name="Volume" modulatorMin="0" modulatorMax="127">
    <component uiType="uiSlider" componentRectangle="140 20 200 30" uiSliderStyle="LinearHorizontal"
               uiSliderMin="0" uiSliderMax="127" componentLabelVisible="0" uiSliderValuePosition="0"/>
    <midi midiMessageType="0" midiMessageTreskNumber="23" midiMessageChannel="1"/>
  </modulator>
  <modulator name="Across" modulatorMin="0" modulatorMax="127">
    <component uiType="uiSlider" componentRectangle="140 250 200 30" uiSliderStyle="LinearHorizontal"
               uiSliderMin="0" uiSliderMax="127" componentLabelVisible="0" uiSliderValuePosition="0"/>
    <midi midiMessageType="0" midiMessageTreskNumber="24" midiMessageChannel="1"/>
  </modulator>
  <modulator name="Pad">
    <component uiType="uiXYSurface" componentRectangle="140 80 128 128" componentLabelVisible="0"
               uiXYSurfaceDestinationX="Across"/>
  </modulator>
  <modulator name="Files">
    <component uiType="uiFileListBox" componentRectangle="380 20 200 160" componentLabelVisible="0"
               uiFileListCurrentRoot="$root" uiFileListFileClicked="onFile"
               uiFileListBoxBgColour="fff4f4f4" uiFileListTextColour="ff000000"/>
  </modulator>
  <luaManager>
    <luaManagerMethods>
      <luaMethod luaMethodName="onFile" uuid="1d5b6a7d8e9f4a1b2c3d4e5f6a7b8c91" luaMethodCode="$code"/>
    </luaManagerMethods>
  </luaManager>
</panel>
PANEL

use_loopback_midi
open_window '^TreskX - Edited' "$panel"
touch "$log"

# What went out on the loopback port after the load (which sends each
# controller's value once): the controller numbers, in order.
all_sent() { tr 'A-F' 'a-f' < "$log" | grep -o ' b0 1[5-8] [0-9a-f][0-9a-f]$' | awk '{ print $2 }'; }
wait_for 20 bash -c "[ \$(tr 'A-F' 'a-f' < '$log' | grep -c ' b0 1[5-8] [0-9a-f][0-9a-f]\$') -ge 4 ]" \
    || fail "the load did not send the four controllers: $(cat "$log")"
loaded=$(all_sent | wc -l)
sent() { all_sent | tail -n +$(( loaded + 1 )); }
has_sent() { sent | grep -qx "$1"; }

click_canvas() { at "$1" "$2"; xdotool click 1; }

# The widgets, each pressed inside: the button, the toggle, the slider's
# right part, the surface's lower left, the list's second row.
presses=("64 36" "64 96" "300 35" "160 190" "480 55")

# A selected widget shows its resize frame: the pixel just inside its left
# edge changes. Each edit-mode click waits for it.
pixel_at() {
    find_canvas
    import -window root "$work/probe.png" || return 1
    convert "$work/probe.png" -crop "1x1+$(( canvasX + $1 ))+$(( canvasY + $2 ))" -format '%[pixel:p{0,0}]' info:
}
frames=("21 36" "21 96" "141 35" "141 144" "381 100")
framed() { [ "$(pixel_at $1 $2)" != "$3" ]; }

focus "$id" || fail "the main window does not take the focus"
for i in 0 1 2 3 4; do
    before="$(pixel_at ${frames[$i]})" || fail "no screenshot"
    for attempt in 1 2 3; do
        click_canvas ${presses[$i]}
        wait_for 5 framed ${frames[$i]} "$before" && break
    done
    framed ${frames[$i]} "$before" \
        || { import -window root "$shots/edit-mode-clicks-failed.png"; fail "click $((i + 1)) in edit mode selected nothing"; }
done
import -window root "$shots/edit-mode-clicks-edited.png"

# Nothing went out, the script heard nothing.
[ -z "$(sent)" ] || fail "clicks in edit mode sent: $(sent | tr '\n' ' ')"
[ ! -e "$clicked" ] || fail "the file list handed a file to its script in edit mode: $(cat "$clicked")"

# Played, each click acts: the four controllers go out, the list's script
# gets the second file.
focus "$id" || fail "the main window does not take the focus"
xdotool key --clearmodifiers ctrl+e
expected=(15 16 17 18)
for i in 0 1 2 3; do
    for attempt in 1 2 3; do
        click_canvas ${presses[$i]}
        wait_for 5 has_sent "${expected[$i]}" && break
    done
    has_sent "${expected[$i]}" || { import -window root "$shots/edit-mode-clicks-failed.png"; fail "click $((i + 1)) when played sent nothing (sent: $(sent | tr '\n' ' '))"; }
done
got_file() { grep -qx "$root/beta.txt" "$clicked"; }
for attempt in 1 2 3; do
    click_canvas ${presses[4]}
    wait_for 5 got_file && break
done
got_file || fail "the played file list did not hand beta.txt to its script ($(cat "$clicked" 2>/dev/null))"
import -window root "$shots/edit-mode-clicks-played.png"

quit_on_sigint "$pid"
echo "PASS"
