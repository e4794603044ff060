#!/usr/bin/env bash
# A script keeps a modulator that the user deletes: the panel's loaded script
# keeps "Volume" and reads it every 50 ms on two timers, one in a protected
# call that writes what it read to a file (whole, by a rename, so that a
# check never reads it half written), one plain. Control+E enters edit
# mode, the slider is clicked and Delete pressed: the protected reads turn
# into the Lua error and go on, the plain timer reports its error in a box,
# and the program lives on and quits normally.
source "$(dirname "$0")/common.sh"
gui_check exe closer shots -- "$@"

status="$TMPDIR/reads.txt"
code="function onLoad()&#10;\
  kept = panel:getModulatorByName('Volume')&#10;\
  reads = 0&#10;\
  timer:setCallback(1, function()&#10;\
    reads = reads + 1&#10;\
    local ok, result = pcall(function() return kept:getValue() end)&#10;\
    local f = io.open('$status.new', 'w')&#10;\
    f:write(reads, ok and ' value ' or ' error ', tostring(result))&#10;\
    f:close()&#10;\
    os.rename('$status.new', '$status')&#10;\
  end)&#10;\
  timer:setCallback(2, function() kept:getValue() end)&#10;\
  timer:startTimer(1, 50)&#10;\
  timer:startTimer(2, 50)&#10;\
end&#10;"

panel="$TMPDIR/Sliders.panel"
cat > "$panel" <<PANEL
<?xml version="1.0" encoding="UTF-8"?>
<panel name="Sliders" panelUID="e2eSliders06" panelVersionMajor="1" panelVersionMinor="0"
       panelMidiSnapshotAfterLoad="0" luaPanelLoaded="onLoad">
  <uiPanelEditor uiPanelEditMode="0" uiPanelLegacyMode="0" uiPanelCanvasRectangle="0 0 400 200"
                 uiPanelSnapActive="0"/>
  <modulator name="Volume" modulatorMin="0" modulatorMax="127">
    <component uiType="uiSlider" componentRectangle="40 40 200 30" uiSliderStyle="LinearHorizontal"
               uiSliderMin="0" uiSliderMax="127" componentLabelVisible="0" uiSliderValuePosition="0"/>
  </modulator>
  <modulator name="Pan" modulatorMin="0" modulatorMax="127">
    <component uiType="uiSlider" componentRectangle="40 100 200 30" uiSliderStyle="LinearHorizontal"
               uiSliderMin="0" uiSliderMax="127" componentLabelVisible="0" uiSliderValuePosition="0"/>
  </modulator>
  <luaManager>
    <luaManagerMethods>
      <luaMethod luaMethodName="onLoad" uuid="6f1c0e2a9b8d4c3e8a7b6c5d4e3f2a10" luaMethodCode="$code"/>
    </luaManagerMethods>
  </luaManager>
</panel>
PANEL

open_window '^TreskX - Sliders$' "$panel"

reads() { cut -d' ' -f1 "$status" 2>/dev/null || echo 0; }
reading_value() { grep -q '^[0-9]* value 0$' "$status"; }
wait_for 20 reading_value || fail "the script does not read the modulator ($(cat "$status" 2>/dev/null))"

# Control+E enters edit mode. Then click the first slider (40 40 200 30)
# and press Delete until the title shows the change: a press lost while the
# window was still being laid out is simply tried again.
focus "$id" || fail "the main window does not take the focus"
xdotool key --clearmodifiers ctrl+e
deleted=0
for attempt in 1 2 3; do
    focus "$id" || fail "the main window does not take the focus"
    at 50 55
    xdotool click 1
    xdotool key --clearmodifiers Delete
    if wait_for 5 title_is "TreskX - Sliders*"; then deleted=1; break; fi
done
[ "$deleted" = 1 ] || fail "the title did not become 'TreskX - Sliders*' ($(xdotool getwindowname "$id"))"

reading_error() { grep -q '^[0-9]* error TreskModulator: the object was deleted$' "$status"; }
wait_for 20 reading_error || fail "the reads did not turn into the error ($(cat "$status" 2>/dev/null))"

# The plain timer's error is shown in a box, once.
box="$(find_window '^Timer callback error, timer id that failed was: 2$' 20)" \
    || fail "no box reports the plain timer's error"
import -window root "$shots/deleted-modulator.png"

# The protected reads go on behind the box.
first=$(reads)
goes_on() { [ "$(reads)" -gt $(( first + 3 )) ]; }
wait_for 20 goes_on || fail "the reads stopped after the deletion ($(cat "$status"))"
reading_error || fail "the reads no longer give the error ($(cat "$status"))"
kill -0 "$pid" 2>/dev/null || fail "the program ended ($(cat "$work/out.txt"))"

box_gone() { ! xdotool search --name '^Timer callback error' >/dev/null 2>&1; }
for attempt in 1 2 3; do
    xdotool windowactivate --sync "$box" 2>/dev/null
    xdotool key --window "$box" Return 2>/dev/null
    wait_for 5 box_gone && break
done
box_gone || fail "the box did not close"
[ "$(xdotool search --name '^Timer callback error' 2>/dev/null | wc -l)" = 0 ] || fail "a second box opened"

window_exists '^TreskX - Sliders\*$' || fail "the main window is gone"
quit_on_sigint "$pid"
echo "PASS"
