#!/usr/bin/env bash
# The script debugger end to end: a value change whose method calls pause()
# brings up the script editor on its debugger output; "over" typed there steps
# one line with the debugger still on, "run" lets the method write its file,
# and the program then quits cleanly.
source "$(dirname "$0")/common.sh"
gui_check exe closer shots -- "$@"

after="$HOME/after-pause.txt"
# Line 3 notes whether the debugger still stepped it; line 4 writes the file.
code="function onVolume (mod, value)&#10;    pause ()&#10;    stepped = debug.gethook () ~= nil&#10;"
code+="    local f = io.open (&quot;$after&quot;, &quot;w&quot;) f:write (&quot;stepped=&quot; .. tostring (stepped)) f:close ()&#10;"
code+="end&#10;"

panel="$TMPDIR/Sliders.panel"
cat > "$panel" <<PANEL
<?xml version="1.0" encoding="UTF-8"?>
<panel name="Sliders" panelUID="e2eDebugger01" panelVersionMajor="1" panelVersionMinor="0"
       panelMidiSnapshotAfterLoad="0">
  <uiPanelEditor uiPanelEditMode="0" uiPanelLegacyMode="0" uiPanelCanvasRectangle="0 0 400 200"/>
  <modulator name="Volume" modulatorMin="0" modulatorMax="127" luaModulatorValueChange="onVolume">
    <component uiType="uiSlider" componentRectangle="40 40 200 30" uiSliderStyle="LinearHorizontal"
               uiSliderMin="0" uiSliderMax="127" componentLabelVisible="0" uiSliderValuePosition="0"/>
  </modulator>
  <luaManager>
    <luaManagerMethods>
      <luaMethod luaMethodName="onVolume" uuid="0123456789abcdef0123456789abcdef" luaMethodCode="$code"/>
    </luaManagerMethods>
  </luaManager>
</panel>
PANEL

open_window '^TreskX - Sliders$' "$panel"
main="$id"

# A click on the slider (its componentRectangle on the canvas, below the menu
# bar and the tab bar, 24 pixels each) changes its value.
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove --sync $(( X + 40 + 150 )) $(( Y + 24 + 24 + 40 + 15 )) click 1

editor="$(find_window '^Sliders/LUA Editor$')" || fail "the pause brought up no 'Sliders/LUA Editor' ($(cat "$work/out.txt"))"
focus "$editor" || fail "the script editor does not take the focus"
import -window root "$shots/debugger-paused.png"

# The script waits from the moment its window shows, so "over" reaches it.
xdotool type --delay 60 over
xdotool key Return

# "run" may land between the two waits, where it is refused and does nothing;
# typed again it reaches the second wait. A "run" after the end is refused too.
for attempt in 1 2 3 4 5; do
    xdotool type --delay 60 run
    xdotool key Return
    wait_for 10 test -f "$after" && break
done
import -window root "$shots/debugger-run.png"
[ -f "$after" ] || fail "no $after after 'over' and 'run' ($(cat "$work/out.txt"))"
[ "$(cat "$after")" = "stepped=true" ] || fail "'over' did not step: the file says '$(cat "$after")'"

quit_on_sigint "$pid"
echo "PASS"
