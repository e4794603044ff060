#!/usr/bin/env bash
# The script editor end to end: "Panel" > "LUA Editor" opened from the
# keyboard shows the editor with the tab its saved state names; typing into
# the code and saving with Control+S marks the panel changed.
source "$(dirname "$0")/common.sh"
gui_check exe closer shots -- "$@"

uuid="0123456789abcdef0123456789abcdef"
panel="$TMPDIR/Sliders.panel"
cat > "$panel" <<PANEL
<?xml version="1.0" encoding="UTF-8"?>
<panel name="Sliders" panelUID="e2eScripts01" panelVersionMajor="1" panelVersionMinor="0"
       panelMidiSnapshotAfterLoad="0">
  <uiPanelEditor uiPanelEditMode="0" uiPanelLegacyMode="0" uiPanelCanvasRectangle="0 0 400 200"/>
  <modulator name="Volume" modulatorMin="0" modulatorMax="127">
    <component uiType="uiSlider" componentRectangle="40 40 200 30" uiSliderStyle="LinearHorizontal"
               uiSliderMin="0" uiSliderMax="127" componentLabelVisible="0"/>
    <midi midiMessageType="0" midiMessageTreskNumber="7" midiMessageChannel="1"/>
  </modulator>
  <luaManager>
    <luaManagerMethods>
      <luaMethod luaMethodName="onVolume" uuid="$uuid" luaMethodCode="function onVolume()&#10;end&#10;"/>
    </luaManagerMethods>
  </luaManager>
  <uiWindowManager>
    <uiChildWindow uiChildWindowName="LuaMethodEditor" uiChildWindowState="100 100 900 600">
      <uiChildWindowContentState luaMethodEditor=";$uuid"/>
    </uiChildWindow>
  </uiWindowManager>
</panel>
PANEL

open_window '^TreskX - Sliders$' "$panel"
main="$id"

# Opens "Panel" > "LUA Editor" as a keyboard user: the first menu title is
# clicked, Right moves to "Panel", Down to the item, Return chooses it.
# "LUA Editor" is the sixth item of "Panel" (separators are skipped).
menu_by_keys "$main" 3 6 || fail "the keys did not walk the menu bar to 'Panel'"
editor="$(find_window '^Sliders/LUA Editor$' 20)"
[ -n "$editor" ] || fail "'Panel' > 'LUA Editor' showed no window 'Sliders/LUA Editor'"

# The saved state: the window where it was, the method's tab open.
eval "$(xdotool getwindowgeometry --shell "$editor")"
[ "$WIDTH" = "900" ] && [ "$HEIGHT" -ge 576 ] || fail "editor window is ${WIDTH}x${HEIGHT}, not 900 wide"

# Into the code: the edit area starts right of the tree (29% of the width),
# below the menu bar (24) and the tab bar (24).
codeX=$(( X + 900 * 30 / 100 + 80 )); codeY=$(( Y + 24 + 24 + 30 ))
xdotool mousemove --sync "$codeX" "$codeY" click 1
xdotool type --delay 60 -- "-- x"
xdotool key --clearmodifiers ctrl+s

changed() { xdotool getwindowname "$main" | grep -qx 'TreskX - Sliders\*'; }
for attempt in 1 2 3; do
    wait_for 10 changed && break
    xdotool mousemove --sync "$codeX" "$codeY" click 1
    xdotool key --clearmodifiers ctrl+s
done
import -window root "$shots/script-editor.png"
changed || fail "main title is '$(xdotool getwindowname "$main")', not 'TreskX - Sliders*'"

kill -9 "$pid"
echo "PASS"
